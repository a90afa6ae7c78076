/*
 * Checks the Touchstone export from the single number up to the whole file. The fixture fills a
 * three-point range and a fake environment, exports into a fresh home folder and reads the text
 * back, so tests can compare it byte for byte. One test loads the exported files again through
 * TFixtParam, and another makes sure that refused or failed exports leave the target as it was.
 * The number writer is compared on its own with the standard library's conversion.
 */
#include "model/ExportNumber.h"
#include "model/FakeModelEnvironment.h"
#include "model/FixtParam.h"
#include "model/Range.h"
#include "model/TouchstoneTexts.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "tests/model/SweepRange.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <complex>
#include <string>

namespace zl {
namespace {

class TouchstoneExportTest : public ::testing::Test {
protected:
    TouchstoneExportTest()
    {
        env.manufacturer = "Kavel";
        env.modelName = "ZL2650";
        env.serial = "00000042";
        env.software = "2.11";
        env.hardware = "B";
        env.dateTime = "14.12.2026 16:05:07";
        // Three points with exact stimuli and values that show the number forms.
        const double freqs[3] = {1.0, 1.5, 1300.0};
        // The zero tests the dB floor, and 1e-100 needs a three-digit exponent.
        const TComplex s11[3] = {{-0.25, 0.5}, {0.0, 0.0}, {1e-100, -1.0}};
        const TComplex s21[3] = {{0.5, 0.0}, {-1.0, 1.0}, {0.125, -0.125}};
        for (int i = 0; i < 3; ++i) {
            // Replaces the even sweep of 1, 2, 3 MHz, so the expected files also show that the
            // export takes each point's own frequency. S12 and S22 are not set here, and the tests
            // expect them as zeros.
            range->Point(i)->Frequency = freqs[i];
            range->SetPointSParam(0, i, s11[i]);
            range->SetPointSParam(1, i, s21[i]);
        }
    }

    // Type 1 writes two ports and 0 writes one; format 0 is RI, 1 is MA and 2 is DB. For one port,
    // parameter 0 picks S11 and 1 picks S21. A second export to the same name replaces the first.
    std::string Export(int type, int format, int parameter, const std::string& name = "out.s2p")
    {
        range->ExportTouchstone(home.Root() + name, type, format, parameter);
        return test::ReadText(home.Root() + name);
    }

