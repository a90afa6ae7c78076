/*
 * Pins the text helpers to exact results with small tables of inputs: readout numbers, default
 * file extensions, the folder of fixture files, and bit fields written as text.
 */
#include "model/TextRoutines.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(FormatValueTest, FixedWidthReadouts)
{
    struct Case {
        int digits;
        const char* unit;
        double value;
        const char* text;
    };
    // Surplus digits are cut, not rounded: 1.23456 at four digits reads 1.234. A request for 12
    // digits yields only ten.
    const Case cases[] = {
        {4, "MHz", 1.5, " 1.500 MHz"}, {4, "", 1.23456, " 1.234"}, {4, "", -12.5, "-12.50"},
        {4, "", 1234.0, " 1234."},     {2, "dB", 0.0, " 0.0 dB"},  {12, "", 3.0, " 3.000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatValue(c.digits, c.unit, c.value), c.text);
}

TEST(DefaultFileExtTest, AddsOnlyWhenMissing)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A dot in a folder name is no extension, and a path that is empty or ends in a slash stays as
    // it is.
    const Case cases[] = {
        {"setup", "setup.seg"},         {"dir.v2/setup", "dir.v2/setup.seg"}, {"setup.txt", "setup.txt"},
        {"/a/b/", "/a/b/"},             {"", ""},
    };
    for (const Case& c : cases) {
        std::string name = c.in;
        EXPECT_EQ(DefaultFileExt(name, ".seg"), c.out);
    }
}

TEST(FolderRoutinesTest, FixtureFilesLiveInTheirFolder)
{
    test::FreshHome home;
    EXPECT_EQ(ProgramFolder(), home.DataFolder());
    EXPECT_EQ(FixtureFilePath("dut"), home.DataFolder() + "FixtureSim/dut.s2p");
    EXPECT_EQ(FixtureFilePath("/x/dut.s1p"), "/x/dut.s1p");
}

TEST(BitTextTest, HighBitFirst)
{
    EXPECT_EQ(IntToBitText(0b1011, 0, 4), "1011");
    EXPECT_EQ(IntToBitText(0b1011'0000, 4, 4), "1011");
    EXPECT_EQ(IntToBitText(-1, 30, 2), "11");
    int32_t v = 0b0010000; // bit 4 set
    // The first character lands on bit 4 + 3 - 1 = 6; the text is one short, so bit 4 keeps its
    // value.
    BitTextToInt("10", v, 4, 3);
    EXPECT_EQ(v, 0b1010000); // bit 6 set, bit 5 cleared, bit 4 untouched
    int32_t w = 0;
    BitTextToInt("1x1", w, 0, 3);
    EXPECT_EQ(w, 0b101);
}

} // namespace
} // namespace zl
