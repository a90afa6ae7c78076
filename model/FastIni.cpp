/*
 * Keeps the sections of an INI file in one text buffer and answers reads by offsets into it. Adopt
 * packs the loaded text in place; FindSection and FindLine then locate a value, and AppendLine
 * adds a line by growing the text, filling spare room or moving the section to the end. Section
 * ends follow from the next start until an edit breaks that layout and Spread records them. Name
 * tables and the last-read position are caches that even const reads change, so threads sharing a
 * store need a lock outside it.
 */
#include "model/FastIni.h"

#include "model/IniLines.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zl {

namespace {

// A section whose lines take more bytes than this gets a table of its keys
// on its first read; a read in a shorter one looks through the lines.
constexpr uint32_t kScannedBytes = 512;

// The text before the first '=' of a line; nothing for a line without one.
bool NameOfLine(std::string_view line, std::string_view& name)
{
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    name = line.substr(0, eq);
    return true;
}

// Callers subtract from the result without a null test: they rely on each stored name and line
// ending in '\n'.
const char* Find(const char* from, const char* to, char c)
{
    return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(to - from)));
}

} // namespace

TFastIni::TFastIni(const std::string& fileName) : TCustomIniFile(fileName)
{
    Load();
}

void TFastIni::Load()
{
    if (fileName_.empty() || !PathExists(fileName_)) {
        Clear();
        return;
    }
    // Read before the store is touched: a refused file leaves it as it was.
    Adopt(ReadBoundedFileLarge(fileName_, kMaxFileBytes));
}

void TFastIni::SetText(std::string_view text)
{
    // Adopt rewrites the bytes it is given, so the caller's text is copied first.
    LargeBuffer copy;
    copy.resize(text.size());
    if (!text.empty())
        std::memcpy(copy.data(), text.data(), text.size());
    Adopt(std::move(copy));
}

void TFastIni::SetStrings(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    SetText(text);
}

// One pass over the bytes, which become the store's text: each line kept
// moves down to where the one before ended, trimmed, as "name=value" or a
// line without '=', and ends in '\n'; a header leaves its name, ending in
// '\n' too, and the section's lines follow it. Nothing is written past what
// was read.
void TFastIni::Adopt(LargeBuffer text)
{
    // Offsets are 32-bit and kNone means no offset, so the text must stay shorter than kNone. The
    // test precedes Clear, so a refused text leaves the old contents in place.
    if (text.size() >= kNone)
        throw std::length_error("Text too large for the settings store");
    Clear();
    text_ = std::move(text);
    char* const base = text_.data();
    const std::string_view whole(base, text_.size());
    IniLineBreaker lines(base + IniByteOrderMark(whole), base + whole.size());
    size_t write = 0;
    // Source and target share the buffer and may overlap, hence memmove. Writing stays behind
    // reading: "[s]", a break and "a=b" are 7 bytes read but 6 written, as the brackets make up
    // for the '\n' missing at the end.
    auto put = [&](std::string_view bytes) {
        std::memmove(base + write, bytes.data(), bytes.size());
        write += bytes.size();
    };
    std::string_view raw, name, value;
    while (lines.Next(raw)) {
        const std::string_view line = IniTrim(raw);
        switch (ClassifyIniLine(line, name, value)) {
        case IniLineKind::Skipped:
            continue;
        case IniLineKind::Header:
            starts_.push_back(static_cast<uint32_t>(write));
            put(name);
            break;
        case IniLineKind::Named:
            if (starts_.empty())
                continue;
            put(name);
            base[write++] = '=';
            put(value);
            break;
        case IniLineKind::Bare:
            if (starts_.empty())
                continue;
            put(line);
            break;
        }
        base[write++] = '\n';
    }
    text_.resize(write);
    // Blank lines, comments, brackets and CR are gone from the text.
    text_.shrink_to_fit();
}

// While ends_ is empty, a section ends where the next starts and the last one at the end of the
// text: starts 0 and 12 in 30 bytes give 0..12 and 12..30. The result is a snapshot, to be taken
// again after an edit.
TFastIni::Section TFastIni::SectionAt(uint32_t section) const
{
    if (!ends_.empty())
        return {starts_[section], ends_[section]};
    const uint32_t next = section + 1;
    return {starts_[section], next < starts_.size() ? starts_[next] : static_cast<uint32_t>(text_.size())};
}

