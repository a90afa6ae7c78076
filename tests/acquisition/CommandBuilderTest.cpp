/*
 * Checks which records a sweep point adds to the command list, and with what delay, attenuator and
 * DAC code. TCommandBuilder remembers the control words and timing it last sent, so most cases
 * feed one builder consecutive points and compare the sequence of record codes; the order of those
 * calls is part of the test. RecordDelaySteps and PowerCodeForPoint keep no such state and are
 * checked by table. The power table is reached through a global pointer, which one test replaces
 * and puts back.
 */
#include "acquisition/CommandBuilder.h"

#include "acquisition/PowerCorrection.h"

#include "RecordCodes.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

using test::Codes;

// Control words that show which settings they came from.
TControlWords WordsOf(const TSynthSetting& s, const TSynthSetting& h)
{
    // Index 1 is the INT of a setting's first loop and index 6 that of its second, so a default
    // point gives 100, 150, 101 and 151.
    return {static_cast<uint16_t>(s[1]), static_cast<uint16_t>(s[6]), static_cast<uint16_t>(h[1]),
            static_cast<uint16_t>(h[6])};
}

TRecordSettings Defaults()
{
    // The other fields keep their built-in values, and the tests count on them: delays of 90, 250
    // and 1000 us give the 18, 50 and 200 steps expected below.
    TRecordSettings s;
    s.ControlWords = WordsOf;
    return s;
}

TPointInputs Point(int32_t ifbw = 1000, double delayMs = 0)
{
    TPointInputs p;
    p.Signal = {2, 100, 1, 7, 0, 2, 150, 3, 7, 0};
    p.Heterodyne = {2, 101, 0, 1, 0, 2, 151, 0, 1, 0};
    p.Level = -10;
    p.SourceFrequency = 500;
    p.IFBandwidth = ifbw;
    p.PointDelay = delayMs;
    return p;
}

// Reads a 16-bit field, low byte first. In a timing record the delay is at 2, the bandwidth code
// at 4 and the attenuator at 6.
uint16_t Word(const TCmdRequest& r, size_t at)
{
    return static_cast<uint16_t>(r.Bytes[at] | r.Bytes[at + 1] << 8);
}

// Finds the first timing record, or null if there is none. The pointer goes into the list, so
// appending to the list may invalidate it.
const TCmdRequest* Timing(const TCmdList& list)
{
    for (const TCmdRequest& r : list)
        if (r.Code() == CmdCode::Timing)
            return &r;
    return nullptr;
}

TEST(CommandBuilderTest, ControlAndTimingRecordsOnlyWhenSomethingChanges)
{
    TCommandBuilder builder;
    TRecordSettings s = Defaults();
    TCmdList list;
    builder.AppendPointRecords(0, 6, false, Point(), s, list);
    // Point 0's delay held the switching delay; point 1 goes back to 18 steps.
    builder.AppendPointRecords(1, 6, false, Point(), s, list);
    builder.AppendPointRecords(2, 6, false, Point(), s, list);
    builder.AppendPointRecords(3, 6, false, Point(3000), s, list);
    TPointInputs moved = Point(3000);
    moved.Heterodyne[kHighBandLoop + 1] = 152; // INT of the high-band loop
    builder.AppendPointRecords(4, 6, false, moved, s, list);
    // Point 0 always carries both, even when the cache already holds its values.
    builder.AppendPointRecords(0, 6, false, moved, s, list);
    // Point 2 repeats point 1 and so adds only its own record. The bandwidth change at point 3
    // costs one timing record, and the moved loop at point 4 one control record.
    EXPECT_EQ(Codes(list),
              (std::vector<uint16_t>{0xFFFD, 0xFFFC, 0, 0xFFFC, 1, 2, 0xFFFC, 3, 0xFFFD, 4, 0xFFFD, 0xFFFC, 0}));
    EXPECT_EQ(Word(list[1], 2), 50);
    EXPECT_EQ(Word(list[3], 2), 18);
    EXPECT_EQ(Word(list[6], 4), 0x021E);
    EXPECT_EQ(Word(list[8], 8), 152);
}

TEST(CommandBuilderTest, RFOffSendsEqualSignalWordsDacZeroAndAttenuatorSeven)
{
    TCommandBuilder builder;
    TRecordSettings s = Defaults();
    s.RFOff = true;
    TCmdList list;
    for (int i = 0; i < 3; ++i)
        builder.AppendPointRecords(i, 3, false, Point(), s, list);
    ASSERT_EQ(Codes(list), (std::vector<uint16_t>{0xFFFD, 0xFFFC, 0, 0xFFFC, 1, 2}));
    // These are the positions of the three point records. The timing record at index 3 is there
    // only because the delay drops from 50 steps to 18 after point 0.
    for (size_t k : {2, 4, 5}) {
        const auto& b = list[k].Bytes;
        EXPECT_TRUE(std::equal(b.begin() + 2, b.begin() + 8, b.begin() + 8));
        EXPECT_EQ(b[26], 0);
        EXPECT_EQ(b[27], 0);
        // The heterodyne words stay the point's own.
        EXPECT_EQ(b[14], 101);
    }
    // The attenuator shares the timing record with the delay, so RF off has to reach that record
    // as well as the point's own.
    EXPECT_EQ(Word(list[1], 6), 7);
    // The control words follow the point's plan, not the RF-off words.
    EXPECT_EQ(Word(list[0], 2), 100);
}

