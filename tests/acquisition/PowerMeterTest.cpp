/*
 * Drives TPowerMeter against two fake libraries, one for the NRVS on GPIB and one for the NRP-Z
 * sensor, and compares the calls they logged with the exact sequences expected. A test scripts
 * answers, poll counts or failures first, then connects, measures or zeroes, then reads the log,
 * the state and the status texts that OnChange collected. Time comes from a manual clock, so waits
 * of several seconds cost nothing and can be checked to the millisecond. The meter opens itself
 * for a reading when idle, which is why many tests never call Connect.
 */
#include "acquisition/PowerMeter.h"

#include "display/LangModule.h"
#include "model/IniRegistry.h"
#include "platform/DynamicLibrary.h"
#include "platform/Folders.h"
#include "platform/ManualLoop.h"
#include "tests/support/ScopedLanguage.h"
#include "tests/support/ScopedState.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::ScopedProgramClock;

// Only text closed by a newline counts as a line: "a\nb" gives just "a". The logs write the
// newline of a command as a backslash and an n, so one call stays one line.
std::vector<std::string> Lines(const char* text)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += *c;
        }
    }
    return lines;
}

// The fake libraries built beside the tests, reached by absolute path; the
// test drives them through their own control functions.
class FakeLibraries {
public:
    FakeLibraries()
    {
        visa_.Load(ZL_FAKE_VISA);
        sensor_.Load(ZL_FAKE_RSNRPZ);
        // Starts each fixture from an empty log and script, whatever an earlier test did with the
        // same libraries.
        Reset();
    }
    // Forgets the calls, the scripted answers and failures.
    void Reset()
    {
        visa_.Find<void()>("fake_visa_reset")();
        sensor_.Find<void()>("fake_rsnrpz_reset")();
        // The counters must go back together with the logs, otherwise Take would start beyond the
        // end of the new, shorter log.
        visaSeen_ = sensorSeen_ = 0;
    }
    void VisaReply(const char* text) { visa_.Find<void(const char*)>("fake_visa_push_reply")(text); }
    void VisaFail(const char* function) { visa_.Find<void(const char*)>("fake_visa_fail")(function); }
    void SensorFail(const char* function) { sensor_.Find<void(const char*)>("fake_rsnrpz_fail")(function); }
    // The number of completion queries a measurement or zeroing takes: with 3 the third one
    // reports the end, with 0 none ever does.
    void SensorPolls(int count) { sensor_.Find<void(int)>("fake_rsnrpz_set_polls")(count); }
    void SensorWatt(double watt) { sensor_.Find<void(double)>("fake_rsnrpz_set_watt")(watt); }
    // The calls since the last look.
    std::vector<std::string> VisaCalls() { return Take(visa_, "fake_visa_log", visaSeen_); }
    std::vector<std::string> SensorCalls() { return Take(sensor_, "fake_rsnrpz_log", sensorSeen_); }

private:
    static std::vector<std::string> Take(const DynamicLibrary& library, const char* name, size_t& seen)
    {
        // The library returns its whole log since the reset, so `seen` marks how much was handed
        // out before. With 11 lines seen and 14 in the log, the last 3 are returned and `seen`
        // becomes 14.
        std::vector<std::string> all = Lines(library.Find<const char*()>(name)());
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    DynamicLibrary visa_;
    DynamicLibrary sensor_;
    size_t visaSeen_ = 0;
    size_t sensorSeen_ = 0;
};

class PowerMeterTest : public ::testing::Test {
protected:
    PowerMeterTest() : loop(clock), meter(loop)
    {
        // These are the same files that `fakes` loads, so what a test scripts there is what the
        // meter meets.
        meter.VisaLibraryPath = ZL_FAKE_VISA;
        meter.SensorLibraryPath = ZL_FAKE_RSNRPZ;
        meter.OnChange = [this](TFObject*) { statuses.push_back(meter.StatusText()); };
    }
    // Closes the meter while every member still exists. `statuses` is declared after `meter` and
    // so destroyed before it, and a status change announced later than this would write into a
    // dead vector.
    ~PowerMeterTest() override { meter.Disconnect(); }

    void UseNrvs()
    {
        meter.SetMeterType(TPowerMeter::kNrvs);
        meter.SetGpibBoard(2);
        meter.SetGpibAddress(9);
        // Drops whatever the setters announced, so that a test sees only the statuses of its own
        // steps.
        statuses.clear();
    }
    std::string ConfigFile() const { return DataFolder() + "PowerMeter.cfg"; }

