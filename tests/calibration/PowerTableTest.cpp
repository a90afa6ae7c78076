/*
 * Checks how a wanted output level becomes an attenuator code and a DAC code, and how the table
 * behind that lookup is stored, loaded, applied and dropped. The expected codes come from
 * ParabolicSource, whose exact inverse is known, so the tests go from the bare three-point fit to
 * lookups in tables built from such rows. The stream tests pass the bytes of WritePowerTable,
 * whole or damaged, to ReadPowerTable or through the calibration file that DataModuleCreate loads.
 * PowerTable is the table in force; NewPowerTable waits beside it until it is applied or
 * discarded.
 */
#include "calibration/CalibratorModule.h"
#include "calibration/PowerTable.h"

#include "model/TextRoutines.h"
#include "platform/AtomicFile.h"
#include "platform/ByteCodec.h"
#include "tests/calibration/CalFixture.h"
#include "tests/calibration/PowerTableRows.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace zl {
namespace {

using test::MakePowerTable;
using test::ParabolicSource;

TEST(DacCodeFromLevelsTest, InvertsTheWindowsParabola)
{
    const ParabolicSource source;
    // The fit sees the levels at 630, 710 and 800 alone. 640 and 700 lie inside that window, while
    // 460 and 815 lie outside it and show that the parabola is followed beyond its three points.
    for (const int c : {460, 640, 700, 815}) {
        SCOPED_TRACE(c);
        const double level = source.Level(0, c);
        const int code = DacCodeFromLevels(630, 710, 800, source.Level(0, 630), source.Level(0, 710),
                                           source.Level(0, 800), level);
        EXPECT_NEAR(code, c, 1);
    }
}

TEST(DacCodeFromLevelsTest, CollinearEqualOrUnreachableLevels)
{
    // Levels on a straight line in amplitude: no parabola, the straight line.
    const auto linear = [](double code) { return 20.0 * std::log10(code / 800.0); };
    // The amplitude here is code / 800, so three points have no curvature and a quadratic solution
    // would divide by zero. 745 lies between the points; 1200, at amplitude 1.5, shows the line
    // carried on past the last one.
    EXPECT_NEAR(DacCodeFromLevels(630, 710, 800, linear(630), linear(710), linear(800), linear(745)), 745, 1);
    EXPECT_NEAR(DacCodeFromLevels(630, 710, 800, linear(630), linear(710), linear(800), linear(1200)), 1200, 1);
    // Three equal levels keep the middle code.
    EXPECT_EQ(DacCodeFromLevels(630, 710, 800, -3.0, -3.0, -3.0, 0.0), 710);
    // A level the bending curve never reaches follows the line through
    // the outer points: 0.5 more amplitude than the third point's rise.
    const ParabolicSource sagging{0.0, -0.3};
    // The line is taken in amplitude, not in dB. In units of the source's scale, the amplitudes at
    // 1120 and 1450 are 0.8120 and 0.8270, so the wanted one is 0.8344. The curve peaks at 0.8333,
    // near code 1333, and has no code for it; the line gives 1120 + 495 = 1615.
    const double a0 = std::pow(10.0, sagging.Level(0, 1120) / 20.0);
    const double a2 = std::pow(10.0, sagging.Level(0, 1450) / 20.0);
    const double wanted = 20.0 * std::log10(a0 + 1.5 * (a2 - a0));
    EXPECT_NEAR(DacCodeFromLevels(1120, 1260, 1450, sagging.Level(0, 1120), sagging.Level(0, 1260),
                                  sagging.Level(0, 1450), wanted),
                1120 + 1.5 * 330, 1);
    // Outside 12 bits the code is clamped.
    EXPECT_EQ(DacCodeFromLevels(630, 710, 800, linear(630), linear(710), linear(800), 40.0), 4095);
    EXPECT_EQ(DacCodeFromLevels(1120, 1260, 1450, sagging.Level(0, 1120), sagging.Level(0, 1260),
                                sagging.Level(0, 1450), -60.0),
              0);
}

struct PowerLookupTest : test::CalFixture {
    TCalibratorModule cal;

