/*
 * Feeds small Touchstone texts to TFixtParam and checks the network they leave behind: one list of
 * frequencies in MHz and four S-parameter lists that run parallel to it. Most tests write a file
 * into a temporary folder, load it as a one-port or two-port and compare the lists; the
 * interpolation tests then ask for values between and beyond the loaded points. A load replaces
 * whatever the object held. A failed one leaves it empty, either quietly, as for a missing file or
 * a rejected option line, or with an exception that names the reason. Tests of failure therefore
 * load a good file first, so that an empty network afterwards proves the clearing.
 */
#include "model/FixtParam.h"

#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/NumberText.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zl {
namespace {

// GoogleTest builds a new fixture object for each test, so net starts without data and no file is
// carried over from another test. Members are constructed in the order declared, so home is set up
// before net exists.
struct FixtParamTest : testing::Test {
    test::FreshHome home;
    test::TempDir dir;
    TFixtParam net;

    // Hands back the full path so that a call can sit directly inside a load. Text is taken as a
    // std::string because several cases hold NUL bytes, which a plain C string would cut short.
    // Loops reuse one name and rely on the new text replacing the old.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir.File(name);
        test::WriteText(path, text);
        return path;
    }
};

// Polar input goes through sine and cosine, which leave residues near 1e-17 where the exact answer
// is 0, so each part gets an absolute tolerance. Tests that load RI values compare exactly
// instead, since no such conversion takes place.
void ExpectNear(const TComplex& actual, const TComplex& expected)
{
    EXPECT_NEAR(actual.real(), expected.real(), 1e-12);
    EXPECT_NEAR(actual.imag(), expected.imag(), 1e-12);
}

TEST_F(FixtParamTest, OnePortLineGoesToTheChosenParameter)
{
    // Works out as 1.5 GHz = 1500 MHz, and -20 dB = 10^(-20/20) = 0.1 at 90 degrees, which is 0 +
    // 0.1j.
    const std::string path = Write("a.s1p", "! comment\n# GHz S DB R 50\n1.5 -20 90\n");
    net.LoadTouchstone1Port(path, 11);
    ASSERT_EQ(net.Frequencies.size(), 1u);
    EXPECT_DOUBLE_EQ(net.Frequencies[0], 1500.0);
    ExpectNear(net.S11[0], TComplex(0.0, 0.1));
    // The three parameters that were not chosen are filled with zeros to the same length, so one
    // index is valid in all four lists.
    EXPECT_EQ(net.S21[0], TComplex());
    EXPECT_EQ(net.S12[0], TComplex());
    EXPECT_EQ(net.S22[0], TComplex());

    // The same file loaded as parameter 21 replaces the first load: there is still one frequency,
    // and S11 falls back to zero rather than keeping its 0.1j.
    net.LoadTouchstone1Port(path, 21);
    ASSERT_EQ(net.Frequencies.size(), 1u);
    EXPECT_EQ(net.S11[0], TComplex());
    ExpectNear(net.S21[0], TComplex(0.0, 0.1));
}

TEST_F(FixtParamTest, TwoPortLineFillsTheFourParametersInFileOrder)
{
    // The values 1, 2, 3 and 4 tell the columns apart: the second pair belongs to S21 and the
    // third to S12, not the other way round. The unit and format in small letters and the CR LF
    // line ends must make no difference.
    const std::string path = Write("b.s2p", "# mhz S ri R 50\r\n"
                                            "100 1 0 2 0 3 0 4 0\r\n"
                                            "200 0 1 0 2 0 3 0 4\r\n");
    net.LoadTouchstone2Port(path);
    ASSERT_EQ(net.Frequencies.size(), 2u);
    EXPECT_EQ(net.Frequencies[1], 200.0);
    EXPECT_EQ(net.S11[0], TComplex(1, 0));
    EXPECT_EQ(net.S21[0], TComplex(2, 0));
    EXPECT_EQ(net.S12[0], TComplex(3, 0));
    EXPECT_EQ(net.S22[1], TComplex(0, 4));
}

