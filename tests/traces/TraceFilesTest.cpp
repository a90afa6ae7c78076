/*
 * Runs traces through their export, limit and ripple files and compares the bytes on disk with
 * what the trace holds. The CSV tests build a channel from S-parameter functions, recalculate or
 * switch on the time domain, save, then read the text back line by line. The limit and ripple
 * tests put the program's own parts factory in place before the trace is made, so real tables are
 * saved and loaded. Each fixture object owns a fresh home folder, and relative names resolve below
 * its data folder. The last tests feed the three table readers row counts that disagree with the
 * rows given, and files of another kind.
 */
#include "model/ExportNumber.h"
#include "model/FastIni.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "tests/support/TestEnv.h"
#include "tests/traces/TraceChannel.h"
#include "traces/LimitLine.h"
#include "traces/RippleLine.h"
#include "traces/TracePartsFactory.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::TraceChannel;

// Splits at CR LF and drops the terminators. An empty line is kept as an empty string, so
// "a\r\n\r\n" gives "a" and "". Text after the last CR LF fails the test and is left out of the
// result.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(pos, end - pos));
        // Steps over both characters of CR LF; with one, the next line would begin with a line
        // feed.
        pos = end + 2;
    }
    return lines;
}

// Expected columns go through the number formatter itself, so they can be compared as text without
// a tolerance. The literal lines in the first tests pin the format.
std::string Number(double value)
{
    std::string text;
    AppendExportNumber(text, value, false);
    return text;
}

// ---- CSV export ----------------------------------------------------------------------

class CsvExportTest : public ::testing::Test {
protected:
    // Saves under a bare name and reads the file where such a name must land, in CSV below the
    // data folder with .csv added. A second call with the same name reads the replacement, which
    // the time-domain test relies on.
    std::string Csv(TMeasurement& trace, const std::string& name = "t")
    {
        trace.SaveToCsv(name);
        return test::ReadText(home.DataFolder() + "CSV/" + name + ".csv");
    }

    // A member, because gtest builds a new fixture object for each test: no test sees files of
    // another.
    test::FreshHome home;
};

TEST_F(CsvExportTest, LogMagAndSmithLinesInSiUnits)
{
    TraceChannel channel(kSweepLin, 100.0, 200.0, 3);
    // Point 0 has the magnitude 10^(-3.5/20), which is -3.5 dB, so its line can be written out as
    // a literal. The other points have a real and an imaginary part that differ, so swapped Smith
    // columns would show.
    channel.SetS([](int i, double) { return i == 0 ? TComplex(std::pow(10.0, -3.5 / 20.0), 0.0) : TComplex(0.5, -0.25); });
    TMeasurement& logMag = channel.Add(kMeasS11, kFormatLogMag);
    TMeasurement& smith = channel.Add(kMeasS11, kFormatSmithReIm);
    logMag.Recalculate();
    smith.Recalculate();
    // Nothing has been saved yet, so the first save has to make the CSV folder itself.
    ASSERT_FALSE(PathExists(home.DataFolder() + "CSV"));
    const std::vector<std::string> lines = Lines(Csv(logMag));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "1.00000000E+08, -3.50000000E+00,  0.00000000E+00");
    // The level is about -5.05 dB. Its minus sign takes the place of the blank that pads a
    // positive number, hence one space before it and two before the zero.
    EXPECT_EQ(lines[1], "1.50000000E+08, " + Number(20.0 * std::log10(std::abs(TComplex(0.5, -0.25)))) +
                            ",  0.00000000E+00");
    // A Smith trace fills both response columns, real part then imaginary part, where the log
    // magnitude writes zero in the second. Index 2 is the last point, 200 MHz, written as 2E+08
    // Hz.
    EXPECT_EQ(Lines(Csv(smith))[2], "2.00000000E+08,  5.00000000E-01, -2.50000000E-01");
}

