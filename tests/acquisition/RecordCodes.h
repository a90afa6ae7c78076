#pragma once

#include <cstdint>
#include <vector>

namespace zl::test {

// The first fields of a list of command or reply records.
template <typename Records>
std::vector<uint16_t> Codes(const Records& records)
{
    std::vector<uint16_t> codes;
    for (const auto& r : records)
        codes.push_back(r.Code());
    return codes;
}

} // namespace zl::test
