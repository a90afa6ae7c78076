#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zl {

// Typed reads and writes of an INI file on top of two text operations.
// Numbers are always written with '.', and a float is read with '.' or ','.
class TCustomIniFile {
public:
    explicit TCustomIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    virtual ~TCustomIniFile() = default;

    const std::string& FileName() const { return fileName_; }

    virtual std::string ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) const = 0;
    virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;

    // Decimal, or hexadecimal after "$" or "0x"; anything else gives the default.
    virtual int32_t ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const;
    virtual void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    virtual bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    virtual void WriteBool(const std::string& section, const std::string& key, bool value);
    // Appends the decoded bytes to `stream`; returns how many were appended.
    virtual int ReadBinaryStream(const std::string& section, const std::string& key,
                                 std::vector<uint8_t>& stream) const;
    // A finite value, or the default when the text does not convert.
    virtual double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const;
    virtual void WriteBinaryStream(const std::string& section, const std::string& key,
                                   std::span<const uint8_t> bytes);
    virtual void WriteFloat(const std::string& section, const std::string& key, double value);
    // Dates and times in the system's forms (DateTimeForms): the short date,
    // the date and time, the long time. An empty value, or one that is not
    // of its form, gives the default. A date reads as midnight, a time with
    // LocalTime's own date fields.
    virtual LocalTime ReadDate(const std::string& section, const std::string& key,
                               const LocalTime& defaultValue) const;
    virtual LocalTime ReadDateTime(const std::string& section, const std::string& key,
                                   const LocalTime& defaultValue) const;
    virtual LocalTime ReadTime(const std::string& section, const std::string& key,
                               const LocalTime& defaultValue) const;
    virtual void WriteDate(const std::string& section, const std::string& key, const LocalTime& value);
    virtual void WriteDateTime(const std::string& section, const std::string& key, const LocalTime& value);
    virtual void WriteTime(const std::string& section, const std::string& key, const LocalTime& value);

    virtual void ReadSection(const std::string& section, std::vector<std::string>& names) const = 0;
    virtual void ReadSections(std::vector<std::string>& sections) const = 0;
    virtual void ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const = 0;
    virtual void EraseSection(const std::string& section) = 0;
    virtual void DeleteKey(const std::string& section, const std::string& key) = 0;
    virtual void UpdateFile() = 0;

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;

protected:
    std::string fileName_;
};

// The typed values as their reads take them from a key's text.
// Decimal, or hexadecimal after "$" or "0x".
bool ParseIniInteger(std::string_view text, int32_t& value);
// Trimmed, with '.' or ','; nothing for an empty text or one that does not convert.
std::optional<double> ParseIniFloat(std::string_view text);
// Appends the bytes of a hexadecimal text (an odd last digit ignored;
// decoding stops at a pair that is not hexadecimal, the rest stays 0) and
// returns how many were appended.
int DecodeIniBlock(std::string_view text, std::vector<uint8_t>& stream);

} // namespace zl