TEST(CommandBuilderTest, TimingRecordFields)
{
    TCommandBuilder builder;
    TRecordSettings s = Defaults();
    s.DacMode = TDacMode::ConstantCode; // keeps the synthesizer's attenuator setting
    s.AttenuatorCode = 0b1101;          // only bits 0-2 count
    TCmdList list;
    builder.AppendPointRecords(0, 2, false, Point(30000, 1.5), s, list);
    const TCmdRequest* t = Timing(list);
    ASSERT_NE(t, nullptr);
    // max(90 us, 250 us switching before point 0) = 50 steps, plus 1.5 ms = 300 steps.
    EXPECT_EQ(Word(*t, 2), 350);
    EXPECT_EQ(Word(*t, 4), 0x031E);
    EXPECT_EQ(Word(*t, 6), 5);
}

TEST(CommandBuilderTest, DelaySteps)
{
    TRecordSettings s = Defaults();
    struct Case {
        double measure, backScan, switching;
        bool closing, switched;
        double pointMs;
        uint16_t steps;
    } cases[] = {
        {90, 1000, 250, false, false, 0, 18},
        {90, 1000, 250, true, false, 0, 200},
        {90, 1000, 250, false, true, 0, 50},
        {90, 1000, 250, true, true, 0.005, 201},
        {92.9, 1000, 250, false, false, 0.0049, 18}, // each part truncated
        {90, 1000, 250, false, false, 320, 64018},
        // Saturates instead of wrapping.
        {90, 1000, 250, false, false, 327.6, 65535},
        {90, 1e12, 250, true, false, 0, 65535},
        {1e300, 1000, 250, false, false, 1e300, 65535},
    };
    // A step is 5 us. The base is the longest delay that applies, not their sum: closing and
    // switched together give 1000 us, or 200 steps, and 0.005 ms adds one. Truncating each part
    // matters: 92.9 and 4.9 us give 18 + 0, while their sum of 97.8 us would give 19. At 327.6 ms
    // the total is 65520 + 18 = 65538, which would wrap to 2 in 16 bits.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.measure << " " << c.pointMs);
        s.MeasureDelay = c.measure;
        s.BackScanDelay = c.backScan;
        s.SwitchDelay = c.switching;
        EXPECT_EQ(RecordDelaySteps(s, c.closing, c.switched, c.pointMs), c.steps);
    }
}

TEST(CommandBuilderTest, AnAttenuatorChangeLengthensThatPointsDelay)
{
    TCommandBuilder builder;
    TRecordSettings s = Defaults();
    s.DacMode = TDacMode::AttMeandr; // 40 points: the code goes to 0 for points 2-3, 6-7, ...
    s.AttenuatorCode = 5;
    TCmdList list;
    for (int i = 0; i < 5; ++i)
        builder.AppendPointRecords(i, 40, false, Point(), s, list);
    struct Step {
        uint16_t delay, attenuator;
    };
    std::vector<Step> steps;
    for (const TCmdRequest& r : list)
        if (r.Code() == CmdCode::Timing)
            steps.push_back({Word(r, 2), Word(r, 6)});
    // Every point needs a timing record here, even where the attenuator holds still, because the
    // delay alternates between 50 and 18 steps.
    ASSERT_EQ(steps.size(), 5u);
    const Step expected[] = {{50, 5}, {18, 5}, {50, 0}, {18, 0}, {50, 5}};
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(steps[k].delay, expected[k].delay);
        EXPECT_EQ(steps[k].attenuator, expected[k].attenuator);
    }

    // The closing record adds its flyback delay.
    list.clear();
    builder.AppendPointRecords(0, 40, true, Point(), s, list);
    // Index 0 does not force a control record when the closing flag is set: the builder still
    // holds the same words from point 4. The point record carries the end-of-pass code in place of
    // its index.
    EXPECT_EQ(Codes(list), (std::vector<uint16_t>{0xFFFC, 0xFFFF}));
    EXPECT_EQ(Word(list[0], 2), 200);
}