    // The order of the members matters: the home folder and the clock are in place before the loop
    // and the meter that rely on them, and go away after them.
    test::FreshHome home;
    ManualClock clock;
    ScopedProgramClock useClock{clock};
    ManualLoop loop;
    FakeLibraries fakes;
    TPowerMeter meter;
    std::vector<std::string> statuses;
};

// The number after a function name is the session: 1 for the resource manager, 2 for the
// instrument. The board and address are those of UseNrvs. The opening contains one viRead, the
// answer to SP, so each opening uses up one scripted reply. Other tests use the length of this
// list to cut the opening off a log.
const std::vector<std::string> kNrvsOpening = {
    "viOpenDefaultRM",       "viOpen 1 GPIB2::9::INSTR 0 0", "viWrite 2 SP\\n", "viRead 2 256",
    "viWrite 2 C1\\n",       "viWrite 2 W4\\n",             "viWrite 2 N1\\n", "viWrite 2 A0\\n",
    "viWrite 2 U1\\n",       "viWrite 2 KF1\\n",            "viSetAttribute 2 3fff001a 5000"};
// The instrument session is closed before the manager session it was opened from.
const std::vector<std::string> kNrvsClosing = {"viGpibControlREN 2 6", "viClose 2", "viClose 1"};

TEST_F(PowerMeterTest, NrvsOpensWithItsSetUpCommands)
{
    UseNrvs();
    fakes.VisaReply("NRVS");
    EXPECT_TRUE(meter.Connect());
    EXPECT_EQ(fakes.VisaCalls(), kNrvsOpening);
    EXPECT_EQ(meter.State(), TPowerMeter::kConnected);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Connecting", "Ready"}));
    EXPECT_EQ(meter.MeterTypeName(), "R&S NRVS");

    // Open: a second connect does nothing; the settings stay as they are.
    EXPECT_TRUE(meter.Connect());
    meter.SetGpibAddress(3);
    meter.SetMeterType(TPowerMeter::kNrpz);
    EXPECT_EQ(meter.GpibAddress(), 9);
    EXPECT_EQ(meter.MeterType(), TPowerMeter::kNrvs);
    EXPECT_TRUE(fakes.VisaCalls().empty());
    EXPECT_EQ(statuses.size(), 2u);

    // Closing gives the meter back to local operation and records the settings.
    meter.Disconnect();
    EXPECT_EQ(fakes.VisaCalls(), kNrvsClosing);
    EXPECT_EQ(meter.StatusText(), "Not Ready");
    // Address 9 in the file also shows that the 3 offered while the meter was open was not kept
    // for later.
    EXPECT_EQ(test::ReadText(ConfigFile()), "[Power Meter]\r\nPowerMeterType=1\r\nGpibAddress=9\r\nGpibBoard=2\r\n\r\n");
}

TEST_F(PowerMeterTest, NrvsOpeningFailuresCloseWhatWasOpened)
{
    struct Case {
        const char* failing;
        // How the log must end. After a failed viOpen only the manager session exists, so only
        // that one is closed; from viRead on, both sessions do.
        std::vector<std::string> closes;
    } cases[] = {
        {"viOpenDefaultRM", {}},
        {"viOpen", {"viClose 1"}},
        {"viRead", kNrvsClosing},         // no answer to SP
        {"viSetAttribute", kNrvsClosing},
    };
    UseNrvs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        fakes.Reset();
        fakes.VisaReply("NRVS");
        fakes.VisaFail(c.failing);
        EXPECT_FALSE(meter.Connect());
        EXPECT_EQ(meter.State(), TPowerMeter::kIdle);
        EXPECT_EQ(meter.StatusText(), "Not Ready");
        std::vector<std::string> calls = fakes.VisaCalls();
        // Only the tail is compared. The limit keeps the iterator from running before the start of
        // a short log, which then fails the comparison instead.
        const size_t n = std::min(calls.size(), c.closes.size());
        EXPECT_EQ(std::vector<std::string>(calls.end() - static_cast<std::ptrdiff_t>(n), calls.end()), c.closes);
    }
}

