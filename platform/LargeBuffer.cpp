#include "platform/LargeBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace zl {

namespace {

constexpr size_t kPage = 4096;
// From this size on the buffer is a mapping of its own.
constexpr size_t kMapped = size_t{1} << 20;

// Only a hint, for the whole mapping: advice on a part of it would split it,
// and a split mapping no longer grows in place.
void AdviseLargePages(void* mapping, size_t size)
{
    ::madvise(mapping, size, MADV_HUGEPAGE);
}

void Release(char* data, size_t capacity)
{
    if (capacity >= kMapped)
        ::munmap(data, capacity);
    else
        std::free(data);
}

} // namespace

LargeBuffer::~LargeBuffer() { Release(data_, capacity_); }

LargeBuffer::LargeBuffer(const LargeBuffer& other)
{
    resize(other.size_);
    if (size_ > 0)
        std::memcpy(data_, other.data_, size_);
}

LargeBuffer& LargeBuffer::operator=(const LargeBuffer& other)
{
    if (this != &other) {
        LargeBuffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept
{
    if (this != &other) {
        Release(data_, capacity_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void LargeBuffer::reserve(size_t capacity)
{
    if (capacity <= capacity_)
        return;
    capacity = std::max(capacity, capacity_ * 2);
    if (capacity < kMapped) {
        char* grown = static_cast<char*>(std::realloc(data_, capacity));
        if (!grown)
            throw std::bad_alloc();
        data_ = grown;
        capacity_ = capacity;
        return;
    }
    // A mapping of its own grows by moving its pages, never by copying them.
    capacity = (capacity + kPage - 1) & ~(kPage - 1);
    void* grown = capacity_ >= kMapped ? ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE)
                                       : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (grown == MAP_FAILED)
        throw std::bad_alloc();
    AdviseLargePages(grown, capacity);
    if (capacity_ < kMapped) {
        if (size_ > 0)
            std::memcpy(grown, data_, size_);
        std::free(data_);
    }
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
}

void LargeBuffer::shrink_to_fit()
{
    // A heap block is left as it is: its tail is too small to matter, and
    // a mapping must stay large enough to be released as one.
    const size_t capacity = std::max((size_ + kPage - 1) & ~(kPage - 1), kMapped);
    if (capacity_ < kMapped || capacity >= capacity_)
        return;
    // Shrinking in place never moves it; should it fail, the buffer keeps its pages.
    if (::mremap(data_, capacity_, capacity, 0) != MAP_FAILED)
        capacity_ = capacity;
}

void LargeBuffer::resize(size_t size)
{
    reserve(size);
    size_ = size;
}

void LargeBuffer::clear()
{
    Release(std::exchange(data_, nullptr), capacity_);
    size_ = capacity_ = 0;
}

} // namespace zl