TEST(CommandBuilderTest, DacTestPatterns)
{
    TRecordSettings s = Defaults();
    s.ConstantCode = 777;
    s.UpCode = 2000;
    s.DownCode = 400;
    // With 40 points a square-wave step is 40 / 20 = 2 points, so point 2 is the first high one;
    // with 10 points it is 1. The sawtooth multiplies before dividing: 7 x 1600 / 9 gives 1244,
    // where 1600 / 9 cut to 177 first would give 1239. The attenuator ramp splits the pass into
    // eight equal steps, so point 9 of 16 is in step 4, code 2.
    struct Case {
        TDacMode mode;
        int i, n;
        int dac, attenuator; // attenuator starts at 5
    } cases[] = {
        {TDacMode::ConstantCode, 3, 40, 777, 5},
        // Square wave: steps of max(1, n / 20) points, odd steps high.
        {TDacMode::DACMeandr, 0, 40, 400, 5},
        {TDacMode::DACMeandr, 1, 40, 400, 5},
        {TDacMode::DACMeandr, 2, 40, 2000, 5},
        {TDacMode::DACMeandr, 3, 10, 2000, 5},
        {TDacMode::DACMeandr, 4, 10, 400, 5},
        // Sawtooth: i x (up - down) / n.
        {TDacMode::DACRamp, 0, 40, 0, 5},
        {TDacMode::DACRamp, 39, 40, 1560, 5},
        {TDacMode::DACRamp, 7, 9, 1244, 5},
        {TDacMode::AttMeandr, 1, 40, 777, 5},
        {TDacMode::AttMeandr, 2, 40, 777, 0},
        // Attenuation rising in 8 dB steps: 0, 4, 1, 5, 2, 6, 3, 7.
        {TDacMode::AttRamp, 0, 16, 777, 0},
        {TDacMode::AttRamp, 3, 16, 777, 4},
        {TDacMode::AttRamp, 4, 16, 777, 1},
        {TDacMode::AttRamp, 9, 16, 777, 2},
        {TDacMode::AttRamp, 15, 16, 777, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " point " << c.i << " of " << c.n);
        s.DacMode = c.mode;
        // Both are passed by reference. No case expects -1, so a mode that leaves the DAC code
        // unset fails.
        int attenuator = 5, dac = -1;
        TCommandBuilder::PowerCodeForPoint(c.i, c.n, attenuator, dac, -10, 500, s);
        EXPECT_EQ(dac, c.dac);
        EXPECT_EQ(attenuator, c.attenuator);
    }
}

class FakePowerTable final : public IPowerCorrection {
public:
    bool PowerCorrectionOff() const override { return off; }
    bool IsPowerCalibrationMissing() const override { return missing; }
    void DacCodeForLevel(int& attenuator, int& dacCode, double level, double frequency) const override
    {
        // Must come before dacCode is overwritten, as it keeps the value the caller passed in. The
        // result has bit 12 set on purpose of the masking check: only its low 12 bits, 510, may
        // come back.
        seenCode = dacCode;
        attenuator = 3;
        dacCode = 0x1000 + static_cast<int>(frequency) + static_cast<int>(-level);
    }
    bool off = false, missing = false;
    mutable int seenCode = 0;
};

TEST(CommandBuilderTest, StandardModeTakesTheCodesFromThePowerTable)
{
    FakePowerTable table;
    // The checks up to the restore are EXPECTs, which carry on after a failure, so the global does
    // not keep pointing at this local table.
    IPowerCorrection* saved = PowerCorrection;
    PowerCorrection = &table;
    TRecordSettings s = Defaults();
    // Both fixed codes have bits above their field: 0x1ABC is cut to 12 bits (0xABC) and 0x0E to
    // three (6).
    s.FixedDacCode = 0x1ABC;
    s.FixedAttenuator = 0x0E;
    struct Case {
        bool off, missing;
        int dac, attenuator;
    } cases[] = {
        {false, false, (0x1000 + 500 + 10) & 0xFFF, 3},
        {true, false, 0xABC, 6},
        {false, true, 0xABC, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.off << c.missing);
        table.off = c.off;
        table.missing = c.missing;
        int attenuator = 1, dac = 0;
        TCommandBuilder::PowerCodeForPoint(0, 10, attenuator, dac, -10, 500, s);
        EXPECT_EQ(dac, c.dac);
        EXPECT_EQ(attenuator, c.attenuator);
    }
    // The test passes in 0, so the 800 is set by PowerCodeForPoint before it asks the table.
    EXPECT_EQ(table.seenCode, 800);
    PowerCorrection = saved;

    // Without a calibrator the fixed codes apply.
    int attenuator = 1, dac = 0;
    TCommandBuilder::PowerCodeForPoint(0, 10, attenuator, dac, -10, 500, s);
    EXPECT_EQ(dac, 0xABC);
    EXPECT_EQ(attenuator, 6);
}

} // namespace
} // namespace zl