TEST_F(CsvExportTest, GroupDelayInSecondsAndPowerSweepInDbm)
{
    // A pure delay of 5 ns: every group delay point is 5e-9 s, at the midpoints.
    TraceChannel channel(kSweepLin, 100.0, 200.0, 3);
    // The frequency arrives in MHz, so it is scaled by 1e6 before the delay in seconds turns it
    // into phase. The constant 0.1 given first has no delay; had it been used for S21, the group
    // delay would be 0.
    channel.SetS([](int, double) { return TComplex(0.1, 0.0); },
                 [](int, double f) { return std::polar(1.0, -2.0 * std::numbers::pi * f * 1e6 * 5e-9); });
    TMeasurement& delay = channel.Add(kMeasS21, kFormatGroupDelay);
    delay.Recalculate();
    const std::vector<std::string> lines = Lines(Csv(delay));
    ASSERT_EQ(lines.size(), 3u);
    // The delay comes from the phase difference of two neighbours, so the first stimulus is the
    // middle of 100 and 150 MHz, 1.25E+08 Hz. The file still has three lines for the three points.
    EXPECT_EQ(lines[0], "1.25000000E+08,  5.00000000E-09,  0.00000000E+00");

    // A power sweep's stimulus is written in dBm as it stands, without the factor of 1e6 that
    // frequencies get: -20 becomes -2.00000000E+01.
    TraceChannel power(kSweepPow, -20.0, 0.0, 3);
    power.SetS([](int, double) { return TComplex(1.0, 0.0); });
    TMeasurement& level = power.Add(kMeasS11, kFormatLogMag);
    level.Recalculate();
    const std::vector<std::string> powerLines = Lines(Csv(level, "p"));
    ASSERT_EQ(powerLines.size(), 3u);
    EXPECT_EQ(powerLines[0], "-2.00000000E+01,  0.00000000E+00,  0.00000000E+00");
    EXPECT_TRUE(powerLines[2].starts_with("0.00000000E+00, ")) << powerLines[2];
}