// Records the ends that SectionAt derives. It must run before a section shrinks, moves or is
// erased, since the next start then no longer tells where the one before it ends.
void TFastIni::Spread()
{
    if (!ends_.empty() || starts_.empty())
        return;
    ends_.assign(starts_.size(), 0);
    for (uint32_t i = 0; i + 1 < starts_.size(); ++i)
        ends_[i] = starts_[i + 1];
    ends_[starts_.size() - 1] = static_cast<uint32_t>(text_.size());
}

void TFastIni::SetEnd(uint32_t section, uint32_t end)
{
    // Sections that lie end to end have their ends already, but for the last,
    // which grows with the text.
    if (ends_.empty() && (section + 1 < starts_.size() || end != text_.size()))
        Spread();
    if (!ends_.empty())
        ends_[section] = end;
}

std::string_view TFastIni::NameOf(const Section& s) const
{
    const char* p = text_.data() + s.name;
    return {p, static_cast<size_t>(Find(p, text_.data() + s.end, '\n') - p)};
}

uint32_t TFastIni::LinesOf(const Section& s) const
{
    return s.name + static_cast<uint32_t>(NameOf(s).size()) + 1;
}

std::string_view TFastIni::LineAt(uint32_t offset) const
{
    const char* p = text_.data() + offset;
    return {p, static_cast<size_t>(Find(p, text_.data() + text_.size(), '\n') - p)};
}

// Hands visit the offset of each line and its text without the '\n', in stored order. The pointers
// are taken once, so visit must not grow or move the text.
template <typename Visit>
void TFastIni::ForEachLine(const Section& s, Visit&& visit) const
{
    const char* const base = text_.data();
    const char* const end = base + s.end;
    for (const char* p = base + LinesOf(s); p < end;) {
        const char* nl = Find(p, end, '\n');
        visit(static_cast<uint32_t>(p - base), std::string_view(p, static_cast<size_t>(nl - p)));
        p = nl + 1;
    }
}

uint32_t TFastIni::FindSection(std::string_view section) const
{
    if (starts_.empty())
        return kNone;
    // Reading several keys of one section costs one name comparison here instead of a table
    // lookup.
    if (recent_ != kNone && TNameIndex::SameName(NameOf(SectionAt(recent_)), section, caseSensitive_))
        return recent_;
    auto nameOf = [this](uint32_t id) { return NameOf(SectionAt(id)); };
    if (!sectionIndex_.Built()) {
        auto each = [&](auto&& add) {
            for (uint32_t id = 0; id < SectionCount(); ++id)
                add(id, nameOf(id));
        };
        TNameIndex::DistinctBound bound;
        each([&bound](uint32_t, std::string_view name) { bound.Add(name.size()); });
        sectionIndex_.Build(bound.Bound(), caseSensitive_, each, nameOf);
    }
    const uint32_t found = sectionIndex_.Find(section, nameOf);
    if (found != kNone)
        recent_ = found;
    return found;
}

// Does not look for a section of the same name; WriteString calls it only after FindSection found
// none. Once ends are recorded, the new one is too, so that ends_ stays as long as starts_.
uint32_t TFastIni::AddSection(std::string_view name)
{
    const size_t at = GrowText(name.size() + 1);
    if (!name.empty())
        std::memcpy(text_.data() + at, name.data(), name.size());
    text_.data()[at + name.size()] = '\n';
    starts_.push_back(static_cast<uint32_t>(at));
    if (!ends_.empty())
        ends_.push_back(static_cast<uint32_t>(text_.size()));
    const uint32_t id = SectionCount() - 1;
    if (sectionIndex_.Built())
        sectionIndex_.Add(id, name, [this](uint32_t held) { return NameOf(SectionAt(held)); });
    recent_ = id;
    return id;
}

// The offset must be that of a line with '='. The search runs to the end of the text, so for a
// bare line it would stop in a later one.
std::string_view TFastIni::KeyOfLine(uint32_t offset) const
{
    const char* p = text_.data() + offset;
    return {p, static_cast<size_t>(Find(p, text_.data() + text_.size(), '=') - p)};
}

TFastIni::KeyIndex* TFastIni::KeyIndexOf(uint32_t section) const
{
    for (KeyIndex& index : keyIndexes_)
        if (index.section == section)
            return &index;
    return nullptr;
}

