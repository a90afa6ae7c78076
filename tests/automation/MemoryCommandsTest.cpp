#include "acquisition/CmdRecords.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "calibration/CalKit.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalStd.h"
#include "calibration/SweepBorrow.h"
#include "model/FastIni.h"
#include "model/Range.h"
#include "model/RangeParam.h"
#include "platform/Folders.h"
#include "tests/automation/AppAutomationFixture.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/RangeView.h"
#include "ui/MainFrm.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace zl::test {
namespace {

namespace fs = std::filesystem;

const std::string kStore = "SCPI/MMEMory/STORe";
const std::string kLoad = "SCPI/MMEMory/LOAD";
const std::string kMemory = "SCPI/MMEMory";
const std::string kSnp = "SCPI/MMEMory/STORe/SNP";
const std::string kSnpType = "SCPI/MMEMory/STORe/SNP/TYPE";

// The memory commands on the whole program: every file lands where the
// Save and Recall keys put it, and names stay inside the data folder.
class MemoryCommandsTest : public AppAutomationTest {
protected:
    TMainFrm& Frm() { return *MainFrm; }
    TRange& ActiveRange() { return MainFrm->ActiveView()->Range(); }
    TMeasurement& ActiveTrace() { return *MainFrm->ActiveView()->Measurements().GetActiveMeasurement(); }
    bool IsFile(const std::string& below) const { return FileExists(Data() + below); }
    // Every entry below a folder, relative to it.
    static std::vector<std::string> Listing(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(MemoryCommandsTest, StateRoundTripThroughTheStateFolder)
{
    ExpectOk(Set("SCPI/SENSe1/FREQuency", "STARt", 2e6));
    ExpectOk(Call(kStore, "STATe", {std::string("run1")}));
    ASSERT_TRUE(IsFile("State/run1.cfg"));

    ExpectOk(Set("SCPI/SENSe1/FREQuency", "STARt", 5e6));
    ExpectOk(Set(kSnpType, "S1P", int64_t{1}));
    ExpectOk(Call(kLoad, "STATe", {std::string("run1")}));
    EXPECT_DOUBLE_EQ(ActiveRange().Params().MinFrequency, 2.0);
    // The recall resets the one-port parameter to S11.
    EXPECT_EQ(Value<int64_t>(kSnpType, "S1P"), 1);

    // A missing file changes nothing.
    ExpectOk(Set("SCPI/SENSe1/FREQuency", "STARt", 3e6));
    ExpectOk(Call(kLoad, "STATe", {std::string("none")}));
    EXPECT_DOUBLE_EQ(ActiveRange().Params().MinFrequency, 3.0);
}

// Every file of these kinds was read whole on the main thread: a 2 GB state
// file held the program for tens of seconds and gigabytes, and under a memory
// limit answered error 0 "std::bad_alloc". Past the bound the load answers
// 223 naming the file before a byte of it is read, and nothing changes.
TEST_F(MemoryCommandsTest, AFileTooLargeToLoadAnswers223AndChangesNothing)
{
    // Each file holds what would change the set-up, then grows sparse past the bound.
    TCalKit& kit = *CalKitsModule->Kits->Kit(10);
    const std::string kitName = kit.Name;
    ActiveRange().SetPoints(801);
    ActiveTrace().SetLimitTest(true);
    ActiveTrace().SetRippleTest(true);
    kit.SetName("Huge");
    for (const char* member : {"STATe", "SEGMent", "LIMit", "RLIMit"})
        ExpectOk(Call(kStore, member, {std::string("huge")}));
    ExpectOk(Call(kStore, "CKIT", {int64_t{11}, std::string("huge")}));
    Frm().Preset();
    kit.SetName(kitName);
    auto setUp = [&] {
        ExpectOk(Call(kStore, "STATe", {std::string("now")}));
        return ReadText(Data() + "State/now.cfg") + kit.Name;
    };
    const std::string before = setUp();

    struct Case {
        const char* member;
        const char* file;
    } cases[] = {{"STATe", "State/huge.cfg"},
                 {"SEGMent", "Segment/huge.seg"},
                 {"LIMit", "Limit/huge.lim"},
                 {"RLIMit", "Limit/huge.rlm"},
                 {"CKIT", "CalKit/huge.dat"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const std::string path = Data() + c.file;
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(TFastIni::kMaxFileBytes) + 1), 0);
        std::vector<TAutoValue> args{std::string("huge")};
        if (std::string(c.member) == "CKIT")
            args.insert(args.begin(), int64_t{11});
        const TAutoReply r = Call(kLoad, c.member, args);
        ExpectScpi(r, kErrTooMuchData);
        EXPECT_NE(r.errorText.find(path), std::string::npos) << r.errorText;
        EXPECT_EQ(setUp(), before);
    }
}

TEST_F(MemoryCommandsTest, SaveTypeKeywords)
{
    struct Case {
        const char* text;
        const char* read; // null: refused with 205, unchanged
    };
    const Case cases[] = {{"cst", "CST"}, {"STAT", "STAT"}, {"CDST", "CST"}, {"dst", "STAT"},
                          {"Cstate", "CST"}, {"XYZ", nullptr}, {"", nullptr}, {"CS", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string before = Value<std::string>(kStore, "STYPe");
        TAutoReply r = Set(kStore, "STYPe", std::string(c.text));
        if (c.read) {
            ExpectOk(r);
            EXPECT_EQ(Value<std::string>(kStore, "STYPe"), c.read);
        } else {
            ExpectScpi(r, 205);
            EXPECT_EQ(r.errorText, "Invalid save type specifier");
            EXPECT_EQ(Value<std::string>(kStore, "STYPe"), before);
        }
    }
}

TEST_F(MemoryCommandsTest, TouchstoneOptions)
{
    struct Case {
        const char* text;
        const char* read;
    };
    // Whole words in any case; anything else changes nothing and succeeds.
    const Case formats[] = {{"ma", "MA"}, {"MAG", "MA"}, {"", "MA"}, {"Db", "DB"}, {"R", "DB"}, {"ri", "RI"}};
    for (const Case& c : formats) {
        SCOPED_TRACE(c.text);
        ExpectOk(Set(kSnp, "FORMat", std::string(c.text)));
        EXPECT_EQ(Value<std::string>(kSnp, "FORMat"), c.read);
    }

    ExpectOk(Set(kSnpType, "S2P", std::vector<double>{7}));
    EXPECT_EQ(Frm().TouchType, 1);
    EXPECT_EQ(Value<std::vector<double>>(kSnpType, "S2P"), (std::vector<double>{1.0, 2.0}));
    ExpectScpi(Set(kSnpType, "S1P", int64_t{2}), 222);
    EXPECT_EQ(Frm().TouchType, 1);
    ExpectOk(Set(kSnpType, "S1P", int64_t{1}));
    EXPECT_EQ(Frm().TouchType, 0);
    EXPECT_EQ(Value<int64_t>(kSnpType, "S1P"), 1);
    EXPECT_EQ(Value<std::vector<double>>(kSnpType, "S2P"), (std::vector<double>{1.0, 2.0}));
}

// A state may hold codes that no key offers. The recall keeps each as
// written; every member that reads one answers, the channel sweeps its
// grid and the trace stays readable.
TEST_F(MemoryCommandsTest, CodesOutsideTheirTablesComeBackAsWrittenAndEveryMemberAnswers)
{
    // A memory of the trace's own parameter over the same sweep keeps data math on.
    ASSERT_TRUE(ActiveTrace().Memories()->Memorize());
    ExpectOk(Call(kStore, "STATe", {std::string("plain")}));
    std::string text = ReadText(Data() + "State/plain.cfg");
    const StateValue edits[] = {
        {"Network analyzer", "TouchType", 7},
        {"Network analyzer", "TouchFormat", 5},
        {"RangeView0Range", "SweepMode", kSweepCalGrid},
        {"RangeView0Measurement0", "MeasMode", 5},
        {"RangeView0Measurement0", "Port", 1},
        {"RangeView0Measurement0", "ConversionOn", 1},
        {"RangeView0Measurement0", "ConversionType", 9},
        {"RangeView0Measurement0", "GatingType", 5},
        {"RangeView0Measurement0", "ResponseType", 7},
        {"RangeView0Measurement0", "DataMath", 7},
        {"RangeView0Measurement0MemoryTrace0", "MeasMode", 5},
        {"RangeView0Measurement0MemoryTrace0", "SweepMode", kSweepCalGrid},
    };
    SetStateValues(text, edits);
    if (HasFatalFailure())
        return;
    WriteText(Data() + "State/codes.cfg", text);

    ExpectOk(Call(kLoad, "STATe", {std::string("codes")}));
    ExpectOk(Call(kStore, "STATe", {std::string("again")}));
    const TFastIni again(Data() + "State/again.cfg");
    for (const StateValue& k : edits)
        EXPECT_EQ(again.ReadInteger(k.section, k.key, -1), k.value) << k.section << " " << k.key;

    // Codes outside their tables read as empty texts, or as the code they
    // run as: a gate that is no notch as bandpass, data math as NORM.
    const std::string trace = "SCPI/CALCulate1/SELected";
    EXPECT_EQ(Value<std::string>(kSnp, "FORMat"), "");
    EXPECT_EQ(Value<std::string>("SCPI/CALCulate1/PARameter1", "DEFine"), "");
    EXPECT_EQ(Value<int64_t>("SCPI/CALCulate1/PARameter1", "SPORt"), 2);
    EXPECT_EQ(Value<std::string>(trace + "/CONVersion", "FUNCtion"), "");
    EXPECT_EQ(Value<std::string>(trace + "/MATH", "FUNCtion"), "NORM");
    EXPECT_EQ(Value<std::string>(trace + "/FILTer/GATE/TIME", "TYPE"), "BPAS");
    EXPECT_EQ(Value<std::string>("SCPI/SENSe1/SWEep", "TYPE"), "");
    // An export needs a format it can write.
    ExpectScpi(Call(kSnp, "DATA", {std::string("codes")}), 224);
    EXPECT_FALSE(IsFile("Touchstone/codes.s1p"));
    EXPECT_FALSE(IsFile("Touchstone/codes.s2p"));

    // The channel sweeps the calibration grid; a pass arrives.
    const TRange& range = ActiveRange();
    ASSERT_EQ(range.PointCount(), 201);
    EXPECT_DOUBLE_EQ(range.Point(1)->Frequency, 0.35);
    EXPECT_DOUBLE_EQ(range.Point(199)->Frequency, 236.0);
    auto& link = dynamic_cast<TFakeScannerLink&>(*ScannerModule->Scanner->Link());
    std::vector<TCmdReply> pass;
    for (int i = 0; i < range.PointCount(); ++i)
        pass.push_back(MakePointReply(static_cast<uint16_t>(i), {TComplex(0.5, 0.1 * i), 0.25, TComplex(1, 0)}));
    pass.push_back(MakeReply(CmdCode::EndOfPass));
    link.Reply(pass);
    EXPECT_EQ(ActiveTrace().Settings().DataMath, 7);

    // Every member of the trace's and the channel's nodes answers, a marker
    // and an analysis over the grid included; the trace's table is written.
    ExpectOk(Set(trace + "/MARKer1", "STATe", true));
    ExpectOk(Set(trace + "/MARKer1", "X", 150e6));
    ExpectOk(Call(trace + "/FUNCtion", "EXECute"));
    ExpectOk(Call(kStore, "FDATa", {std::string("codes")}));
    const std::string table = ReadText(Data() + "CSV/codes.csv");
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), range.PointCount());
    for (const std::string& node : {trace, trace + "/DATA", trace + "/MATH", trace + "/CONVersion",
             trace + "/TRANsform/TIME", trace + "/FILTer/GATE/TIME", trace + "/MARKer1", trace + "/FUNCtion",
             std::string("SCPI/CALCulate1/PARameter1"), std::string("SCPI/SENSe1/SWEep"),
             std::string("SCPI/SENSe1/FREQuency"), kSnp, kSnpType}) {
        SCOPED_TRACE(node);
        ExpectOk(Request(node, "org.freedesktop.DBus.Properties", "GetAll", {std::string()}));
    }
    const std::vector<double> shown = Value<std::vector<double>>(trace + "/DATA", "FDATa");
    ASSERT_EQ(shown.size(), 2u * range.PointCount());
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](double v) { return std::isfinite(v); }));
    const std::vector<double> stimuli = Value<std::vector<double>>("SCPI/SENSe1/FREQuency", "DATA");
    ASSERT_EQ(stimuli.size(), static_cast<size_t>(range.PointCount()));
    EXPECT_DOUBLE_EQ(stimuli[1], 0.35e6);
}

