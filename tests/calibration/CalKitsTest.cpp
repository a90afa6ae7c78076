/*
 * Checks the calibration kits: their built-in values, the files that keep changed kits, the change
 * events, and the Touchstone data a standard can answer from. The tests run on the kits fixture,
 * whose module holds the kits and whose senders list gathers, in order, the objects that raised a
 * change. A test of a start puts kit files in place first, then creates a second module that finds
 * them in the same data folder. Events pile up, so a test clears senders before a step whose
 * events it checks on their own. Kit indexes count from 0, the numbers in file names from 1.
 */
#include "calibration/CalKitsModule.h"

#include "display/LangModule.h"
#include "model/FastIni.h"
#include "model/ModeFlags.h"
#include "model/FixtParam.h"
#include "platform/Folders.h"
#include "platform/Errors.h"
#include "tests/calibration/KitsFixture.h"
#include "tests/support/ScopedLanguage.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zl {
namespace {

using CalKitsTest = test::KitsFixture;

// Section and key names of an INI text, in file order ("[Short]", "Name", ...).
std::vector<std::string> Keys(const std::string& text)
{
    std::vector<std::string> keys;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at the line feed alone, so a CRLF file leaves a carriage return on each
        // line. Left there, "[Short]\r" would not equal "[Short]" and a blank line would not count
        // as empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // A section line stays whole; a key line is cut before its first '=', so "C0=1.5" gives
        // "C0". Without an '=' find returns npos and substr keeps the whole line. Reading line[0]
        // relies on empty lines having been skipped above.
        keys.push_back(line[0] == '[' ? line : line.substr(0, line.find('=')));
    }
    return keys;
}

// Switches the mode flags for a test and back.
struct ScopedModeFlags {
    // The initializer runs before the body, so old holds the flags as they were before
    // SetModeFlags replaces them.
    explicit ScopedModeFlags(const ModeFlags& flags) : old(GetModeFlags()) { SetModeFlags(flags); }
    // Runs also when a failed ASSERT leaves the test early, so the flags do not leak into later
    // tests.
    ~ScopedModeFlags() { SetModeFlags(old); }
    ModeFlags old;
};

TEST_F(CalKitsTest, StartUpBuildsTheTwelveKitsAndWritesNothingUnchanged)
{
    EXPECT_TRUE(PathExists(home.DataFolder() + "CalKit"));
    // An ASSERT, since the loop below indexes twelve kits and must not run on a shorter list.
    ASSERT_EQ(module.Kits->KitCount(), 12);
    EXPECT_EQ(module.Kits->CurrentKitIndex, 0);
    EXPECT_EQ(module.SystemZ0, 50.0);

    const char* names[] = {"Not Def 50 Ohm",   "Not Def 75 Ohm",   "09XD47E-380 -F-",  "09XD47E-380 -M-",
                           "H4.7 Type-N -F-",  "H4.7 Type-N -M-",  "Agil. 85032B -F-", "Agil. 85032B -M-",
                           "Agil. 85036B -F-", "Agil. 85036B -M-", "Empty",            "Empty"};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Kit(i).Name, names[i]);
        ASSERT_EQ(Kit(i).Count(), 4u);
        EXPECT_EQ(Std(i, kKitLoad).Name, "Load");
        EXPECT_EQ(Std(i, kKitThru).Name, "Thru");
        EXPECT_TRUE(Kit(i).IsDefault());
    }
    EXPECT_EQ(Std(3, kKitOpen).Name, "Open -M-");
    EXPECT_EQ(Std(3, kKitOpen).GetC(0), 1.9951e-13);
    EXPECT_EQ(Std(7, kKitShort).GetOffset(1), 50.209);
    EXPECT_EQ(Std(4, kKitOpen).GetOffset(0), -1.368e-11);

    // The shutdown saves the kits. All twelve still equal their built-in form, so no file may
    // appear.
    module.DataModuleDestroy();
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(FileExists(TCalKitsModule::KitFilePath(i)));
}