// Adds a slot while there are fewer than kKeptKeyIndexes, then takes the slots over in turn,
// oldest first. A section that lost its slot is indexed again when next needed.
TFastIni::KeyIndex& TFastIni::BuildKeyIndex(uint32_t section) const
{
    KeyIndex* index;
    if (keyIndexes_.size() < kKeptKeyIndexes) {
        keyIndexes_.reserve(kKeptKeyIndexes);
        index = &keyIndexes_.emplace_back();
    } else {
        index = &keyIndexes_[oldestKeyIndex_];
        oldestKeyIndex_ = (oldestKeyIndex_ + 1) % kKeptKeyIndexes;
    }
    const Section s = SectionAt(section);
    auto each = [&](auto&& add) {
        ForEachLine(s, [&](uint32_t at, std::string_view line) {
            std::string_view name;
            if (NameOfLine(line, name))
                add(at, name);
        });
    };
    TNameIndex::DistinctBound bound;
    size_t named = 0;
    each([&](uint32_t, std::string_view name) {
        bound.Add(name.size());
        ++named;
    });
    index->section = section;
    index->names.Build(bound.Bound(), caseSensitive_, each, [this](uint32_t at) { return KeyOfLine(at); });
    // Lines named a, b, a make three named lines but two distinct names, so unique is false and
    // FindLine does not try nextLine_ first.
    index->unique = index->names.Count() == named;
    return *index;
}

// Has to follow any change that moves lines of the section, as the table and nextLine_ hold
// offsets. The slot itself stays, marked as belonging to no section.
void TFastIni::DropKeyIndex(uint32_t section)
{
    if (KeyIndex* index = KeyIndexOf(section))
        index->section = kNone;
    if (nextSection_ == section)
        nextSection_ = kNone;
}

uint32_t TFastIni::FindLine(uint32_t section, std::string_view key) const
{
    // No name holds '=' or a line break.
    if (std::any_of(key.begin(), key.end(), [](char c) { return c == '=' || c == '\n'; }))
        return kNone;
    const Section s = SectionAt(section);
    if (s.end - LinesOf(s) <= kScannedBytes) {
        // The loop does not stop at the first match: of repeated names the last line counts, so a
        // value appended by WriteString wins over an older one.
        uint32_t found = kNone;
        ForEachLine(s, [&](uint32_t at, std::string_view line) {
            std::string_view name;
            if (NameOfLine(line, name) && TNameIndex::SameName(name, key, caseSensitive_))
                found = at;
        });
        return found;
    }
    KeyIndex* index = KeyIndexOf(section);
    if (!index)
        index = &BuildKeyIndex(section);
    // Readers mostly take the keys in the order they were written, so the
    // line after the one read last is tried first: while no name of the
    // section repeats, a line of that name is the one a read finds.
    if (index->unique && caseSensitive_ && section == nextSection_ && nextLine_ < s.end) {
        const char* p = text_.data() + nextLine_;
        // The size test keeps the key and the '=' after it inside the section: with 4 bytes left,
        // a key of 3 is compared and one of 4 is not. memcmp tells case apart, hence the
        // caseSensitive_ condition.
        if (key.size() < s.end - nextLine_ && std::memcmp(p, key.data(), key.size()) == 0 && p[key.size()] == '=')
            return nextLine_;
    }
    return index->names.Find(key, [this](uint32_t at) { return KeyOfLine(at); });
}

// The view points into text_, so it must be used before the next write or delete.
std::optional<std::string_view> TFastIni::FindValue(const std::string& section, const std::string& key) const
{
    const uint32_t s = FindSection(section);
    if (s == kNone)
        return std::nullopt;
    const uint32_t at = FindLine(s, key);
    if (at == kNone)
        return std::nullopt;
    const std::string_view line = LineAt(at);
    nextSection_ = s;
    nextLine_ = at + static_cast<uint32_t>(line.size()) + 1;
    // FindLine returns only lines with '='. The value is all that follows the first one: "a=b=c"
    // gives b=c.
    return line.substr(line.find('=') + 1);
}

std::string TFastIni::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    const auto value = FindValue(section, key);
    return value ? std::string(*value) : defaultValue;
}

int32_t TFastIni::ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const
{
    const auto text = FindValue(section, key);
    int32_t value = 0;
    return text && ParseIniInteger(*text, value) ? value : defaultValue;
}

