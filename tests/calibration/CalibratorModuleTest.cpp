/*
 * Exercises a calibrator module through its public calls: the correction switches, the user and
 * factory error-term sets, the power table, standard selection, the remembered kit and the
 * calibration files. Each test gets a fresh fixture whose module has already run its creation step
 * and reports to a counting change handler. Tests about re-correction also plug a counting
 * sequencer into the global SweepControl and compare the calls it receives with a table. Those
 * tables run top to bottom on one module, so a row depends on the state left by the rows above it.
 * Tests about files write real files under the fixture's folders and check both the result code
 * and what the set holds afterwards.
 */
#include "calibration/CalStream.h"
#include "calibration/CalibratorModule.h"

#include "acquisition/SweepControl.h"
#include "display/LangModule.h"
#include "model/IniRegistry.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "tests/calibration/CalFixture.h"
#include "tests/calibration/PowerTableRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zl {
namespace {

// The registry is declared ahead of the module because the module's initializer takes its address
// and members are built in declaration order. It also outlives the module, as destruction runs the
// other way.
struct CalibratorModuleTest : test::CalFixture {
    IniRegistry registry;
    TCalibratorModule cal{&registry};
    int changes = 0;

    // The handler is attached after DataModuleCreate, so anything raised during creation is not
    // counted and every test starts with changes at 0.
    CalibratorModuleTest()
    {
        cal.DataModuleCreate();
        cal.OnChange = [this](TFObject* sender) {
            EXPECT_EQ(sender, &cal);
            ++changes;
        };
    }
};

TEST_F(CalibratorModuleTest, FreshModuleAppliesEveryCorrectionAndHoldsNoCalibration)
{
    EXPECT_FALSE(cal.GetUserCalibration().ErrorTerms);
    EXPECT_FALSE(cal.GetFactoryCalibration().ErrorTerms);
    EXPECT_EQ(cal.GetUserCalibration().GetMethodTag(0), "");
    EXPECT_EQ(cal.GetFactoryCalibration().GetMethodTag(1), "");
    // The switches are stored as "off" flags, so false on all three means that every correction is
    // applied.
    EXPECT_FALSE(cal.SystemCorrectionOff());
    EXPECT_FALSE(cal.UserCorrectionOff());
    EXPECT_FALSE(cal.PowerCorrectionOff());
}

// Of five calls three change something: the first user call, then power off and power on. The
// repeated user call and the system switch put to its initial false raise nothing, so the total
// goes from 1 to 3. No calibration is loaded here, which shows that a switch raises OnChange even
// when it has nothing to correct.
TEST_F(CalibratorModuleTest, SwitchesRaiseOnlyOnChange)
{
    cal.SetUserCorrectionOff(true);
    cal.SetUserCorrectionOff(true);
    EXPECT_EQ(changes, 1);
    cal.SetSystemCorrectionOff(false);
    cal.SetPowerCorrectionOff(true);
    cal.SetPowerCorrectionOff(false);
    EXPECT_EQ(changes, 3);
}

// Counts the corrections anew, averaging restarts and record rebuilds asked
// of the sequencer.
struct CountingSweep : ISweepControl {
    // The first three overrides are empty because no test here looks at those calls; they exist to
    // make the interface concrete.
    void StopSweep() override {}
    void RebuildAllRanges() override {}
    void StartSweep(int) override {}
    void ClearAveraging() override { ++restarts; }
    void CorrectionChanged() override { ++corrections; }
    void RebuildRecords() override { ++rebuilds; }
    int restarts = 0;
    int corrections = 0;
    int rebuilds = 0;
};

// Whatever changes the terms a reading passes through has the measured
// points corrected anew, once; the averages, over the readings, go on. What
// leaves them as they were (a switch put to what it is, a correction with
// nothing to apply, the power correction) corrects nothing. A change of the
// power correction in force starts every average over and has the records
// built anew: they carry the output level codes.
TEST_F(CalibratorModuleTest, ChangingTheCorrectionInForceCorrectsTheMeasuredPointsAnew)
{
    const std::string path = home.DataFolder() + "user.cal";
    FOwned<TRange> sweep = Sweep();
    // Both sets need their standards stored before ComputeErrorTerms can work on them. All of
    // this, and the file saved for the load rows, comes before SweepControl is set, so the
    // preparation does not reach the counters. The ASSERT also returns before the global points at
    // a local object.
    StoreAll(*cal.UserCalibration, *sweep);
    StoreAll(*cal.FactoryCalibration, *sweep);
    cal.UserCalibration->ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
    cal.FactoryCalibration->ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
    ASSERT_TRUE(cal.SaveUserCalibration(path));
    cal.PowerTable = test::MakePowerTable(3);

    CountingSweep sequencer;
    SweepControl = &sequencer;
    // Restarts and rebuilds default to 0, so a row with one number expects nothing but that many
    // corrections. Order matters: the first load comes while the user correction is off and
    // expects 0, the second after it is on again and expects 1. Likewise the first preset finds
    // the system correction off and restores it, which counts 1, and the next finds nothing left
    // to restore.
    const struct Case {
        const char* what;
        std::function<void()> change;
        int corrections;
        int restarts = 0;
        int rebuilds = 0;
    } cases[] = {
        {"user correction off", [&] { cal.SetUserCorrectionOff(true); }, 1},
        {"user correction off again", [&] { cal.SetUserCorrectionOff(true); }, 0},
        {"user calibration loaded, correction off", [&] { cal.LoadUserCalibration(path); }, 0},
        {"user correction on", [&] { cal.SetUserCorrectionOff(false); }, 1},
        {"user calibration loaded", [&] { cal.LoadUserCalibration(path); }, 1},
        {"system correction off", [&] { cal.SetSystemCorrectionOff(true); }, 1},
        {"system correction on", [&] { cal.SetSystemCorrectionOff(false); }, 1},
        {"power correction off", [&] { cal.SetPowerCorrectionOff(true); }, 0, 1, 1},
        {"power correction on", [&] { cal.SetPowerCorrectionOff(false); }, 0, 1, 1},
        {"user calibration cleared", [&] { cal.ClearUserCalibration(); }, 1},
        {"user calibration cleared again", [&] { cal.ClearUserCalibration(); }, 0},
        {"user correction off with no user calibration", [&] { cal.SetUserCorrectionOff(true); }, 0},
        {"system correction off before a preset", [&] { cal.SetSystemCorrectionOff(true); }, 1},
        {"preset", [&] { cal.Preset(); }, 1},
        {"preset again", [&] { cal.Preset(); }, 0},
        {"power correction off before a preset", [&] { cal.SetPowerCorrectionOff(true); }, 0, 1, 1},
        {"preset with the power correction off", [&] { cal.Preset(); }, 0, 1, 1},
        {"a power calibration applied",
         [&] {
             // The table in force was made with 3, so one made with 4 counts as a change. The
             // following row offers an equal table built afresh, which must be recognised by its
             // contents and count nothing.
             cal.NewPowerTable = test::MakePowerTable(4);
             cal.ApplyPowerCalibration();
         },
         0, 1, 1},
        {"the same power calibration applied again",
         [&] {
             cal.NewPowerTable = test::MakePowerTable(4);
             cal.ApplyPowerCalibration();
         },
         0},
        {"power correction off without a power table",
         [&] {
             // The table is emptied directly, past the module's methods, so the switch that
             // follows really flips but has no power correction to take out of force.
             cal.PowerTable.clear();
             cal.SetPowerCorrectionOff(true);
         },
         0},
        {"factory calibration cleared", [&] { cal.ClearFactoryCalibration(); }, 1},
        {"factory calibration cleared again", [&] { cal.ClearFactoryCalibration(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counters are cleared for each row, which makes the expected numbers per change and not
        // running totals.
        sequencer.restarts = sequencer.corrections = sequencer.rebuilds = 0;
        changes = 0;
        c.change();
        EXPECT_EQ(sequencer.corrections, c.corrections);
        EXPECT_EQ(sequencer.restarts, c.restarts);
        EXPECT_EQ(sequencer.rebuilds, c.rebuilds);
        // OnChange is checked only where work was expected. A row with zeros may still raise it,
        // as switching the user correction off without a user calibration does, so its count is
        // left open.
        if (c.corrections || c.restarts) {
            EXPECT_EQ(changes, 1);
        }
    }
    // The global points at a local object and must be reset before that object goes out of scope.
    SweepControl = nullptr;
}

// The sets' terms change outside the module too: a key's Apply or SAVE
// computes them, a recalled state or the instrument's memory reads a
// stream into a set. The measured points are corrected anew when the set
// is in force, once; the averages, of the readings, go on.
TEST_F(CalibratorModuleTest, TermsChangedInASetCorrectTheMeasuredPointsAnewWhenInForce)
{
    FOwned<TRange> sweep = Sweep();
    StoreAll(*cal.UserCalibration, *sweep);
    // The factory set gets standards but no terms yet. That is why switching the system correction
    // off in the second row corrects nothing, and why the terms computed in the third row first
    // show when the correction is switched on in the fourth.
    StoreAll(*cal.FactoryCalibration, *sweep);
    cal.UserCalibration->ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
    // The stream is taken while the user set holds terms, so reading it into either set later
    // brings in valid terms. The damaged stream, 400 bytes of 7, must leave the terms alone and so
    // counts 0.
    const std::vector<uint8_t> stream = cal.UserCalibration->WriteCalStream();

    CountingSweep sequencer;
    SweepControl = &sequencer;
    const struct Case {
        const char* what;
        std::function<void()> change;
        int corrections;
    } cases[] = {
        {"user terms computed", [&] { cal.UserCalibration->ComputeErrorTerms(0, 1, CalMethod::OnePath, false); }, 1},
        {"system correction off with no factory calibration", [&] { cal.SetSystemCorrectionOff(true); }, 0},
        {"factory terms computed, system correction off",
         [&] { cal.FactoryCalibration->ComputeErrorTerms(0, 1, CalMethod::OnePath, false); }, 0},
        {"system correction on", [&] { cal.SetSystemCorrectionOff(false); }, 1},
        {"a stream read into the user set", [&] { cal.UserCalibration->ReadCalStream(stream); }, 1},
        {"a damaged stream", [&] { cal.UserCalibration->ReadCalStream(std::vector<uint8_t>(400, 7)); }, 0},
        {"user correction off", [&] { cal.SetUserCorrectionOff(true); }, 1},
        {"a stream read into the user set, correction off", [&] { cal.UserCalibration->ReadCalStream(stream); }, 0},
        {"a stream read into the factory set", [&] { cal.FactoryCalibration->ReadCalStream(stream); }, 1},
        {"the factory set cleared", [&] { cal.FactoryCalibration->Clear(); }, 1},
    };
    // The two sets are judged separately: after the user correction is switched off, a stream read
    // into the user set counts 0, while the same stream read into the factory set counts 1 because
    // the system correction is still on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sequencer.restarts = sequencer.corrections = 0;
        c.change();
        EXPECT_EQ(sequencer.corrections, c.corrections);
        EXPECT_EQ(sequencer.restarts, 0);
    }
    sequencer.corrections = 0;
    // The sequencer stays connected while the module is taken down, so a correction asked for
    // during teardown would be counted. Only then is the global reset.
    cal.DataModuleDestroy();
    EXPECT_EQ(sequencer.corrections, 0); // nothing corrected on the way out
    SweepControl = nullptr;
}

// Ports count from 0. Of the pairs tried, Thru is possible at port 1 and not at 0, Load at 0 and
// not at 1 or 2, and Short and Open also at 2. Types outside the known range, 4 and -1, give false
// and no error.
TEST_F(CalibratorModuleTest, WhichStandardsCanBeMeasuredWhere)
{
    struct Case {
        int type, port;
        bool can;
    } cases[] = {
        {CalStdType::Thru, 1, true},  {CalStdType::Thru, 0, false}, {CalStdType::Short, 0, true},
        {CalStdType::Short, 2, true}, {CalStdType::Open, 2, true},  {CalStdType::Open, 1, false},
        {CalStdType::Load, 0, true},  {CalStdType::Load, 1, false}, {CalStdType::Load, 2, false},
        {4, 0, false},                {-1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.port);
        EXPECT_EQ(cal.CanMeasureStandard(c.type, c.port), c.can);
    }
    // Load at port 0 was possible in the table above, so the false here comes from the model
    // alone.
    device.ModelIndex = 1; // no receivers
    EXPECT_FALSE(cal.CanMeasureStandard(CalStdType::Load, 0));
}

TEST_F(CalibratorModuleTest, SelectingAnImpossiblePairIsAnError)
{
    // A valid selection is made first, to show further down that the failing call leaves it in
    // place.
    cal.SelectStandard(CalStdType::Thru, 1, true);
    // A try block is used in place of EXPECT_THROW because the text of the error is checked as
    // well.
    try {
        cal.SelectStandard(CalStdType::Thru, 0, true);
        FAIL() << "no error";
    } catch (const AbortError& e) {
        EXPECT_EQ(e.text(), "Invalid argument in method Calibrate");
    }
    EXPECT_FALSE(cal.IsStandardSelected(CalStdType::Thru, 0));
    EXPECT_TRUE(cal.IsStandardSelected(CalStdType::Thru, 1));
    // Deselecting the impossible pair is accepted without an error, and so is selecting the
    // unknown type 7, which is ignored. With Thru at port 1 deselected too, the whole table must
    // compare equal to an all-false one.
    cal.SelectStandard(CalStdType::Thru, 0, false);
    cal.SelectStandard(CalStdType::Thru, 1, false);
    cal.SelectStandard(7, 0, true);
    cal.SelectStandard(CalStdType::Short, 2, true); // measurable, but no slot to keep it in
    EXPECT_EQ(cal.SelectedStandards, TCalibr::PerStandard<bool>{});
    EXPECT_FALSE(cal.IsStandardSelected(CalStdType::Short, 2));
}

TEST_F(CalibratorModuleTest, PresetClearsOnlyTheUserSet)
{
    FOwned<TRange> sweep = Sweep();
    StoreAll(*cal.UserCalibration, *sweep);
    StoreAll(*cal.FactoryCalibration, *sweep);
    cal.UserCalibration->ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
    cal.FactoryCalibration->ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
    module.Kits->SetCurrentKit(5);
    cal.SetSystemCorrectionOff(true);
    cal.SetUserCorrectionOff(true);
    cal.SetPowerCorrectionOff(true);
    // The three switches above each raised OnChange, so the count is cleared to isolate the
    // preset.
    changes = 0;

    cal.Preset();
    // Preset resets three switches and empties the user set, yet raises OnChange once for all of
    // it.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(cal.UserCalibration->ErrorTerms);
    // The stored standards go along with the terms; the factory set and the chosen kit stay as
    // they were.
    EXPECT_FALSE(cal.UserCalibration->IsStandardStored(CalStdType::Thru, 1));
    EXPECT_TRUE(cal.FactoryCalibration->ErrorTerms);
    EXPECT_EQ(module.Kits->CurrentKitIndex, 5);
    EXPECT_FALSE(cal.SystemCorrectionOff() || cal.UserCorrectionOff() || cal.PowerCorrectionOff());

    cal.ClearFactoryCalibration();
    EXPECT_FALSE(cal.FactoryCalibration->ErrorTerms);
    // The count runs on from the preset: one for it and one for the factory clear.
    EXPECT_EQ(changes, 2);
}

TEST_F(CalibratorModuleTest, CreationSelectsTheRememberedKit)
{
    // The number is kept as text. A value out of range (12, -1) or not a number ("six") ends at
    // kit 0. The row with 1 must stay last, because the impedance check after the loop relies on
    // kit 1 being selected.
    struct Case {
        const char* value;
        int kit;
    } cases[] = {{"6", 6}, {"12", 0}, {"-1", 0}, {"six", 0}, {"1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The kits are shared by the modules made in this loop. Without this reset, kit 6 from the
        // first row could still be selected when "12" is tried.
        module.Kits->SetCurrentKit(0);
        registry.WriteString(RegistryHive::CurrentUser, TLangModule::RegistryKey(), "CalKitNumber", c.value);
        TCalibratorModule next(&registry);
        next.DataModuleCreate();
        EXPECT_EQ(module.Kits->CurrentKitIndex, c.kit);
    }
    EXPECT_EQ(module.SystemZ0, 75.0); // kit 1's Load
}

// Other programs and people edit registry.ini too: a kit write changes the
// one line of the kit number, or adds one, and leaves every other byte as
// it was, whatever the reader makes of the lines around it.
TEST_F(CalibratorModuleTest, AKitWriteKeepsEveryOtherLineOfTheRegistryFile)
{
    // In the texts "[P" stands for the program's section. A new key goes after the last name=value
    // line of its section, ahead of trailing comments and blank lines: "A=1, ; note" becomes "A=1,
    // CalKitNumber=2, ; note". With no such line it goes right under the header. An added line
    // takes the file's own line break, LF, CR or CRLF, and an empty file gets CRLF.
    struct Case {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"comments, a line before the first section",
         "; my comment\r\nOrphan=1\r\n[P]\r\nA=1\r\n; note\r\n\r\n[Last]\r\nx=1\r\n",
         "; my comment\r\nOrphan=1\r\n[P]\r\nA=1\r\nCalKitNumber=2\r\n; note\r\n\r\n[Last]\r\nx=1\r\n"},
        {"the value changed in its line",
         "[P]\n  CalKitNumber =  5\n; CalKitNumber=4\nB = 1 \n",
         "[P]\n  CalKitNumber =  2\n; CalKitNumber=4\nB = 1 \n"},
        {"a header without its bracket after a section",
         "[Other]\r\ny=1\r\n[P\r\nCalKitNumber=9\r\n",
         "[Other]\r\ny=1\r\n[P\r\nCalKitNumber=9\r\n[P]\r\nCalKitNumber=2\r\n"},
        {"a header without its bracket first, no final line break",
         "[P\nCalKitNumber=9",
         "[P\nCalKitNumber=9\n[P]\nCalKitNumber=2\n"},
        {"a header without its bracket inside the section",
         "[P]\r\nA=1\r\n[Q\r\nB=1\r\n\r\n[Last]\r\n",
         "[P]\r\nA=1\r\n[Q\r\nB=1\r\nCalKitNumber=2\r\n\r\n[Last]\r\n"},
        {"a key twice: the last is the value",
         "[P]\r\nCalKitNumber=5\r\nB=1\r\nCalKitNumber=6\r\nC=1\r\n",
         "[P]\r\nCalKitNumber=5\r\nB=1\r\nCalKitNumber=2\r\nC=1\r\n"},
        {"a section twice: the last is read",
         "[P]\r\nCalKitNumber=5\r\n[X]\r\n[P]\r\nB=1\r\n; end\r\n",
         "[P]\r\nCalKitNumber=5\r\n[X]\r\n[P]\r\nB=1\r\nCalKitNumber=2\r\n; end\r\n"},
        {"lines without a name are no keys",
         "[P]\r\nCalKitNumber\r\na line\r\n",
         "[P]\r\nCalKitNumber=2\r\nCalKitNumber\r\na line\r\n"},
        {"no final line break, the value last", "[P]\nCalKitNumber=5", "[P]\nCalKitNumber=2"},
        {"no final line break, a new key", "[P]\nA=1", "[P]\nA=1\nCalKitNumber=2"},
        {"a byte-order mark", "\xEF\xBB\xBF[P]\r\nA=1\r\n", "\xEF\xBB\xBF[P]\r\nA=1\r\nCalKitNumber=2\r\n"},
        {"CR alone breaks lines", "[P]\rA=1\r", "[P]\rA=1\rCalKitNumber=2\r"},
        {"a new section after LF lines", "[X]\nx=1\n", "[X]\nx=1\n[P]\nCalKitNumber=2\n"},
        {"an empty file", "", "[P]\r\nCalKitNumber=2\r\n"},
    };
    // The program's section is named after the executable.
    const std::string section = TLangModule::RegistryKey().substr(1);
    // Replaces the P after each "[" with the section's name. Moving on by the name's length lands
    // on its last letter, so a name that itself begins with P is not found again: with "Prog",
    // "[P]" at 0 becomes "[Prog]" and the search goes on from 4.
    auto named = [&](std::string text) {
        for (size_t at = 0; (at = text.find("[P", at)) != std::string::npos; at += section.size())
            text.replace(at + 1, 1, section);
        return text;
    };
    const std::string path = UserRegistryPath();
    // The folder has to exist before the first text is written, as no registry write has come
    // before it in this test.
    MakeFolders(path.substr(0, path.rfind('/')));
    // Kit 2 is selected once, so every SaveKitNumber below writes "2".
    module.Kits->SetCurrentKit(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is replaced behind the module's registry in every row, so a write has to start
        // from what is on disk and not from what was read earlier.
        test::WriteText(path, named(c.before));
        cal.SaveKitNumber();
        EXPECT_EQ(test::ReadText(path), named(c.after));
        // A separate registry object reads the number back, which proves that the reader finds the
        // very line the writer chose, for example the last of two equal keys.
        EXPECT_EQ(IniRegistry().ReadString(RegistryHive::CurrentUser, TLangModule::RegistryKey(), "CalKitNumber"),
                  "2");
    }
}

TEST_F(CalibratorModuleTest, FactoryFileIsReadAtCreationForModelZeroOnly)
{
    FOwned<TRange> sweep = Sweep();
    // A set outside any module produces the file, so the terms found later can only have come from
    // reading it at creation.
    TCalibr factory;
    StoreAll(factory, *sweep);
    factory.ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
    ASSERT_TRUE(factory.SaveToFile(TCalibratorModule::FactoryCalibrationPath()));
    EXPECT_EQ(TCalibratorModule::FactoryCalibrationPath(), home.DataFolder() + "FCZL2650.dat");

    TCalibratorModule next;
    next.DataModuleCreate();
    ASSERT_TRUE(next.FactoryCalibration->ErrorTerms);
    // OnePath computed over ports 0 and 1 records 5 for both of them.
    EXPECT_EQ(next.FactoryCalibration->Method, (std::array<uint8_t, 2>{5, 5}));

    // The valid file is still in place, so the empty set here is due to the model. The index goes
    // back to 0 before the damage check, which would otherwise pass for the same reason.
    device.ModelIndex = 1;
    TCalibratorModule other;
    other.DataModuleCreate();
    EXPECT_FALSE(other.FactoryCalibration->ErrorTerms);
    device.ModelIndex = 0;

    // A damaged file leaves the set empty.
    std::string bytes = test::ReadText(TCalibratorModule::FactoryCalibrationPath());
    // One flipped bit is enough for the file to be refused; creation itself goes on without an
    // error.
    bytes[100] ^= 1;
    test::WriteText(TCalibratorModule::FactoryCalibrationPath(), bytes);
    TCalibratorModule damaged;
    damaged.DataModuleCreate();
    EXPECT_FALSE(damaged.FactoryCalibration->ErrorTerms);
}

TEST_F(CalibratorModuleTest, UserFilesRoundTripAndRefuseDamage)
{
    const std::string path = home.DataFolder() + "user.cal";

    FOwned<TRange> sweep = Sweep();
    StoreAll(*cal.UserCalibration, *sweep);
    cal.UserCalibration->ComputeErrorTerms(0, 1, CalMethod::Solt1, false);
    ASSERT_TRUE(cal.SaveUserCalibration(path));
    // Clearing first makes sure that the terms checked after the load come from the file. The
    // clear raises OnChange, hence the reset of the count after it.
    cal.ClearUserCalibration();
    changes = 0;

    EXPECT_EQ(cal.LoadUserCalibration(path), CalReadResult::Loaded);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cal.UserCalibration->Method, (std::array<uint8_t, 2>{4, 1}));

    std::string bytes = test::ReadText(path);
    bytes[bytes.size() - 1] ^= 0x10; // the second CRC
    test::WriteText(path, bytes);
    // The address of the terms is kept, not a copy. If it is unchanged after a failed load, the
    // set still holds the same object and was not emptied and refilled.
    const TCalRange* before = cal.UserCalibration->ErrorTerms.get();
    // Damage is thrown as FileError, while a file that does not exist is reported by the return
    // value Missing. Neither touches the set or raises OnChange.
    EXPECT_THROW(cal.LoadUserCalibration(path), FileError);
    EXPECT_EQ(cal.UserCalibration->ErrorTerms.get(), before);
    EXPECT_EQ(changes, 1);

    EXPECT_EQ(cal.LoadUserCalibration(home.DataFolder() + "none.cal"), CalReadResult::Missing);
    EXPECT_EQ(cal.UserCalibration->ErrorTerms.get(), before);
}

TEST_F(CalibratorModuleTest, ASetWithoutTermsIsWrittenUnlessItIsABareHeader)
{
    // The sweep settings follow the header: a file is written, but a reader
    // refuses it for its want of points and keeps what it has.
    const std::string path = home.DataFolder() + "empty.cal";
    ASSERT_FALSE(cal.UserCalibration->ErrorTerms);
    ASSERT_TRUE(cal.SaveUserCalibration(path));
    const std::string bytes = test::ReadText(path);
    // The size adds up to a header and an extended header, each with its CRC, and no bytes for
    // points.
    EXPECT_EQ(bytes.size(), kCalStreamHeaderSize + kCalCrcSize + kExtendedHeaderSize + kCalCrcSize);
    EXPECT_EQ(cal.UserCalibration->ReadCalStream({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}),
              CalReadResult::Refused);

    // On the calibration grid the same set is the header alone: nothing is written.
    const std::string grid = home.DataFolder() + "grid.cal";
    // This sweep mode drops the extended header, which leaves nothing worth a file: the save
    // returns false and creates none.
    cal.UserCalibration->Params.SweepMode = kSweepCalGrid;
    EXPECT_FALSE(cal.SaveUserCalibration(grid));
    EXPECT_FALSE(FileExists(grid));
}

} // namespace
} // namespace zl