TEST_F(CalKitsTest, ChangedKitIsWrittenInKeyOrderAndRemovedOnceRestored)
{
    const std::string path = home.DataFolder() + "CalKit/CalKit04.dat";
    EXPECT_EQ(TCalKitsModule::KitFilePath(3), path);

    // Offset index 1 is the value the file calls OffsetZ0, as the read of 51.0 below shows.
    Std(3, kKitLoad).SetOffset(1, 51.0);
    module.SaveAllKits();
    ASSERT_TRUE(FileExists(path));
    EXPECT_FALSE(FileExists(TCalKitsModule::KitFilePath(2)));

    // The full list has 62 entries: the kit's section and its Name, then four sections of one
    // heading and fourteen keys each. The comparison fixes the order as well as the set, so a new
    // key in the writer has to be added here at its place.
    std::vector<std::string> expected = {"[CalKit]", "Name"};
    for (const char* section : {"[Short]", "[Open]", "[Load]", "[Thru]"}) {
        expected.push_back(section);
        for (const char* key : {"Name", "C0", "C1", "C2", "C3", "L0", "L1", "L2", "L3", "OffsetDelay", "OffsetZ0",
                                "OffsetLoss", "UseDatabaseStd", "TouchstoneFile"})
            expected.push_back(key);
    }
    EXPECT_EQ(Keys(test::ReadText(path)), expected);
    TFastIni written(path);
    EXPECT_EQ(written.ReadFloat("Load", "OffsetZ0", 0), 51.0);
    // The file holds the whole kit and not just the changed value: the Open's C0 was never touched
    // and is there too.
    EXPECT_EQ(written.ReadFloat("Open", "C0", 0), 1.9951e-13);

    // Back to the built-in value: the file goes at the next shutdown.
    Std(3, kKitLoad).SetOffset(1, 50.0);
    // The kit counts as default by its values, not by whether a setter was called: 50 to 51 and
    // back to 50 is unchanged.
    EXPECT_TRUE(Kit(3).IsDefault());
    module.SaveAllKits();
    EXPECT_FALSE(FileExists(path));

    // A new name alone is enough to make the kit differ and get a file.
    Kit(3).SetName("Mine");
    module.SaveAllKits();
    ASSERT_TRUE(FileExists(path));
    module.Kits->SetCurrentKit(3);
    EXPECT_TRUE(module.IsCurrentKitModified());
    // Restoring puts the built-in name back in memory. The shutdown below then finds an unchanged
    // kit, and the file saved under the old name has to be gone after it.
    module.RestoreCurrentKit();
    EXPECT_FALSE(module.IsCurrentKitModified());
    EXPECT_EQ(Kit(3).Name, "09XD47E-380 -M-");
    module.DataModuleDestroy();
    EXPECT_FALSE(FileExists(path));
}

TEST_F(CalKitsTest, UserFilesOverlayTheBuiltInKitsWithoutTouchingTheSystemImpedance)
{
    Std(0, kKitLoad).SetOffset(1, 60.0);
    Kit(5).SetName("Renamed");
    module.SaveAllKits();

    TCalKitsModule next;
    next.DataModuleCreate();
    EXPECT_EQ(next.Kits->Kit(0)->Standard(kKitLoad)->GetOffset(1), 60.0);
    EXPECT_EQ(next.Kits->Kit(5)->Name, "Renamed");
    // Kit 0 is the current one after a start and its Load now says 60 ohms, yet loading the files
    // leaves the system impedance at 50. Only the selection below applies it, even though index 0
    // is already current.
    EXPECT_EQ(next.SystemZ0, 50.0);
    next.Kits->SetCurrentKit(0);
    EXPECT_EQ(next.SystemZ0, 60.0);
}

