#include "model/FastIni.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

namespace zl {

namespace {

std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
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
    SetText(ReadBoundedFile(fileName_, kMaxFileBytes));
}

void TFastIni::SetText(std::string_view text)
{
    Clear();
    THashedStringList* current = nullptr;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = Trim(text.substr(pos, end - pos));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        pos = end + 1;

        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            current = &AddSection(std::string(Trim(line.substr(1, line.size() - 2))));
            continue;
        }
        if (!current)
            continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            current->Add(std::string(line));
        } else {
            std::string entry(Trim(line.substr(0, eq)));
            entry += '=';
            entry += Trim(line.substr(eq + 1));
            current->Add(std::move(entry));
        }
    }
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

THashedStringList& TFastIni::AddSection(const std::string& name)
{
    sectionNames_.Add(name);
    sections_.push_back(std::make_unique<THashedStringList>());
    sections_.back()->SetCaseSensitive(caseSensitive_);
    return *sections_.back();
}

int TFastIni::FindSection(const std::string& section) const
{
    return sectionNames_.IndexOf(section);
}

std::string TFastIni::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    int s = FindSection(section);
    if (s < 0)
        return defaultValue;
    const THashedStringList& lines = *sections_[static_cast<size_t>(s)];
    int k = lines.IndexOfName(key);
    if (k < 0)
        return defaultValue;
    const std::string& line = lines[static_cast<size_t>(k)];
    return line.substr(line.find('=') + 1);
}

void TFastIni::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // A section name is written as a line of its own as well.
    std::string name = section;
    for (char& c : name)
        if (c == '\r' || c == '\n')
            c = ' ';
    int s = FindSection(name);
    THashedStringList& lines = s < 0 ? AddSection(name) : *sections_[static_cast<size_t>(s)];
    std::string line;
    line.reserve(key.size() + 1 + value.size());
    line += key;
    line += '=';
    line += value;
    // A line break would start a line of its own in the file: a value could
    // then plant keys or sections that a later read takes for real ones.
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    lines.Add(std::move(line));
}

void TFastIni::ReadSection(const std::string& section, std::vector<std::string>& names) const
{
    names.clear();
    int s = FindSection(section);
    if (s < 0)
        return;
    for (const auto& line : sections_[static_cast<size_t>(s)]->Lines()) {
        std::string_view name;
        names.emplace_back(THashedStringList::NameOf(line, name) ? std::string(name) : std::string());
    }
}

void TFastIni::ReadSections(std::vector<std::string>& sections) const
{
    sections = sectionNames_.Lines();
}

void TFastIni::ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const
{
    lines.clear();
    int s = FindSection(section);
    if (s >= 0)
        lines = sections_[static_cast<size_t>(s)]->Lines();
}

void TFastIni::EraseSection(const std::string& section)
{
    int s = FindSection(section);
    if (s < 0)
        return;
    sectionNames_.Delete(static_cast<size_t>(s));
    sections_.erase(sections_.begin() + s);
}

void TFastIni::DeleteKey(const std::string& section, const std::string& key)
{
    int s = FindSection(section);
    if (s < 0)
        return;
    THashedStringList& lines = *sections_[static_cast<size_t>(s)];
    int k = lines.IndexOfName(key);
    if (k >= 0)
        lines.Delete(static_cast<size_t>(k));
}

void TFastIni::Clear()
{
    sectionNames_.Clear();
    sections_.clear();
}

void TFastIni::Rename(const std::string& fileName, bool reload)
{
    fileName_ = fileName;
    if (reload)
        Load();
}

void TFastIni::GetStrings(std::vector<std::string>& lines) const
{
    for (size_t i = 0; i < sections_.size(); ++i) {
        lines.push_back("[" + sectionNames_[i] + "]");
        for (const auto& line : sections_[i]->Lines())
            lines.push_back(line);
        lines.emplace_back();
    }
}

std::string TFastIni::Text() const
{
    size_t size = 0;
    for (size_t i = 0; i < sections_.size(); ++i) {
        size += sectionNames_[i].size() + 6;
        for (const auto& line : sections_[i]->Lines())
            size += line.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < sections_.size(); ++i) {
        text += '[';
        text += sectionNames_[i];
        text += "]\r\n";
        for (const auto& line : sections_[i]->Lines()) {
            text += line;
            text += "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

void TFastIni::UpdateFile()
{
    if (Empty())
        return;
    WriteFileAtomic(fileName_, Text());
}

void TFastIni::SetCaseSensitive(bool on)
{
    caseSensitive_ = on;
    sectionNames_.SetCaseSensitive(on);
    for (auto& section : sections_)
        section->SetCaseSensitive(on);
}

void SaveIniReplacing(TFastIni& ini)
{
    if (ini.Empty())
        RemoveFile(ini.FileName());
    else
        ini.UpdateFile();
}

} // namespace zl
