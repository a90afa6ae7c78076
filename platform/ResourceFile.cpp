/*
 * Walks a view of a resource's bytes with one cursor, copying out a line at a time.
 */
#include "platform/ResourceFile.h"

#include "platform/ResourceTable.h"

namespace zl {

TResourceFile::TResourceFile(std::string_view resourceName) : data_(FindResource(resourceName)) {}

TResourceFile TResourceFile::FromBytes(std::string_view bytes) { return TResourceFile(RawTag{}, bytes); }

size_t TResourceFile::ReadLine(std::string& line)
{
    line.clear();
    size_t start = pos_;
    while (pos_ < data_.size() && data_[pos_] != '\r' && data_[pos_] != '\n')
        ++pos_;
    line.assign(data_.substr(start, pos_ - start));
    // In "a\r\n\r\nb" this moves the cursor from 1 to 5, onto the b.
    while (pos_ < data_.size() && (data_[pos_] == '\r' || data_[pos_] == '\n'))
        ++pos_;
    return line.size();
}

} // namespace zl