TEST_F(CsvExportTest, TimeDomainStimulusInSecondsOrInTheDistanceShown)
{
    TraceChannel channel(kSweepLin, 10.0, 1000.0, 100);
    channel.SetS([](int, double f) { return std::polar(0.5, -2.0 * std::numbers::pi * f * 1e6 * 10e-9); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatLogMag);
    trace.SetEnableTransform(true);
    ASSERT_TRUE(trace.ShowsTimeAxis());
    const int last = channel.Points() - 1;
    const std::vector<std::string> ns = Lines(Csv(trace));
    ASSERT_EQ(ns.size(), static_cast<size_t>(channel.Points()));
    // The display value is in nanoseconds here and the column in seconds: a start shown as -10 is
    // written as -1E-08.
    EXPECT_EQ(ns[0].substr(0, ns[0].find(',')), Number(trace.GetTransformStartDisplay() * 1e-9));
    EXPECT_EQ(ns[last].substr(0, ns[last].find(',')), Number(trace.GetTransformStopDisplay() * 1e-9));

    // Switches the shown unit to metres without touching the trace. From here the stimulus column
    // must hold the displayed distance unscaled, while the stored window stays in seconds.
    channel.view.timeUnit.MetricSystem = 1;
    const std::vector<std::string> metres = Lines(Csv(trace));
    ASSERT_EQ(metres.size(), ns.size());
    EXPECT_EQ(metres[last].substr(0, metres[last].find(',')), Number(trace.GetTransformStopDisplay()));
    // Distance is time times the speed of light, with no halving for the way there and back: 10 ns
    // reads about 2.998 m.
    EXPECT_NEAR(trace.GetTransformStopDisplay(), trace.Settings().TransformStop * 299792458.0, 1e-6);
    // The response column does not depend on the axis unit.
    EXPECT_EQ(metres[7].substr(metres[7].find(',')), ns[7].substr(ns[7].find(',')));
}

TEST_F(CsvExportTest, NamesReplacingACommaLocaleAndFailedWrites)
{
    TraceChannel channel(kSweepLin, 100.0, 200.0, 3);
    channel.SetS([](int, double) { return TComplex(0.5, 0.0); });
    TMeasurement& trace = channel.Add(kMeasS11, kFormatLinMag);
    trace.Recalculate();

    // A name with a folder and an extension is used as given: no CSV folder and no second
    // extension.
    const std::string named = home.Root() + "out.txt";
    // The old content is longer than the export, three lines of 50 bytes with CR LF. If the file
    // were overwritten in place without being cut, x characters would remain after byte 150.
    test::WriteText(named, std::string(1000, 'x'));
    trace.SaveToCsv(named);
    const std::string expected = test::ReadText(named);
    EXPECT_EQ(expected.substr(0, 48), "1.00000000E+08,  5.00000000E-01,  0.00000000E+00");
    EXPECT_EQ(Lines(expected).size(), 3u);

    // The locale belongs to the whole process, so it is set back before the checks that follow; a
    // comma left behind would reach later tests.
    ASSERT_TRUE(test::UseCommaLocale()) << "a locale with a decimal comma is needed (package locales)";
    trace.SaveToCsv("comma");
    // Read before the classic locale returns, because the save must also leave the caller's locale
    // as it found it.
    const bool stillComma = std::localeconv()->decimal_point[0] == ',';
    test::UseClassicLocale();
    EXPECT_TRUE(stillComma);
    // The reference text was written under the classic locale, so equal bytes mean that the
    // decimal point did not follow the comma locale.
    EXPECT_EQ(test::ReadText(home.DataFolder() + "CSV/comma.csv"), expected);

    // A folder in the file's place: reported, nothing half-written beside it.
    MakeFolders(home.Root() + "dir.csv");
    EXPECT_THROW(trace.SaveToCsv(home.Root() + "dir.csv"), FileError);
    // For a full path the missing parent folder is an error; it is not made, unlike the CSV folder
    // of a bare name.
    EXPECT_THROW(trace.SaveToCsv(home.Root() + "none/x.csv"), FileError);
}

// ---- Limit and ripple switches and files ------------------------------------------------

using Setter = void (TMeasurement::*)(bool);

// Runs the same sequence of calls on six switches, each with a new channel and trace: off while
// off, on, on again, off. Two of the four calls change something, and those two alone may repaint.
TEST(TraceSwitchesTest, EachSetterStoresRepaintsAndRaisesOnceAndTestsRunWhenSwitchedOn)
{
    struct Case {
        const char* name;
        Setter set;
        bool TTraceSettings::*field;
        // The log entry expected when the switch goes on, or null for the switches that merely
        // show something and run no test.
        const char* test;
    } cases[] = {
        {"LimitTest", &TMeasurement::SetLimitTest, &TTraceSettings::LimitTest, "limit.test"},
        {"ShowLimit", &TMeasurement::SetShowLimit, &TTraceSettings::ShowLimit, nullptr},
        {"ShowFailSign", &TMeasurement::SetShowFailSign, &TTraceSettings::ShowFailSign, nullptr},
        {"RippleTest", &TMeasurement::SetRippleTest, &TTraceSettings::RippleTest, "ripple.test"},
        {"ShowRippleLimit", &TMeasurement::SetShowRippleLimit, &TTraceSettings::ShowRippleLimit, nullptr},
        {"ShowRippleFailSign", &TMeasurement::SetShowRippleFailSign, &TTraceSettings::ShowRippleFailSign, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceChannel channel(kSweepLin, 100.0, 200.0, 3);
        TMeasurement& trace = channel.Add();
        // Making and adding the trace may already have logged, repainted or raised changes;
        // cleared here so that the counts below belong to the setter.
        channel.parts.log.clear();
        channel.view.changes.clear();
        channel.view.repaints = 0;

        (trace.*c.set)(false);
        // A new trace has these switches off, so setting false is no change and must have no
        // effect at all.
        EXPECT_TRUE(channel.parts.log.empty());
        EXPECT_EQ(channel.view.repaints, 0);
        EXPECT_TRUE(channel.view.changes.empty());

        (trace.*c.set)(true);
        EXPECT_TRUE(trace.Settings().*c.field);
        EXPECT_EQ(channel.view.repaints, 1);
        EXPECT_EQ(channel.view.changes, std::vector<TFObject*>{&trace});
        EXPECT_EQ(channel.parts.log, c.test ? TPartsLog{c.test} : TPartsLog{});

        (trace.*c.set)(true);
        (trace.*c.set)(false);
        // The repeated true was no change and the false was one, so the repaints go from 1 to 2.
        // The log still holds just the entry made when the switch went on.
        EXPECT_FALSE(trace.Settings().*c.field);
        EXPECT_EQ(channel.view.repaints, 2);
        EXPECT_EQ(channel.parts.log.size(), c.test ? 1u : 0u) << "switching off runs no test";
    }
}

// The program's own limit and ripple lines, not the fakes.
class LimitFilesTest : public ::testing::Test {
protected:
    std::string LimitFolder() const { return home.DataFolder() + "Limit/"; }

    // Puts the real factory into the global TraceParts for as long as the fixture lives and puts
    // the former pointer back afterwards, so that other tests find the parts they expect.
    struct ProgramParts {
        ProgramParts() { TraceParts = &factory; }
        ~ProgramParts() { TraceParts = old; }
        ITracePartsFactory factory;
        // This initializer runs before the constructor body assigns TraceParts, so it catches the
        // former pointer. Assigning in the initializers above it instead would save the new one.
        ITracePartsFactory* old = TraceParts;
    };

    // Members are built in this order and destroyed in reverse. The home and the factory therefore
    // exist before the view makes its trace, and outlive the view when the fixture ends.
    test::FreshHome home;
    ProgramParts parts; // before the trace is made
    FakeRangeView view{test::SweepRange(kSweepLin, 100.0, 200.0, 3)};
    TMeasurement& trace = *view.AddTrace(kMeasS11, kFormatLogMag);
};

// A table without rows writes its count of 0 and no row keys, and a blank line closes the section.
// The keys' order and spelling are part of the expectation.
TEST_F(LimitFilesTest, AFreshTraceWritesItsSwitchesAndEmptyTablesByteForByte)
{
    trace.SaveLimitFile("fresh");
    trace.SaveRippleFile("fresh");
    EXPECT_EQ(test::ReadText(LimitFolder() + "fresh.lim"),
              "[LimitLineData]\r\n"
              "LimitTest=0\r\n"
              "ShowLimit=0\r\n"
              "ShowFailSign=0\r\n"
              "RelativeArgument=0\r\n"
              "RelativeValue=0\r\n"
              "SegmentCount=0\r\n"
              "\r\n");
    EXPECT_EQ(test::ReadText(LimitFolder() + "fresh.rlm"),
              "[RippleLineData]\r\n"
              "RippleTest=0\r\n"
              "ShowRippleLimit=0\r\n"
              "ShowRippleFailSign=0\r\n"
              "RippleSegmentCount=0\r\n"
              "\r\n");
}

TEST_F(LimitFilesTest, NamesGoToTheLimitFolderWithTheirKindsExtensionUnlessTheyHaveTheirOwn)
{
    MakeFolders(home.Root() + "mine");
    // Folder and extension are decided separately: "own.txt" keeps its extension but still goes to
    // the limit folder, while "mine/noext" keeps its folder and gets .lim. "bare" can serve both
    // kinds, as their extensions differ.
    struct Case {
        std::string given, written;
        bool ripple;
    } cases[] = {
        {"bare", LimitFolder() + "bare.lim", false},
        {"bare", LimitFolder() + "bare.rlm", true},
        {"own.txt", LimitFolder() + "own.txt", false},
        {home.Root() + "mine/full.dat", home.Root() + "mine/full.dat", true},
        {home.Root() + "mine/noext", home.Root() + "mine/noext.lim", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        c.ripple ? trace.SaveRippleFile(c.given) : trace.SaveLimitFile(c.given);
        EXPECT_TRUE(FileExists(c.written));
    }
}

TEST_F(LimitFilesTest, ASetupTravelsToAnotherTraceAndReplacesTheOldFileWhole)
{
    // If saving merged keys into an existing file, the stale key would survive; the whole file has
    // to be new.
    test::WriteText(LimitFolder() + "r.rlm", "[RippleLineData]\r\nStale=1\r\n");
    trace.SetShowRippleFailSign(true);
    trace.SetRippleTest(true);
    trace.SaveRippleFile("r");
    EXPECT_EQ(test::ReadText(LimitFolder() + "r.rlm").find("Stale"), std::string::npos);

    TMeasurement& other = *view.AddTrace(kMeasS11, kFormatPhase);
    view.changes.clear();
    view.repaints = 0;
    other.LoadRippleFile("r");
    EXPECT_TRUE(other.Settings().ShowRippleFailSign);
    EXPECT_TRUE(other.Settings().RippleTest);
    EXPECT_FALSE(other.Settings().ShowRippleLimit);
    // Two switches differ after the load, yet it raises one change and asks for one repaint, not
    // one per switch.
    EXPECT_EQ(view.changes, std::vector<TFObject*>{&other});
    EXPECT_EQ(view.repaints, 1);

    // A folder in the file's place: reported, and the trace stays as it is.
    MakeFolders(LimitFolder() + "taken.lim");
    EXPECT_THROW(trace.SaveLimitFile("taken"), FileError);
}

TEST_F(LimitFilesTest, MissingFilesChangeNothingAndSwitchesReadAsTheStoresBooleans)
{
    ASSERT_FALSE(PathExists(LimitFolder()));
    trace.SetShowLimit(true);
    view.changes.clear();
    trace.LoadLimitFile("absent");
    trace.LoadRippleFile("absent");
    EXPECT_TRUE(trace.Settings().ShowLimit);
    EXPECT_TRUE(view.changes.empty());
    // Looking for a bare name has made the limit folder, although there was no file to read.
    EXPECT_TRUE(PathExists(LimitFolder()));

    // Any integer but 0 switches on, as every other file of the program reads it.
    test::WriteText(LimitFolder() + "odd.lim",
                    "[LimitLineData]\r\nLimitTest=yes\r\nShowLimit=2\r\nShowFailSign=0x1\r\nSegmentCount=-5\r\n");
    trace.LoadLimitFile("odd");
    // "yes" is no integer and reads as off. A hexadecimal 0x1 counts as on, and the negative
    // segment count does not make the load fail.
    EXPECT_FALSE(trace.Settings().LimitTest);
    EXPECT_TRUE(trace.Settings().ShowLimit);
    EXPECT_TRUE(trace.Settings().ShowFailSign);
    test::WriteText(LimitFolder() + "odd.rlm",
                    "[RippleLineData]\r\nRippleTest=-1\r\nShowRippleLimit=0\r\nShowRippleFailSign=2\r\n");
    trace.LoadRippleFile("odd");
    EXPECT_TRUE(trace.Settings().RippleTest);
    EXPECT_FALSE(trace.Settings().ShowRippleLimit);
    EXPECT_TRUE(trace.Settings().ShowRippleFailSign);
    // A file without the section is no limit setup: refused, nothing changes.
    test::WriteText(LimitFolder() + "other.lim", "[Elsewhere]\r\nLimitTest=1\r\n");
    view.changes.clear();
    EXPECT_THROW(trace.LoadLimitFile("other"), FileError);
    // Still on from the odd file: a refusal must come before any switch is changed.
    EXPECT_TRUE(trace.Settings().ShowFailSign);
    EXPECT_TRUE(view.changes.empty());
}

// The three tables a file of rows can replace: a range's segments, a
// trace's limit and ripple lines.
enum class Table { Segments, Limit, Ripple };

// Gives the three tables a common set of calls, so one list of cases can drive the range's
// segments and the trace's limit and ripple lines.
class TableCountTest : public LimitFilesTest {
protected:
    int Rows(Table table) const
    {
        switch (table) {
        case Table::Segments: return view.Range().GetSegmentCount();
        case Table::Limit: return trace.LimitLine()->SegmentCount();
        case Table::Ripple: return trace.RippleLine()->SegmentCount();
        }
        // Reached for a value outside the enum. No real count is -1, so a comparison with an
        // expected count fails.
        return -1;
    }

    void Load(Table table, const std::string& path)
    {
        switch (table) {
        case Table::Segments: view.Range().LoadSegmentFile(path); break;
        case Table::Limit: trace.LoadLimitFile(path); break;
        case Table::Ripple: trace.LoadRippleFile(path); break;
        }
    }

    double Begin(Table table, int i) const
    {
        switch (table) {
        case Table::Segments: return view.Range().GetSegmentStart(i);
        case Table::Limit: return trace.LimitLine()->GetBegArgument(i);
        case Table::Ripple: return trace.RippleLine()->GetRippleBegArgument(i);
        }
        return NAN;
    }

    // A row that the file has no keys for: the default segment (placed at
    // the stop of the segment before it, where the range orders it), or a
    // limit or ripple row of zeros that is off.
    bool IsDefaultRow(Table table, int i) const
    {
        switch (table) {
        case Table::Segments: {
            const TRange& r = view.Range();
            // Default segments have no width and line up behind their predecessor: after a segment
            // from 100 to 200, the next one starts and stops at 200. Row 0 has no predecessor and
            // sits at the lower frequency limit.
            const double at = i == 0 ? TRange::GetLowerFrequencyLimit() : r.GetSegmentStop(i - 1);
            return r.GetSegmentStart(i) == at && r.GetSegmentStop(i) == at && r.GetSegmentIFBW(i) == 10000 &&
                   r.GetSegmentDelay(i) == 0.0 && r.GetSegmentPower(i) == -10.0;
        }
        case Table::Limit: {
            const TLimitLine& l = *trace.LimitLine();
            return l.GetBegArgument(i) == 0.0 && l.GetEndArgument(i) == 0.0 && l.GetBegValue(i) == 0.0 &&
                   l.GetEndValue(i) == 0.0 && l.GetLimitType(i) == kLimitOff;
        }
        case Table::Ripple: {
            const TRippleLine& l = *trace.RippleLine();
            return l.GetRippleBegArgument(i) == 0.0 && l.GetRippleEndArgument(i) == 0.0 &&
                   l.GetRippleLimit(i) == 0.0 && l.GetRippleType(i) == kRippleOff;
        }
        }
        return false;
    }
};

// The count key sets the number of rows even where the file has keys for fewer. A count of 2 with
// keys for row 0 gives a default row 1; a count of 2000000000 ends at the table's own bound.
TEST_F(TableCountTest, ACountAboveTheRowsHeldGivesDefaultRowsUpToTheTablesBound)
{
    const std::string segments = "[SegmentSweepData]\r\nSegmentCount=";
    const std::string limit = "[LimitLineData]\r\nSegmentCount=";
    const std::string ripple = "[RippleLineData]\r\nRippleSegmentCount=";
    const std::string segment0 = "SegmentStart0=100\r\nSegmentStop0=200\r\nSegmentPoints0=11\r\n";
    const std::string limit0 = "BegArgument0=100\r\nEndArgument0=200\r\nBegValue0=-3\r\nLimitType0=2\r\n";
    const std::string ripple0 = "RippleBegArgument0=100\r\nRippleEndArgument0=200\r\nRippleType0=1\r\n";
    struct Case {
        Table table;
        std::string text;
        int rows;       // -1: refused as a file of another kind
        bool givenRow0; // row 0 has keys of its own (begin stimulus 100)
    } cases[] = {
        {Table::Segments, segments + "2\r\n" + segment0, 2, true},
        {Table::Segments, segments + "1\r\n", 1, false},
        {Table::Segments, segments + "2000000000\r\n", kMaxPoints, false},
        {Table::Limit, limit + "2\r\n" + limit0, 2, true},
        {Table::Limit, limit + "1\r\n", 1, false},
        {Table::Limit, limit + "2000000000\r\n" + limit0, kMaxLimitSegments, true},
        {Table::Ripple, ripple + "2\r\n" + ripple0, 2, true},
        {Table::Ripple, ripple + "1\r\n", 1, false},
        {Table::Ripple, ripple + "2000000000\r\n" + ripple0, kMaxLimitSegments, true},
        // Each reader takes its own kind of file only, whatever its counts.
        {Table::Segments, limit + "2\r\n" + limit0, -1, false},
        {Table::Limit, ripple + "2\r\n" + ripple0, -1, false},
        {Table::Ripple, segments + "2\r\n" + segment0, -1, false},
    };
    MakeFolders(home.Root() + "tables");
    int n = 0;
    // The cases share one range and one trace, so a load also has to clear the rows before it.
    // Limit count 1 without keys follows a case whose row 0 began at 100, and must still give a
    // default row 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = home.Root() + "tables/" + std::to_string(n++) + ".txt";
        test::WriteText(path, c.text);
        if (c.rows < 0) {
            // Holds the rows left by the previous case of this table; a file of the wrong kind
            // must be refused before any of them is dropped.
            const int before = Rows(c.table);
            EXPECT_THROW(Load(c.table, path), FileKindError);
            EXPECT_EQ(Rows(c.table), before);
            continue;
        }
        Load(c.table, path);
        EXPECT_EQ(Rows(c.table), c.rows);
        // The mismatch is already reported; going on would ask for rows the table may not have.
        if (Rows(c.table) != c.rows)
            continue;
        if (c.givenRow0) {
            EXPECT_EQ(Begin(c.table, 0), 100.0);
        }
        // ASSERT ends the test at the first wrong row, where EXPECT could print a failure for each
        // of thousands.
        for (int i = c.givenRow0 ? 1 : 0; i < c.rows; ++i)
            ASSERT_TRUE(IsDefaultRow(c.table, i)) << "row " << i;
    }
}

} // namespace
} // namespace zl