    test::FreshHome home;
    FakeModelEnvironment env;
    // Members are built in this order and destroyed in reverse: env must exist before its address
    // is installed, and the range lives entirely while it is installed.
    ScopedModelEnvironment installed{&env};
    FOwned<TRange> range = test::SweepRange(kSweepLin, 1.0, 3.0, 3);
};

TEST_F(TouchstoneExportTest, TwoPortRealImaginaryIsWrittenByteForByteInBothLanguages)
{
    // Frequencies go from MHz to Hz, and the pairs follow in the order S11, S21, S12, S22. A value
    // that is not negative gets a space where the minus would stand; the frequency column has no
    // such place.
    const std::string data =
        "# Hz S RI R 50\r\n"
        "1.00000000E+06\t-2.50000000E-01\t 5.00000000E-01\t 5.00000000E-01\t 0.00000000E+00"
        "\t 0.00000000E+00\t 0.00000000E+00\t 0.00000000E+00\t 0.00000000E+00\r\n"
        "1.50000000E+06\t 0.00000000E+00\t 0.00000000E+00\t-1.00000000E+00\t 1.00000000E+00"
        "\t 0.00000000E+00\t 0.00000000E+00\t 0.00000000E+00\t 0.00000000E+00\r\n"
        "1.30000000E+09\t 1.00000000E-100\t-1.00000000E+00\t 1.25000000E-01\t-1.25000000E-01"
        "\t 0.00000000E+00\t 0.00000000E+00\t 0.00000000E+00\t 0.00000000E+00\r\n";
    const std::string titles = "\tS11: Re/Im                     \tS21: Re/Im                     "
                               "\tS12: Re/Im                     \tS22: Re/Im                     \r\n";
    EXPECT_EQ(Export(1, 0, 0),
              "! Kavel, ZL2650, 00000042, 2.11/B\r\n"
              "! Date: 14.12.2026 16:05:07\r\n"
              "! Data: Format [Calibration Info]\r\n"
              "! Freq          " + titles + data);
    // The same range is exported again: only the header words change with the language, while
    // column titles and data stay identical.
    env.english = false;
    EXPECT_EQ(Export(1, 0, 0),
              "! Kavel, ZL2650, 00000042, 2.11/B\r\n"
              "! Дата: 14.12.2026 16:05:07\r\n"
              "! Данные: Формат [Калибровка]\r\n"
              "! Частота       " + titles + data);
}

TEST_F(TouchstoneExportTest, OnePortS21InMagnitudeAngleCarriesTheCalibrationTagInItsTitle)
{
    // The tags are indexed by parameter, so an S21 export must show the second one and not the
    // first.
    env.calibrationInfo = {"S11 tag", "Full 2P"};
    env.z0 = 75.5;
    const std::string text = Export(0, 1, 1, "one.s1p");
    const size_t header = text.find("! Freq");
    // Without this stop, substr would throw on npos and hide the real failure.
    ASSERT_NE(header, std::string::npos);
    // The point (-1, 1) has magnitude sqrt(2) = 1.41421356 and angle 135 degrees; (0.125, -0.125)
    // gives 0.176776695 at -45.
    EXPECT_EQ(text.substr(header),
              "! Freq          \tS21: Mag/Ang Full 2P           \r\n"
              "# Hz S MA R 75.5\r\n"
              "1.00000000E+06\t 5.00000000E-01\t 0.00000000E+00\r\n"
              "1.50000000E+06\t 1.41421356E+00\t 1.35000000E+02\r\n"
              "1.30000000E+09\t 1.76776695E-01\t-4.50000000E+01\r\n");
}

TEST_F(TouchstoneExportTest, DbFormatNamesItsOptionLineAndWritesAZeroMagnitudeAsMinus400)
{
    const std::string text = Export(0, 2, 0, "db.s1p");
    EXPECT_NE(text.find("\r\n# Hz S DB R 50\r\n"), std::string::npos);
    // A magnitude of zero has no logarithm, so it is written as -400 dB, which equals 1e-20. The
    // next check is ordinary: |(-0.25, 0.5)| = 0.559017 gives -5.05 dB.
    EXPECT_NE(text.find("\r\n1.50000000E+06\t-4.00000000E+02\t 0.00000000E+00\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n1.00000000E+06\t-5.05149978E+00\t 1.16565051E+02\r\n"), std::string::npos);
}

TEST_F(TouchstoneExportTest, EveryFormatReadsBackWithinTheNineWrittenDigits)
{
    for (int format = 0; format < 3; ++format) {
        SCOPED_TRACE(format);
        Export(1, format, 0, "back.s2p");
        TFixtParam two;
        two.LoadTouchstone2Port(home.Root() + "back.s2p");
        ASSERT_EQ(two.Frequencies.size(), 3u);
        for (int parameter = 0; parameter < 2; ++parameter) {
            Export(0, format, parameter, "back.s1p");
            TFixtParam one;
            // A one-port file holds one parameter, and the number 11 or 21 tells the loader which
            // array to fill.
            one.LoadTouchstone1Port(home.Root() + "back.s1p", parameter == 0 ? 11 : 21);
            ASSERT_EQ(one.Frequencies.size(), 3u);
            for (size_t i = 0; i < 3; ++i) {
                const TComplex expected = range->Point(static_cast<int>(i))->SParam[static_cast<size_t>(parameter)];
                const TComplex got2 = parameter == 0 ? two.S11[i] : two.S21[i];
                const TComplex got1 = parameter == 0 ? one.S11[i] : one.S21[i];
                // The dB form of a zero magnitude comes back as 1e-20.
                const double tolerance = 1e-8 * std::max(1.0, std::abs(expected)) + (format == 2 ? 1e-19 : 0.0);
                // The distance between complex values covers magnitude and angle together. An
                // angle such as 1.16565051E+02 is off by at most 5e-7 degrees, about 9e-9 radians,
                // which fits in the 1e-8.
                EXPECT_NEAR(std::abs(got2 - expected), 0.0, tolerance) << i;
                EXPECT_NEAR(std::abs(got1 - expected), 0.0, tolerance) << i;
                // Exact equality is right here, since 1, 1.5 and 1300 MHz lose nothing in nine
                // digits.
                EXPECT_EQ(two.Frequencies[i], range->Point(static_cast<int>(i))->Frequency);
            }
            // The unset parameters return as exact zeros, or in dB as 1e-20 each, hence the sum of
            // 2e-20.
            for (size_t i = 0; i < 3; ++i)
                EXPECT_LE(std::abs(two.S12[i]) + std::abs(two.S22[i]), format == 2 ? 2e-20 : 0.0);
        }
    }
}

TEST_F(TouchstoneExportTest, RefusalsAndFailedWritesKeepTheOldFile)
{
    const std::string path = home.Root() + "kept.s2p";
    test::WriteText(path, "old");
    FOwned<TRange> power = test::SweepRange(kSweepPow, -20.0, 0.0, 3);
    // Each of these three calls has one thing wrong: a power sweep, a one-port parameter past S21,
    // a format past DB. They must be refused before the file is touched.
    EXPECT_THROW(power->ExportTouchstone(path, 1, 0, 0), AbortError);
    EXPECT_THROW(range->ExportTouchstone(path, 0, 0, 2), AbortError);
    EXPECT_THROW(range->ExportTouchstone(path, 1, 3, 0), AbortError);
    EXPECT_EQ(test::ReadText(path), "old");

    MakeFolders(home.Root() + "folder.s2p");
    // These arguments are valid, so the failure comes from the file system and has another
    // exception type. A missing parent folder is not created.
    EXPECT_THROW(range->ExportTouchstone(home.Root() + "folder.s2p", 1, 0, 0), FileError);
    EXPECT_THROW(range->ExportTouchstone(home.Root() + "missing/x.s2p", 1, 0, 0), FileError);
    EXPECT_TRUE(PathExists(home.Root() + "folder.s2p/"));
}

TEST(ExportNumberTest, NineDigitsRoundAsTheLibrarysExactConversionRoundsThem)
{
    // The list holds the smallest and largest doubles and values around a carry: 9.9999999949999e5
    // must stay 9.99999999E+05. Of the ties, 1234567885 rounds down and 1234567875 up, both to
    // 1.23456788E+09.
    std::vector<double> values = {1e6, -0.25, 1e-100, 1e300, -2.5e-290, 4.9e-324, 1.7976931348623157e308,
                                  9.9999999949999e5, 9.999999995e5, 99999999.95, 0.1, 1.0 / 3.0,
                                  // Exact ties at the ninth digit go to the even digit.
                                  1000000005.0, 1234567885.0, 1234567875.0, -98765432150.0};
    // The fixed seed repeats the same values on each run, so a mismatch can be reproduced.
    // Exponents within 300 keep the products clear of overflow and subnormals.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    for (int i = 0; i < 200000; ++i)
        values.push_back((i % 2 ? -1.0 : 1.0) * mantissa(random) * std::pow(10.0, exponent(random)));
    for (double v = 0.3e6; v < 1300e6; v += 12345.678)
        values.push_back(v);
    int mismatches = 0;
    for (double v : values) {
        std::string ours;
        AppendExportNumber(ours, v, false);
        char buf[40];
        const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 8);
        std::string library(buf, res.ptr);
        // The library writes a small e. All values are finite, so there is one to find.
        library[library.find('e')] = 'E';
        // Every mismatch is counted, but only the first four are printed.
        if (ours != library && ++mismatches < 5)
            ADD_FAILURE() << ours << " != " << library;
    }
    EXPECT_EQ(mismatches, 0);
    std::string signs;
    AppendExportNumber(signs, -0.0, true);
    AppendExportNumber(signs, std::nan(""), true);
    AppendExportNumber(signs, -1.0, true);
    // Negative zero and NaN are both written as a plain zero with the leading space, and each call
    // appends without a separator.
    EXPECT_EQ(signs, " 0.00000000E+00 0.00000000E+00-1.00000000E+00");
}

TEST(TouchstoneTextsTest, NamesOutsideTheTablesAreEmpty)
{
    EXPECT_EQ(SParamName(3) + TouchstoneFormatText(1) + TouchstoneFormatCode(2), "S22Mag/AngDB");
    // The joined text is empty only if all four lookups are, which covers indexes on both sides of
    // the tables.
    EXPECT_EQ(SParamName(4) + SParamName(-1) + TouchstoneFormatText(3) + TouchstoneFormatCode(-1), "");
}

} // namespace
} // namespace zl