TEST_F(FixtParamTest, OptionLineMustHaveSixTokensAndAKnownUnitAndFormat)
{
    // The six tokens are the mark, unit, S, format, R and resistance, parted by any run of blanks
    // or tabs. Unit and format match in either case, the S only as a capital, and a resistance
    // other than 50 is accepted.
    struct Case {
        const char* option;
        bool accepted;
    } cases[] = {
        {"# Hz S MA R 50", true},
        {"# khz S db R 50", true},
        {"#\tMHz  S   RI\tR 75", true},
        {"# Hz s MA R 50", false},          // lower-case s
        {"# Hz S MA R 50 ! note", false},   // eight tokens
        {"# Hz S MA", false},               // four tokens
        {"# THz S MA R 50", false},
        {"# Hz S XY R 50", false},
        {" ! comment before the options", false}, // a leading blank makes it the option line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // A valid option line always follows the one under test. If the loader went on looking
        // after a bad first line, it would find this one and read the data, so the rejected cases
        // prove that the first line which is not a comment decides. In the accepted cases the
        // second option line must not disturb the data.
        const std::string path = Write("c.s1p", std::string(c.option) + "\n# Hz S MA R 50\n10 1 0\n");
        // A rejected option line raises no exception; the caller can tell only from HasData.
        net.LoadTouchstone1Port(path, 11);
        EXPECT_EQ(net.HasData(), c.accepted);
    }
}

TEST_F(FixtParamTest, DataLinesAreFilteredByCountAndRepeatedFrequency)
{
    // A one-port line needs exactly three numbers before any note, so the one with four is
    // dropped. A frequency is compared with the last one kept, not with all of them: the second
    // 100 goes, but the 100 after 200 stays. The byte 0x1a ends the file yet still lets the 400
    // before it count. Its literal stops right there because a hex escape would otherwise swallow
    // the digits of 500.
    const std::string path = Write("d.s1p", "# MHz S RI R 50\n"
                                             "100 1 0 ! three numbers and a note\n"
                                             "100 2 0\n"            // same frequency in a row
                                             "150 1 0 7\n"          // four numbers
                                             "200 3 0\n"
                                             "100 4 0\n"            // again after another one
                                             "three hundred\n"      // words, no data
                                             "400 1 0\x1a"
                                             "500 1 0\n");          // after the end-of-file mark
    net.LoadTouchstone1Port(path, 11);
    ASSERT_EQ(net.Frequencies, (std::vector<double>{100, 200, 100, 400}));
    // Index 2 is the later 100 line with value 4, which shows that points stay in file order,
    // unsorted.
    EXPECT_EQ(net.S11[2], TComplex(4, 0));
}

