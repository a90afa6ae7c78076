#include "platform/Errors.h"

#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace zl {
namespace {

// A message names its path whole up to 512 characters; a longer one (a name
// of a megabyte sent over the bus) by its first 256 and last 255 around "…",
// cut at characters, never inside one.
TEST(FileFailureTextTest, ALongPathIsToldByItsStartAndItsEnd)
{
    const std::string reason = "Cannot create file (File name too long)";
    const std::string letter = "\xD0\xB6"; // two bytes
    std::string cyrillic;
    for (int i = 0; i < 600; ++i)
        cyrillic += letter;
    const struct {
        const char* name;
        std::string path;
        std::string shown;
    } cases[] = {
        {"short", "/data/State/a.cfg", "/data/State/a.cfg"},
        {"512 characters", "/data/" + std::string(506, 'x'), "/data/" + std::string(506, 'x')},
        {"513 characters", "/data/" + std::string(506, 'x') + "y",
         "/data/" + std::string(250, 'x') + "\u2026" + std::string(254, 'x') + "y"},
        {"a megabyte", "/data/State/" + std::string(1 << 20, 'x') + ".cfg",
         "/data/State/" + std::string(244, 'x') + "\u2026" + std::string(251, 'x') + ".cfg"},
        {"two-byte letters", "/" + cyrillic, "/" + Utf8Left(cyrillic, 255) + "\u2026" + Utf8Left(cyrillic, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileError error(c.path, reason);
        EXPECT_EQ(std::string(error.what()), reason + ": " + c.shown);
        EXPECT_EQ(error.path(), c.path);
    }
}

} // namespace
} // namespace zl
