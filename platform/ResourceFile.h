#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zl {

// Reads an embedded resource as text lines. A missing resource has size 0
// and every read returns 0.
class TResourceFile {
public:
    explicit TResourceFile(std::string_view resourceName);
    static TResourceFile FromBytes(std::string_view bytes);

    // The next line without its CR/LF; every following CR and LF is skipped,
    // so blank lines never come back. Returns the line's length, 0 at the end.
    size_t ReadLine(std::string& line);
    void Rewind() { pos_ = 0; }

    size_t Size() const { return data_.size(); }
    std::string_view Data() const { return data_; }

private:
    struct RawTag {};
    TResourceFile(RawTag, std::string_view bytes) : data_(bytes) {}

    std::string_view data_;
    size_t pos_ = 0;
};

} // namespace zl
