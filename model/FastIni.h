#pragma once

#include "model/CustomIniFile.h"
#include "model/HashedStringList.h"

#include <cstddef>
#include <memory>

namespace zl {

// The in-memory INI store behind every settings and state file. Sections and
// keys are case-sensitive; a write appends without looking for an older line,
// and a read finds the last line of a key and the last section of a name. A
// store without sections writes no file.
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

    void ReadSection(const std::string& section, std::vector<std::string>& names) const override;
    void ReadSections(std::vector<std::string>& sections) const override;
    void ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const override;
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& key) override;
    // Writes the whole store atomically; an empty store leaves any old file alone.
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

    bool GetCaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool on);
    bool Empty() const { return sectionNames_.Count() == 0; }

private:
    int FindSection(const std::string& section) const;
    THashedStringList& AddSection(const std::string& name);
    void Load();

    bool caseSensitive_ = true;
    THashedStringList sectionNames_;
    std::vector<std::unique_ptr<THashedStringList>> sections_;
};

// Replaces a settings file the way the program always has ("delete the old
// file, then write"): the store is written atomically, and an empty store
// removes the old file.
void SaveIniReplacing(TFastIni& ini);

} // namespace zl
