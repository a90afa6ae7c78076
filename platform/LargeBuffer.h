#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace zl {

// A growable block of bytes for texts of up to a gigabyte (a settings or
// state file read whole, the store that writes one). It grows in place
// where the system lets it, so what it holds is not copied, and asks for
// large pages, which make its first touch several times cheaper. Bytes a
// resize adds are not initialised.
class LargeBuffer {
public:
    LargeBuffer() = default;
    ~LargeBuffer();
    LargeBuffer(const LargeBuffer& other);
    LargeBuffer& operator=(const LargeBuffer& other);
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;

    char* data() { return data_; }
    const char* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void resize(size_t size);
    void reserve(size_t capacity);
    // Gives back what a large buffer holds past its size, in whole pages.
    void shrink_to_fit();
    // Empty, its memory given back.
    void clear();

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// An array of plain values in a LargeBuffer: tables of millions of entries.
template <typename T>
class LargeArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    size_t size() const { return bytes_.size() / sizeof(T); }
    bool empty() const { return bytes_.empty(); }
    T* begin() { return Data(); }
    T* end() { return Data() + size(); }
    const T* begin() const { return Data(); }
    const T* end() const { return Data() + size(); }
    T& operator[](size_t i) { return Data()[i]; }
    const T& operator[](size_t i) const { return Data()[i]; }
    T& back() { return Data()[size() - 1]; }

    void push_back(const T& value)
    {
        const size_t n = size();
        bytes_.resize((n + 1) * sizeof(T));
        Data()[n] = value;
    }
    void erase(size_t i)
    {
        const size_t n = size();
        std::memmove(Data() + i, Data() + i + 1, (n - i - 1) * sizeof(T));
        bytes_.resize((n - 1) * sizeof(T));
    }
    void assign(size_t n, const T& value)
    {
        bytes_.resize(n * sizeof(T));
        std::fill_n(Data(), n, value);
    }
    // Empty, its memory given back.
    void clear() { bytes_.clear(); }

private:
    T* Data() { return reinterpret_cast<T*>(bytes_.data()); }
    const T* Data() const { return reinterpret_cast<const T*>(bytes_.data()); }

    LargeBuffer bytes_;
};

} // namespace zl