TEST_F(FixtParamTest, ACommentOfAnyLengthIsSkippedAndALongerLineRefusesTheFile)
{
    // Characters, not bytes: each of these letters takes two.
    std::string letters;
    // With "200 1 0 !" in front, the line comes to 9 + 620 = 629 characters but 1249 bytes, so a
    // limit counted in bytes would refuse it.
    for (int i = 0; i < 620; ++i)
        letters += "\xD0\xB6";
    const std::string head = "# MHz S RI R 50\n100 1 0\n";
    // The limit is 639 characters, trailing blanks included: "200 1 0" has 7, so 632 blanks just
    // fit and 633 are one too many. A line that begins as a comment is exempt, as the one of 700
    // characters shows, but the option line is not.
    const struct {
        const char* name;
        std::string text;
        int refusedLine; // 0: read whole
    } cases[] = {
        {"long comment between data lines", head + "!" + std::string(699, 'x') + "\n200 1 0\n300 1 0\n", 0},
        {"data line of 639 characters", head + "200 1 0" + std::string(632, ' ') + "\n300 1 0\n", 0},
        {"a note of 620 letters", head + "200 1 0 !" + letters + "\n300 1 0\n", 0},
        {"data line of 640 characters", head + "200 1 0" + std::string(633, ' ') + "\n300 1 0\n", 3},
        {"data line of 700 characters", head + "200 1 0\n300 1 0" + std::string(693, ' ') + "\n", 4},
        {"long option line", "# MHz S RI R 50" + std::string(700, ' ') + "\n100 1 0\n", 1},
        {"an endless data line", head + "200 1 0\n" + std::string(1 << 20, '7'), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.LoadTouchstone1Port(Write("full.s1p", "# MHz S RI R 50\n1 1 0\n"), 11);
        ASSERT_TRUE(net.HasData());
        const std::string path = Write("case.s1p", c.text);
        if (c.refusedLine == 0) {
            net.LoadTouchstone1Port(path, 11);
            EXPECT_EQ(net.Frequencies, (std::vector<double>{100, 200, 300}));
            continue;
        }
        // Refused with its line; nothing of the lines before it stays.
        try {
            net.LoadTouchstone1Port(path, 11);
            // Reached only when the load returns normally. An exception of another type passes the
            // handler below and GoogleTest reports it as a failure.
            ADD_FAILURE() << "read";
        } catch (const TouchstoneError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(e.reason(), "Line " + std::to_string(c.refusedLine) + " is longer than 639 characters");
        }
        // The 100 MHz line had been accepted before the long line was met in most of these cases,
        // and it has to go too: a partly read network must not look like a complete one.
        EXPECT_FALSE(net.HasData());
        EXPECT_TRUE(net.S11.empty() && net.S21.empty() && net.S12.empty() && net.S22.empty());
    }
}

TEST_F(FixtParamTest, AMinusInfiniteDbMagnitudeIsAMagnitudeOfZero)
{
    // A magnitude of -inf dB means 10^(-inf/20) = 0, whatever the angle beside it, and the
    // spelling may be -inf, -INF or -Infinity. A perfectly matched port is written this way, so
    // refusing it would lose valid files.
    net.LoadTouchstone2Port(Write("m.s2p", "# GHz S db R 50\n"
                                           "0.1 -inf 0 -6 90 -6 90 -INF 0\n"
                                           "1.3 -Infinity 45 0 -90 0 -90 -inf 180\n"));
    ASSERT_EQ(net.Frequencies, (std::vector<double>{100, 1300}));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(net.S11[i], TComplex()) << i;
        EXPECT_EQ(net.S22[i], TComplex()) << i;
    }
    // -6 dB is a factor of about 0.501, here turned by 90 degrees; the next check has 0 dB at -90
    // degrees, which is -j.
    ExpectNear(net.S21[0], TComplex(0.0, std::pow(10.0, -6.0 / 20.0)));
    ExpectNear(net.S12[1], TComplex(0.0, -1.0));

    net.LoadTouchstone1Port(Write("m.s1p", "# MHz S DB R 50\n100 -inf 0\n200 -20 0\n"), 11);
    ASSERT_EQ(net.Frequencies, (std::vector<double>{100, 200}));
    EXPECT_EQ(net.S11[0], TComplex());
    ExpectNear(net.S11[1], TComplex(0.1, 0.0));
}

