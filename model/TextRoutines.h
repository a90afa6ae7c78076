#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zl {

// Fixed-width readout number: "% .9f", cut to digits + 2 characters (sign
// position and decimal point included), then " unit" when a unit is given.
std::string FormatValue(int digits, std::string_view unit, double value);

// True when `text` begins with `keyword` (upper case), letters compared
// without regard to case: how the SCPI keyword setters match their texts.
bool StartsWithKeyword(std::string_view text, std::string_view keyword);

// Appends `extension` (with its dot) when the name's file part has none.
std::string& DefaultFileExt(std::string& name, std::string_view extension);

// A file name as the program's file keys take it: `extension` added when
// the file part has none; without a folder, placed in the data subfolder
// `folder`, which is created first when `create`.
std::string DataFilePath(std::string name, std::string_view folder, std::string_view extension, bool create);
// As DataFilePath with `create`, for a file about to be written: a folder
// that cannot be made throws FileError naming it and the cause.
std::string DataFilePathToWrite(std::string name, std::string_view folder, std::string_view extension);

// The folder of the program's own files (the data folder), ending in '/'.
std::string ProgramFolder();
std::string FixtureSimFolder();
// A fixture network's file: ".s2p" by default, in FixtureSim unless it has a folder.
std::string FixtureFilePath(std::string name);

// 0..15 for a hexadecimal digit of either case, -1 for anything else.
int HexDigitValue(char c);

// `count` characters '0'/'1', bit first + count - 1 first.
std::string IntToBitText(int32_t value, int firstBit, int count);
// Character i sets ('1') or clears bit first + count - 1 - i; missing ones stay.
void BitTextToInt(std::string_view text, int32_t& value, int firstBit, int count);

} // namespace zl
