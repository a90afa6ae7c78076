#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

// What the fake instrument libraries share: a log of the calls they got and
// the set of functions told to fail. Each library has its own copy.
namespace zl::fake {

struct LibraryState {
    std::string log; // one call a line
    std::set<std::string, std::less<>> failing;

    void Clear()
    {
        log.clear();
        failing.clear();
    }
    // Logs the call; true when the function is told to fail.
    bool Call(std::string_view function, std::string_view arguments = {})
    {
        log.append(function);
        if (!arguments.empty()) {
            log += ' ';
            log.append(arguments);
        }
        log += '\n';
        return failing.count(function) > 0;
    }
};

// Control characters shown as C escapes, so a logged command stays on its line.
inline std::string Escaped(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

} // namespace zl::fake