TEST_F(FixtParamTest, ANumberThatIsNotFiniteRefusesTheFileAndAWordEndsItsLine)
{
    using namespace std::string_literals;
    const std::string good = "200 0.5 0 1 0 1 0 0.5 0\n";
    enum Outcome { Read, Skipped, Refused };
    // Tokens are converted from left to right, and the first one that settles the matter wins: a
    // nan refuses the file, but a word before it ends the line first, so that nan is never
    // reached. An angle must be finite even beside a magnitude of zero. 1e300 dB is itself finite,
    // but 10^(1e300/20) overflows. Literals with a NUL carry the s suffix to keep their full
    // length, and some are split so that an escape does not absorb the digit after it.
    const struct {
        const char* name;
        const char* format;
        std::string line; // the file's third line
        Outcome outcome;
    } cases[] = {
        {"nan in RI", "RI", "300 nan 0 1 0 1 0 0.5 0", Refused},
        {"inf in RI", "RI", "300 0.5 0 inf 0 1 0 0.5 0", Refused},
        {"INF in capitals", "RI", "300 0.5 0 1 0 1 0 0.5 INF", Refused},
        {"-inf in RI", "RI", "300 0.5 0 1 0 1 0 -inf 0", Refused},
        {"-inf in MA", "MA", "300 -inf 0 1 0 1 0 0.5 0", Refused},
        {"+inf dB", "DB", "300 +inf 0 0 0 0 0 -6 0", Refused},
        {"inf dB", "DB", "300 -6 0 0 0 0 0 inf 0", Refused},
        {"-inf for an angle", "DB", "300 -6 -inf 0 0 0 0 -6 0", Refused},
        {"nan dB", "DB", "300 nan 0 0 0 0 0 -6 0", Refused},
        {"a number too large for a double", "RI", "300 0.5 0 1e400 0 1 0 0.5 0", Refused},
        {"1e999 after a dB magnitude of -inf", "DB", "300 -inf 1e999 0 0 0 0 -6 0", Refused},
        {"dB too large for a magnitude", "DB", "300 1e300 0 0 0 0 0 -6 0", Refused},
        {"nan for the frequency", "RI", "nan 0.5 0 1 0 1 0 0.5 0", Refused},
        {"-inf for the frequency", "DB", "-inf -6 0 0 0 0 0 -6 0", Refused},
        {"a frequency too large", "RI", "1e308 0.5 0 1 0 1 0 0.5 0", Refused},
        // The conversion stops at a token that is no number: the line gives
        // too few numbers and is passed over, as a line one value short is.
        {"a word for a value", "RI", "300 0.5 0 1 0 one 0 0.5 0", Skipped},
        {"a word for a dB magnitude", "DB", "300 -6 0 zero 0 0 0 -6 0", Skipped},
        {"a word glued to a number", "RI", "300 0.5 0 1 0 1x 0 0.5 0", Skipped},
        {"a hexadecimal number", "RI", "300 0.5 0 0x1 0 1 0 0.5 0", Skipped},
        {"a NUL for a value", "RI", "300 0.5 0 1 0 \0 0 0.5 0"s, Skipped},
        {"a NUL inside a number", "RI", "300 0.5 0 1\0" "5 0 1 0 0.5 0"s, Skipped},
        {"a control byte inside a number", "RI", "300 0.5 0 1\x0b" "5 0 1 0 0.5 0", Skipped},
        {"a control byte for a value", "RI", "300 0.5 0 \x0b 1 0 1 0 0.5 0", Skipped},
        // Control bytes around a number are dropped before it is converted.
        {"a control byte before a number", "RI", "300 0.5 0 \x0b" "1 0 1 0 0.5 0", Read},
        {"a vertical tab after the last number", "RI", "300 0.5 0 1 0 1 0 0.5 0\x0b", Read},
        {"a NUL after a number", "RI", "300 0.5 0\0 1 0 1 0 0.5 0"s, Read},
        {"control bytes around numbers", "RI", "\x01" "300\x1f 0.5 0 1\x0c 0 1 0 0.5 0", Read},
        {"a dB magnitude of -inf before a control byte", "DB", "300 -inf\x0b 0 0 0 0 0 -6 0", Read},
        {"nan before a control byte", "RI", "300 nan\x0b 0 1 0 1 0 0.5 0", Refused},
        {"nan after a word", "RI", "300 0.5 zero nan 0 1 0 0.5 0", Skipped},
        {"a line of words", "RI", "these are no numbers", Skipped},
        {"a short line with a note", "RI", "300 0.5 0 ! inf 0 1 0 0.5 0", Skipped},
        // Past the line's nine numbers or after a note's mark nothing is read.
        {"nan in a note", "RI", "300 0.5 0 1 0 1 0 0.5 0 ! nan", Read},
        {"nan past the count", "RI", "300 0.5 0 1 0 1 0 0.5 0 nan", Read},
        {"a word past the count", "RI", "300 0.5 0 1 0 1 0 0.5 0 end", Read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves 100 and 200 in the network. The lists expected below start at 200, so a load that
        // added to the old points instead of replacing them would show up here as well.
        net.LoadTouchstone2Port(Write("full.s2p", "# MHz S RI R 50\n100 1 0 1 0 1 0 1 0\n" + good));
        ASSERT_TRUE(net.HasData());
        const std::string path =
            Write("case.s2p", std::string("# MHz S ") + c.format + " R 50\n" + good + c.line + "\n400 1 0 1 0 1 0 1 0\n");
        if (c.outcome != Refused) {
            net.LoadTouchstone2Port(path);
            const std::vector<double> expected =
                c.outcome == Read ? std::vector<double>{200, 300, 400} : std::vector<double>{200, 400};
            EXPECT_EQ(net.Frequencies, expected);
            continue;
        }
        try {
            net.LoadTouchstone2Port(path);
            ADD_FAILURE() << "read";
        } catch (const TouchstoneError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(e.reason(), "Line 3 holds a value that is not a finite number");
        }
        EXPECT_FALSE(net.HasData());
        EXPECT_TRUE(net.S11.empty() && net.S21.empty() && net.S12.empty() && net.S22.empty());
    }
}

// A file written by a tool that ends each data line with a vertical tab.
TEST_F(FixtParamTest, AControlCharacterAfterEachLinesLastNumberIsDropped)
{
    // If the tab stayed attached to the last 0, that token would be no number, the line would be
    // one value short and the whole file would load as empty. The second line also has a CR after
    // the tab.
    net.LoadTouchstone2Port(Write("vt.s2p", "# MHz S RI R 50\n"
                                            "100 1 0 0.5 0 0.5 0 0 0\x0b\n"
                                            "200 0 1 0.5 0 0.5 0 0 0\x0b\r\n"
                                            "300 -1 0 0.5 0 0.5 0 0.25 0\x0b\n"));
    ASSERT_EQ(net.Frequencies, (std::vector<double>{100, 200, 300}));
    EXPECT_EQ(net.S11[1], TComplex(0, 1));
    EXPECT_EQ(net.S22[2], TComplex(0.25, 0));
    net.LoadTouchstone1Port(Write("vt.s1p", "# MHz S MA R 50\n100 1 0\x0b\n200 1 90\x0b\n"), 11);
    ASSERT_EQ(net.Frequencies, (std::vector<double>{100, 200}));
}

// A NUL at a number's edge is a control byte like any other: the line
// reads as it does with a vertical tab in its place.
TEST_F(FixtParamTest, ANulAtANumbersEdgeReadsAsAVerticalTabThere)
{
    // Each text is loaded once with a vertical tab and once with a NUL in place of the mark,
    // covering both sides of a number, the start of a line and two control bytes in a row.
    const struct {
        const char* name;
        std::string lines; // '~' marks where the control byte goes
    } cases[] = {
        {"after the last number", "100 1 0 0.5 0 0.5 0 0 0~\n200 0 1 0.5 0 0.5 0 0 0~\r\n"},
        {"before the frequency", "~100 1 0 0.5 0 0.5 0 0 0\n~200 0 1 0.5 0 0.5 0 0 0\n"},
        {"around values", "100 1~ 0 ~0.5 0 0.5~ 0 0 0\n200 ~0~ 1 0.5 0 0.5 0 0 0\n"},
        {"two at an edge", "100 1 0 0.5 0~~ 0.5 0 0 0\n200 0 1 0.5 0 0.5 0 0 0\n"},
    };
    // Takes the text by value because it overwrites the marks, and returns a network of its own so
    // that both readings can be held side by side.
    auto load = [this](std::string lines, char control) {
        std::replace(lines.begin(), lines.end(), '~', control);
        TFixtParam read;
        read.LoadTouchstone2Port(Write("edge.s2p", "# MHz S RI R 50\n" + lines));
        return read;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TFixtParam tab = load(c.lines, '\x0b');
        const TFixtParam nul = load(c.lines, '\0');
        // Must come before the comparisons: if both loads dropped their lines, two empty networks
        // would be equal and the test would pass without showing anything.
        ASSERT_EQ(tab.Frequencies, (std::vector<double>{100, 200}));
        EXPECT_EQ(nul.Frequencies, tab.Frequencies);
        EXPECT_EQ(nul.S11, tab.S11);
        EXPECT_EQ(nul.S21, tab.S21);
        EXPECT_EQ(nul.S12, tab.S12);
        EXPECT_EQ(nul.S22, tab.S22);
    }
}

TEST_F(FixtParamTest, FailedLoadLeavesTheNetworkEmpty)
{
    net.LoadTouchstone2Port(Write("f.s2p", "# MHz S RI R 50\n1 0 0 1 0 1 0 0 0\n"));
    ASSERT_TRUE(net.HasData());
    // A missing file is no exception, unlike a folder or a FIFO under that name; the old network
    // is dropped all the same.
    net.LoadTouchstone2Port(dir.File("missing.s2p"));
    EXPECT_FALSE(net.HasData());
    EXPECT_TRUE(net.S11.empty() && net.S21.empty() && net.S12.empty() && net.S22.empty());
}

TEST_F(FixtParamTest, BareNameIsTakenFromTheFixtureFolderWithS2pAdded)
{
    // The file name is appended without a separator, so the returned path has to end in one.
    const std::string folder = DataSubfolder("FixtureSim", true);
    test::WriteText(folder + "net.s2p", "# MHz S RI R 50\n1 0 0 1 0 1 0 0 0\n");
    net.LoadTouchstone2Port("net");
    EXPECT_EQ(net.Frequencies.size(), 1u);
}

TEST_F(FixtParamTest, InterpolatesPolarBetweenNeighboursAndExtrapolatesAtTheEnds)
{
    // The lists are filled by hand here. They must have equal lengths, since one index serves them
    // all.
    net.Frequencies = {100, 200, 300};
    net.S11 = {TComplex(1, 0), TComplex(0, 1), TComplex(-2, 0)};
    net.S21 = net.S12 = net.S22 = net.S11;
    TComplex s11, s21, s12, s22;

    // Halfway from 1 at 0 degrees to 1 at 90 degrees gives 1 at 45 degrees. Interpolating real and
    // imaginary parts instead would give 0.5 + 0.5j, whose magnitude is only 0.707.
    net.InterpolateNetwork(150, s11, s21, s12, s22);
    ExpectNear(s11, std::polar(1.0, std::numbers::pi / 4));
    ExpectNear(s22, s11);
    net.InterpolateNetwork(200, s11, s21, s12, s22);
    ExpectNear(s11, TComplex(0, 1));
    // Below the first point the line through the first two is continued: the angle falls 90
    // degrees per 100 MHz, so 50 MHz gives -45 degrees at magnitude 1.
    net.InterpolateNetwork(50, s11, s21, s12, s22);
    ExpectNear(s11, std::polar(1.0, -std::numbers::pi / 4));
    // Above the last point the last two are continued: magnitudes 1 and 2 lead to 3, angles 90 and
    // 180 degrees lead to 270.
    net.InterpolateNetwork(400, s11, s21, s12, s22);
    ExpectNear(s11, std::polar(3.0, 3 * std::numbers::pi / 2));

    // One point gives no line to follow, so the result is zero even at that very frequency. The
    // outputs still held the values of the previous call, so the call does overwrite them.
    net.Frequencies = {100};
    net.S11 = net.S21 = net.S12 = net.S22 = {TComplex(1, 1)};
    net.InterpolateNetwork(100, s11, s21, s12, s22);
    EXPECT_EQ(s11, TComplex());
    EXPECT_EQ(s21, TComplex());
}

TEST_F(FixtParamTest, OutsideFilesNeverGiveMoreThanFiniteValuesFromARegularFile)
{
    using namespace std::string_literals;
    // A refused case expects 0 frequencies, because the size check below runs after a refusal too.
    // In "NUL bytes" the lines for 1 and 3 count, while the NUL inside 1 and 5 drops the line for
    // 4, leaving 2.
    struct Case {
        const char* name;
        std::string text;
        size_t frequencies;
        int refusedLine; // 0: read
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF# MHz S RI R 50\n1 1 0\n", 1, 0},
        // A NUL around a number is dropped as any control byte is; inside a
        // number, or in a value's place, it leaves its line short.
        {"NUL bytes", "# MHz S RI R 50\n1 1 0\n3\0 1 0\n4 1\0" "5 0\n"s, 2, 0},
        {"a NUL for a value", "# MHz S RI R 50\n1 1 0\n2 \0 0\n3 1 0\0\n4 1 0\n"s, 3, 0},
        {"nan and overflow", "# MHz S DB R 50\n1 nan 0\n2 1e400 0\n3 1e300 0\n4 0 inf\n5 1 0\n", 0, 2},
        {"garbage", "# MHz S RI R 50\n\x01\xff\x80 1 2\n\xc3\x28\n1 1 0\n", 1, 0},
        {"an endless comment", "# MHz S RI R 50\n1 1 0\n!" + std::string(1 << 20, '7'), 1, 0},
        {"no line end at all", "# MHz S RI R 50", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            net.LoadTouchstone1Port(Write("h.s1p", c.text), 11);
            // Catches a file that was read but should have been refused. The opposite error shows
            // in the handler, where an expected line of 0 matches no real message.
            EXPECT_EQ(c.refusedLine, 0) << "read";
        } catch (const TouchstoneError& e) {
            EXPECT_EQ(e.reason(), "Line " + std::to_string(c.refusedLine) + " holds a value that is not a finite number");
        }
        EXPECT_EQ(net.Frequencies.size(), c.frequencies);
        for (const TComplex& v : net.S11)
            EXPECT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag()));
    }

    // Only regular files of at most 64 MB are read. A folder, a FIFO (which
    // would block a plain read) and a huge sparse file are refused with
    // their reason; the network is emptied.
    const std::string good = "# MHz S RI R 50\n1 1 0\n";
    MakeFolders(dir.File("folder.s1p"));
    ASSERT_EQ(::mkfifo(dir.File("fifo.s1p").c_str(), 0600), 0);
    const std::string huge = Write("huge.s1p", good);
    // One byte past the limit: 64 << 20 is 67108864. The file still begins with valid data, so its
    // size alone can be the cause of the refusal, and the added length is a hole that takes next
    // to no disk space.
    ASSERT_EQ(::truncate(huge.c_str(), (64 << 20) + 1), 0);
    // The flag tooLarge says which of the two handlers below has to be the one that catches the
    // refusal.
    const struct {
        const char* name;
        std::string told;
        bool tooLarge;
    } refused[] = {
        {"folder.s1p", "Not a file: " + dir.File("folder.s1p"), false},
        {"fifo.s1p", "Not a file: " + dir.File("fifo.s1p"), false},
        {"huge.s1p", "File too large to load (larger than 64 MB): " + huge, true},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        net.LoadTouchstone1Port(Write("ok.s1p", good), 11);
        ASSERT_TRUE(net.HasData());
        try {
            net.LoadTouchstone1Port(dir.File(c.name), 11);
            ADD_FAILURE() << "read";
        } catch (const FileTooLargeError& e) {
            EXPECT_TRUE(c.tooLarge);
            EXPECT_EQ(std::string(e.English()), c.told);
        } catch (const FileError& e) {
            EXPECT_FALSE(c.tooLarge);
            EXPECT_EQ(std::string(e.English()), c.told);
        }
        EXPECT_FALSE(net.HasData());
    }
}