    // The codes for `level` at `mhz`, from -1/-1.
    std::pair<int, int> Codes(double level, double mhz)
    {
        // DacCodeForLevel returns its answer through these two references and leaves them alone
        // when it makes no lookup. A pair still at -1/-1 therefore means that no code was chosen.
        int attenuator = -1, dac = -1;
        cal.DacCodeForLevel(attenuator, dac, level, mhz);
        return {attenuator, dac};
    }
};

TEST_F(PowerLookupTest, AFrequencyOnAnInnerRowTakesTheNextRowsGroup)
{
    // Group 2 is nearest -10 dBm on the 300 MHz row, group 1 on the others.
    cal.PowerTable = {ParabolicSource{0.0}.Row(100), ParabolicSource{0.0}.Row(200), ParabolicSource{5.0}.Row(300)};
    // At 200 MHz the reference codes of groups 1 and 2 give -8 and -16 dBm, so group 1 would be
    // nearer to -10. The 300 MHz row has -3 and -11 there and picks group 2, which is the group
    // used from 200 MHz upwards.
    const auto [attenuator, dac] = Codes(-10.0, 200.0);
    EXPECT_EQ(attenuator, AttenuatorCodeTable[2]);
    // On the row itself the code is that row's own.
    EXPECT_NEAR(dac, ParabolicSource{0.0}.Code(2, -10.0), 1);
    // Just below the row, rows 0 and 1 are used.
    EXPECT_EQ(Codes(-10.0, 199.9).first, AttenuatorCodeTable[1]);
}

TEST_F(PowerLookupTest, GroupAndCodeChoice)
{
    // Both rows are equal, so the lookup at 150 MHz interpolates between two identical codes and
    // the cases depend on the level alone. Reference levels go 0, -8, -16, -24 dBm and so on: -24
    // hits group 3 exactly, and -12 is 4 dB from both group 1 and group 2.
    cal.PowerTable = {ParabolicSource{0.0}.Row(100), ParabolicSource{0.0}.Row(200)};
    const ParabolicSource source{0.0};
    struct Case {
        const char* what;
        double level;
        int attenuator;
        double code;
    } cases[] = {
        {"on the reference code of group 3", -24.0, AttenuatorCodeTable[3], 800},
        {"between groups 1 and 2: the lower wins", -12.0, AttenuatorCodeTable[1], source.Code(1, -12.0)},
        {"above every code of group 0", source.Level(0, 1400), AttenuatorCodeTable[0], 1400},
        {"far below everything: group 0, clamped", -200.0, AttenuatorCodeTable[0], 0},
        {"far above everything: group 0, clamped", 120.0, AttenuatorCodeTable[0], 4095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [attenuator, dac] = Codes(c.level, 150.0);
        EXPECT_EQ(attenuator, c.attenuator);
        EXPECT_NEAR(dac, c.code, 1);
    }
}

TEST_F(PowerLookupTest, AHighLevelUsesTheTopWindow)
{
    // The top code's level is off the parabola, so only the window of codes
    // 8, 9 and 10 gives this answer.
    TPowerCodesOfFreq row = ParabolicSource{0.0}.Row(100);
    // Raising the last level by 0.5 dB makes the windows disagree. On an undisturbed parabola any
    // three codes would give the same answer, and the choice of window would not show.
    row.Level(0, 10) += 0.5f;
    cal.PowerTable = {row, row};
    cal.PowerTable[1].Values[0] = 200.0f;
    const double level = ParabolicSource{0.0}.Level(0, 1350);
    const int top = DacCodeFromLevels(1120, 1260, 1450, row.Level(0, 8), row.Level(0, 9), row.Level(0, 10), level);
    const int middle = DacCodeFromLevels(990, 1120, 1260, row.Level(0, 7), row.Level(0, 8), row.Level(0, 9), level);
    // Guards the test itself: if both windows gave nearly the same code, the comparison below
    // would prove nothing about which one was used.
    ASSERT_GT(std::abs(top - middle), 5);
    EXPECT_EQ(Codes(level, 150.0), std::make_pair(AttenuatorCodeTable[0], top));
}

TEST_F(PowerLookupTest, OutsideTheTableTheOuterRowsAreExtrapolatedAndClamped)
{
    // The output falls with frequency, so the code for one level rises.
    const ParabolicSource low{0.0}, high{-2.0};
    cal.PowerTable = {low.Row(100), high.Row(200)};
    const double level = -3.0;
    // These are about 587 and 722, a rise of 135 codes per 100 MHz. Half of that on either side
    // gives about 519 at 50 MHz and 790 at 250 MHz. The tolerance is 2 because rounding in both
    // rows' codes is magnified by the extrapolation.
    const double at100 = low.Code(0, level), at200 = high.Code(0, level);
    ASSERT_GT(at200 - at100, 50);
    EXPECT_NEAR(Codes(level, 50.0).second, at100 - (at200 - at100) / 2, 2);
    EXPECT_NEAR(Codes(level, 250.0).second, at200 + (at200 - at100) / 2, 2);
    // A thousand times the row spacing would take the code far out of 12 bits, so the limit has to
    // apply after the extrapolation, not just to the rows' own codes.
    EXPECT_EQ(Codes(level, 1e5).second, 4095);
    EXPECT_EQ(Codes(level, -1e5).second, 0);
}

TEST_F(PowerLookupTest, NoLookupWithTheCorrectionOffOrUnderTwoRows)
{
    cal.PowerTable = MakePowerTable(3);
    cal.SetPowerCorrectionOff(true);
    EXPECT_EQ(Codes(-10.0, 500.0), std::make_pair(-1, -1));
    // Switching the correction off stops the lookup but leaves the table in place, so the
    // calibration does not count as missing.
    EXPECT_FALSE(cal.IsPowerCalibrationMissing());
    cal.SetPowerCorrectionOff(false);
    EXPECT_NE(Codes(-10.0, 500.0), std::make_pair(-1, -1));
    // One row gives no pair to interpolate between. It is treated like no table: the calibration
    // is missing and the codes stay untouched.
    cal.PowerTable.resize(1);
    EXPECT_TRUE(cal.IsPowerCalibrationMissing());
    EXPECT_EQ(Codes(-10.0, 500.0), std::make_pair(-1, -1));
}

// ---- Stream, file, Apply ------------------------------------------------------

struct PowerStreamTest : test::CalFixture {
    TCalibratorModule cal;
    int changes = 0;

    PowerStreamTest()
    {
        cal.DataModuleCreate();
        // Hooked up after DataModuleCreate, so the counter holds just the notifications that a
        // test itself causes.
        cal.OnChange = [this](TFObject*) { ++changes; };
    }

    // Rewrites the trailing four bytes with the CRC of everything before them. Damage followed by
    // this call gets past the CRC comparison and reaches the check it is meant for. The stream
    // must have at least four bytes.
    static void Recrc(std::vector<uint8_t>& bytes)
    {
        const uint32_t crc = static_cast<uint32_t>(crc32_z(0, bytes.data(), bytes.size() - 4));
        std::memcpy(bytes.data() + bytes.size() - 4, &crc, 4);
    }
};

TEST_F(PowerStreamTest, WrittenStreamReadsBackTheSameRows)
{
    cal.PowerTable = MakePowerTable(5);
    const TPowerCodes written = cal.PowerTable;
    const std::vector<uint8_t> bytes = cal.WritePowerTable();
    // The 40 fixed bytes are 20 of date, 4 of version, 8 of temperature, 4 of row count and 4 of
    // CRC. A row is 91 floats: three leading values and 8 groups of 11 codes, or 364 bytes.
    ASSERT_EQ(bytes.size(), 40u + 364u * 5u);
    ByteReader header(bytes);
    // Read as a C string, so the date must end in a zero within its 20 bytes; a length of at most
    // 19 proves that.
    const std::string date(reinterpret_cast<const char*>(bytes.data()));
    EXPECT_LE(date.size(), 19u);
    header.Skip(20);
    EXPECT_EQ(header.I32(), 1);
    EXPECT_EQ(header.F64(), 0.0); // no instrument: no temperature
    EXPECT_EQ(header.I32(), 5);

    cal.PowerTable.clear();
    EXPECT_EQ(cal.PowerTableTime, 0.0);
    EXPECT_EQ(cal.ReadPowerTable(bytes), PowerStreamStatus::Accepted);
    EXPECT_EQ(cal.PowerTable, written);
    EXPECT_GT(cal.PowerTableTime, 0.0);
    // An empty table is a valid stream too.
    cal.PowerTable.clear();
    EXPECT_EQ(cal.ReadPowerTable(cal.WritePowerTable()), PowerStreamStatus::Accepted);
}

TEST_F(PowerStreamTest, DamagedStreamsLeaveTheTableEmpty)
{
    cal.PowerTable = MakePowerTable(3);
    const std::vector<uint8_t> good = cal.WritePowerTable();
    // The version starts at byte 20, the count at 32 and the rows at 36. Cases without Recrc,
    // other than the cut one, test the CRC; the others carry a valid CRC and must fail on their
    // content. Byte 35 is the count's top byte, so 0x80 makes it negative.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        PowerStreamStatus status;
    } cases[] = {
        {"a row byte", [](auto& b) { b[40 + 364] ^= 1; }, PowerStreamStatus::Refused},
        {"the CRC", [](auto& b) { b.back() ^= 0x80; }, PowerStreamStatus::Refused},
        {"version 2", [](auto& b) { b[20] = 2; Recrc(b); }, PowerStreamStatus::NotVersion1},
        {"a count past the data", [](auto& b) { b[32] = 4; Recrc(b); }, PowerStreamStatus::Refused},
        {"a negative count", [](auto& b) { b[35] = 0x80; Recrc(b); }, PowerStreamStatus::Refused},
        {"a byte more", [](auto& b) { b.push_back(0); Recrc(b); }, PowerStreamStatus::Refused},
        {"cut in the header", [](auto& b) { b.resize(30); }, PowerStreamStatus::NotVersion1},
        {"a NaN level",
         [](auto& b) {
             const float nan = std::numeric_limits<float>::quiet_NaN();
             // Byte 48 is 12 bytes into the first row, just after its three leading values: the
             // level of group 0 at the first code.
             std::memcpy(b.data() + 40 + 8, &nan, 4);
             Recrc(b);
         },
         PowerStreamStatus::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        // A table already in force and a zero time make both effects visible: a failed read drops
        // the old rows instead of keeping them, and the time moves or stays according to the
        // status.
        cal.PowerTable = MakePowerTable(2);
        cal.PowerTableTime = 0.0;
        EXPECT_EQ(cal.ReadPowerTable(bytes), c.status);
        EXPECT_TRUE(cal.PowerTable.empty());
        // A stream of version 1 sets the time even when it is refused.
        EXPECT_EQ(cal.PowerTableTime > 0.0, c.status != PowerStreamStatus::NotVersion1);
    }
}

TEST_F(PowerStreamTest, TheCalibrationFileGivesTheTableAtStart)
{
    cal.PowerTable = MakePowerTable(4);
    std::vector<uint8_t> bytes = cal.WritePowerTable();
    WriteFileAtomic(TCalibratorModule::PowerCalibrationPath(), std::string(bytes.begin(), bytes.end()));
    TCalibratorModule fresh;
    fresh.DataModuleCreate();
    EXPECT_EQ(fresh.PowerTable, cal.PowerTable);
    EXPECT_FALSE(fresh.IsPowerCalibrationMissing());

    // Byte 100 lies in the first row. The CRC is left as it was, so the next module to start must
    // reject the whole file and begin without a table.
    bytes[100] ^= 1;
    WriteFileAtomic(TCalibratorModule::PowerCalibrationPath(), std::string(bytes.begin(), bytes.end()));
    TCalibratorModule damaged;
    damaged.DataModuleCreate();
    EXPECT_TRUE(damaged.PowerTable.empty());
    EXPECT_TRUE(damaged.IsPowerCalibrationMissing());
}

TEST_F(PowerStreamTest, ApplyMakesTheNewTableCurrentAndCancelDropsIt)
{
    cal.PowerTable = MakePowerTable(2);
    cal.NewPowerTable = MakePowerTable(7);
    // Copied first, because applying empties NewPowerTable and there would be nothing left to
    // compare with.
    const TPowerCodes measured = cal.NewPowerTable;
    EXPECT_TRUE(cal.HasNewPowerCalibration());
    cal.ApplyPowerCalibration();
    EXPECT_EQ(cal.PowerTable, measured);
    EXPECT_FALSE(cal.HasNewPowerCalibration());
    EXPECT_EQ(changes, 1);

    cal.NewPowerTable = MakePowerTable(3);
    cal.DiscardPowerCalibration();
    EXPECT_TRUE(cal.NewPowerTable.empty());
    EXPECT_EQ(cal.PowerTable, measured);
    EXPECT_EQ(changes, 2);

    // Apply without a new table leaves no table at all.
    cal.ApplyPowerCalibration();
    // Applying replaces the table in force even with an empty one, so a caller that wants to keep
    // the old table has to check HasNewPowerCalibration first.
    EXPECT_TRUE(cal.IsPowerCalibrationMissing());
    EXPECT_EQ(changes, 3);
}

} // namespace
} // namespace zl
