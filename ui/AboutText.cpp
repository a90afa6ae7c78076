/*
 * Builds the lines from a device and a scanner that may each be null, keeping every label even
 * when its value is missing.
 */
#include "ui/AboutText.h"

#include "acquisition/Device.h"
#include "acquisition/Scanner.h"
#include "ui/keys/KeyTexts.h"

namespace zl {

std::array<std::string, 4> AboutLines(const TDevice* device, const TScanner* scanner)
{
    const bool connected = scanner && scanner->Connected();
    std::array<std::string, 4> lines;
    lines[0] = device ? device->GetProductName() : std::string();
    lines[1] = std::string(Pick("Software Version: ", "Версия программы: ")) + (device ? device->GetSoftwareVersion() : "");
    lines[2] = Pick("Hardware Revision: ", "Версия аппаратуры: ");
    lines[3] = Pick("Serial Number: ", "Серийный номер: ");
    // Being connected implies a scanner, so only the device still needs a null check; otherwise
    // both labels stay with nothing after them.
    if (connected) {
        lines[2] += device ? device->GetHardwareRevision() : "";
        lines[3] += scanner->SerialNumberText();
    }
    return lines;
}

} // namespace zl