TEST_F(PowerMeterTest, NrvsReadingsAskForTheFrequencyAndParseTheAnswer)
{
    UseNrvs();
    struct Case {
        const char* answer;
        bool ok;
        double dbm;
    } cases[] = {
        {"-12.5\n", true, -12.5},
        {"  +3.25E+00 dBm\r\n", true, 3.25},
        {"-300", true, TPowerMeter::kMinimumDbm}, // 1e-33 W: far below anything measurable
        {"OVERRANGE", false, 0},
        {"", false, 0},
        {"nan", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        if (meter.State() == TPowerMeter::kIdle)
            fakes.VisaReply("NRVS"); // the answer to the opening's SP
        // Replies are read in the order they were queued, so the answer to SP has to go in before
        // the reading's own.
        fakes.VisaReply(c.answer);
        const int64_t start = clock.SteadyMs();
        double dbm = 0;
        EXPECT_EQ(meter.MeasureDbm(1e9, dbm), c.ok);
        if (c.ok) {
            EXPECT_NEAR(dbm, c.dbm, 1e-9);
        }
        EXPECT_GE(clock.SteadyMs() - start, 100); // the meter settles before it is read
        std::vector<std::string> calls = fakes.VisaCalls();
        // The log begins with an opening in the first case and in each case that follows a failed
        // one; the others continue on the open session. Cutting the opening off lets one
        // expectation serve both.
        const bool opened = calls.front() == "viOpenDefaultRM";
        if (opened)
            calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(kNrvsOpening.size()));
        std::vector<std::string> expected{"viWrite 2 DF 1.000000e+09\\n", "viWrite 2 X1\\n", "viRead 2 256"};
        // An answer that is no finite number counts as a failed reading, and that closes the meter
        // at once.
        if (!c.ok)
            expected.insert(expected.end(), kNrvsClosing.begin(), kNrvsClosing.end());
        EXPECT_EQ(calls, expected);
        // After a failed reading the next one opens the meter again.
        EXPECT_EQ(meter.State(), c.ok ? TPowerMeter::kMeasuring : TPowerMeter::kIdle);
    }
}

// The meter type is left at its default, which is the NRP-Z sensor.
TEST_F(PowerMeterTest, ReadingsInARowOpenOnceAndAnnounceOnce)
{
    for (double f : {1e9, 2e9}) {
        fakes.SensorWatt(2e-3);
        double dbm = 0;
        ASSERT_TRUE(meter.MeasureDbm(f, dbm));
        // 2e-3 W is 2 mW, and dBm counts from 1 mW, so the reading is 10 log10(2), about 3.01 dBm.
        EXPECT_NEAR(dbm, 10 * std::log10(2.0), 1e-12);
    }
    // The second reading finds the meter already measuring and announces nothing more.
    EXPECT_EQ(statuses, (std::vector<std::string>{"Connecting", "Ready", "Measuring"}));
    const std::vector<std::string> calls = fakes.SensorCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "init USB::0x0aad::*::* 1 1"), 1);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"init USB::0x0aad::*::* 1 1", "chan_info 5 1 Type 256",
                                        "avg_configureAvgAuto 5 1 3"}));
}

TEST_F(PowerMeterTest, NrpzCorrectionFrequencyIsLimitedToTheSensorsRange)
{
    struct Case {
        double f;
        // The frequency in whole Hz as passed to the sensor. It is held between 10 MHz and 18 GHz,
        // so 5 MHz becomes 10000000 and 20 GHz becomes 18000000000, while 1 GHz passes unchanged.
        const char* corrected;
    } cases[] = {{5e6, "10000000"}, {1e9, "1000000000"}, {20e9, "18000000000"}};
    ASSERT_TRUE(meter.Connect());
    // Takes the opening calls out of the way, so that the first case compares only its own
    // reading.
    fakes.SensorCalls();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        fakes.SensorPolls(3);
        const int64_t start = clock.SteadyMs();
        double watt = 0;
        ASSERT_TRUE(meter.MeasureWatt(c.f, watt));
        EXPECT_EQ(watt, 1e-3);
        // Three polls make 3 x 100 = 300 ms, because the wait also follows the poll that reports
        // completion.
        EXPECT_EQ(clock.SteadyMs() - start, 300); // 100 ms after every poll
        EXPECT_EQ(fakes.SensorCalls(),
                  (std::vector<std::string>{std::string("chan_setCorrectionFrequency 5 1 ") + c.corrected,
                                            "chans_initiate 5", "chan_isMeasurementComplete 5 1",
                                            "chan_isMeasurementComplete 5 1", "chan_isMeasurementComplete 5 1",
                                            "meass_fetchMeasurement 5 1"}));
    }
}

