/*
 * Creates the program's objects through TAppObjects on a manual clock and loop, and checks their
 * order, their global pointers, a creation that fails half way and the removal of files left by
 * killed saves. Each test makes a fresh home folder, fills the hooks and then calls Create; the
 * main window hook attaches a fake view, or throws where a failure is wanted. Mode flags, the
 * program clock and the object pointers are shared by the whole process, so a test that sets flags
 * or the clock puts them back at its end. Reachable turns the pointers into names, while
 * SaveUnderWay and Listing find the temporary file of a save in another process.
 */
#include "ui/AppObjects.h"

#include "acquisition/Device.h"
#include "acquisition/PowerMeter.h"
#include "acquisition/ScannerCalibrator.h"
#include "acquisition/ScannerModule.h"
#include "acquisition/SynthesizerBase.h"
#include "acquisition/SynthesizerZL2650.h"
#include "acquisition/UsbBackend.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibratorModule.h"
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "model/IniRegistry.h"
#include "model/ModeFlags.h"
#include "model/ModelEnvironment.h"
#include "model/PointPlanner.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/ManualLoop.h"
#include "platform/ProgramClock.h"
#include "tests/support/HeldChild.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/FakeMainFrmView.h"
#include "traces/MainWindowServices.h"
#include "traces/TracePartsFactory.h"
#include "ui/MainFrm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace zl {
namespace {

// Which application objects are reachable through their global pointers.
std::vector<std::string> Reachable()
{
    std::vector<std::string> names;
    // The rows stand in creation order, so the result compares directly with the list of live
    // objects. A row with two conditions gives its name only when both hold: MainFrm, for
    // instance, must also be the object published as MainWindowServices.
    const std::pair<const char*, bool> globals[] = {
        {"LangModule", LangModule != nullptr},
        {"Device", Device != nullptr && UsbBackend != nullptr},
        {"SynthesizerBase", SynthesizerBase != nullptr},
        {"ScannerModule", ScannerModule != nullptr && ScannerModule->Scanner != nullptr},
        {"PowerMeter", PowerMeter != nullptr && PowerMeterService != nullptr},
        {"ViewProperties", ViewProperties != nullptr},
        {"TraceParts", TraceParts != nullptr},
        {"MainFrm", MainFrm != nullptr && MainWindowServices == MainFrm},
        {"SynthesizerZL2650", SynthesizerZL2650 != nullptr && PointPlanner != nullptr},
        {"CalKitsModule", CalKitsModule != nullptr},
        {"CalibratorModule", CalibratorModule != nullptr && ScannerCalibrator != nullptr},
    };
    for (const auto& [name, set] : globals)
        if (set)
            names.push_back(name);
    return names;
}

TEST(AppObjects, CreatedInTheirOrderAndFreedInReverseAfterTheShutdown)
{
    test::FreshHome home;
    // The flags are global to the process; they are kept here and set again at the end so that
    // later tests don't run in demo mode.
    const ModeFlags saved = GetModeFlags();
    SetModeFlags(ParseModeFlags({"DemoMode"}));
    ManualClock clock;
    ManualLoop loop(clock);
    IniRegistry registry;
    test::FakeMainFrmView view;
    std::vector<std::string> trace;

    TAppObjects::Hooks hooks;
    hooks.Loop = &loop;
    hooks.Registry = &registry;
    hooks.CreateMainWindow = [&](TMainFrm& frm) {
        // The windows created before it exist; those after it do not yet.
        EXPECT_EQ(SynthesizerZL2650, nullptr);
        EXPECT_NE(ViewProperties, nullptr);
        frm.AttachView(&view);
        frm.FormCreate();
    };
    // Runs while MainFrm is still set, just before its own destroy event. Putting the shutdown
    // state into the text lets the one comparison of the trace check both the order and that the
    // shutdown came first.
    hooks.FreeMainWindow = [&] { trace.push_back(MainFrm->ShutdownDone ? "window (shut down)" : "window"); };
    // Both functions are empty, so this window adds only a name to the live list and to the trace.
    // It has no global pointer either.
    hooks.Windows.push_back({"WaitFrm", [] {}, [] {}});
    {
        // The inner block ends the objects' life while the trace, the view and the loop they reach
        // by reference still exist, and lets the checks after it see the cleared pointers.
        TAppObjects objects(hooks);
        objects.OnTrace = [&](const std::string& event) {
            trace.push_back(event);
            if (event.starts_with("destroy ")) {
                EXPECT_TRUE(MainFrm == nullptr || MainFrm->ShutdownDone) << event;
            }
        };
        objects.Create();
        const std::vector<std::string> order = {"LangModule",        "Device",        "SynthesizerBase",
                                                "ScannerModule",     "PowerMeter",    "ViewProperties",
                                                "TraceParts",        "MainFrm",           "SynthesizerZL2650", "CalKitsModule",
                                                "CalibratorModule",  "WaitFrm"};
        EXPECT_EQ(objects.Alive(), order);
        // The last name, WaitFrm, is cut off because Reachable has no row for it: twelve objects
        // live, eleven names expected.
        EXPECT_EQ(Reachable(), std::vector<std::string>(order.begin(), order.end() - 1));
        EXPECT_TRUE(Device->DemoMode);
        EXPECT_FALSE(MainFrm->ShutdownDone);
        // Drops what creation traced, leaving only the freeing events for the comparison below.
        trace.clear();
    } // the destructor frees what lives
    // The creation order backwards, with the line from the FreeMainWindow hook put in before the
    // main window's own event.
    const std::vector<std::string> freed = {"destroy WaitFrm",        "destroy CalibratorModule",
                                            "destroy CalKitsModule",  "destroy SynthesizerZL2650", "window (shut down)",
                                            "destroy MainFrm",        "destroy TraceParts",        "destroy ViewProperties",    "destroy PowerMeter",
                                            "destroy ScannerModule",  "destroy SynthesizerBase",
                                            "destroy Device",         "destroy LangModule"};
    EXPECT_EQ(trace, freed);
    EXPECT_EQ(Reachable(), std::vector<std::string>{});
    SetModeFlags(saved);
}

TEST(AppObjects, TheModelReadsTheLiveObjectsThroughItsEnvironmentWhileTheyExist)
{
    test::FreshHome home;
    const ModeFlags saved = GetModeFlags();
    SetModeFlags(ParseModeFlags({"DemoMode"}));
    ManualClock clock;
    // An hour of two digits with a minute of 5 and a second of 7 also shows the padding: they must
    // come out as 05 and 07.
    clock.SetWall({2026, 12, 14, 16, 5, 7, 0});
    SetProgramClock(&clock);
    ManualLoop loop(clock);
    IniRegistry registry;
    test::FakeMainFrmView view;
    TAppObjects::Hooks hooks;
    hooks.Loop = &loop;
    hooks.Registry = &registry;
    hooks.CreateMainWindow = [&](TMainFrm& frm) {
        frm.AttachView(&view);
        frm.FormCreate();
    };
    {
        TAppObjects objects(hooks);
        objects.Create();
        ASSERT_NE(ModelEnvironment, nullptr);
        EXPECT_EQ(ModelEnvironment->Manufacturer(), Device->GetManufacturer());
        EXPECT_EQ(ModelEnvironment->ModelName(), Device->GetModelName());
        EXPECT_EQ(ModelEnvironment->HardwareRevision(), Device->GetHardwareRevision());
        EXPECT_EQ(ModelEnvironment->SerialNumberText(), ScannerModule->Scanner->SerialNumberText());
        // In the forms installed: the ISO ones while there are none.
        EXPECT_EQ(ModelEnvironment->DateTimeText(), "2026-12-14 16:05:07");
        // 75 differs from the 50 that ModelSystemZ0 gives once the environment is gone, so the two
        // checks can't pass on the same value.
        CalKitsModule->SetSystemZ0(75.0);
        EXPECT_EQ(ModelSystemZ0(), 75.0);
        LangModule->UseEnglish = false;
        EXPECT_FALSE(ModelUsesEnglish());
        LangModule->UseEnglish = true;
    }
    EXPECT_EQ(ModelEnvironment, nullptr);
    EXPECT_EQ(ModelSystemZ0(), 50.0);
    // The clock is a local of this test, so the global pointer to it must be cleared before it
    // goes out of scope.
    SetProgramClock(nullptr);
    SetModeFlags(saved);
}

TEST(AppObjects, AFailedCreationLeavesTheEarlierObjectsToBeFreed)
{
    test::FreshHome home;
    ManualClock clock;
    ManualLoop loop(clock);
    IniRegistry registry;
    TAppObjects::Hooks hooks;
    hooks.Loop = &loop;
    hooks.Registry = &registry;
    hooks.CreateMainWindow = [](TMainFrm&) { throw std::runtime_error("no display"); };
    TAppObjects objects(hooks);
    EXPECT_THROW(objects.Create(), std::runtime_error);
    // MainFrm is absent because its hook threw, and the objects due after it were not started. The
    // exception passes through Create without freeing the seven made before.
    EXPECT_EQ(objects.Alive(), (std::vector<std::string>{"LangModule", "Device", "SynthesizerBase", "ScannerModule",
                                                          "PowerMeter", "ViewProperties", "TraceParts"}));
    // Called by hand because the pointers are checked while the owner is still in scope; its
    // destructor then runs after everything has been freed.
    objects.Destroy();
    EXPECT_EQ(Reachable(), std::vector<std::string>{});
}

// Bare names of the folder's direct entries, subfolders included. The folder must exist, or the
// iterator throws.
std::set<std::string> Listing(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A save of `path` in another process, held once two megabytes have gone to
// its temporary file; the temporary file's name.
std::string SaveUnderWay(std::unique_ptr<test::HeldChild>& child, const std::string& path)
{
    // The path needs a slash: without one, rfind finds nothing and the whole path would be taken
    // for the folder.
    const std::string folder = path.substr(0, path.rfind('/'));
    // Taken before the child starts, since the temporary file is recognised only as a name that
    // was not there earlier. Nothing else may add files to the folder meanwhile.
    const std::set<std::string> before = Listing(folder);
    child = std::make_unique<test::HeldChild>([&](const std::function<void()>& hold) {
        AtomicFileWriter writer(path);
        writer.Write(std::string(size_t{2} << 20, 's'));
        hold();
        // Reached only when the child is let go. One killed while held leaves its temporary file
        // behind.
        writer.Commit();
    });
    // An empty name tells the caller that no save is under way; the callers assert on it before
    // using the child.
    if (!child->Held())
        return {};
    for (const std::string& name : Listing(folder))
        if (!before.count(name))
            return name;
    return {};
}

// The program killed while it saved files (a state, a kit, registry.ini,
// a calibration in the data folder) left their temporary files for good,
// through any number of starts. The next start removes them from the
// folders the program writes. A temporary file another running copy of the
// program is writing stays, as does another program's version of
// registry.ini that a kit write kept aside.
TEST(AppObjects, TheTemporaryFilesOfKilledSavesGoAtTheNextStart)
{
    test::FreshHome home;
    const ModeFlags saved = GetModeFlags();
    SetModeFlags(ParseModeFlags({"DemoMode"}));
    const std::string data = home.DataFolder();
    // The slash is kept, so file names can be appended directly, as with the data folder.
    const std::string registryFolder = UserRegistryPath().substr(0, UserRegistryPath().rfind('/') + 1);
    for (const std::string& folder : {data + "State", data + "CalKit", registryFolder})
        ASSERT_TRUE(MakeFolders(folder));
    struct Left {
        std::string folder;
        std::string name;
    };
    std::vector<Left> killed;
    for (const std::string& path :
         {data + "State/a.cfg", data + "CalKit/CalKit03.dat", UserRegistryPath(), data + "rc.cal"}) {
        SCOPED_TRACE(path);
        std::unique_ptr<test::HeldChild> child;
        const std::string name = SaveUnderWay(child, path);
        ASSERT_FALSE(name.empty());
        child->Kill();
        killed.push_back({path.substr(0, path.rfind('/') + 1), name});
    }
    // Saves into the same folder as one of the killed children, so the start has to tell the two
    // temporary files apart by more than their place. The child stays held until the objects are
    // gone.
    std::unique_ptr<test::HeldChild> running;
    const std::string writing = SaveUnderWay(running, data + "State/b.cfg");
    ASSERT_FALSE(writing.empty());
    test::WriteText(registryFolder + "registry.ini.kept-Ab12Cd", "another program's");

    ManualClock clock;
    ManualLoop loop(clock);
    IniRegistry registry;
    test::FakeMainFrmView view;
    TAppObjects::Hooks hooks;
    hooks.Loop = &loop;
    hooks.Registry = &registry;
    hooks.CreateMainWindow = [&](TMainFrm& frm) {
        frm.AttachView(&view);
        frm.FormCreate();
    };
    {
        TAppObjects objects(hooks);
        objects.Create();
        // Checked while the objects still live, which shows that the files go at the start and not
        // at the shutdown.
        for (const Left& left : killed)
            EXPECT_FALSE(Listing(left.folder).count(left.name)) << left.folder << left.name;
        EXPECT_TRUE(Listing(data + "State").count(writing));
        EXPECT_EQ(test::ReadText(registryFolder + "registry.ini.kept-Ab12Cd"), "another program's");
    }
    // Lets the held save go on to its commit; the full two megabytes under the final name show
    // that the start left its temporary file whole.
    EXPECT_TRUE(running->Finish());
    EXPECT_EQ(test::ReadText(data + "State/b.cfg"), std::string(size_t{2} << 20, 's'));
    SetModeFlags(saved);
}

} // namespace
} // namespace zl