TEST_F(CalKitsTest, AKitFileTheStartCannotTakeIsLeftAsItIsUnlessItsKitIsChanged)
{
    // Random bytes, another kind of settings file, something that is no file.
    std::string noise(3000, '\0');
    // A fixed pattern instead of real randomness, so each run tests the same bytes: 13, 151, 38
    // and so on, each between 0 and 250. The zeros among them are why the text is built at full
    // length first.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919u + 13u) % 251u);
    test::WriteText(TCalKitsModule::KitFilePath(2), noise);
    test::WriteText(TCalKitsModule::KitFilePath(3), "[LimitLineData]\r\nSegmentCount=1\r\n");
    // Makes a folder under the kit file's own name, so the path exists but cannot be read as a
    // file.
    MakeFolders(TCalKitsModule::KitFilePath(4));
    test::WriteText(TCalKitsModule::KitFilePath(5), "[LimitLineData]\r\nSegmentCount=1\r\n");

    TCalKitsModule next;
    next.DataModuleCreate();
    for (int i : {2, 3, 4, 5})
        EXPECT_TRUE(next.Kits->Kit(i)->IsDefault()) << i;
    // Kit 5 has the same foreign content as kit 3, so the name change is the one difference
    // between a file that is kept and one that is overwritten.
    next.Kits->Kit(5)->SetName("Mine");
    // Kits 2 to 4 are at their defaults here, a state in which the shutdown otherwise removes a
    // kit's file. These files were not taken as kits, so they must survive.
    next.DataModuleDestroy();

    EXPECT_EQ(test::ReadText(TCalKitsModule::KitFilePath(2)), noise);
    EXPECT_EQ(test::ReadText(TCalKitsModule::KitFilePath(3)), "[LimitLineData]\r\nSegmentCount=1\r\n");
    EXPECT_TRUE(PathExists(TCalKitsModule::KitFilePath(4)));
    // A kit the user changed is written as any other.
    EXPECT_EQ(TFastIni(TCalKitsModule::KitFilePath(5)).ReadString("CalKit", "Name", ""), "Mine");
}