TEST_F(MemoryCommandsTest, TraceAndChannelFilesGoToTheirFolders)
{
    ExpectOk(Set(kSnp, "FORMat", std::string("DB")));
    ExpectOk(Set(kSnpType, "S2P", std::vector<double>{1, 2}));
    struct Case {
        const char* member;
        const char* name;
        const char* file;
    };
    const Case cases[] = {{"SEGMent", "s1", "Segment/s1.seg"},   {"LIMit", "l1", "Limit/l1.lim"},
                          {"RLIMit", "r1", "Limit/r1.rlm"},      {"FDATa", "t1", "CSV/t1.csv"},
                          {"FDATa", "t2.txt", "CSV/t2.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        ExpectOk(Call(kStore, c.member, {std::string(c.name)}));
        EXPECT_TRUE(IsFile(c.file));
    }
    ExpectOk(Call(kSnp, "DATA", {std::string("x")}));
    EXPECT_TRUE(IsFile("Touchstone/x.s2p"));
    EXPECT_NE(ReadText(Data() + "Touchstone/x.s2p").find("# Hz S DB R 50"), std::string::npos)
        << ReadText(Data() + "Touchstone/x.s2p").substr(0, 200);

    // The loads read them back into the active trace and channel.
    ActiveTrace().SetLimitTest(true);
    ExpectOk(Call(kStore, "LIMit", {std::string("l2")}));
    ActiveTrace().SetLimitTest(false);
    ExpectOk(Call(kLoad, "LIMit", {std::string("l2")}));
    EXPECT_TRUE(ActiveTrace().Settings().LimitTest);
    ActiveTrace().SetRippleTest(true);
    ExpectOk(Call(kStore, "RLIMit", {std::string("r2")}));
    ActiveTrace().SetRippleTest(false);
    ExpectOk(Call(kLoad, "RLIMit", {std::string("r2")}));
    EXPECT_TRUE(ActiveTrace().Settings().RippleTest);
    ASSERT_NE(ActiveRange().Params().SweepMode, kSweepSegm);
    ExpectOk(Call(kLoad, "SEGMent", {std::string("s1")}));
    EXPECT_EQ(ActiveRange().Params().SweepMode, kSweepSegm);
}

TEST_F(MemoryCommandsTest, PicturesGoThroughTheMainWindow)
{
    // The recording window paints nothing and encodes nothing: the main
    // window's failure reaches the client as error 0 naming the file.
    TAutoReply r = Call(kStore, "IMAGe", {std::string("shot.png")});
    ExpectScpi(r, 0);
    EXPECT_NE(r.errorText.find(Data() + "Image/shot.png"), std::string::npos) << r.errorText;
    ExpectScpi(Call(kStore, "IMAGe", {std::string("../shot.png")}), 257);
}

TEST_F(MemoryCommandsTest, KitNumbersAreTestedBeforeTheName)
{
    for (int64_t ck : {0, 12, -1}) {
        SCOPED_TRACE(ck);
        ExpectScpi(Call(kStore, "CKIT", {ck, std::string("k")}), 114);
        ExpectScpi(Call(kLoad, "CKIT", {ck, std::string("../k")}), 114);
    }
    TCalKit& eleventh = *CalKitsModule->Kits->Kit(10);
    const std::string name = eleventh.Name;
    ExpectOk(Call(kStore, "CKIT", {int64_t{11}, std::string("kit11")}));
    ASSERT_TRUE(IsFile("CalKit/kit11.dat"));
    EXPECT_NE(ReadText(Data() + "CalKit/kit11.dat").find("Name=" + name), std::string::npos);
    eleventh.SetName("Changed");
    ExpectOk(Call(kLoad, "CKIT", {int64_t{11}, std::string("kit11")}));
    EXPECT_EQ(eleventh.Name, name);
    ExpectScpi(Call(kStore, "CKIT", {int64_t{11}, std::string("../k")}), 257);
}

// A kit recall changes the kit's values, not the kit in use nor the system
// impedance: it runs while a standard is measured.
TEST_F(MemoryCommandsTest, AKitIsRecalledWhileAStandardIsMeasured)
{
    TCalKit& current = *CalKitsModule->CurrentKit();
    const std::string name = current.Name;
    ExpectOk(Call(kStore, "CKIT", {int64_t{1}, std::string("first")}));
    current.SetName("Changed");
    current.Standard(1)->SetC(0, 5e-14);
    const double z0 = CalKitsModule->SystemZ0;
    {
        TSweepBorrow borrow(*MainFrm->Scanner(), SweepHolder::StandardMeasurement);
        ExpectOk(Call(kLoad, "CKIT", {int64_t{1}, std::string("first")}));
    }
    EXPECT_EQ(current.Name, name);
    EXPECT_DOUBLE_EQ(current.Standard(1)->GetC(0), 0.0);
    EXPECT_EQ(CalKitsModule->CurrentKit(), &current);
    EXPECT_DOUBLE_EQ(CalKitsModule->SystemZ0, z0);
}

TEST_F(MemoryCommandsTest, PortLossAndChannelMembersChangeNothing)
{
    const std::vector<std::string> before = Listing(Data());
    ExpectOk(Call(kStore, "PLOSs", {int64_t{7}, std::string("p")}));
    ExpectOk(Call(kLoad, "PLOSs", {int64_t{-3}, std::string("p")}));
    ExpectOk(Call(kStore + "/CHANnel", "STATe", {std::string("c")}));
    ExpectOk(Call(kStore + "/CHANnel", "CLEar"));
    ExpectOk(Call(kLoad + "/CHANnel", "STATe", {std::string("c")}));
    EXPECT_EQ(Listing(Data()), before);
}

TEST_F(MemoryCommandsTest, FolderCopyAndDelete)
{
    ExpectOk(Call(kMemory, "MDIRectory", {std::string("Made")}));
    EXPECT_TRUE(fs::is_directory(Data() + "Made"));
    ExpectOk(Call(kMemory, "MDIRectory", {std::string("Made")}));
    ExpectScpi(Call(kMemory, "MDIRectory", {std::string("Missing/Child")}), 200);
    EXPECT_FALSE(PathExists(Data() + "Missing"));

    WriteText(Data() + "a.txt", "first");
    ExpectOk(Call(kMemory, "COPY", {std::string("a.txt"), std::string("Made/b.txt")}));
    EXPECT_EQ(ReadText(Data() + "Made/b.txt"), "first");
    // A link at the target inside the data folder is written through and stays.
    WriteText(Data() + "keep.txt", "kept");
    ASSERT_EQ(::symlink((Data() + "keep.txt").c_str(), (Data() + "link.txt").c_str()), 0);
    ExpectOk(Call(kMemory, "COPY", {std::string("a.txt"), std::string("link.txt")}));
    EXPECT_EQ(ReadText(Data() + "keep.txt"), "first");
    EXPECT_TRUE(fs::is_symlink(Data() + "link.txt"));
    // A missing source or an unwritable target is not examined.
    ExpectOk(Call(kMemory, "COPY", {std::string("none.txt"), std::string("c.txt")}));
    EXPECT_FALSE(PathExists(Data() + "c.txt"));
    ExpectOk(Call(kMemory, "COPY", {std::string("a.txt"), std::string("Nowhere/c.txt")}));

    ExpectOk(Call(kMemory, "DELete", {std::string("Made/b.txt")}));
    EXPECT_FALSE(PathExists(Data() + "Made/b.txt"));
    ExpectOk(Call(kMemory, "DELete", {std::string("Made/b.txt")}));
    ExpectOk(Call(kMemory, "DELete", {std::string("Made")}));
    EXPECT_TRUE(fs::is_directory(Data() + "Made"));
}

// A link in the data folder that named no file yet was refused as a bad
// name, although the writer writes to the name such a link holds: the check
// now takes a name where the write takes it, inside or not.
TEST_F(MemoryCommandsTest, NamesStayInsideTheDataFolder)
{
    const std::string outside = home.Root() + "outside/";
    ASSERT_TRUE(MakeFolders(outside));
    WriteText(outside + "secret.cfg", "[x]\n");
    ASSERT_TRUE(MakeFolders(Data() + "Sub"));
    ASSERT_EQ(::symlink(outside.c_str(), (Data() + "Out").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "secret.cfg").c_str(), (Data() + "Sub/leak.cfg").c_str()), 0);
    // Links that name nothing yet: the write lands where the link leads.
    ASSERT_EQ(::symlink("real.cfg", (Data() + "Sub/dangle.cfg").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "new.cfg").c_str(), (Data() + "Sub/away.cfg").c_str()), 0);
    ASSERT_EQ(::symlink("loop.cfg", (Data() + "Sub/loop.cfg").c_str()), 0);

    struct Case {
        std::string name;
        const char* file; // written inside the data folder, or null: refused with 257
    };
    const Case cases[] = {
        {"bare", "State/bare.cfg"},
        {"Sub/inside.cfg", "Sub/inside.cfg"},
        {"Sub/noext", "Sub/noext.cfg"},
        {Data() + "Sub/absolute.cfg", "Sub/absolute.cfg"},
        {"..", nullptr},
        {"../outside/x", nullptr},
        {"a/../../x.cfg", nullptr},
        {"Sub/..", nullptr},
        {outside + "abs.cfg", nullptr},
        {"/tmp/elsewhere.cfg", nullptr},
        {"Out/linked.cfg", nullptr},
        {"Out/../y.cfg", nullptr},
        {"Sub/leak.cfg", nullptr},
        {"Sub/dangle.cfg", "Sub/real.cfg"},
        {"Sub/away.cfg", nullptr},
        {"Sub/loop.cfg", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAutoReply r = Call(kStore, "STATe", {c.name});
        if (c.file) {
            ExpectOk(r);
            EXPECT_TRUE(IsFile(c.file));
            ExpectOk(Call(kLoad, "STATe", {c.name}));
        } else {
            ExpectScpi(r, 257);
            EXPECT_EQ(r.errorText, "File name error");
            ExpectScpi(Call(kLoad, "STATe", {c.name}), 257);
            ExpectScpi(Call(kStore, "FDATa", {c.name}), 257);
            ExpectScpi(Call(kLoad, "SEGMent", {c.name}), 257);
            ExpectScpi(Call(kMemory, "COPY", {std::string("State/bare.cfg"), c.name}), 257);
            ExpectScpi(Call(kMemory, "COPY", {c.name, std::string("copy.cfg")}), 257);
            ExpectScpi(Call(kMemory, "DELete", {c.name}), 257);
            ExpectScpi(Call(kMemory, "MDIRectory", {c.name + "/dir"}), 257);
        }
    }
    // Checked as the operation completes it: the state file "Sub/leak.cfg".
    ExpectScpi(Call(kLoad, "STATe", {std::string("Sub/leak")}), 257);
    for (const char* member : {"DELete", "MDIRectory"})
        ExpectScpi(Call(kMemory, member, {std::string()}), 257);
    ExpectScpi(Call(kMemory, "COPY", {std::string(), std::string("x")}), 257);
    ExpectScpi(Call(kMemory, "COPY", {std::string("State/bare.cfg"), std::string()}), 257);
    EXPECT_FALSE(PathExists(Data() + "copy.cfg"));

    EXPECT_TRUE(fs::is_symlink(Data() + "Sub/dangle.cfg"));
    EXPECT_EQ(Listing(outside), std::vector<std::string>{"secret.cfg"});
    EXPECT_EQ(ReadText(outside + "secret.cfg"), "[x]\n");
    EXPECT_FALSE(PathExists("/tmp/elsewhere.cfg"));
}