TEST_F(FixtParamTest, UnsortedAndNearlyRepeatedFrequenciesInterpolateToFiniteValues)
{
    // In MHz the tiny frequencies are about 1e-306 and 2e-306, with magnitudes of 1 and 1e300
    // beside them. A plain slope between such neighbours overflows a double. The repeated 1e-300
    // is not in a row with the first, so all four lines are kept, out of order.
    net.LoadTouchstone2Port(Write("u.s2p", "# Hz S RI R 50\n"
                                           "3e8 1 0 0 1 1 1 0.5 0\n"
                                           "1e-300 0 1 1 0 2 2 0 0.5\n"
                                           "2e-300 1e300 0 1 0 3 3 1 1\n"
                                           "1e-300 1 1 1 1 1 1 1 1\n"));
    ASSERT_EQ(net.Frequencies.size(), 4u);
    TComplex s[4];
    // The probes lie far below, at and far above the stored points; 300.0 is the first line's own
    // frequency, 3e8 Hz.
    for (double f : {-1e300, -1.0, 0.0, 1e-300, 1.5e-300, 1.0, 300.0, 1e300}) {
        net.InterpolateNetwork(f, s[0], s[1], s[2], s[3]);
        for (const TComplex& v : s)
            EXPECT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag())) << f;
    }
}