TEST_F(PowerMeterTest, NrpzReadingsThatNeverFinishOrFailCloseTheSession)
{
    struct Case {
        const char* name;
        int polls;
        const char* failing;
        // The limits include the opening, which takes no time on the manual clock. A failed fetch
        // still costs 100 ms, the wait after its single poll; a failed query ends before any wait.
        int64_t atMost; // ms the reading may take
    } cases[] = {
        {"never complete", 0, nullptr, 7200},
        {"initiate refused", 1, "chans_initiate", 0},
        {"query fails", 1, "chan_isMeasurementComplete", 0},
        {"fetch fails", 1, "meass_fetchMeasurement", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.Reset();
        fakes.SensorPolls(c.polls);
        if (c.failing)
            fakes.SensorFail(c.failing);
        const int64_t start = clock.SteadyMs();
        double dbm = 0;
        EXPECT_FALSE(meter.MeasureDbm(1e9, dbm));
        EXPECT_LE(clock.SteadyMs() - start, c.atMost);
        // Gives the endless case a lower bound too: it must give up after more than 7000 and at
        // most 7200 ms. For the others -1 always holds.
        EXPECT_GT(clock.SteadyMs() - start, c.polls == 0 ? 7000 : -1);
        EXPECT_EQ(fakes.SensorCalls().back(), "close 5");
        EXPECT_EQ(meter.State(), TPowerMeter::kIdle);
        EXPECT_EQ(meter.StatusText(), "Not Ready");
    }
}

TEST_F(PowerMeterTest, ADisconnectWhileAReadingWaitsEndsItAtOnce)
{
    fakes.SensorPolls(0);
    // The reading waits by running the loop, so this shot fires inside MeasureDbm, during its
    // third wait of 100 ms. Without it the reading would go on for over 7 seconds.
    loop.SingleShot(250, [this] { meter.Disconnect(); });
    const int64_t start = clock.SteadyMs();
    double dbm = 0;
    EXPECT_FALSE(meter.MeasureDbm(1e9, dbm));
    EXPECT_LE(clock.SteadyMs() - start, 300);
    const std::vector<std::string> calls = fakes.SensorCalls();
    // The interrupted reading must notice that the session is gone and not close it a second time.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "close 5"), 1); // closed once
    EXPECT_EQ(meter.State(), TPowerMeter::kIdle);
}

TEST_F(PowerMeterTest, ZeroingLeavesTheMeterClosed)
{
    struct Case {
        const char* name;
        uint8_t type;
        const char* answer; // NRVS reading before zeroing, dBm
        int polls;          // NRP-Z
        bool ok;
        // Exact waits in ms. NRVS: 100 to settle before the check reading, then 7000 for the
        // zeroing, which is skipped when the reading shows power. NRP-Z: 100 for each of 4 polls,
        // or 10100 until it gives up.
        int64_t waited;
    } cases[] = {
        {"NRVS", TPowerMeter::kNrvs, "-60", 0, true, 7100},
        {"NRVS with power applied", TPowerMeter::kNrvs, "-10", 0, false, 100},
        {"NRP-Z", TPowerMeter::kNrpz, nullptr, 4, true, 400},
        {"NRP-Z never done", TPowerMeter::kNrpz, nullptr, 0, false, 10100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.Reset();
        // Takes effect only because the zeroing before it left the meter idle.
        meter.SetMeterType(c.type);
        fakes.VisaReply("NRVS");
        if (c.answer)
            fakes.VisaReply(c.answer);
        fakes.SensorPolls(c.polls);
        // Has to come after SetMeterType, so that index 2 below counts from the opening:
        // "Connecting", "Ready", "Zeroing".
        statuses.clear();
        const int64_t start = clock.SteadyMs();
        EXPECT_EQ(meter.Zero(), c.ok);
        EXPECT_EQ(clock.SteadyMs() - start, c.waited);
        EXPECT_EQ(meter.State(), TPowerMeter::kIdle);
        EXPECT_EQ(meter.StatusText(), c.ok ? "Not Ready" : "Error");
        EXPECT_EQ(statuses[2], "Zeroing");
        if (c.type == TPowerMeter::kNrvs) {
            std::vector<std::string> calls = fakes.VisaCalls();
            // The opening is cut by its length and not compared, since this test sets no board or
            // address while kNrvsOpening names board 2 and address 9.
            calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(kNrvsOpening.size()));
            std::vector<std::string> expected{"viWrite 2 AV3\\n", "viWrite 2 DF 1.000000e+09\\n", "viWrite 2 X1\\n",
                                              "viRead 2 256", "viWrite 2 A0\\n"};
            // O1 goes out only if the check reading was low enough; A0 is sent in both cases,
            // before the meter is closed.
            if (c.ok)
                expected.push_back("viWrite 2 O1\\n");
            expected.insert(expected.end(), kNrvsClosing.begin(), kNrvsClosing.end());
            EXPECT_EQ(calls, expected);
        } else {
            const std::vector<std::string> calls = fakes.SensorCalls();
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "chans_zero 5"), 1);
            EXPECT_EQ(calls.back(), "close 5");
        }
    }
}

