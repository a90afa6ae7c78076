#pragma once

#include "model/CustomIniFile.h"
#include "model/NameIndex.h"
#include "platform/LargeBuffer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zl {

// The in-memory INI store behind every settings and state file. Sections and
// keys are case-sensitive; a write appends without looking for an older line,
// and a read finds the last line of a key and the last section of a name. A
// store without sections writes no file.
//
// The whole store is one text: a file's bytes are read once and tidied in
// place into each section's name followed by its lines, every line ending
// in '\n'; a write appends to its section's lines. Sections are found
// through one table of names, the keys of a long section through a table of
// its own built on the first read, each sized once for the distinct names
// it can meet, so a load costs a few times the file's bytes at most.
class TFastIni : public TCustomIniFile {
public:
    // Loads the file when the name is not empty and the file exists. A file
    // past kMaxFileBytes throws FileTooLargeError before it is read; one
    // that is no regular file or cannot be read throws FileError.
    explicit TFastIni(const std::string& fileName = {});
    // Twice the largest file the program writes: four channels of 10001
    // one-point segments, eight traces with eight memories each (a memory
    // keeps its sweep's segment table) and a two-port calibration, 500 MB.
    static constexpr size_t kMaxFileBytes = size_t{1} << 30;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const override;
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
    // Read from the stored text without a copy of it.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const override;
    double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const override;
    int ReadBinaryStream(const std::string& section, const std::string& key,
                         std::vector<uint8_t>& stream) const override;

    void ReadSection(const std::string& section, std::vector<std::string>& names) const override;
    void ReadSections(std::vector<std::string>& sections) const override;
    void ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const override;
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& key) override;
    // For a store read a few times, as the registry's are: the value a read
    // finds, looked for through the section's lines, where the table of the
    // keys of a long section costs many such looks to build.
    std::optional<std::string> ScanString(const std::string& section, const std::string& key) const;
    // What DeleteKey until the key is gone and then WriteString leave, in one
    // pass over the section's lines.
    void ReplaceKey(const std::string& section, const std::string& key, const std::string& value);
    // Writes the whole store atomically, in one buffered pass; an empty
    // store leaves any old file alone.
    void UpdateFile() override;

    void Clear();
    // With `reload`, a file that cannot be loaded throws as the constructor
    // does and leaves the store as it was.
    void Rename(const std::string& fileName, bool reload);
    // The written form: per section "[name]", its lines, an empty line.
    void GetStrings(std::vector<std::string>& lines) const;
    void SetStrings(const std::vector<std::string>& lines);
    // The written form as one text with CR LF after every line.
    std::string Text() const;
    void SetText(std::string_view text);

    // Whether the store has a section of the name, with lines or without.
    bool HasSection(std::string_view section) const { return FindSection(section) != kNone; }

    bool GetCaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool on);
    bool Empty() const { return starts_.empty(); }

private:
    // Offsets into text_: the name ends in '\n', its lines follow up to `end`.
    struct Section {
        uint32_t name;
        uint32_t end;
    };
    static constexpr uint32_t kNone = TNameIndex::kNone;

    // The table of a long section's keys; `unique` while no name repeats.
    struct KeyIndex {
        uint32_t section = kNone;
        bool unique = false;
        TNameIndex names;
    };
    // Tables are kept for this many long sections, those read last; the
    // oldest gives its memory to the next.
    static constexpr size_t kKeptKeyIndexes = 16;

    void Load();
    void Adopt(LargeBuffer text);
    uint32_t SectionCount() const { return static_cast<uint32_t>(starts_.size()); }
    Section SectionAt(uint32_t section) const;
    // Gives each section an end of its own, before a write leaves one
    // apart from the next.
    void Spread();
    void SetEnd(uint32_t section, uint32_t end);
    uint32_t FindSection(std::string_view section) const;
    uint32_t AddSection(std::string_view name);
    // Offset of the line a read of `key` finds, or kNone.
    uint32_t FindLine(uint32_t section, std::string_view key) const;
    std::optional<std::string_view> FindValue(const std::string& section, const std::string& key) const;
    KeyIndex* KeyIndexOf(uint32_t section) const;
    KeyIndex& BuildKeyIndex(uint32_t section) const;
    void DropKeyIndex(uint32_t section);
    void AppendLine(uint32_t section, std::string_view key, std::string_view value);
    // Moves a section to the end of the text with room for `more` bytes and
    // as much again as it holds.
    void Relocate(uint32_t section, size_t more);
    // Where a section's room to grow in place ends.
    uint32_t RoomOf(uint32_t section) const;
    uint32_t LinesOf(const Section& s) const;
    size_t GrowText(size_t bytes);
    std::string_view NameOf(const Section& s) const;
    std::string_view LineAt(uint32_t offset) const;
    // The name of a line that has one.
    std::string_view KeyOfLine(uint32_t offset) const;
    template <typename Visit>
    void ForEachLine(const Section& s, Visit&& visit) const;
    template <typename Out>
    void WriteForm(Out&& out) const;
    void ForgetIndexes();

    bool caseSensitive_ = true;
    LargeBuffer text_;
    // Where each section's name begins in text_, in the order written.
    LargeArray<uint32_t> starts_;
    // Where each section ends; empty while each ends where the next begins
    // and the last with the text, as a loaded file's sections do, so that a
    // section costs four bytes until a write moves one or takes lines out.
    LargeArray<uint32_t> ends_;
    // The room of the sections moved to grow: the others grow in place
    // only while they end the text.
    std::vector<std::pair<uint32_t, uint32_t>> rooms_;
    mutable TNameIndex sectionIndex_;
    mutable std::vector<KeyIndex> keyIndexes_;
    mutable size_t oldestKeyIndex_ = 0;
    // The section found or made last: readers and writers take one section
    // at a time.
    mutable uint32_t recent_ = kNone;
    // Where the line after the one read last begins, and its section.
    mutable uint32_t nextSection_ = kNone;
    mutable uint32_t nextLine_ = 0;
};

// Replaces a settings file the way the program always has ("delete the old
// file, then write"): the store is written atomically, and an empty store
// removes the old file by the writer's rules (RemoveWrittenFile).
void SaveIniReplacing(TFastIni& ini);

} // namespace zl