TEST(FixtParamSkrfTest, FilesWrittenByScikitRfReadAsScikitRfReadsThem)
{
    const std::string folder = std::string(ZL_MODEL_TEST_DATA) + "/";
    // Each line of the values file holds a file name, the frequency in Hz and then real and
    // imaginary parts in pairs. Lines of the same name are gathered in order, so row i belongs to
    // point i of that file.
    std::istringstream values(test::ReadText(folder + "skrf_touchstone_values.txt"));
    std::map<std::string, std::vector<std::vector<double>>> expected;
    std::string line;
    while (std::getline(values, line)) {
        std::istringstream fields(line);
        std::string file;
        fields >> file;
        std::vector<double> numbers;
        // A word that does not parse becomes a NaN and keeps its column. EXPECT_NEAR fails on a
        // NaN, so a damaged reference value cannot pass unnoticed.
        for (std::string word; fields >> word;)
            numbers.push_back(TryParseFloat(word).value_or(std::nan("")));
        expected[file].push_back(numbers);
    }
    // Six files of each port count and form, and a matched line whose
    // reflections scikit-rf writes as -inf dB.
    ASSERT_EQ(expected.size(), 7u);
    for (const auto& [file, rows] : expected) {
        SCOPED_TRACE(file);
        TFixtParam net;
        const bool twoPort = file.ends_with(".s2p");
        if (twoPort)
            net.LoadTouchstone2Port(folder + file);
        else
            net.LoadTouchstone1Port(folder + file, 11);
        // Has to stop the test on a mismatch, because the loops below index the network by the
        // number of rows.
        ASSERT_EQ(net.Frequencies.size(), rows.size());
        if (file == "skrf_line_db.s2p")
            for (size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(net.S11[i], TComplex()) << i;
                EXPECT_EQ(net.S22[i], TComplex()) << i;
            }
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::vector<double>& row = rows[i];
            // One frequency plus two numbers per parameter: 1 + 2 * 4 = 9 for a two-port, 1 + 2 *
            // 1 = 3 for a one-port.
            ASSERT_EQ(row.size(), twoPort ? 9u : 3u);
            // Frequencies are held in MHz, so 1e6 brings them back to Hz. The tolerance is
            // relative because values in Hz are far too large for an absolute 1e-12.
            EXPECT_NEAR(net.Frequencies[i] * 1e6, row[0], 1e-12 * row[0]);
            // Listed in the column order of the reference rows, S21 before S12. For k = 2 the loop
            // compares S12 with columns 5 and 6; the number in a failure message is this index,
            // not a port pair.
            const TComplex ours[4] = {net.S11[i], net.S21[i], net.S12[i], net.S22[i]};
            for (size_t k = 0; k < (twoPort ? 4u : 1u); ++k) {
                EXPECT_NEAR(ours[k].real(), row[1 + 2 * k], 1e-12) << i << " S" << k;
                EXPECT_NEAR(ours[k].imag(), row[2 + 2 * k], 1e-12) << i << " S" << k;
            }
        }
    }
}

} // namespace
} // namespace zl
