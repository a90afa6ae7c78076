/*
 * Appends fixed-width numbers to a byte vector and reads them back from a span. Nothing in the
 * bytes marks a type or a length, so a reader must make its calls in the order and widths the
 * writer used. Each read checks the bytes left before it copies and moves the position.
 */
#pragma once

#include <cstdint>
#include <bit>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// Explicit little-endian codecs for records that are a file or wire format:
// the bytes never depend on the compiler's struct layout.
namespace zl {

class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) { Bytes(&v, 2); }
    void U32(uint32_t v) { Bytes(&v, 4); }
    void I16(int16_t v) { Bytes(&v, 2); }
    void I32(int32_t v) { Bytes(&v, 4); }
    void I64(int64_t v) { Bytes(&v, 8); }
    void F32(float v) { Bytes(&v, 4); }
    void F64(double v) { Bytes(&v, 8); }
    void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }
    void Raw(std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    size_t Size() const { return out_.size(); }

private:
    void Bytes(const void* p, size_t n)
    {
        // Values are copied as they lie in memory, which gives little-endian bytes only on such a
        // host: U16(0x1234) appends 0x34, then 0x12.
        static_assert(std::endian::native == std::endian::little, "little-endian host expected");
        const auto* b = static_cast<const uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    // Held by reference: the vector must outlive the writer, and Size() also counts bytes that
    // were in it before.
    std::vector<uint8_t>& out_;
};

// Reads past the end throw std::out_of_range; callers that take outside
// input check Remaining() first or catch it.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    uint8_t U8() { uint8_t v; Bytes(&v, 1); return v; }
    uint16_t U16() { uint16_t v; Bytes(&v, 2); return v; }
    uint32_t U32() { uint32_t v; Bytes(&v, 4); return v; }
    int16_t I16() { int16_t v; Bytes(&v, 2); return v; }
    int32_t I32() { int32_t v; Bytes(&v, 4); return v; }
    int64_t I64() { int64_t v; Bytes(&v, 8); return v; }
    float F32() { float v; Bytes(&v, 4); return v; }
    double F64() { double v; Bytes(&v, 8); return v; }
    void Skip(size_t n) { Need(n); pos_ += n; }
    // The span points into the reader's data without a copy, so it is valid only as long as those
    // bytes are.
    std::span<const uint8_t> Take(size_t n) { Need(n); auto s = data_.subspan(pos_, n); pos_ += n; return s; }

    size_t Position() const { return pos_; }
    size_t Remaining() const { return data_.size() - pos_; }
    void Seek(size_t pos) { if (pos > data_.size()) throw std::out_of_range("seek past the data"); pos_ = pos; }

private:
    void Need(size_t n) const
    {
        // pos_ never exceeds the size, so this subtraction cannot wrap, while pos_ + n could for a
        // huge n.
        if (n > data_.size() - pos_)
            throw std::out_of_range("record shorter than its format");
    }
    void Bytes(void* p, size_t n)
    {
        Need(n);
        std::memcpy(p, data_.data() + pos_, n);
        pos_ += n;
    }
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

} // namespace zl