double TFastIni::ReadFloat(const std::string& section, const std::string& key, double defaultValue) const
{
    const auto text = FindValue(section, key);
    return text ? ParseIniFloat(*text).value_or(defaultValue) : defaultValue;
}

int TFastIni::ReadBinaryStream(const std::string& section, const std::string& key,
                               std::vector<uint8_t>& stream) const
{
    const auto text = FindValue(section, key);
    return text ? DecodeIniBlock(*text, stream) : 0;
}

// Returns where the added bytes start. The buffer may move, so pointers and views into text_ must
// be taken again afterwards. Comparing with kNone - at avoids a sum that could overflow.
size_t TFastIni::GrowText(size_t bytes)
{
    const size_t at = text_.size();
    if (bytes >= kNone - at)
        throw std::length_error("Text too large for the settings store");
    text_.resize(at + bytes);
    return at;
}

uint32_t TFastIni::RoomOf(uint32_t section) const
{
    uint32_t room = SectionAt(section).end;
    for (const auto& [moved, end] : rooms_)
        if (moved == section)
            room = std::max(room, end);
    return room;
}

// Copies the section to the end of the text with space for the new line and as many spare bytes as
// it holds now, so a growing section is not copied on each write. With 100 bytes held and 20
// needed it takes 220: the append brings it to 120 and leaves 100 free. The old copy stays in the
// text, unused.
void TFastIni::Relocate(uint32_t section, size_t more)
{
    Spread();
    const Section old = SectionAt(section);
    const size_t held = old.end - old.name;
    const size_t at = GrowText(held + more + held);
    std::memcpy(text_.data() + at, text_.data() + old.name, held);
    starts_[section] = static_cast<uint32_t>(at);
    ends_[section] = static_cast<uint32_t>(at + held);
    const auto room = static_cast<uint32_t>(text_.size());
    auto entry = std::find_if(rooms_.begin(), rooms_.end(), [&](const auto& r) { return r.first == section; });
    if (entry != rooms_.end())
        entry->second = room;
    else
        rooms_.emplace_back(section, room);
    DropKeyIndex(section);
}