TEST_F(PowerMeterTest, SettingsAreClampedAndChangeOnlyWhileIdle)
{
    struct Case {
        int address, board, type;
        // Out-of-range values are moved to the nearest limit, not refused: address 0 to 31, board
        // 0 to 7, type 0 to 1. So 40, 9, 5 is stored as 31, 7, 1.
        int storedAddress, storedBoard, storedType;
    } cases[] = {{40, 9, 5, 31, 7, 1}, {-1, -1, -1, 0, 0, 0}, {12, 3, 1, 12, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        meter.SetGpibAddress(c.address);
        meter.SetGpibBoard(c.board);
        meter.SetMeterType(c.type);
        EXPECT_EQ(meter.GpibAddress(), c.storedAddress);
        EXPECT_EQ(meter.GpibBoard(), c.storedBoard);
        EXPECT_EQ(meter.MeterType(), c.storedType);
    }
    const size_t events = statuses.size();
    meter.SetGpibAddress(12); // unchanged
    EXPECT_EQ(statuses.size(), events);

    // Closing a meter that is not open writes nothing.
    meter.Disconnect();
    EXPECT_FALSE(FileExists(ConfigFile()));
    // Saving by name works on an idle meter as well, and gives the file the ending .ini.
    meter.SaveConfig("Saved");
    EXPECT_TRUE(FileExists(DataFolder() + "Saved.ini"));
}

TEST_F(PowerMeterTest, LibrariesComeOnlyFromAbsolutePathsOutsideTheDataFolder)
{
    // A copy of the sensor library in the data folder is never loaded.
    const std::string copy = DataFolder() + "librsnrpz.so";
    // The copy is a real, loadable library, so a refusal can only come from where it lies.
    std::filesystem::copy_file(ZL_FAKE_RSNRPZ, copy);
    struct Case {
        std::string path;
    } cases[] = {{copy}, {"fake/librsnrpz.so"}, {"/nonexistent/librsnrpz.so"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TPowerMeter other(loop);
        other.SensorLibraryPath = c.path;
        EXPECT_FALSE(other.Connect());
        EXPECT_EQ(other.StatusText(), "Not Ready");
    }
    EXPECT_TRUE(fakes.SensorCalls().empty());

    // The registry names the libraries.
    IniRegistry registry;
    // One path is put in the user's hive and the other in the machine's, so the meter has to look
    // in both. The paths are only read here; nothing is connected.
    registry.WriteString(RegistryHive::CurrentUser, TLangModule::RegistryKey(), "VisaLibrary", ZL_FAKE_VISA);
    registry.WriteString(RegistryHive::LocalMachine, TLangModule::RegistryKey(), "PowerSensorLibrary", "/opt/x.so");
    TPowerMeter configured(loop, &registry);
    EXPECT_EQ(configured.VisaLibraryPath, ZL_FAKE_VISA);
    EXPECT_EQ(configured.SensorLibraryPath, "/opt/x.so");
}

TEST_F(PowerMeterTest, StatusTextsFollowTheLanguage)
{
    struct Case {
        bool english;
        const char* initial;
        std::vector<std::string> failedOpen;
        const char* zeroFailed;
    } cases[] = {
        {true, "Not Ready", {"Connecting", "Not Ready"}, "Error"},
        {false, "Не готов", {"Подключение", "Не готов"}, "Ошибка"},
    };
    for (const Case& c : cases) {
        // Set before the meter is built, so that its first status text is already in the case's
        // language.
        test::ScopedLanguage language(c.english);
        TPowerMeter other(loop);
        std::vector<std::string> seen;
        other.OnChange = [&](TFObject*) { seen.push_back(other.StatusText()); };
        EXPECT_EQ(other.StatusText(), c.initial);
        other.SensorLibraryPath = "/nonexistent/librsnrpz.so";
        EXPECT_FALSE(other.Connect());
        EXPECT_EQ(seen, c.failedOpen);
        EXPECT_FALSE(other.Zero());
        EXPECT_EQ(other.StatusText(), c.failedOpen.back()); // a zeroing that could not open shows the failed open
        other.SensorLibraryPath = ZL_FAKE_RSNRPZ;
        // Now the library loads but the zeroing never completes, so the failure lies in the
        // zeroing itself and the status is the error text instead of the failed open.
        fakes.SensorPolls(0);
        EXPECT_FALSE(other.Zero());
        EXPECT_EQ(other.StatusText(), c.zeroFailed);
    }
}

} // namespace
} // namespace zl