// Every changed kit is written though another's file cannot be, and the
// failure names each file that was not: the shutdown tells them all.
TEST_F(CalKitsTest, EveryKitFileThatCannotBeWrittenIsNamed)
{
    for (int i : {3, 6})
        MakeFolders(TCalKitsModule::KitFilePath(i)); // no file can take the name
    // Kit 5 lies between the two that fail: its file proves that saving goes on after kit 3, and
    // the name of kit 7's file in the message proves that it goes on to the end.
    for (int i : {3, 5, 6})
        Kit(i).SetName("Mine " + std::to_string(i));
    try {
        module.SaveAllKits();
        ADD_FAILURE() << "no failure";
    } catch (const BilingualError& e) {
        const std::string message = e.English();
        EXPECT_NE(message.find("CalKit04.dat"), std::string::npos) << message;
        EXPECT_NE(message.find("CalKit07.dat"), std::string::npos) << message;
        // One line feed means two lines: the failures are joined by it, with none after the last.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
    EXPECT_EQ(TFastIni(TCalKitsModule::KitFilePath(5)).ReadString("CalKit", "Name", ""), "Mine 5");
}

// A folder that takes no new file refuses every changed kit for the same
// reason: each line names its own kit's file, in the interface's language.
TEST_F(CalKitsTest, EachKitAClosedFolderRefusesIsNamedOnItsOwnLine)
{
    const std::string folder = home.DataFolder() + "CalKit";
    for (int i : {2, 4, 6})
        Kit(i).SetName("Mine " + std::to_string(i));
    const struct {
        bool english;
        const char* reason;
    } cases[] = {{true, "Cannot create a file in the folder (Permission denied): "},
                 {false, "Не удаётся создать файл в папке (Permission denied): "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const test::ScopedLanguage language(c.english);
        std::string expected;
        // Builds three lines in kit order, with a line feed before each but the first, which is
        // the exact text expected below.
        for (int i : {2, 4, 6})
            expected += (expected.empty() ? "" : "\n") + std::string(c.reason) + TCalKitsModule::KitFilePath(i);
        // Mode 0555 leaves the folder readable and searchable but takes away the right to create
        // files in it.
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        {
            const test::FileModesHold held;
            try {
                module.SaveAllKits();
                ADD_FAILURE() << "no failure";
            } catch (const BilingualError& e) {
                // what() is compared in both cases, so it has to follow the language set above;
                // English() would give the same text for both.
                EXPECT_EQ(std::string(e.what()), expected);
            }
        }
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        // The refused save must leave nothing behind, no partial or temporary file either.
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

TEST_F(CalKitsTest, KitTenDependsOnServiceModeAndItsFileOverwritesEitherForm)
{
    // Saved outside service mode, so the file carries the name "Empty" and plain standards along
    // with the changed offset.
    Std(10, kKitShort).SetOffset(0, 1e-12);
    module.SaveAllKits();
    {
        ModeFlags flags;
        flags.service = true;
        // Has to be in place before the kits are built below, because the flag is read when kit 10
        // is created.
        ScopedModeFlags service(flags);
        TCalKitsModule serviceModule;
        serviceModule.CreateBuiltInKits();
        EXPECT_EQ(serviceModule.Kits->Kit(10)->Name, "Type III");
        EXPECT_EQ(serviceModule.Kits->Kit(10)->Standard(kKitShort)->Name, "Short -M-");
        // The file holds every key, so it replaces the service form completely: the name, the
        // Short's name and the Open's C0 all come from the saved kit, not only the offset of
        // 1e-12.
        serviceModule.LoadAllKits();
        EXPECT_EQ(serviceModule.Kits->Kit(10)->Name, "Empty");
        EXPECT_EQ(serviceModule.Kits->Kit(10)->Standard(kKitShort)->Name, "Short");
        EXPECT_EQ(serviceModule.Kits->Kit(10)->Standard(kKitOpen)->GetC(0), 0.0);
        EXPECT_EQ(serviceModule.Kits->Kit(10)->Standard(kKitShort)->GetOffset(0), 1e-12);
    }
    EXPECT_EQ(Kit(11).Name, "Empty");
}

TEST_F(CalKitsTest, RussianInterfaceNamesTheUndefinedAndEmptyKitsInRussian)
{
    TLangModule lang;
    lang.UseEnglish = false;
    TLangModule* old = LangModule;
    LangModule = &lang;
    TCalKitsModule russian;
    russian.CreateBuiltInKits();
    // The global pointer goes back before the checks, so a failing one cannot leave it pointing at
    // the local lang. The names stay Russian afterwards because they were set when the kits were
    // built.
    LangModule = old;
    EXPECT_EQ(russian.Kits->Kit(0)->Name, "Не опред. 50 Ом");
    EXPECT_EQ(russian.Kits->Kit(1)->Name, "Не опред. 75 Ом");
    EXPECT_EQ(russian.Kits->Kit(2)->Name, "09XD47E-380 -F-");
    EXPECT_EQ(russian.Kits->Kit(10)->Name, "Пустой");
    EXPECT_EQ(russian.Kits->Kit(11)->Name, "Пустой");
    EXPECT_EQ(russian.Kits->Kit(0)->Standard(kKitShort)->Name, "Short");
}

TEST_F(CalKitsTest, CurrentKitSelectionSetsTheSystemImpedance)
{
    module.Kits->SetCurrentKit(1);
    EXPECT_EQ(module.Kits->CurrentKitIndex, 1);
    EXPECT_EQ(module.SystemZ0, 75.0);
    // The impedance change, then the list.
    EXPECT_EQ(senders, (std::vector<TFObject*>{&module, module.Kits.get()}));

    senders.clear();
    module.Kits->SetCurrentKit(1);
    // The impedance is already 75, so the module raises nothing; the list still reports the
    // selection, even of the same kit.
    EXPECT_EQ(senders, (std::vector<TFObject*>{module.Kits.get()}));

    senders.clear();
    // Valid indexes run from 0 to 11. One past either end is ignored: the selection stays and no
    // event is raised.
    module.Kits->SetCurrentKit(12);
    module.Kits->SetCurrentKit(-1);
    EXPECT_EQ(module.Kits->CurrentKitIndex, 1);
    EXPECT_TRUE(senders.empty());
}

TEST_F(CalKitsTest, SystemImpedanceIsClampedAfterTheEqualityTest)
{
    // Each row gives the impedance before, the value asked for, the value stored and whether a
    // change is raised. Requests are limited to 5 through 250. A relative difference of 1e-13
    // counts as equal, and NaN and infinity are dropped without an event.
    struct Case {
        double start, request, stored;
        bool raised;
    } cases[] = {
        {50, 300, 250, true},
        {50, 4, 5, true},
        {5, 3, 5, true}, // compared before clamping
        {50, 50 * (1 + 1e-13), 50, false},
        {50, 75, 75, true},
        {50, std::numeric_limits<double>::quiet_NaN(), 50, false},
        {50, std::numeric_limits<double>::infinity(), 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        module.SystemZ0 = c.start;
        // Cleared after the start value is set, so that only the request itself is counted.
        senders.clear();
        module.SetSystemZ0(c.request);
        EXPECT_EQ(module.SystemZ0, c.stored);
        EXPECT_EQ(senders.size(), c.raised ? 1u : 0u);
    }
}

TEST_F(CalKitsTest, EveryStandardChangeReachesTheModuleWithItsSender)
{
    TCalStd& open = Std(2, kKitOpen);
    open.SetC(0, 1e-13);
    open.SetC(7, 1.0); // stores nothing, still raises
    // 2e-40 is below the smallest normal float, so the exact comparison further down holds only if
    // the value is kept as a double.
    open.SetL(3, 2e-40);
    // Offsets have indexes 0 to 2, so 3 stores nothing and reads back as 0, but raises like the
    // index 7 above.
    open.SetOffset(3, 1.0);
    open.SetC(1, std::numeric_limits<double>::quiet_NaN());
    // Five setter calls give five events, the three that stored nothing included, each with the
    // standard itself as sender.
    EXPECT_EQ(senders, std::vector<TFObject*>(5, &open));
    EXPECT_EQ(open.GetC(0), 1e-13);
    EXPECT_EQ(open.GetC(1), 0.0);
    EXPECT_EQ(open.GetC(7), 0.0);
    EXPECT_EQ(open.GetL(3), 2e-40);
    EXPECT_EQ(open.GetOffset(3), 0.0);

    senders.clear();
    Kit(2).SetSelectedStandard(2);
    Kit(2).SetSelectedStandard(2);
    Kit(2).SetSelectedStandard(4);
    Kit(2).SetSelectedStandard(-1);
    EXPECT_EQ(Kit(2).SelectedStandard, 2);
    // One event for four calls: the repeated 2 and the out-of-range 4 and -1 raise nothing. This
    // differs from the choice of the current kit, which reports a repeat.
    EXPECT_EQ(senders, (std::vector<TFObject*>{&Kit(2)}));

    EXPECT_EQ(TCalKit::GetStandardTypeText(0), "SHORt");
    EXPECT_EQ(TCalKit::GetStandardTypeText(3), "THRU");
    EXPECT_EQ(TCalKit::GetStandardTypeText(4), "NONE");
}

TEST_F(CalKitsTest, DefaultTestIsRelativeWithoutAnAbsoluteFloor)
{
    TCalStd& open = Std(3, kKitOpen);
    open.SetC(0, 1.9951e-13 * (1 + 1e-13));
    EXPECT_TRUE(open.IsDefault());
    // The difference is only about 2e-14, which a fixed tolerance such as 1e-12 would take for
    // equal. Relative to the default it is nearly 10 percent.
    open.SetC(0, 1.8e-13);
    EXPECT_FALSE(open.IsDefault());
    open.SetC(0, 1.9951e-13);
    EXPECT_TRUE(open.IsDefault());

    TCalStd& load = Std(3, kKitLoad);
    load.SetC(0, 1e-300); // a default of 0 only equals 0
    EXPECT_FALSE(load.IsDefault());
    load.RestoreDefaults();
    EXPECT_TRUE(load.IsDefault());
    // Assigned directly, past the setters; the kit still notices, since its own test covers the
    // names of its standards.
    load.Name = "Other";
    EXPECT_FALSE(Kit(3).IsDefault());
}

TEST_F(CalKitsTest, DataFlagNeedsLoadedDataAndTheFileRuleFollowsTheName)
{
    test::TempDir dir;
    const std::string onePort = dir.File("std.S1P");
    const std::string twoPort = dir.File("std.s2p");
    test::WriteText(onePort, "# MHz S RI R 50\n1 0.5 0\n2 0.5 0\n");
    // A two-port line lists S11, S21, S12, S22 as real and imaginary pairs, so the values 1 to 4
    // show below whether the order was kept: S12 must be 3 and S22 must be 4.
    test::WriteText(twoPort, "# MHz S RI R 50\n1 1 0 2 0 3 0 4 0\n");

    TCalStd& thru = Std(0, kKitThru);
    // Without loaded data the flag cannot be switched on, and the refused request raises no event.
    thru.SetUseDatabaseStd(true);
    EXPECT_FALSE(thru.UseDatabaseStd());
    EXPECT_TRUE(senders.empty());

    thru.SetTouchstoneFile(onePort);
    ASSERT_EQ(thru.Network().Frequencies.size(), 2u);
    // For a Thru the single column of a one-port file is taken as transmission: it lands in S21
    // and S11 stays zero. The Open below reads the same file into S11.
    EXPECT_EQ(thru.Network().S21[0], TComplex(0.5, 0));
    EXPECT_EQ(thru.Network().S11[0], TComplex());
    EXPECT_FALSE(thru.UseDatabaseStd());
    thru.SetUseDatabaseStd(true);
    EXPECT_TRUE(thru.UseDatabaseStd());
    // One event for the file and one for the flag; loading alone did not switch the flag on.
    EXPECT_EQ(senders.size(), 2u);

    // The same path again does not reload: the file's new content stays unread.
    test::WriteText(onePort, "# MHz S RI R 50\n1 0.25 0\n");
    thru.SetTouchstoneFile(onePort);
    EXPECT_EQ(thru.Network().Frequencies.size(), 2u);
    EXPECT_EQ(senders.size(), 2u);

    TCalStd& open = Std(0, kKitOpen);
    open.SetTouchstoneFile(onePort);
    EXPECT_EQ(open.Network().S11[0], TComplex(0.25, 0));
    open.SetTouchstoneFile(twoPort);
    EXPECT_EQ(open.Network().S12[0], TComplex(3, 0));
    EXPECT_EQ(open.Network().S22[0], TComplex(4, 0));

    // A file that gives no network changes nothing; a path in use that gave
    // none is read again.
    const std::string other = dir.File("other.s1p");
    const size_t raised = senders.size();
    EXPECT_FALSE(open.SetTouchstoneFile(other));
    EXPECT_EQ(open.TouchstoneFile(), twoPort);
    EXPECT_EQ(open.Network().S12[0], TComplex(3, 0));
    EXPECT_EQ(senders.size(), raised);
    TCalStd& load = Std(0, kKitLoad);
    TFastIni named;
    named.WriteString("Load", "TouchstoneFile", other);
    // A kit file's path is kept even when nothing can be loaded from it. That makes the path in
    // use one without data, so setting it again below reads the file instead of returning early.
    load.ReadFromIni(named, "Load");
    EXPECT_FALSE(load.Network().HasData());
    test::WriteText(other, "# MHz S RI R 50\n1 0.125 0\n");
    EXPECT_TRUE(load.SetTouchstoneFile(other));
    EXPECT_EQ(load.Network().S11[0], TComplex(0.125, 0));

    thru.RestoreDefaults();
    EXPECT_FALSE(thru.UseDatabaseStd());
    EXPECT_TRUE(thru.TouchstoneFile().empty());
    EXPECT_TRUE(thru.Network().HasData()); // the data stay
}

TEST_F(CalKitsTest, ALongCommentIsSkippedAndALongDataLineKeepsTheStandardsData)
{
    test::TempDir dir;
    const std::string noted = dir.File("noted.s1p");
    const std::string wide = dir.File("wide.s1p");
    // The comment line has 700 characters with its '!', well over the limit for data lines, and
    // the point at 700 MHz after it must still be read.
    test::WriteText(noted, "# MHz S RI R 50\n100 -1 0\n200 -1 0\n!" + std::string(699, 'n') + "\n700 -1 0\n");
    test::WriteText(wide, "# MHz S RI R 50\n100 1 0\n200 1 0" + std::string(693, ' ') + "\n700 1 0\n");

    TCalStd& shortStd = Std(0, kKitShort);
    ASSERT_TRUE(shortStd.SetTouchstoneFile(noted));
    EXPECT_EQ(shortStd.Network().Frequencies, (std::vector<double>{100, 200, 700}));
    shortStd.SetUseDatabaseStd(true);

    senders.clear();
    try {
        shortStd.SetTouchstoneFile(wide);
        ADD_FAILURE() << "read";
    } catch (const TouchstoneError& e) {
        EXPECT_EQ(e.path(), wide);
        EXPECT_EQ(e.reason(), "Line 3 is longer than 639 characters");
    }
    // The error must leave the standard as it was: path, data and flag still belong to the first
    // file, and no event is raised.
    EXPECT_EQ(shortStd.TouchstoneFile(), noted);
    EXPECT_EQ(shortStd.Network().Frequencies, (std::vector<double>{100, 200, 700}));
    EXPECT_TRUE(shortStd.UseDatabaseStd());
    EXPECT_TRUE(senders.empty());

    // A kit file naming it loads no data, as for a file that is not there:
    // the standard answers from its model.
    // So does a file over the reader's bound.
    const std::string huge = dir.File("huge.s1p");
    test::WriteText(huge, test::ReadText(noted));
    // The start is a valid file and the size is one byte over 64 MiB, so it is the length that
    // gets it refused.
    std::filesystem::resize_file(huge, (64u << 20) + 1); // sparse
    for (const std::string& file : {wide, huge}) {
        SCOPED_TRACE(file);
        // Loads good data again before each case; otherwise the missing data checked below could
        // be left from the case before.
        ASSERT_TRUE(shortStd.SetTouchstoneFile(noted));
        TFastIni named;
        named.WriteString("Short", "TouchstoneFile", file);
        named.WriteBool("Short", "UseDatabaseStd", true);
        // Unlike the setter, reading a kit file does not let the error out. The flag is written as
        // true but stays off, as there are no data behind it.
        EXPECT_NO_THROW(shortStd.ReadFromIni(named, "Short"));
        EXPECT_FALSE(shortStd.Network().HasData());
        EXPECT_FALSE(shortStd.UseDatabaseStd());
    }
}

TEST_F(CalKitsTest, KitFileRoundTripWithDataStandardsAndMissingKeys)
{
    const std::string data = UseData(4, kKitThru, "thru.s1p", "# MHz S RI R 50\n1 0.5 0\n2 0.5 0\n").TouchstoneFile();
    Std(4, kKitOpen).SetC(2, 7.25e-35);

    // A bare name goes to the CalKit folder with .dat added; a full path, as used for loading
    // below, is taken as it is.
    Kit(4).SaveKit("mykit");
    const std::string path = home.DataFolder() + "CalKit/mykit.dat";
    ASSERT_TRUE(FileExists(path));

    TCalKitsModule other;
    // Builds the kits without reading any files, so what differs later can only come from the
    // explicit load.
    other.CreateBuiltInKits();
    std::vector<TFObject*> otherSenders;
    other.OnChange = [&](TFObject* s) { otherSenders.push_back(s); };
    TCalKit& copy = *other.Kits->Kit(4);
    copy.LoadKit("nothing-here");
    EXPECT_TRUE(otherSenders.empty());
    EXPECT_TRUE(copy.IsDefault());

    copy.LoadKit(path);
    // A load raises a single event from the kit, not one for each standard or value it sets.
    EXPECT_EQ(otherSenders, (std::vector<TFObject*>{&copy}));
    EXPECT_EQ(copy.Standard(kKitOpen)->GetC(2), 7.25e-35);
    EXPECT_TRUE(copy.Standard(kKitThru)->UseDatabaseStd());
    EXPECT_EQ(copy.Standard(kKitThru)->Network().S21[1], TComplex(0.5, 0));

    // Without the flag's key it reads as off; without the value keys they stay.
    TFastIni ini;
    ini.WriteString("Thru", "TouchstoneFile", data);
    // The text has one key only. The missing flag turns the data off, while the Open's C2 and the
    // kit's name keep what the load gave them.
    copy.ReadFromIni(ini);
    EXPECT_FALSE(copy.Standard(kKitThru)->UseDatabaseStd());
    EXPECT_EQ(copy.Standard(kKitOpen)->GetC(2), 7.25e-35);
    EXPECT_EQ(copy.Name, Kit(4).Name);
}

// At the shutdown the file of a kit equal to its built-in one was removed
// whatever the user had made of it: one made read-only went, and so did a
// link (its file staying). The removal follows the writer's rules: an
// ordinary file goes; a file the program may not write stays, and a link
// stays a link, its file unchanged.
TEST_F(CalKitsTest, AtShutdownAnUnchangedKitsFileGoesOnlyWhereTheProgramMayWriteIt)
{
    const std::string ordinary = TCalKitsModule::KitFilePath(1);
    const std::string readOnly = TCalKitsModule::KitFilePath(2);
    const std::string linked = TCalKitsModule::KitFilePath(3);
    const std::string target = files.File("mine.dat");
    // As a save of the built-in kits writes them.
    Kit(1).SaveKit(ordinary);
    Kit(2).SaveKit(readOnly);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    Kit(3).SaveKit(target);
    ASSERT_EQ(::symlink(target.c_str(), linked.c_str()), 0);
    const std::string readOnlyText = test::ReadText(readOnly), targetText = test::ReadText(target);

    TCalKitsModule next;
    next.DataModuleCreate();
    // Confirms that the files were read back as built-in kits; a changed kit would be written at
    // shutdown and the removal never tried.
    for (int i : {1, 2, 3})
        ASSERT_TRUE(next.Kits->Kit(i)->IsDefault()) << i;
    {
        const test::FileModesHold held;
        next.DataModuleDestroy();
    }

    EXPECT_FALSE(PathExists(ordinary));
    EXPECT_EQ(test::ReadText(readOnly), readOnlyText);
    struct stat st{};
    // lstat looks at the entry itself without following a link, and the mask drops the file type,
    // leaving the permission bits to compare.
    ASSERT_EQ(::lstat(readOnly.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_TRUE(std::filesystem::is_symlink(linked));
    // The link must still lead to the same target, and the target's text must match the copy taken
    // before the shutdown, so neither was replaced or rewritten.
    EXPECT_EQ(std::filesystem::read_symlink(linked).string(), target);
    EXPECT_EQ(test::ReadText(target), targetText);
}

} // namespace
} // namespace zl