TEST_F(MemoryCommandsTest, UnwritableNamesFailCleanly)
{
    // Error 0 with the writer's message, whatever the name holds (control
    // characters are refused before, with 257).
    const std::string names[] = {std::string(5000, 'n'), "Missing/x.cfg", "State/\xff\xfe.cfg"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 20));
        TAutoReply r = Call(kStore, "STATe", {name});
        if (!r.Ok()) {
            EXPECT_EQ(r.errorName, BusErrorName(0));
            EXPECT_FALSE(r.errorText.empty());
        }
    }
    EXPECT_FALSE(Call(kStore, "STATe", {std::string(5000, 'n')}).Ok());
    EXPECT_FALSE(Call(kStore, "STATe", {std::string("Missing/x.cfg")}).Ok());
    ExpectScpi(Call(kStore, "STATe", {std::string("State/\x01\xff\xfe.cfg")}), 257);
}

// A store under a name of 248 to 255 bytes with its extension answered
// error 0 "Cannot create file (File name too long)": the writer's
// temporary name was eight characters longer. Every store takes a name the
// file system takes, new or over a file that is there.
TEST_F(MemoryCommandsTest, EveryStoreTakesANameTheFileSystemTakes)
{
    ExpectOk(Set(kSnpType, "S2P", std::vector<double>{1, 2}));
    struct Case {
        const char* member;
        const char* folder;
        const char* extension;
        std::function<TAutoReply(const std::string& name)> store;
    } cases[] = {
        {"STATe", "State", ".cfg", [&](const std::string& n) { return Call(kStore, "STATe", {n}); }},
        {"SEGMent", "Segment", ".seg", [&](const std::string& n) { return Call(kStore, "SEGMent", {n}); }},
        {"LIMit", "Limit", ".lim", [&](const std::string& n) { return Call(kStore, "LIMit", {n}); }},
        {"RLIMit", "Limit", ".rlm", [&](const std::string& n) { return Call(kStore, "RLIMit", {n}); }},
        {"FDATa", "CSV", ".csv", [&](const std::string& n) { return Call(kStore, "FDATa", {n}); }},
        {"SNP:DATA", "Touchstone", ".s2p", [&](const std::string& n) { return Call(kSnp, "DATA", {n}); }},
        {"CKIT", "CalKit", ".dat",
         [&](const std::string& n) { return Call(kStore, "CKIT", {int64_t{11}, n}); }},
    };
    for (const Case& c : cases) {
        for (const size_t length : {size_t{251}, size_t{255}}) {
            SCOPED_TRACE(std::string(c.member) + " " + std::to_string(length));
            const std::string name(length - 4, c.member[1]);
            const std::string file = Data() + c.folder + "/" + name + c.extension;
            const bool there = length == 255;
            if (there) {
                ASSERT_TRUE(MakeFolders(Data() + c.folder));
                WriteText(file, "old");
            }
            ExpectOk(c.store(name));
            const std::string text = ReadText(file);
            EXPECT_GT(text.size(), 20u) << text;
            EXPECT_EQ(Listing(Data() + c.folder), std::vector<std::string>{name + c.extension});
            fs::remove_all(Data() + c.folder);
        }
    }
}

} // namespace
} // namespace zl::test
