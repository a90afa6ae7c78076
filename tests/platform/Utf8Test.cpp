/*
 * Checks counting and cutting of UTF-8 text by characters instead of bytes.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(Utf8Test, CutsOnCharacterBoundaries)
{
    const std::string russian = "Частота"; // 7 letters, 14 bytes
    EXPECT_EQ(Utf8Length(russian), 7u);
    EXPECT_EQ(Utf8Left(russian, 3), "Час");
    EXPECT_EQ(Utf8Left(russian, 50), russian);
    EXPECT_EQ(Utf8Left("Start", 2), "St");
    EXPECT_EQ(Utf8Left("a€b", 2), "a€");
    EXPECT_EQ(Utf8Left("", 3), "");
    // Two Cyrillic letters take two bytes each, so the third starts at byte 4.
    EXPECT_EQ(Utf8Offset(russian, 2), 4u);
}

} // namespace
} // namespace zl