// Puts the line behind the section's last one without looking for an older line of the same key;
// ReplaceKey is the method that removes those.
void TFastIni::AppendLine(uint32_t section, std::string_view key, std::string_view value)
{
    const size_t size = key.size() + value.size() + 2;
    // Where the line goes: the section's end before the text grows, as the
    // end of a last section that is not held apart grows with the text.
    uint32_t at = SectionAt(section).end;
    if (at == text_.size()) {
        GrowText(size);
    } else if (const uint32_t room = RoomOf(section); room - at < size) {
        // Room that ends the text grows with it.
        if (room == text_.size()) {
            // Only the shortfall is added: with at 90, room 100 and a line of 25 bytes, that is
            // 15.
            GrowText(at + size - room);
        } else {
            Relocate(section, size);
            at = SectionAt(section).end;
        }
    }
    char* const line = text_.data() + at;
    std::memcpy(line, key.data(), key.size());
    line[key.size()] = '=';
    std::memcpy(line + key.size() + 1, value.data(), value.size());
    // A line break would start a line of its own in the file: a value could
    // then plant keys or sections that a later read takes for real ones.
    std::replace_if(line, line + size - 1, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    line[size - 1] = '\n';
    SetEnd(section, at + static_cast<uint32_t>(size));
    if (KeyIndex* index = KeyIndexOf(section)) {
        // Lines already in the table kept their offsets, so only the new one is added. A count
        // that does not rise means the name was there before.
        const size_t held = index->names.Count();
        index->names.Add(at, KeyOfLine(at), [this](uint32_t line) { return KeyOfLine(line); });
        if (index->names.Count() == held)
            index->unique = false;
    }
}

void TFastIni::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // A section name is written as a line of its own as well.
    uint32_t s;
    if (std::none_of(section.begin(), section.end(), [](char c) { return c == '\r' || c == '\n'; })) {
        s = FindSection(section);
        if (s == kNone)
            s = AddSection(section);
    } else {
        // Breaks become spaces before the lookup, so a second write under the same name finds the
        // section made by the first.
        std::string name = section;
        std::replace_if(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        s = FindSection(name);
        if (s == kNone)
            s = AddSection(name);
    }
    AppendLine(s, key, value);
}

void TFastIni::ReadSection(const std::string& section, std::vector<std::string>& names) const
{
    names.clear();
    const uint32_t s = FindSection(section);
    if (s == kNone)
        return;
    ForEachLine(SectionAt(s), [&](uint32_t, std::string_view line) {
        std::string_view name;
        // A line without '=' gives an empty name, so names has one entry per line.
        names.emplace_back(NameOfLine(line, name) ? name : std::string_view());
    });
}

void TFastIni::ReadSections(std::vector<std::string>& sections) const
{
    sections.clear();
    sections.reserve(SectionCount());
    for (uint32_t s = 0; s < SectionCount(); ++s)
        sections.emplace_back(NameOf(SectionAt(s)));
}

void TFastIni::ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const
{
    lines.clear();
    const uint32_t s = FindSection(section);
    if (s != kNone)
        ForEachLine(SectionAt(s), [&](uint32_t, std::string_view line) { lines.emplace_back(line); });
}

void TFastIni::EraseSection(const std::string& section)
{
    const uint32_t s = FindSection(section);
    if (s == kNone)
        return;
    // The sections around it no longer meet.
    Spread();
    starts_.erase(s);
    ends_.erase(s);
    // Ids above the erased one drop by one and the rooms must follow: with section 1 gone, the
    // room of section 3 belongs to section 2.
    std::erase_if(rooms_, [&](const auto& r) { return r.first == s; });
    for (auto& r : rooms_)
        if (r.first > s)
            --r.first;
    ForgetIndexes();
}

// Takes out one line, the one a read would find; an earlier line of the same key then becomes the
// one that is read.
void TFastIni::DeleteKey(const std::string& section, const std::string& key)
{
    const uint32_t s = FindSection(section);
    if (s == kNone)
        return;
    const uint32_t at = FindLine(s, key);
    if (at == kNone)
        return;
    const Section sec = SectionAt(s);
    const size_t gone = LineAt(at).size() + 1;
    std::memmove(text_.data() + at, text_.data() + at + gone, sec.end - at - gone);
    SetEnd(s, sec.end - static_cast<uint32_t>(gone));
    DropKeyIndex(s);
}

void TFastIni::ForgetIndexes()
{
    sectionIndex_.Clear();
    keyIndexes_.clear();
    oldestKeyIndex_ = 0;
    recent_ = kNone;
    nextSection_ = kNone;
}

void TFastIni::Clear()
{
    text_.clear();
    starts_.clear();
    ends_.clear();
    rooms_.clear();
    ForgetIndexes();
}

// Without reload the contents stay, and UpdateFile writes them under the new name.
void TFastIni::Rename(const std::string& fileName, bool reload)
{
    fileName_ = fileName;
    if (reload)
        Load();
}

// Text and UpdateFile both write through here, so they give the same bytes. Sections are taken by
// id, not by place in the text: relocated ones keep their order, and unused bytes are left out.
template <typename Out>
void TFastIni::WriteForm(Out&& out) const
{
    for (uint32_t i = 0; i < SectionCount(); ++i) {
        const Section s = SectionAt(i);
        out("[");
        out(NameOf(s));
        out("]\r\n");
        ForEachLine(s, [&](uint32_t, std::string_view line) {
            out(line);
            out("\r\n");
        });
        out("\r\n");
    }
}

// Adds to lines without clearing them, unlike ReadSection and ReadSectionValues.
void TFastIni::GetStrings(std::vector<std::string>& lines) const
{
    for (uint32_t i = 0; i < SectionCount(); ++i) {
        const Section s = SectionAt(i);
        lines.push_back("[" + std::string(NameOf(s)) + "]");
        ForEachLine(s, [&](uint32_t, std::string_view line) { lines.emplace_back(line); });
        lines.emplace_back();
    }
}

std::string TFastIni::Text() const
{
    std::string text;
    // An estimate that affects speed only. A section gains 5 bytes over its stored form, for
    // brackets, CR and blank line; a line gains one CR, which the eighth covers if lines average 8
    // bytes or more.
    text.reserve(text_.size() + text_.size() / 8 + size_t{SectionCount()} * 6);
    WriteForm([&](std::string_view bytes) { text += bytes; });
    return text;
}

void TFastIni::UpdateFile()
{
    if (Empty())
        return;
    AtomicFileWriter file(fileName_);
    WriteForm([&](std::string_view bytes) { file.Write(bytes); });
    file.Commit();
}

void TFastIni::SetCaseSensitive(bool on)
{
    // Existing tables were built under the old way of comparing names, so they are dropped and
    // built again on demand.
    caseSensitive_ = on;
    ForgetIndexes();
}

namespace {

// No name holds '=' or a line break.
bool Nameable(std::string_view key)
{
    return std::none_of(key.begin(), key.end(), [](char c) { return c == '=' || c == '\n'; });
}

// The first line from `from` on whose name is the key of `pattern`, the key
// between a line break and '='; `from` is the break before the first line
// looked at.
const char* NextLineNamed(const char* from, const char* end, const std::string& pattern)
{
    const void* hit = ::memmem(from, static_cast<size_t>(end - from), pattern.data(), pattern.size());
    return hit ? static_cast<const char*>(hit) + 1 : nullptr;
}

} // namespace

// Searches the section's bytes directly, so a case-sensitive read of a long section builds no key
// table. The break that leads the pattern keeps the key b from matching inside "ab=1".
std::optional<std::string> TFastIni::ScanString(const std::string& section, const std::string& key) const
{
    if (!caseSensitive_) {
        const auto value = FindValue(section, key);
        return value ? std::optional<std::string>(*value) : std::nullopt;
    }
    const uint32_t s = FindSection(section);
    if (s == kNone || !Nameable(key))
        return std::nullopt;
    const Section sec = SectionAt(s);
    const std::string pattern = '\n' + key + '=';
    const char* const end = text_.data() + sec.end;
    const char* last = nullptr;
    // Starts on the '\n' after the section's name, so that the first line can match too, and goes
    // on to the last match, which is the one that counts.
    for (const char* from = text_.data() + LinesOf(sec) - 1; const char* line = NextLineNamed(from, end, pattern);
         from = line + key.size())
        last = line;
    if (!last)
        return std::nullopt;
    const char* value = last + key.size() + 1;
    return std::string(value, Find(value, end, '\n'));
}

void TFastIni::ReplaceKey(const std::string& section, const std::string& key, const std::string& value)
{
    const uint32_t s = FindSection(section);
    if (s != kNone && !caseSensitive_) {
        // DeleteKey takes out one line at a time, so it is repeated until no spelling of the key
        // is left.
        while (FindValue(section, key))
            DeleteKey(section, key);
    } else if (s != kNone && Nameable(key)) {
        const Section sec = SectionAt(s);
        const std::string pattern = '\n' + key + '=';
        char* const base = text_.data();
        const char* const end = base + sec.end;
        // The lines kept move down over those taken out.
        uint32_t to = kNone;
        // The bytes from kept on are still to be moved to the offset in to. Take k=1, x=5, k=2,
        // y=6, 4 bytes each, counted from the first line: the hit at 0 sets to 0 and kept 4; the
        // hit at 8 moves x=5 to 0 and sets to 4 and kept 12; then y=6 moves to 4 and the section
        // ends at 8.
        uint32_t kept = LinesOf(sec);
        for (const char* line = NextLineNamed(base + kept - 1, end, pattern); line;
             line = NextLineNamed(base + kept - 1, end, pattern)) {
            const auto at = static_cast<uint32_t>(line - base);
            if (to == kNone) {
                to = at;
            } else {
                std::memmove(base + to, base + kept, at - kept);
                to += at - kept;
            }
            kept = static_cast<uint32_t>(Find(line, end, '\n') - base) + 1;
        }
        if (to != kNone) {
            std::memmove(base + to, base + kept, sec.end - kept);
            SetEnd(s, to + (sec.end - kept));
            DropKeyIndex(s);
            // The bytes given up are the section's room to grow.
            auto room = std::find_if(rooms_.begin(), rooms_.end(), [&](const auto& r) { return r.first == s; });
            if (room == rooms_.end())
                rooms_.emplace_back(s, sec.end);
            else
                room->second = std::max(room->second, sec.end);
        }
    }
    // A line that fits the room freed above is written there, and the section does not move.
    WriteString(section, key, value);
}

void SaveIniReplacing(TFastIni& ini)
{
    // UpdateFile does nothing for an empty store, so the file would keep sections that were erased
    // from it.
    if (ini.Empty())
        RemoveWrittenFile(ini.FileName());
    else
        ini.UpdateFile();
}

} // namespace zl
