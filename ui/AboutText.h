#pragma once

#include <array>
#include <string>

namespace zl {

class TDevice;
class TScanner;

// The About window's four lines in the interface language: the product,
// the software version, and the hardware revision and serial number, whose
// values show only while the instrument is connected.
std::array<std::string, 4> AboutLines(const TDevice* device, const TScanner* scanner);

} // namespace zl
