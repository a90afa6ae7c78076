#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zl {

// Hash of the INI store's lookup tables. The tables themselves use a keyed
// mix with a key drawn once per process: HashOf (rotate left by 2, XOR)
// repeats every 16 bytes, so names a file can carry would all collide and
// make a section's table quadratic to build.
struct TStringHash {
    size_t operator()(const std::string& key) const noexcept { return Keyed(key); }
    static uint64_t Keyed(std::string_view key) noexcept;
    static uint32_t HashOf(std::string_view key) noexcept
    {
        uint32_t h = 0;
        for (unsigned char c : key)
            h = ((h << 2) | (h >> 30)) ^ c;
        return h;
    }
};

// A list of text lines with two lookup tables built on demand: whole lines
// (IndexOf) and names, the text before the first '=' (IndexOfName). Where
// several lines match, the last one is found. Appending keeps valid tables
// valid; any other change makes them stale until the next lookup.
class THashedStringList {
public:
    size_t Count() const { return lines_.size(); }
    const std::string& operator[](size_t index) const { return lines_[index]; }
    const std::vector<std::string>& Lines() const { return lines_; }

    void Add(std::string line);
    void Delete(size_t index);
    void Clear();

    // -1 when absent.
    int IndexOf(const std::string& line) const;
    int IndexOfName(const std::string& name) const;

    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool on);

    // Text before the first '=', or nothing for a line without '='.
    static bool NameOf(std::string_view line, std::string_view& name);

private:
    std::string Key(std::string_view text) const;
    void BuildLines() const;
    void BuildNames() const;

    std::vector<std::string> lines_;
    bool caseSensitive_ = true;
    mutable std::unordered_map<std::string, int, TStringHash> lineTable_;
    mutable std::unordered_map<std::string, int, TStringHash> nameTable_;
    mutable bool lineTableValid_ = false;
    mutable bool nameTableValid_ = false;
};

} // namespace zl
