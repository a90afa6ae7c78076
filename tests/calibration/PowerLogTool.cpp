// Formats "Power.log" lines as the linearity check does: each input line
// holds the six values of one line (frequency, up and down power, up and
// down receiver level, nonlinearity); each output line is its log line.
#include "calibration/CalibratorModule.h"
#include "platform/NumberText.h"

#include <array>
#include <iostream>
#include <sstream>
#include <string>

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        std::array<double, 6> v{};
        size_t at = 0;
        bool ok = true;
        for (double& value : v) {
            const size_t end = line.find(' ', at);
            const auto parsed = zl::TryParseFloat(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (!parsed) {
                ok = false;
                break;
            }
            value = *parsed;
            at = end == std::string::npos ? line.size() : end + 1;
        }
        if (!ok)
            return 2;
        std::cout << zl::TCalibratorModule::LinearityLogLine(v[0], v[1], v[2], v[3], v[4], v[5]) << '\n';
    }
    return 0;
}
