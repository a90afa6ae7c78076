#include "acquisition/EmulationBackend.h"
#include "acquisition/EmulationData.h"
#include "acquisition/ScannerModule.h"
#include "automation/AutoErrors.h"
#include "automation/AutomationServer.h"
#include "automation/AutomationTable.h"
#include "automation/MainFrmChannels.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalStream.h"
#include "calibration/CalibratorModule.h"
#include "calibration/EepromImage.h"
#include "calibration/StandardResponses.h"
#include "calibration/SweepHold.h"
#include "display/plane/DrawingPlane.h"
#include "display/plane/TraceTitle.h"
#include "model/FakeModelEnvironment.h"
#include "model/FastIni.h"
#include "model/IniRegistry.h"
#include "model/ModeFlags.h"
#include "model/Range.h"
#include "model/TouchstoneTexts.h"
#include "platform/Errors.h"
#include "platform/FakeUiServices.h"
#include "platform/ManualLoop.h"
#include "platform/NumberText.h"
#include "platform/ScriptedModalWait.h"
#include "platform/Sleeper.h"
#include "tests/calibration/OlderCalStream.h"
#include "tests/support/ScopedProgramClock.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/DemoApp.h"
#include "tests/ui/FakeMainFrmView.h"
#include "traces/MeasureList.h"
#include "traces/RangeView.h"
#include "ui/AppObjects.h"
#include "ui/MainFrm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zl {
namespace {

using Response = std::function<TComplex(double mhz)>;

// A one-port error box in front of port 1 and the device behind it.
const Response kDirectivity = [](double f) { return std::polar(0.05, 0.4 + f * 0.003); };
const Response kSourceMatch = [](double f) { return std::polar(0.1, 1.2 + f * 0.002); };
const Response kTracking = [](double f) { return std::polar(0.85 - f * 1e-4, -f * 0.01); };
const Response kDut = [](double f) { return std::polar(0.4 + f * 2e-4, -0.5 - f * 0.006); };

TComplex ThroughBox(double f, const TComplex& g)
{
    return kDirectivity(f) + kTracking(f) * g / (1.0 - kSourceMatch(f) * g);
}

// The names of the demo program's user calibration tags, as the plot reads them.
class CalibratorEnvironment final : public IModelEnvironment {
public:
    std::string Manufacturer() const override { return {}; }
    std::string ModelName() const override { return {}; }
    std::string SerialNumberText() const override { return {}; }
    std::string SoftwareVersion() const override { return {}; }
    std::string HardwareRevision() const override { return {}; }
    std::string CalibrationInfoText(const TRange& range, int index) const override
    {
        return CalibratorModule ? CalibratorModule->CalibrationInfoText(range, index) : std::string();
    }
    double SystemZ0() const override { return 50.0; }
    bool UseEnglish() const override { return true; }
    std::string DateTimeText() const override { return {}; }
};

// The whole program in demo mode on a manual loop: the emulated instrument
// behind the real link threads, a recording window and the progress window
// of tests, with the automation tree served in-process. The emulation's
// receivers answer through the error box whatever the test connects.
class CalibrationDemoTest : public ::testing::Test, protected test::DemoApp {
protected:
    CalibrationDemoTest() { wait.threaded = true; }
    ~CalibrationDemoTest() override
    {
        server.SetChannels(nullptr);
        Stop();
    }

    void SetUp() override
    {
        ASSERT_TRUE(Start(wait));
        Channel().SetPoints(51);
        channels = std::make_unique<TMainFrmChannels>(*MainFrm);
        server.SetChannels(channels.get());
    }

    TScanner& Scanner() { return *ScannerModule->Scanner; }
    TRange& Channel() { return *MainFrm->ActiveRange(); }

    // From now on the instrument sees `g` behind the error box at port 1.
    void Connect(const Response& g)
    {
        emulation->SetReplyModel([g](double f) -> std::array<TComplex, 3> {
            return {ThroughBox(f, g(f)), TComplex(0.01, 0), TComplex(1, 0)};
        });
    }
    Response Standard(int type)
    {
        const TCalKit& kit = *CalKitsModule->CurrentKit();
        if (type == CalStdType::Open)
            return [&kit](double f) { return OpenResponse(kit, f * 1e6); };
        if (type == CalStdType::Short)
            return [&kit](double f) { return ShortResponse(kit, f * 1e6); };
        return [&kit](double f) { return LoadResponse(kit, f * 1e6); };
    }

    // Waits for `count` whole sweeps of the user's channel.
    void WholeSweeps(int count)
    {
        int done = 0;
        TNotifyEvent saved = Scanner().OnSweepDone;
        Scanner().OnSweepDone = [&](TFObject* sender) {
            ++done;
            if (saved)
                saved(sender);
        };
        ASSERT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(20);
                return done >= count;
            },
            60000));
        Scanner().OnSweepDone = saved;
    }
    void SweepTwice() { WholeSweeps(2); }

    // The channel's S11 against the device (as `shown`) and the terms against the box.
    void ExpectCorrectedAndTermsOfTheBox(const Response& shown = kDut)
    {
        const TRange& range = Channel();
        ASSERT_EQ(range.PointCount(), 51);
        for (int i = 0; i < range.PointCount(); ++i) {
            const TFPoint& p = *range.Point(i);
            EXPECT_LT(std::abs(p.SParam[0] - shown(p.Frequency)), 2e-5) << i;
        }
        const TMeasurement* s11 = MainFrm->ActiveView()->Measurements().GetMeasurement(0);
        ASSERT_NE(s11, nullptr);
        EXPECT_EQ(TagsOf(*s11).Calibration, "F1");

        const std::pair<const char*, const Response*> terms[] = {
            {"ED", &kDirectivity}, {"es", &kSourceMatch}, {"ER", &kTracking}};
        for (const auto& [name, box] : terms) {
            SCOPED_TRACE(name);
            TAutoReply r = Call("get_DATA", {std::string(name), int64_t{1}, int64_t{1}});
            ASSERT_EQ(r.kind, TAutoReply::Kind::Value);
            const auto& data = std::get<std::vector<double>>(r.value.Value);
            ASSERT_EQ(data.size(), 102u);
            for (int i = 0; i < 51; ++i) {
                const double f = range.Point(i)->Frequency;
                EXPECT_LT(std::abs(TComplex(data[2 * i], data[2 * i + 1]) - (*box)(f)), 2e-5) << i;
            }
        }
    }

    // A call to a node below the root, answered once the loop ran it.
    TAutoReply Bus(const std::string& below, const std::string& interface, const std::string& member,
                   std::vector<TAutoValue> args)
    {
        std::optional<TAutoReply> answer;
        server.Handle({std::string(TAutomationServer::kRootPath) + below, interface, member, std::move(args)},
                      [&](TAutoReply r) { answer = std::move(r); });
        EXPECT_TRUE(loop.PumpUntil([&] { return answer.has_value(); }, 60000));
        return answer.value_or(TAutoReply::Error("none", "no reply"));
    }
    TAutoReply Put(const std::string& below, const std::string& property, TAutoValue value)
    {
        return Bus(below, "org.freedesktop.DBus.Properties", "Set", {std::string(), property, std::move(value)});
    }
    // A member of SENSe:CORRection or a node below it.
    TAutoReply Request(const std::string& below, const std::string& member, std::vector<TAutoValue> args)
    {
        return Bus("/SCPI/SENSe1/CORRection" + below, "", member, std::move(args));
    }
    void Press(const char* handler)
    {
        const TKeySender key{"", 0};
        MainFrm->KeyHandlers().Click(handler)(&key);
    }
    TAutoReply Call(const std::string& member, std::vector<TAutoValue> args)
    {
        return Request("/COEFficient", member, std::move(args));
    }
    // The program ended (the state saved at exit when AutoSave is on) and
    // started again on the same folders.
    void Restart()
    {
        server.SetChannels(nullptr);
        channels.reset();
        Stop();
        ASSERT_TRUE(Start(wait));
        channels = std::make_unique<TMainFrmChannels>(*MainFrm);
        server.SetChannels(channels.get());
    }
    // The S21 the channel's points hold, dB.
    std::vector<double> TransmissionDb()
    {
        std::vector<double> db;
        for (int i = 0; i < Channel().PointCount(); ++i)
            db.push_back(20 * std::log10(std::abs(Channel().Point(i)->SParam[1])));
        return db;
    }

    std::vector<double> Numbers(const std::string& below, const std::string& property)
    {
        TAutoReply r = Bus(below, "org.freedesktop.DBus.Properties", "Get", {std::string(), property});
        EXPECT_TRUE(r.Ok()) << r.errorName << ": " << r.errorText;
        const auto* numbers = std::get_if<std::vector<double>>(&r.value.Value);
        return numbers ? *numbers : std::vector<double>{};
    }
    // One pass under the bus trigger, held afterwards.
    void SweepHeld()
    {
        EXPECT_TRUE(Bus("/SCPI/INITiate1", "", "IMMediate", {}).Ok());
        EXPECT_TRUE(Bus("/SCPI/TRIGger/SEQuence", "", "SINGle", {}).Ok());
        ASSERT_EQ(Scanner().TriggerMode(), kTriggerHold);
    }
    void HoldUnderTheBusTrigger()
    {
        EXPECT_TRUE(Put("/SCPI/INITiate1", "CONTinuous", false).Ok());
        EXPECT_TRUE(Put("/SCPI/TRIGger/SEQuence", "SOURce", std::string("BUS")).Ok());
        ASSERT_NO_FATAL_FAILURE(SweepHeld());
    }
    // The state file `name` over the bus, with the calibration.
    std::string StoreWithCalibration(const std::string& name)
    {
        EXPECT_TRUE(Put("/SCPI/MMEMory/STORe", "STYPe", std::string("CST")).Ok());
        EXPECT_TRUE(Bus("/SCPI/MMEMory/STORe", "", "STATe", {name}).Ok());
        return home.DataFolder() + "State/" + name + ".cfg";
    }
    // The calibration a state file holds, decoded.
    static CalStreamContent CalibrationIn(const std::string& path)
    {
        TFastIni ini(path);
        std::vector<uint8_t> stream;
        ini.ReadBinaryStream("Network analyzer", "CalibrationData", stream);
        CalStreamContent content;
        EXPECT_EQ(DecodeCalStream(stream, content), CalStreamStatus::Accepted);
        return content;
    }
    // A state file like `from` whose calibration is `content`, written with
    // both CRCs fitting it.
    static void WriteWithCalibration(const std::string& from, const std::string& to, const CalStreamContent& content)
    {
        if (from != to)
            std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        TFastIni ini(to);
        ini.WriteBinaryStream("Network analyzer", "CalibrationData", EncodeCalStream(content));
        ini.UpdateFile();
    }
    // The calibration cleared over the bus, then `content` recalled as the
    // calibration file `name` from the keys.
    void RecallAsCalibrationFile(const CalStreamContent& content, const std::string& name)
    {
        EXPECT_TRUE(Request("", "CLEar", {}).Ok());
        const std::vector<uint8_t> stream = EncodeCalStream(content);
        const std::string file = home.DataFolder() + "State/" + name + ".cal";
        test::WriteText(file, std::string(stream.begin(), stream.end()));
        ui.fileAnswers.push_back(file);
        Press("btRecallCalibrationClick");
    }
    // `content` as the calibration of a state like `from`, recalled over the
    // bus on the held sweep, then after the next pass, from a state stored
    // from it, and as the calibration file `name` from the keys: `expect`
    // after each.
    void RecallEveryWay(const std::string& from, const CalStreamContent& content, const std::string& name,
                        const std::function<void(const char* after)>& expect)
    {
        WriteWithCalibration(from, home.DataFolder() + "State/" + name + ".cfg", content);
        EXPECT_TRUE(Bus("/SCPI/MMEMory/LOAD", "", "STATe", {name}).Ok());
        expect("the state recalled, the points held");
        ASSERT_NO_FATAL_FAILURE(SweepHeld());
        expect("the next pass");
        StoreWithCalibration("again");
        EXPECT_TRUE(Bus("/SCPI/MMEMory/LOAD", "", "STATe", {std::string("again")}).Ok());
        expect("a state stored from it, recalled");
        RecallAsCalibrationFile(content, name);
        expect("the calibration file recalled from the keys");
    }
    // TYPE of trace `t` (0 S11, 1 S21), its tag and its column title in `titles`.
    void ExpectNamed(int t, const std::string& type, const std::string& tag, const std::string& titles)
    {
        SCOPED_TRACE(testing::Message() << "trace " << t + 1);
        const TAutoReply reply = Request("", "get_TYPE", {int64_t{t + 1}});
        const auto* answer = std::get_if<TTextPorts>(&reply.value.Value);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->Text, type);
        const TMeasurement* trace = MainFrm->ActiveView()->Measurements().GetMeasurement(t);
        ASSERT_NE(trace, nullptr);
        EXPECT_EQ(TagsOf(*trace).Calibration, tag);
        const std::string title = "\t" + SParamName(t) + ": Re/Im " + tag;
        EXPECT_NE(titles.find(title), std::string::npos) << title << " in " << titles;
    }
    // The S11 trace's calibration tag, read anew: a recall builds the traces anew.
    std::string S11Tag() const
    {
        const TMeasurement* s11 = MainFrm->ActiveView()->Measurements().GetMeasurement(0);
        return s11 ? TagsOf(*s11).Calibration : "no trace";
    }
    // TYPE of trace 1 (S11).
    std::string S11Type()
    {
        TAutoReply type = Request("", "get_TYPE", {int64_t{1}});
        const auto* answer = std::get_if<TTextPorts>(&type.value.Value);
        return answer ? answer->Text : "no answer";
    }
    // The column titles of a Touchstone file stored over the bus.
    std::string TouchstoneTitles(const std::string& name)
    {
        EXPECT_TRUE(Bus("/SCPI/MMEMory/STORe/SNP", "", "DATA", {name}).Ok());
        const std::string text = test::ReadText(home.DataFolder() + "Touchstone/" + name +
                                                TouchstoneExtension(channels->TouchstoneType()));
        const size_t titles = text.find("! Freq");
        return titles == std::string::npos ? std::string() : text.substr(titles, text.find("\r\n", titles) - titles);
    }

    // S11 (0) or S21 (1) of the channel's points.
    std::vector<TComplex> Points(int parameter)
    {
        std::vector<TComplex> values;
        for (int i = 0; i < Channel().PointCount(); ++i)
            values.push_back(Channel().Point(i)->SParam[static_cast<size_t>(parameter)]);
        return values;
    }

    ScriptedModalWait wait{loop};
    CalibratorEnvironment environment;
    ScopedModelEnvironment useEnvironment{&environment};
    TAutomationServer server{AutomationTable()};
    std::unique_ptr<TMainFrmChannels> channels;
};

TEST_F(CalibrationDemoTest, FullOnePortKeysCorrectTheDeviceBehindTheBox)
{
    for (const auto& [handler, type] : {std::pair{"btRespOpenClick", CalStdType::Open},
                                        std::pair{"btRespShortClick", CalStdType::Short},
                                        std::pair{"btRespLoad1Click", CalStdType::Load}}) {
        SCOPED_TRACE(handler);
        Connect(Standard(type));
        // While the standard is measured the bus may read but not change the sweep.
        std::optional<TAutoReply> put, get;
        wait.onNextExecute = [&] {
            const std::string frequency = std::string(TAutomationServer::kRootPath) + "/SCPI/SENSe1/FREQuency";
            server.Handle({frequency, "org.freedesktop.DBus.Properties", "Set", {std::string(), std::string("STARt"), 1e7}},
                          [&](TAutoReply r) { put = std::move(r); });
            server.Handle({frequency, "org.freedesktop.DBus.Properties", "Get", {std::string(), std::string("STARt")}},
                          [&](TAutoReply r) { get = std::move(r); });
        };
        const TKeySender key{"", 0};
        MainFrm->KeyHandlers().Click(handler)(&key);
        EXPECT_TRUE(CalibratorModule->GetUserCalibration().IsStandardMeasured(type, 0));
        ASSERT_TRUE(put && get);
        EXPECT_EQ(put->errorName, BusErrorName(kErrExecution));
        EXPECT_TRUE(get->Ok());
    }
    EXPECT_EQ(wait.captions.size(), 3u);
    EXPECT_TRUE(view.keyChecked["btRespLoad1"]);
    EXPECT_TRUE(view.keyEnabled["btRespF1Apply"]);
    const TKeySender apply{"", 0};
    MainFrm->KeyHandlers().Click("btRespF1ApplyClick")(&apply);

    Connect(kDut);
    SweepTwice();
    ExpectCorrectedAndTermsOfTheBox();
}

// The terms correct what the channel measures, before its fixture
// simulation: a calibration taken with port 1 converted to 75 ohm is the
// box's, and the channel shows the device as seen from 75 ohm.
TEST_F(CalibrationDemoTest, ACalibrationTakenWithTheFixtureSimulationOnIsTheBoxs)
{
    Channel().SetZConvValue(0, 75);
    Channel().SetZConversion(true);
    for (const auto& [handler, type] : {std::pair{"btRespOpenClick", CalStdType::Open},
                                        std::pair{"btRespShortClick", CalStdType::Short},
                                        std::pair{"btRespLoad1Click", CalStdType::Load}}) {
        Connect(Standard(type));
        Press(handler);
    }
    Press("btRespF1ApplyClick");

    Connect(kDut);
    SweepTwice();
    const double g = (75.0 - 50.0) / (75.0 + 50.0);
    ExpectCorrectedAndTermsOfTheBox([g](double f) { return (kDut(f) - g) / (1.0 - g * kDut(f)); });
}

TEST_F(CalibrationDemoTest, TheBusCalibratesTheSameWay)
{
    EXPECT_EQ(Request("/COLLect/METHod", "SOLT1", {int64_t{1}}).kind, TAutoReply::Kind::Empty);
    for (const auto& [member, type] : {std::pair{"OPEN", CalStdType::Open}, std::pair{"SHORt", CalStdType::Short},
                                       std::pair{"LOAD", CalStdType::Load}}) {
        SCOPED_TRACE(member);
        Connect(Standard(type));
        EXPECT_EQ(Request("/COLLect/ACQuire", member, {int64_t{1}}).kind, TAutoReply::Kind::Empty);
    }
    EXPECT_EQ(Request("/COLLect", "SAVE", {}).kind, TAutoReply::Kind::Empty);
    TAutoReply type = Request("", "get_TYPE", {int64_t{1}});
    ASSERT_EQ(type.kind, TAutoReply::Kind::Value);
    EXPECT_EQ(std::get<TTextPorts>(type.value.Value), (TTextPorts{"SOLT1", 1, 1}));

    Connect(kDut);
    SweepTwice();
    ExpectCorrectedAndTermsOfTheBox();
}

// The demo instrument reads every standard alike. A response calibration
// from one standard is taken; Apply of a full one-port from three says why
// it is refused, and the response stays in force with its tag on the trace.
TEST_F(CalibrationDemoTest, AlikeStandardsAreRefusedOnTheKeysAndTheResponseStays)
{
    emulation->SetNoise(true);
    Press("btRespOpenClick");
    Press("btRespOpenApplyClick");
    const TMeasurement* s11 = MainFrm->ActiveView()->Measurements().GetMeasurement(0);
    ASSERT_NE(s11, nullptr);
    ASSERT_EQ(TagsOf(*s11).Calibration, "RO");

    for (const char* handler : {"btRespOpenClick", "btRespShortClick", "btRespLoad1Click"})
        Press(handler);
    ASSERT_TRUE(view.keyEnabled["btRespF1Apply"]);
    ui.shown.clear();
    Press("btRespF1ApplyClick");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, "error");
    EXPECT_EQ(ui.shown[0].text, "Calibration not applied: the standards cannot be told apart at " +
                                    FormatFloatDecimals(Channel().Point(0)->Frequency, 0, 6) + " MHz.");
    EXPECT_EQ(TagsOf(*s11).Calibration, "RO");
    EXPECT_EQ(CalibratorModule->GetUserCalibration().Method, (std::array<uint8_t, 2>{CalMethod::RespO, 0}));
    // The standards stay, to be measured again.
    EXPECT_TRUE(view.keyChecked["btRespLoad1"]);
    EXPECT_TRUE(view.keyEnabled["btRespF1Apply"]);
}

// SAVE of a full one-port or a one-path two-port from the demo's standards
// answers an execution error naming why and where; the method and the terms
// in force stay.
TEST_F(CalibrationDemoTest, TheBusRefusesTheSameStandards)
{
    emulation->SetNoise(true);
    EXPECT_TRUE(Request("/COLLect/METHod/RESPonse", "OPEN", {int64_t{1}}).Ok());
    EXPECT_TRUE(Request("/COLLect/ACQuire", "OPEN", {int64_t{1}}).Ok());
    EXPECT_TRUE(Request("/COLLect", "SAVE", {}).Ok());
    const TAutoReply tracking = Call("get_DATA", {std::string("ER"), int64_t{1}, int64_t{1}});
    ASSERT_EQ(tracking.kind, TAutoReply::Kind::Value);

    const std::string where = " at " + FormatFloatDecimals(Channel().Point(0)->Frequency, 0, 6) + " MHz";
    const std::pair<const char*, TAutoValue> methods[] = {{"SOLT1", int64_t{1}},
                                                          {"ERESponse", std::vector<double>{2, 1}}};
    for (const auto& [method, argument] : methods) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(Request("/COLLect/METHod", method, {argument}).Ok());
        for (const char* standard : {"OPEN", "SHORt", "LOAD"})
            EXPECT_TRUE(Request("/COLLect/ACQuire", standard, {int64_t{1}}).Ok());
        EXPECT_TRUE(Request("/COLLect/ACQuire", "THRU", {std::vector<double>{2, 1}}).Ok());
        const TAutoReply save = Request("/COLLect", "SAVE", {});
        EXPECT_EQ(save.errorName, BusErrorName(kErrExecution));
        EXPECT_EQ(save.errorText,
                  "Execution error. Calibration not applied: the standards cannot be told apart" + where);
        TAutoReply type = Request("", "get_TYPE", {int64_t{1}});
        ASSERT_EQ(type.kind, TAutoReply::Kind::Value);
        EXPECT_EQ(std::get<TTextPorts>(type.value.Value), (TTextPorts{"RESPO", 1, 1}));
        EXPECT_EQ(Call("get_DATA", {std::string("ER"), int64_t{1}, int64_t{1}}).value.Value, tracking.value.Value);
    }
}

// A response (Open) calibration taken, then the sweep changed to 100 to 500
// MHz (the calibration interpolated to it), then a full one-port or a
// one-path two-port from the demo's alike standards, refused: the response
// stays in force and is named wherever it is shown or stored: TYPE, the
// trace's title tag, the column titles of a Touchstone file, and the state
// saved at exit, which the next start brings back with the same terms.
TEST_F(CalibrationDemoTest, ARefusalAtAChangedSweepLeavesTheCalibrationInForceNamed)
{
    const struct Case {
        const char* what;
        bool bus;
        bool twoPort; // one-path two-port, else full one-port
    } cases[] = {{"full one-port from the keys", false, false},
                 {"one-path two-port from the keys", false, true},
                 {"full one-port over the bus", true, false},
                 {"one-path two-port over the bus", true, true}};
    const std::string refusal = "Calibration not applied: the standards cannot be told apart at 100 MHz";
    auto sweepFromTo = [&](const Case& c, double start, double stop) {
        if (c.bus) {
            EXPECT_TRUE(Put("/SCPI/SENSe1/FREQuency", "STARt", start * 1e6).Ok());
            EXPECT_TRUE(Put("/SCPI/SENSe1/FREQuency", "STOP", stop * 1e6).Ok());
        } else {
            MainFrm->KeyHandlers().SetValue("btStartSetValue")(start);
            MainFrm->KeyHandlers().SetValue("btStopSetValue")(stop);
        }
        ASSERT_EQ(Channel().Params().MinFrequency, start);
        ASSERT_EQ(Channel().Params().MaxFrequency, stop);
    };
    auto expectResponseOpenInForce = [&](const Case& c, const TAutoValue& tracking, const std::string& file) {
        TAutoReply type = Request("", "get_TYPE", {int64_t{1}});
        ASSERT_EQ(type.kind, TAutoReply::Kind::Value);
        EXPECT_EQ(std::get<TTextPorts>(type.value.Value), (TTextPorts{"RESPO", 1, 1}));
        EXPECT_EQ(Call("get_DATA", {std::string("ER"), int64_t{1}, int64_t{1}}).value.Value, tracking);
        const TMeasurement* s11 = MainFrm->ActiveView()->Measurements().GetMeasurement(0);
        ASSERT_NE(s11, nullptr);
        EXPECT_EQ(TagsOf(*s11).Calibration, "RO");

        std::string path = home.DataFolder() + file + ".s1p";
        if (c.bus) {
            EXPECT_TRUE(Bus("/SCPI/MMEMory/STORe/SNP", "", "DATA", {file}).Ok());
            path = home.DataFolder() + "Touchstone/" + file + ".s1p";
        } else {
            ui.fileAnswers.push_back(path);
            Press("btSaveS2PFileClick");
        }
        const std::string text = test::ReadText(path);
        const size_t titles = text.find("! Freq");
        ASSERT_NE(titles, std::string::npos) << text.substr(0, 300);
        EXPECT_NE(text.substr(titles, text.find("\r\n", titles) - titles).find("\tS11: Re/Im RO "), std::string::npos)
            << text.substr(0, 300);
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emulation->SetNoise(true);
        CalibratorModule->ClearUserCalibration();
        sweepFromTo(c, 0.3, 1300);
        if (c.bus) {
            EXPECT_TRUE(Request("/COLLect/METHod/RESPonse", "OPEN", {int64_t{1}}).Ok());
            EXPECT_TRUE(Request("/COLLect/ACQuire", "OPEN", {int64_t{1}}).Ok());
            EXPECT_TRUE(Request("/COLLect", "SAVE", {}).Ok());
        } else {
            Press("btRespOpenClick");
            Press("btRespOpenApplyClick");
        }
        const TAutoReply tracking = Call("get_DATA", {std::string("ER"), int64_t{1}, int64_t{1}});
        ASSERT_EQ(tracking.kind, TAutoReply::Kind::Value);
        sweepFromTo(c, 100, 500);

        ui.shown.clear();
        if (c.bus) {
            const TAutoReply method = c.twoPort
                                          ? Request("/COLLect/METHod", "ERESponse", {std::vector<double>{2, 1}})
                                          : Request("/COLLect/METHod", "SOLT1", {int64_t{1}});
            EXPECT_TRUE(method.Ok());
            for (const char* standard : {"OPEN", "SHORt", "LOAD"})
                EXPECT_TRUE(Request("/COLLect/ACQuire", standard, {int64_t{1}}).Ok());
            if (c.twoPort) {
                EXPECT_TRUE(Request("/COLLect/ACQuire", "THRU", {std::vector<double>{2, 1}}).Ok());
            }
            const TAutoReply save = Request("/COLLect", "SAVE", {});
            EXPECT_EQ(save.errorName, BusErrorName(kErrExecution));
            EXPECT_EQ(save.errorText, "Execution error. " + refusal);
        } else {
            for (const char* handler : {"btRespOpenClick", "btRespShortClick", "btRespLoad1Click"})
                Press(handler);
            if (c.twoPort)
                Press("btRespThruClick");
            Press(c.twoPort ? "btRespERApplyClick" : "btRespF1ApplyClick");
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].kind, "error");
            EXPECT_EQ(ui.shown[0].text, refusal + ".");
        }
        expectResponseOpenInForce(c, tracking.value.Value, "refused");

        if (!MainFrm->AutoSave)
            Press("btAutoSaveClick");
        ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_EQ(Channel().Params().MinFrequency, 100.0);
        expectResponseOpenInForce(c, tracking.value.Value, "restarted");
    }
}

// Two channels of 3 points, 100 to 600 MHz, held under the bus trigger, and
// a response (Open) calibration taken over the bus: each channel's trace
// title tag, the column titles of a Touchstone file saved from it and TYPE
// name the calibration while its points carry it and nothing while they do
// not: the user correction switched off over the bus, or for the second
// channel alone, and on again.
TEST_F(CalibrationDemoTest, TheCalibrationTagFollowsTheUserCorrectionOfItsChannel)
{
    // The layout is refused while the sweep is held.
    EXPECT_TRUE(Put("/SCPI/DISPlay", "SPLit", int64_t{2}).Ok());
    for (const char* sense : {"/SCPI/SENSe1", "/SCPI/SENSe2"}) {
        EXPECT_TRUE(Put(std::string(sense) + "/SWEep", "POINts", int64_t{3}).Ok());
        EXPECT_TRUE(Put(std::string(sense) + "/FREQuency", "STARt", 100e6).Ok());
        EXPECT_TRUE(Put(std::string(sense) + "/FREQuency", "STOP", 600e6).Ok());
    }
    ASSERT_NO_FATAL_FAILURE(HoldUnderTheBusTrigger());
    const auto reflection = [&](int channel) {
        std::vector<TComplex> s11;
        const TRange& range = MainFrm->GetView(channel)->Range();
        for (int i = 0; i < range.PointCount(); ++i)
            s11.push_back(range.Point(i)->SParam[0]);
        return s11;
    };
    const std::array<std::vector<TComplex>, 2> raw = {reflection(0), reflection(1)};
    ASSERT_EQ(raw[1].size(), 3u);
    EXPECT_TRUE(Request("/COLLect/METHod/RESPonse", "OPEN", {int64_t{1}}).Ok());
    EXPECT_TRUE(Request("/COLLect/ACQuire", "OPEN", {int64_t{1}}).Ok());
    EXPECT_TRUE(Request("/COLLect", "SAVE", {}).Ok());
    ASSERT_NO_FATAL_FAILURE(SweepHeld());
    const std::vector<TComplex> corrected = reflection(0);
    ASSERT_GT(std::abs(corrected[1] - raw[0][1]), 0.01);

    TRange& second = MainFrm->GetView(1)->Range();
    const auto correction = [&](bool on) { EXPECT_TRUE(Put("/SCPI/SENSe1/CORRection", "STATe", on).Ok()); };
    // The second channel's own switch, then a pass that measures under it.
    const auto secondChannel = [&](bool on) {
        second.SetUserCorrection(on);
        SweepHeld();
    };
    const struct Step {
        const char* what;
        std::function<void()> act;
        std::array<bool, 2> corrected;
    } steps[] = {
        {"the calibration taken", [] {}, {true, true}},
        {"STATe 0", [&] { correction(false); }, {false, false}},
        {"STATe 1", [&] { correction(true); }, {true, true}},
        {"the second channel's correction off, a pass", [&] { secondChannel(false); }, {true, false}},
        {"STATe 0 with the second channel's off", [&] { correction(false); }, {false, false}},
        {"STATe 1 with the second channel's off", [&] { correction(true); }, {true, false}},
        {"the second channel's correction on, a pass", [&] { secondChannel(true); }, {true, true}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        for (int channel : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "channel " << channel + 1);
            const bool on = step.corrected[static_cast<size_t>(channel)];
            const std::vector<TComplex> shown = reflection(channel);
            const std::vector<TComplex>& points = on ? corrected : raw[static_cast<size_t>(channel)];
            ASSERT_EQ(shown.size(), points.size());
            for (size_t i = 0; i < shown.size(); ++i)
                EXPECT_LT(std::abs(shown[i] - points[i]), 1e-9) << i;

            const TMeasurement* s11 = MainFrm->GetView(channel)->Measurements().GetMeasurement(0);
            ASSERT_NE(s11, nullptr);
            EXPECT_EQ(TagsOf(*s11).Calibration, on ? "RO" : "");
            const std::string number = std::to_string(channel + 1);
            const TAutoReply type = Bus("/SCPI/SENSe" + number + "/CORRection", "", "get_TYPE", {int64_t{1}});
            const auto* answer = std::get_if<TTextPorts>(&type.value.Value);
            ASSERT_NE(answer, nullptr);
            EXPECT_EQ(answer->Text, on ? "RESPO" : "NONE");
            EXPECT_TRUE(Bus("/SCPI/DISPlay/WINDow" + number, "", "ACTivate", {}).Ok());
            const std::string titles = TouchstoneTitles("channel" + number);
            ASSERT_NE(titles.find("\tS11: Re/Im "), std::string::npos) << titles;
            EXPECT_EQ(titles.find("\tS11: Re/Im RO ") != std::string::npos, on) << titles;
        }
    }
}

// Averaging 16 over a response (Thru) calibration taken on the demo's own
// transmission: the correction switched off, then on, from the keys or the
// bus, has the next whole sweep read the device uncorrected, then corrected
// (0 dB), within the demo's noise (where the device reads above it), never
// the two averaged together.
TEST_F(CalibrationDemoTest, SwitchingTheCorrectionUnderAveragingNeverMixesTheTwo)
{
    emulation->SetNoise(true);
    Press("btRespThruClick");
    Press("btRespThruApplyClick");
    ASSERT_EQ(CalibratorModule->CalibrationInfoText(1), "RT");
    Channel().SetAverageFactor(16);
    Channel().SetAverageEnabled(true);
    WholeSweeps(1);
    // What the demo instrument reads, where it reads above its noise.
    std::vector<size_t> points;
    std::vector<double> device;
    for (int i = 0; i < Channel().PointCount(); ++i) {
        const double level = EmulatedLevelsAt(emulation->Tables(), Channel().Point(i)->Frequency).Lb;
        if (level > -50) {
            points.push_back(static_cast<size_t>(i));
            device.push_back(level);
        }
    }
    ASSERT_GT(points.size(), 40u);
    const std::vector<double> calibrated(device.size(), 0.0);
    // Fails on the point farthest from `want`.
    auto expectNear = [&](const std::vector<double>& want) {
        const std::vector<double> all = TransmissionDb();
        size_t worst = 0;
        for (size_t k = 0; k < points.size(); ++k)
            if (std::fabs(all[points[k]] - want[k]) > std::fabs(all[points[worst]] - want[worst]))
                worst = k;
        EXPECT_NEAR(all[points[worst]], want[worst], 0.1)
            << "at " << Channel().Point(static_cast<int>(points[worst]))->Frequency << " MHz";
    };
    expectNear(calibrated);

    const struct Switch {
        const char* what;
        std::function<void(bool on)> set;
    } switches[] = {
        {"the Correction key", [&](bool) { Press("btUserCorrectionClick"); }},
        {"SENSe:CORRection:STATe", [&](bool on) { EXPECT_TRUE(Put("/SCPI/SENSe1/CORRection", "STATe", on).Ok()); }},
    };
    for (const Switch& s : switches)
        for (const bool on : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.what << (on ? " on" : " off"));
            s.set(on);
            ASSERT_EQ(CalibratorModule->UserCorrectionOff(), !on);
            WholeSweeps(1);
            expectNear(on ? calibrated : device);
        }
}

// A system calibration from the demo's standards is refused and writes
// nothing to the instrument's memory; from standards behind an error box it
// is taken and written.
TEST_F(CalibrationDemoTest, ARefusedSystemCalibrationWritesNothingToTheInstrument)
{
    const std::vector<uint8_t> erased(64, 0xFF);
    auto measureAll = [&](bool throughTheBox) {
        for (const auto& [handler, type] : {std::pair{"btRespOpenFClick", CalStdType::Open},
                                            std::pair{"btRespShortFClick", CalStdType::Short},
                                            std::pair{"btRespLoadFClick", CalStdType::Load},
                                            std::pair{"btRespThruFClick", CalStdType::Thru}}) {
            if (throughTheBox)
                Connect(type == CalStdType::Thru ? Standard(CalStdType::Load) : Standard(type));
            Press(handler);
            ASSERT_TRUE(CalibratorModule->GetFactoryCalibration().IsStandardMeasured(type, type == CalStdType::Thru));
        }
    };
    emulation->SetNoise(true);
    measureAll(false);
    ui.shown.clear();
    Press("btFactoryCalApplyClick");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, "error");
    EXPECT_TRUE(CalibratorModule->IsFactoryCalibrationMissing());
    EXPECT_EQ(emulation->Memory().Peek(kImageAddress, erased.size()), erased);

    measureAll(true);
    ui.shown.clear();
    Press("btFactoryCalApplyClick");
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(CalibratorModule->GetFactoryCalibration().GetMethodTag(0), "OP");
    EXPECT_NE(emulation->Memory().Peek(kImageAddress, erased.size()), erased);
}

// ABORt always answers. During the measurement of a standard it ends it:
// the ACQuire answers an error that says so and stores nothing, and ABORt
// answers once the sweep is the user's again, so the setter after it is
// taken.
TEST_F(CalibrationDemoTest, AbortEndsAStandardMeasurementAndSettersAreTakenAfterIt)
{
    Channel().SetIFBandwidth(10); // a pass of seconds
    const std::string root(TAutomationServer::kRootPath);
    std::optional<TAutoReply> acquire, abort;
    bool procedureDuringAbort = false;
    bool procedureAtAbortAnswer = true;
    wait.onNextExecute = [&] {
        procedureDuringAbort = TSweepHold::Held();
        server.Handle({root + "/SCPI", "", "ABORt", {}}, [&](TAutoReply r) {
            procedureAtAbortAnswer = TSweepHold::Held();
            abort = std::move(r);
        });
    };
    server.Handle({root + "/SCPI/SENSe1/CORRection/COLLect/ACQuire", "", "OPEN", {int64_t{1}}},
                  [&](TAutoReply r) { acquire = std::move(r); });
    ASSERT_TRUE(loop.PumpUntil([&] { return acquire && abort; }, 60000));
    EXPECT_TRUE(procedureDuringAbort);
    EXPECT_FALSE(procedureAtAbortAnswer);
    EXPECT_TRUE(abort->Ok()) << abort->errorName << ": " << abort->errorText;
    EXPECT_EQ(acquire->errorName, BusErrorName(kErrExecution));
    EXPECT_EQ(acquire->errorText, "Execution error. The measurement was aborted");
    EXPECT_FALSE(CalibratorModule->GetUserCalibration().IsStandardMeasured(CalStdType::Open, 0));
    EXPECT_EQ(wait.captions.size(), 1u);

    std::optional<TAutoReply> put;
    server.Handle({root + "/SCPI/SENSe1/FREQuency", "org.freedesktop.DBus.Properties", "Set",
                   {std::string(), std::string("STARt"), 1e7}},
                  [&](TAutoReply r) { put = std::move(r); });
    ASSERT_TRUE(put);
    EXPECT_TRUE(put->Ok()) << put->errorName << ": " << put->errorText;
    EXPECT_EQ(Channel().Params().MinFrequency, 10.0);
    EXPECT_EQ(Scanner().ScanList().at(0).Range, &Channel());
}

// Esc in the progress window ends a standard measured for a client: its
// ACQuire answers that the measurement was cancelled (not a success that
// would report a standard never measured) and stores nothing.
TEST_F(CalibrationDemoTest, CancelInTheProgressWindowEndsAStandardMeasurementSayingSo)
{
    Channel().SetIFBandwidth(10); // a pass of seconds
    const std::string root(TAutomationServer::kRootPath);
    std::optional<TAutoReply> acquire;
    wait.onNextExecute = [this] { wait.End(ModalResult::Cancel); };
    server.Handle({root + "/SCPI/SENSe1/CORRection/COLLect/ACQuire", "", "OPEN", {int64_t{1}}, ":1.7"},
                  [&](TAutoReply r) { acquire = std::move(r); });
    ASSERT_TRUE(loop.PumpUntil([&] { return acquire && !TSweepHold::Held(); }, 60000));
    EXPECT_EQ(acquire->errorName, BusErrorName(kErrExecution));
    EXPECT_EQ(acquire->errorText, "Execution error. The measurement was cancelled");
    EXPECT_FALSE(CalibratorModule->GetUserCalibration().IsStandardMeasured(CalStdType::Open, 0));
    EXPECT_EQ(wait.captions.size(), 1u);
    EXPECT_EQ(Scanner().ScanList().at(0).Range, &Channel());
}

// While a standard is measured, what does not change its sweep runs: the
// client's averaging restart leaves the standard's own average alone (a
// restart would start its sweep over), the software trigger does nothing,
// the display changes. The standard is stored.
TEST_F(CalibrationDemoTest, WhileAStandardIsMeasuredWhatLeavesItsSweepAloneRuns)
{
    Channel().SetAverageFactor(3);
    Channel().SetAverageEnabled(true); // the standard takes three passes
    Scanner().SetTriggerSource(kTriggerBus);
    const std::string root(TAutomationServer::kRootPath);
    auto request = [&](const std::string& below, const std::string& interface, const std::string& member,
                       std::vector<TAutoValue> args) {
        TAutoReply answer = TAutoReply::Error("none", "no reply");
        server.Handle({root + below, interface, member, std::move(args)},
                      [&](TAutoReply r) { answer = std::move(r); });
        return answer;
    };
    auto call = [&](const std::string& below, const std::string& member) { return request(below, "", member, {}); };
    auto set = [&](const std::string& below, const std::string& property, TAutoValue value) {
        return request(below, "org.freedesktop.DBus.Properties", "Set", {std::string(), property, std::move(value)});
    };
    std::vector<std::pair<std::string, TAutoReply>> answers;
    std::optional<int> passesBefore, passesAfter;
    TimerId watch = 0;
    wait.onNextExecute = [&] {
        watch = loop.StartTimer(20, true, [&] {
            TRange* own = Scanner().ScanList().empty() ? nullptr : Scanner().ScanList().at(0).Range;
            if (passesBefore || !own || own == &Channel() || own->AverageCount() < 1)
                return;
            passesBefore = own->AverageCount();
            answers.emplace_back("AVERage:CLEar", call("/SCPI/SENSe1/AVERage", "CLEar"));
            passesAfter = own->AverageCount();
            answers.emplace_back("TRG", call("/SCPI/IEEE4882", "TRG"));
            answers.emplace_back("FORMat", set("/SCPI/CALCulate1/SELected", "FORMat", std::string("PHASe")));
            answers.emplace_back("TITLe", set("/SCPI/DISPlay/WINDow1/TITLe", "DATA", std::string("open")));
        });
    };
    std::optional<TAutoReply> acquire;
    server.Handle({root + "/SCPI/SENSe1/CORRection/COLLect/ACQuire", "", "OPEN", {int64_t{1}}},
                  [&](TAutoReply r) { acquire = std::move(r); });
    ASSERT_TRUE(loop.PumpUntil([&] { return acquire && !TSweepHold::Held(); }, 120000));
    loop.StopTimer(watch);
    EXPECT_TRUE(acquire->Ok()) << acquire->errorName << ": " << acquire->errorText;
    EXPECT_TRUE(CalibratorModule->GetUserCalibration().IsStandardMeasured(CalStdType::Open, 0));
    ASSERT_TRUE(passesBefore && passesAfter);
    EXPECT_EQ(*passesAfter, *passesBefore);
    ASSERT_EQ(answers.size(), 4u);
    for (const auto& [what, answer] : answers)
        EXPECT_TRUE(answer.Ok()) << what << " " << answer.errorName << ": " << answer.errorText;
    EXPECT_EQ(MainFrm->ActiveView()->MeasCaption(), "open");
    Scanner().SetTriggerSource(kTriggerInternal);
}

// A client that left the bus while a standard was measured for it kept the
// sweep to the end of the measurement (a thousand seconds over 10001 points
// at 10 Hz): every setter of every other client answered 200 meanwhile. The
// call is now given up as ABORt gives it up, also when its measurement had
// not begun yet: nothing is stored and the sweep is the user's again.
TEST_F(CalibrationDemoTest, ACallerThatLeavesGivesItsStandardMeasurementUp)
{
    Channel().SetIFBandwidth(10); // a pass of seconds
    const std::string root(TAutomationServer::kRootPath);
    for (const bool duringMeasurement : {false, true}) {
        SCOPED_TRACE(duringMeasurement);
        CalibratorModule->GetUserCalibration().ClearMeasuredStandards();
        const size_t measurementsBefore = wait.captions.size();
        std::optional<TAutoReply> acquire;
        server.Handle({root + "/SCPI/SENSe1/CORRection/COLLect/ACQuire", "", "OPEN", {int64_t{1}}, ":1.7"},
                      [&](TAutoReply r) { acquire = std::move(r); });
        bool heldWhenLeft = false;
        if (!duringMeasurement)
            server.CallerLeft(":1.7");
        else
            wait.onNextExecute = [&] {
                heldWhenLeft = TSweepHold::Held();
                server.CallerLeft(":1.7");
            };
        ASSERT_TRUE(loop.PumpUntil([&] { return acquire && !TSweepHold::Held(); }, 60000));
        EXPECT_EQ(heldWhenLeft, duringMeasurement);
        EXPECT_EQ(acquire->errorName, BusErrorName(kErrExecution));
        EXPECT_EQ(acquire->errorText, "Execution error. The measurement was aborted");
        EXPECT_FALSE(CalibratorModule->GetUserCalibration().IsStandardMeasured(CalStdType::Open, 0));
        EXPECT_EQ(wait.captions.size(), measurementsBefore + (duringMeasurement ? 1 : 0));

        std::optional<TAutoReply> put;
        server.Handle({root + "/SCPI/SENSe1/FREQuency", "org.freedesktop.DBus.Properties", "Set",
                       {std::string(), std::string("STARt"), duringMeasurement ? 1.3e7 : 1e7}, ":1.8"},
                      [&](TAutoReply r) { put = std::move(r); });
        ASSERT_TRUE(put);
        EXPECT_TRUE(put->Ok()) << put->errorName << ": " << put->errorText;
        EXPECT_DOUBLE_EQ(Channel().Params().MinFrequency, duringMeasurement ? 13.0 : 10.0);
    }
}

// A key that changes the sweep while a client waits for its single sweep
// under the bus trigger is taken: the sweep starts over, armed, and the
// wait triggers it again. The client's SINGle answers once a whole sweep
// with the key's setting has run, never for the sweep the key cut short;
// the instrument then holds and can be initiated again.
TEST_F(CalibrationDemoTest, AKeyThatChangesTheSweepUnderASingleSweepIsTakenAndTheSingleWaitsForItsSweep)
{
    Channel().SetIFBandwidth(10); // a pass of seconds
    Scanner().SetTriggerSource(kTriggerBus);
    Scanner().SetTriggerMode(kTriggerHold);
    const std::string root(TAutomationServer::kRootPath);
    auto call = [&](const std::string& below, const std::string& member, std::optional<TAutoReply>& answer) {
        server.Handle({root + below, "", member, {}}, [&answer](TAutoReply r) { answer = std::move(r); });
    };
    std::vector<double> sweptFrom; // the start of each whole sweep, as it ends
    TNotifyEvent mainDone = Scanner().OnSweepDone;
    Scanner().OnSweepDone = [&](TFObject* sender) {
        sweptFrom.push_back(Channel().Params().MinFrequency);
        mainDone(sender);
    };
    std::optional<TAutoReply> initiate, single;
    call("/SCPI/INITiate1", "IMMediate", initiate);
    ASSERT_TRUE(initiate && initiate->Ok());
    call("/SCPI/TRIGger/SEQuence", "SINGle", single);
    loop.PumpFor(20);
    ASSERT_FALSE(single);
    ASSERT_EQ(Scanner().Sweeping(), kSweepRunning);

    MainFrm->KeyHandlers().SetValue("btStartSetValue")(20.0);
    EXPECT_EQ(Channel().Params().MinFrequency, 20.0);
    ASSERT_TRUE(loop.PumpUntil(
        [&] {
            loop.PumpFor(20);
            return single.has_value();
        },
        60000));
    EXPECT_TRUE(single->Ok()) << single->errorName << ": " << single->errorText;
    EXPECT_EQ(sweptFrom, std::vector<double>{20.0});
    EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);
    initiate.reset();
    call("/SCPI/INITiate1", "IMMediate", initiate);
    ASSERT_TRUE(initiate);
    EXPECT_TRUE(initiate->Ok()) << initiate->errorName << ": " << initiate->errorText;
    EXPECT_EQ(Scanner().Sweeping(), kSweepArmed);

    Scanner().OnSweepDone = mainDone;
    Scanner().SetTriggerSource(kTriggerInternal);
    Scanner().SetTriggerMode(kTriggerContinuous);
}

// ABORt answers at once while the oscillator tuning test shows its report:
// the test has given the sweep back before the box, so nothing waits for
// the box to close.
TEST_F(CalibrationDemoTest, AbortAnswersAtOnceWhileTheOscillatorTestsReportIsUp)
{
    const std::string root(TAutomationServer::kRootPath);
    // Esc in the first sweep: the report follows at once.
    const size_t before = wait.captions.size();
    const TimerId esc = loop.StartTimer(50, true, [this, before] {
        if (wait.Running() && wait.captions.size() > before)
            wait.End(ModalResult::Cancel);
    });
    std::optional<TAutoReply> abort;
    bool answeredInTheBox = false;
    bool heldInTheBox = true;
    ui.onMessage = [&](const MessageBoxRequest&) {
        heldInTheBox = TSweepHold::Held();
        server.Handle({root + "/SCPI", "", "ABORt", {}}, [&](TAutoReply r) { abort = std::move(r); });
        answeredInTheBox = abort.has_value();
    };
    CalibratorModule->OscillatorTuningTest();
    loop.StopTimer(esc);
    ui.onMessage = nullptr;
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Отчет");
    EXPECT_FALSE(heldInTheBox);
    EXPECT_TRUE(answeredInTheBox);
    ASSERT_TRUE(abort);
    EXPECT_TRUE(abort->Ok()) << abort->errorName << ": " << abort->errorText;
    EXPECT_EQ(Scanner().ScanList().at(0).Range, &Channel());
}

// Two calls that want the sweep, asked for in one turn of the loop: two
// clients' calls in one batch, a call and a key, or a call inside the wait
// of a procedure started from the keys. Of two procedures the first runs to
// its end; the second is refused at once, naming what holds the sweep; no
// wait runs inside another. A client's single sweep holds nothing: a
// standard asked for during it is measured, and the single sweep answers
// after a whole sweep of the user's that follows. Afterwards a setter is
// taken, ABORt answers and the user's sweep runs.
TEST_F(CalibrationDemoTest, OfTwoProceduresAskedForAtOnceTheSecondIsRefused)
{
    const std::string root(TAutomationServer::kRootPath);
    const std::string acquire = root + "/SCPI/SENSe1/CORRection/COLLect/ACQuire";
    // What one procedure answered: a bus reply, or what the key's call threw.
    struct Outcome {
        std::optional<TAutoReply> reply;
        uint64_t userSweepsAtReply = 0;
        std::optional<std::string> thrown;
        bool keyDone = false;
        bool Done() const { return reply || keyDone; }
    };
    using Start = std::function<void(Outcome&)>;
    auto call = [this](std::string path, std::string member, TAutoValue arg, std::string sender) -> Start {
        return [this, path, member, arg, sender](Outcome& o) {
            std::vector<TAutoValue> args;
            if (!std::holds_alternative<std::monostate>(arg))
                args.push_back(arg);
            server.Handle({path, "", member, args, sender}, [this, &o](TAutoReply r) {
                o.reply = std::move(r);
                o.userSweepsAtReply = Scanner().CompletedSweeps();
            });
        };
    };
    const Start open = call(acquire, "OPEN", int64_t{1}, ":1.7");
    const Start thru = call(acquire, "THRU", std::vector<double>{2, 1}, ":1.8");
    const Start single = call(root + "/SCPI/TRIGger/SEQuence", "SINGle", {}, ":1.9");
    // The user's key: the oscillator tuning test, given up by Esc in its first sweep.
    const Start oscillator = [this](Outcome& o) {
        const size_t before = wait.captions.size();
        const TimerId esc = loop.StartTimer(50, true, [this, before] {
            if (wait.Running() && wait.captions.size() > before)
                wait.End(ModalResult::Cancel);
        });
        try {
            CalibratorModule->OscillatorTuningTest();
        } catch (const std::exception& e) {
            o.thrown = e.what();
        }
        loop.StopTimer(esc);
        o.keyDone = true;
    };
    const std::string inUse = "Execution error. The sweep is in use by ";
    struct Case {
        const char* name;
        Start first, second;
        bool secondInsideTheFirstsWait; // the first is a key that waits for its sweep
        bool armed;                     // a single sweep under the bus trigger waits to be triggered
        std::string refusal;            // of the second; empty where it runs
        bool openMeasured;
    };
    const Case cases[] = {
        {"two standards", open, thru, false, false, inUse + "a standard measurement", true},
        {"a standard, then a single sweep", open, single, false, true, inUse + "a standard measurement", true},
        {"a single sweep, then a standard", single, open, false, true, "", true},
        {"a standard, then a service procedure", open, oscillator, false, false,
         "The sweep is in use by a standard measurement", true},
        {"a standard inside a service procedure's wait", oscillator, open, true, false,
         inUse + "the oscillator tuning test", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalibratorModule->GetUserCalibration().ClearMeasuredStandards();
        wait.captions.clear();
        if (c.armed) {
            Scanner().SetTriggerSource(kTriggerBus);
            Scanner().SetTriggerMode(kTriggerHold);
            Scanner().SetTriggerMode(kTriggerSingle);
            ASSERT_EQ(Scanner().Sweeping(), kSweepArmed);
        }
        Outcome first, second;
        if (c.secondInsideTheFirstsWait)
            wait.onNextExecute = [&] { c.second(second); };
        c.first(first);
        if (!c.secondInsideTheFirstsWait)
            c.second(second);
        // A single sweep's wait is watched on the loop's clock.
        ASSERT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(20);
                return first.Done() && second.Done();
            },
            60000));
        EXPECT_EQ(wait.recursions, 0);
        if (first.reply) {
            EXPECT_TRUE(first.reply->Ok()) << first.reply->errorName << ": " << first.reply->errorText;
        }
        EXPECT_FALSE(first.thrown);
        if (c.refusal.empty()) {
            ASSERT_TRUE(second.reply);
            EXPECT_TRUE(second.reply->Ok()) << second.reply->errorName << ": " << second.reply->errorText;
            ASSERT_TRUE(first.reply);
            EXPECT_GT(first.userSweepsAtReply, second.userSweepsAtReply); // a sweep of the user's after it
        } else if (second.reply) {
            EXPECT_EQ(second.reply->errorName, BusErrorName(kErrExecution));
            EXPECT_EQ(second.reply->errorText, c.refusal);
        } else {
            EXPECT_EQ(second.thrown, c.refusal);
        }
        const TCalibr& user = CalibratorModule->GetUserCalibration();
        EXPECT_EQ(user.IsStandardMeasured(CalStdType::Open, 0), c.openMeasured);
        EXPECT_FALSE(user.IsStandardMeasured(CalStdType::Thru, 1));

        std::optional<TAutoReply> put, abort;
        server.Handle({root + "/SCPI/SENSe1/FREQuency", "org.freedesktop.DBus.Properties", "Set",
                       {std::string(), std::string("STARt"), 1e7}},
                      [&](TAutoReply r) { put = std::move(r); });
        ASSERT_TRUE(put);
        EXPECT_TRUE(put->Ok()) << put->errorName << ": " << put->errorText;
        server.Handle({root + "/SCPI", "", "ABORt", {}}, [&](TAutoReply r) { abort = std::move(r); });
        ASSERT_TRUE(loop.PumpUntil([&] { return abort.has_value(); }, 10000));
        EXPECT_TRUE(abort->Ok());
        Scanner().SetTriggerSource(kTriggerInternal);
        Scanner().SetTriggerMode(kTriggerContinuous);
        loop.PumpFor(100);
        EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);
        EXPECT_EQ(Scanner().ScanList().at(0).Range, &Channel());
        Channel().SetStartFrequency(0.3);
    }
}

// A response (Open) calibration stored with the state, every port-1
// directivity term set to 1e308 - 1e308j in the file (the CRCs fitting),
// recalled over the bus on a held sweep: the terms are in force and named,
// and no point they correct becomes infinite, held, swept or averaged; the
// correction switched off gives the raw readings back.
TEST_F(CalibrationDemoTest, ARecalledCalibrationOfHugeTermsPutsNoInfinityIntoThePoints)
{
    const std::string data = "/SCPI/CALCulate1/SELected/DATA";
    const auto finite = [](const std::vector<double>& values) {
        return !values.empty() && std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); });
    };
    EXPECT_TRUE(Put("/SCPI/SENSe1/SWEep", "POINts", int64_t{201}).Ok());
    ASSERT_NO_FATAL_FAILURE(HoldUnderTheBusTrigger());
    const std::vector<double> raw = Numbers(data, "SDATa");
    Press("btRespOpenClick");
    Press("btRespOpenApplyClick");
    ASSERT_NO_FATAL_FAILURE(SweepHeld());
    const std::string stored = StoreWithCalibration("huge");
    CalStreamContent content = CalibrationIn(stored);
    ASSERT_EQ(content.Method[0], CalMethod::RespO);
    for (ExItems& item : content.Items)
        item.ED[0] = TComplex(1e308, -1e308);
    WriteWithCalibration(stored, stored, content);

    EXPECT_TRUE(Bus("/SCPI/MMEMory/LOAD", "", "STATe", {std::string("huge")}).Ok());
    EXPECT_EQ(S11Type(), "RESPO");
    const TAutoReply ed = Call("get_DATA", {std::string("ED"), int64_t{1}, int64_t{1}});
    const auto* terms = std::get_if<std::vector<double>>(&ed.value.Value);
    ASSERT_NE(terms, nullptr);
    ASSERT_EQ(terms->size(), 402u);
    EXPECT_EQ(terms->front(), 1e308);
    EXPECT_TRUE(finite(Numbers(data, "SDATa"))) << "held";
    EXPECT_TRUE(finite(Numbers(data, "FDATa"))) << "held";
    ASSERT_NO_FATAL_FAILURE(SweepHeld());
    EXPECT_TRUE(finite(Numbers(data, "SDATa"))) << "swept";
    EXPECT_TRUE(finite(Numbers(data, "FDATa"))) << "swept";
    EXPECT_TRUE(Put("/SCPI/SENSe1/AVERage", "COUNt", int64_t{4}).Ok());
    EXPECT_TRUE(Put("/SCPI/SENSe1/AVERage", "STATe", true).Ok());
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_NO_FATAL_FAILURE(SweepHeld());
        EXPECT_TRUE(finite(Numbers(data, "SDATa"))) << "averaged";
        EXPECT_TRUE(finite(Numbers(data, "FDATa"))) << "averaged";
    }

    EXPECT_TRUE(Put("/SCPI/SENSe1/CORRection", "STATe", false).Ok());
    const std::vector<double> off = Numbers(data, "SDATa");
    ASSERT_EQ(off.size(), raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        EXPECT_NEAR(off[i], raw[i], 1e-12) << i;
}

// A state's calibration recalled over the bus is named exactly as it is
// applied: one whose terms do not fit their own sweep brings no terms and
// no method (TYPE, the trace's tag and the Touchstone column titles name
// none, the trace shows the raw readings); one whose method is no known
// method is refused as a damaged one is, and corrects nothing either; terms
// a port carries without a method correct nothing. The points held, the
// next pass and the same stream loaded as a calibration file agree.
TEST_F(CalibrationDemoTest, ARecalledCalibrationNamesExactlyTheCorrectionItApplies)
{
    const std::string data = "/SCPI/CALCulate1/SELected/DATA";
    ASSERT_NO_FATAL_FAILURE(HoldUnderTheBusTrigger());
    const std::vector<double> raw = Numbers(data, "SDATa");
    Press("btRespOpenClick");
    Press("btRespOpenApplyClick");
    ASSERT_NO_FATAL_FAILURE(SweepHeld());
    const std::vector<double> corrected = Numbers(data, "SDATa");
    const std::string stored = StoreWithCalibration("good");
    const CalStreamContent good = CalibrationIn(stored);
    ASSERT_EQ(good.Method[0], CalMethod::RespO);
    ASSERT_EQ(good.Items.size(), 51u);

    // Port 1 keeps its terms and gets a directivity, port 2 a thru response.
    const auto withoutPort1Method = [](CalStreamContent& c) {
        c.Method = {CalMethod::None, CalMethod::RespT};
        c.ReferenceOk = {true, true};
        for (ExItems& item : c.Items) {
            item.ED[0] = TComplex(0.05, -0.02);
            item.ET[1] = TComplex(0.8, 0.1);
        }
    };
    const struct Case {
        const char* name;
        std::function<void(CalStreamContent&)> edit;
        bool applied;
        size_t directivity; // numbers of COEFficient:DATA ED, all 0 unless applied
    } cases[] = {
        {"the stream as stored", [](CalStreamContent&) {}, true, 102},
        {"one item's frequency moved by 1 MHz", [](CalStreamContent& c) { c.Items[20].Stimulus += 1.0; }, false, 0},
        {"a sweep of 100 to 200 MHz over terms of 0.3 to 1300 MHz",
         [](CalStreamContent& c) {
             c.Params.MinFrequency = 100.0;
             c.Params.MaxFrequency = 200.0;
         },
         false, 0},
        {"port 1's method 255", [](CalStreamContent& c) { c.Method[0] = 255; }, false, 0},
        {"port 2's method 6", [](CalStreamContent& c) { c.Method[1] = 6; }, false, 0},
        {"port 1's method none over its terms, a thru response on port 2", withoutPort1Method, false, 102},
        {"port 1's method none over its terms, none on port 2",
         [](CalStreamContent& c) { c.Method[0] = CalMethod::None; }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalStreamContent content = good;
        c.edit(content);
        const auto expectNamedAsApplied = [&](const char* after) {
            SCOPED_TRACE(after);
            EXPECT_EQ(S11Type(), c.applied ? "RESPO" : "NONE");
            EXPECT_EQ(S11Tag(), c.applied ? "RO" : "");
            const std::string titles = TouchstoneTitles("edited");
            ASSERT_NE(titles.find("\tS11: Re/Im "), std::string::npos) << titles;
            EXPECT_EQ(titles.find("\tS11: Re/Im RO ") != std::string::npos, c.applied) << titles;
            EXPECT_EQ(titles.find(" RO") != std::string::npos, c.applied) << titles;
            const TAutoReply ed = Call("get_DATA", {std::string("ED"), int64_t{1}, int64_t{1}});
            const auto* terms = std::get_if<std::vector<double>>(&ed.value.Value);
            ASSERT_NE(terms, nullptr);
            EXPECT_EQ(terms->size(), c.directivity);
            if (!c.applied) {
                EXPECT_TRUE(std::all_of(terms->begin(), terms->end(), [](double x) { return x == 0.0; }));
            }
            const std::vector<double> shown = Numbers(data, "SDATa");
            const std::vector<double>& expected = c.applied ? corrected : raw;
            ASSERT_EQ(shown.size(), expected.size());
            for (size_t i = 0; i < shown.size(); ++i)
                EXPECT_NEAR(shown[i], expected[i], 1e-12) << i;
        };

        WriteWithCalibration(stored, home.DataFolder() + "State/edited.cfg", content);
        EXPECT_TRUE(Bus("/SCPI/MMEMory/LOAD", "", "STATe", {std::string("edited")}).Ok());
        expectNamedAsApplied("the state recalled, the points held");
        ASSERT_NO_FATAL_FAILURE(SweepHeld());
        expectNamedAsApplied("the next pass");

        try {
            RecallAsCalibrationFile(content, "edited");
        } catch (const FileError&) {
            // A refused file is the exception box's; the cleared set stays.
        }
        expectNamedAsApplied("the calibration file loaded");
    }
}

// A state whose calibration is a stream of the older factory format (ER 2
// at every item of port 1, ET 4 at every item of port 2), recalled over the
// bus on a held sweep of S11 and S21 (51 points, 100 to 900 MHz), and the
// same stream read as a calibration file from the keys: the user's set takes
// the terms of the ports its header names a method for, and only those, so
// TYPE, the traces' tags and the Touchstone column titles name what the
// points receive, held and in the next pass, and a state stored from it and
// recalled shows the same. The factory set takes the stream whole.
TEST_F(CalibrationDemoTest, AnOlderStreamInTheUsersSetAppliesWhatItNamesAndAStoredStateGivesItBack)
{
    EXPECT_TRUE(Put("/SCPI/CALCulate1/PARameter1", "COUNt", int64_t{2}).Ok());
    EXPECT_TRUE(Put("/SCPI/CALCulate1/PARameter2", "DEFine", std::string("S21")).Ok());
    EXPECT_TRUE(Put("/SCPI/SENSe1/FREQuency", "STARt", 100e6).Ok());
    EXPECT_TRUE(Put("/SCPI/SENSe1/FREQuency", "STOP", 900e6).Ok());
    EXPECT_TRUE(Put("/SCPI/MMEMory/STORe/SNP/TYPE", "S2P", std::vector<double>{1, 2}).Ok());
    ASSERT_NO_FATAL_FAILURE(HoldUnderTheBusTrigger());
    const std::array<std::vector<TComplex>, 2> raw = {Points(0), Points(1)};
    ASSERT_EQ(raw[1].size(), 51u);
    const std::string plain = StoreWithCalibration("plain");
    const CalStreamContent older = test::OlderCalStream([](ExItems& item, int) {
        item.ER[0] = TComplex(2, 0);
        item.ET[1] = TComplex(4, 0);
    });

    const auto expectShown = [&](const std::array<double, 2>& factor) {
        for (int parameter : {0, 1}) {
            const std::vector<TComplex> shown = Points(parameter);
            const std::vector<TComplex>& from = raw[static_cast<size_t>(parameter)];
            ASSERT_EQ(shown.size(), from.size());
            for (size_t i = 0; i < shown.size(); ++i)
                EXPECT_LT(std::abs(shown[i] - from[i] * factor[static_cast<size_t>(parameter)]), 1e-9)
                    << "S" << (parameter == 0 ? "11" : "21") << " at " << i;
        }
    };
    const struct Case {
        const char* name;
        std::array<int32_t, 2> methods;
        std::array<double, 2> factor; // of the raw S11 and S21
        std::array<const char*, 2> type;
        std::array<const char*, 2> tag;
    } cases[] = {
        {"methods none", {CalMethod::None, CalMethod::None}, {1.0, 1.0}, {"NONE", "NONE"}, {"", ""}},
        {"a response (Open) on port 1", {CalMethod::RespO, CalMethod::None}, {0.5, 1.0}, {"RESPO", "NONE"},
         {"RO", ""}},
        {"a response (Open) and a response (Thru)", {CalMethod::RespO, CalMethod::RespT}, {0.5, 0.25},
         {"RESPO", "RESPT"}, {"RO", "RT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalStreamContent content = older;
        content.Method = c.methods;
        const auto expectNamedAsApplied = [&](const char* after) {
            SCOPED_TRACE(after);
            expectShown(c.factor);
            const std::string titles = TouchstoneTitles("older");
            for (int t : {0, 1})
                ExpectNamed(t, c.type[static_cast<size_t>(t)], c.tag[static_cast<size_t>(t)], titles);
            EXPECT_EQ(titles.find(" RO") != std::string::npos, c.methods[0] != CalMethod::None) << titles;
            EXPECT_EQ(titles.find(" RT") != std::string::npos, c.methods[1] != CalMethod::None) << titles;
            // The terms in force: the stream's under a method, else zeros.
            const bool anyNamed = c.methods[0] != CalMethod::None || c.methods[1] != CalMethod::None;
            const std::tuple<std::string, int64_t, double> terms[] = {{"ER", 1, 2.0}, {"ET", 2, 4.0}};
            for (const auto& [name, receiver, written] : terms) {
                const TAutoReply data = Call("get_DATA", {name, receiver, int64_t{1}});
                const auto* numbers = std::get_if<std::vector<double>>(&data.value.Value);
                ASSERT_NE(numbers, nullptr) << name;
                ASSERT_EQ(numbers->size(), anyNamed ? 864u : 0u) << name;
                const bool named = c.methods[static_cast<size_t>(receiver - 1)] != CalMethod::None;
                for (size_t i = 0; i < numbers->size(); ++i)
                    ASSERT_EQ((*numbers)[i], i % 2 == 0 && named ? written : 0.0) << name << " at " << i;
            }
        };

        ASSERT_NO_FATAL_FAILURE(RecallEveryWay(plain, content, "older", expectNamedAsApplied));
        EXPECT_TRUE(Request("", "CLEar", {}).Ok());
    }

    // The factory set keeps the terms whatever methods the header names:
    // the system correction applies them and names nothing to the user.
    CalStreamContent unnamed = older;
    unnamed.Method = {CalMethod::None, CalMethod::None};
    EXPECT_EQ(CalibratorModule->GetFactoryCalibration().ReadCalStream(EncodeCalStream(unnamed)),
              CalReadResult::Loaded);
    expectShown({0.5, 0.25});
    EXPECT_EQ(S11Type(), "NONE");
    EXPECT_EQ(S11Tag(), "");
}

// A factory calibration file in the data folder (ER 2 at port 1 and ET 4 at
// port 2, nothing else), of the older format on the calibration grid or as
// a state stores a response calibration, read as the program starts: the
// points of its passes, from the first, show S11 halved and S21 a quarter,
// and the system correction switched off gives the raw readings back. A
// file that is missing, damaged or larger than 64 MB leaves the factory set
// empty, and the points raw.
TEST_F(CalibrationDemoTest, AFactoryCalibrationFileCorrectsThePointsFromTheStart)
{
    EXPECT_TRUE(Put("/SCPI/SENSe1/SWEep", "POINts", int64_t{21}).Ok());
    ASSERT_NO_FATAL_FAILURE(HoldUnderTheBusTrigger());
    Press("btRespOpenClick");
    Press("btRespOpenApplyClick");
    Press("btRespThruClick");
    Press("btRespThruApplyClick");
    CalStreamContent stored = CalibrationIn(StoreWithCalibration("response"));
    ASSERT_EQ(stored.Method, (std::array<int32_t, 2>{CalMethod::RespO, CalMethod::RespT}));
    for (ExItems& item : stored.Items) {
        item = ExItems{item.Stimulus};
        item.ER[0] = TComplex(2, 0);
        item.ET[1] = TComplex(4, 0);
    }
    const CalStreamContent older = test::OlderCalStream([](ExItems& item, int) {
        item.ER[0] = TComplex(2, 0);
        item.ET[1] = TComplex(4, 0);
    });
    const std::string path = home.DataFolder() + "FCZL2650.dat";
    const auto write = [&path](const CalStreamContent& content) {
        const std::vector<uint8_t> bytes = EncodeCalStream(content);
        test::WriteText(path, std::string(bytes.begin(), bytes.end()));
    };

    const struct Case {
        const char* name;
        std::function<void()> file;
        bool corrects;
    } cases[] = {
        {"the older format", [&] { write(older); }, true},
        {"as a state stores it", [&] { write(stored); }, true},
        {"no file", [&] { std::filesystem::remove(path); }, false},
        {"a damaged file",
         [&] {
             write(stored);
             std::string bytes = test::ReadText(path);
             bytes[100] ^= 1;
             test::WriteText(path, bytes);
         },
         false},
        {"a file over 64 MB",
         [&] {
             write(older);
             std::filesystem::resize_file(path, (64u << 20) + 1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.file();
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(CalibratorModule->IsFactoryCalibrationMissing(), !c.corrects) << "before any pass";
        emulation->SetReplyModel([](double f) -> std::array<TComplex, 3> {
            return {std::polar(0.5, -0.01 * f), std::polar(0.3, -0.02 * f), TComplex(1, 0)};
        });
        ASSERT_NO_FATAL_FAILURE(HoldUnderTheBusTrigger());
        const std::array<std::vector<TComplex>, 2> shown = {Points(0), Points(1)};
        EXPECT_TRUE(Put("/SCPI/SYSTem/CORRection", "STATe", false).Ok());
        const std::array<std::vector<TComplex>, 2> raw = {Points(0), Points(1)};
        EXPECT_TRUE(Put("/SCPI/SYSTem/CORRection", "STATe", true).Ok());
        ASSERT_GT(raw[0].size(), 1u);
        for (int i = 0; i < Channel().PointCount(); ++i) {
            const size_t at = static_cast<size_t>(i);
            const double f = Channel().Point(i)->Frequency;
            // As the instrument's records carry them.
            EXPECT_LT(std::abs(raw[0][at] - std::polar(0.5, -0.01 * f)), 1e-6) << i;
            EXPECT_LT(std::abs(raw[1][at] - std::polar(0.3, -0.02 * f)), 1e-6) << i;
            EXPECT_LT(std::abs(shown[0][at] - raw[0][at] * (c.corrects ? 0.5 : 1.0)), 1e-12) << "S11 at " << i;
            EXPECT_LT(std::abs(shown[1][at] - raw[1][at] * (c.corrects ? 0.25 : 1.0)), 1e-12) << "S21 at " << i;
        }
    }
}

// A response (Open) and a response (Thru) calibration stored with the state
// on a held sweep of S11 and S21 (21 points), its terms edited in the file
// (the header's methods and both CRCs kept fitting): a port whose terms the
// correction takes at no point (zeros, terms too small to divide by, or so
// large that every corrected value falls below what is kept) is read as a
// port without a method, as a set without terms is: TYPE NONE, no tag, no
// Touchstone column title, no terms, raw points. A port whose terms correct
// some points keeps its method. Held, in the next pass, from a state stored
// from it and from the Recall Calibration key alike.
TEST_F(CalibrationDemoTest, APortWhoseTermsCorrectNoPointNamesNoMethod)
{
    EXPECT_TRUE(Put("/SCPI/SENSe1/SWEep", "POINts", int64_t{21}).Ok());
    EXPECT_TRUE(Put("/SCPI/CALCulate1/PARameter1", "COUNt", int64_t{2}).Ok());
    EXPECT_TRUE(Put("/SCPI/CALCulate1/PARameter2", "DEFine", std::string("S21")).Ok());
    EXPECT_TRUE(Put("/SCPI/MMEMory/STORe/SNP/TYPE", "S2P", std::vector<double>{1, 2}).Ok());
    ASSERT_NO_FATAL_FAILURE(HoldUnderTheBusTrigger());
    const std::array<std::vector<TComplex>, 2> raw = {Points(0), Points(1)};
    Press("btRespOpenClick");
    Press("btRespOpenApplyClick");
    Press("btRespThruClick");
    Press("btRespThruApplyClick");
    ASSERT_NO_FATAL_FAILURE(SweepHeld());
    const std::array<std::vector<TComplex>, 2> corrected = {Points(0), Points(1)};
    const std::string base = StoreWithCalibration("base");
    const CalStreamContent good = CalibrationIn(base);
    ASSERT_EQ(good.Method, (std::array<int32_t, 2>{CalMethod::RespO, CalMethod::RespT}));
    ASSERT_EQ(good.Items.size(), 21u);
    for (int parameter : {0, 1})
        ASSERT_GT(std::abs(corrected[static_cast<size_t>(parameter)][10] - raw[static_cast<size_t>(parameter)][10]),
                  1e-6);

    // Every item's term of both ports set to `value`.
    using Term = std::array<TComplex, 2> ExItems::*;
    const auto every = [](Term term, TComplex value) {
        return [term, value](CalStreamContent& c) {
            for (ExItems& item : c.Items)
                item.*term = {value, value};
        };
    };
    constexpr size_t kOnePoint = 10;
    const struct Case {
        const char* name;
        std::function<void(CalStreamContent&)> edit;
        std::array<bool, 2> named; // port 1 (S11), port 2 (S21)
        bool onePoint = false;     // port 1 corrects the point kOnePoint alone
    } cases[] = {
        {"the terms as stored", [](CalStreamContent&) {}, {true, true}},
        {"every term 0",
         [](CalStreamContent& c) {
             for (ExItems& item : c.Items)
                 item = ExItems{item.Stimulus};
         },
         {false, false}},
        {"ER 5e-324", every(&ExItems::ER, TComplex(5e-324, 0)), {false, true}},
        {"ER 1e-300", every(&ExItems::ER, TComplex(1e-300, 0)), {false, true}},
        {"ER 1e308", every(&ExItems::ER, TComplex(1e308, 0)), {false, true}},
        {"ES 1e308", every(&ExItems::ES, TComplex(1e308, 0)), {false, true}},
        {"ET 1e-300", every(&ExItems::ET, TComplex(1e-300, 0)), {true, false}},
        {"ER 5e-324 but at one point",
         [](CalStreamContent& c) {
             for (size_t i = 0; i < c.Items.size(); ++i)
                 if (i != kOnePoint)
                     c.Items[i].ER[0] = TComplex(5e-324, 0);
         },
         {true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalStreamContent content = good;
        c.edit(content);
        const auto expectNamedAsApplied = [&](const char* after) {
            SCOPED_TRACE(after);
            const std::string titles = TouchstoneTitles("edited");
            const std::array<const char*, 2> tags = {"RO", "RT"}, types = {"RESPO", "RESPT"};
            for (int port : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "port " << port + 1);
                const size_t at = static_cast<size_t>(port);
                const bool named = c.named[at];
                ExpectNamed(port, named ? types[at] : "NONE", named ? tags[at] : "", titles);
                EXPECT_EQ(titles.find(std::string(" ") + tags[at]) != std::string::npos, named) << titles;
                // A port without a method holds no terms.
                const TAutoReply terms =
                    Call("get_DATA", {std::string(port == 0 ? "ER" : "ET"), int64_t{port + 1}, int64_t{1}});
                const auto* numbers = std::get_if<std::vector<double>>(&terms.value.Value);
                ASSERT_NE(numbers, nullptr);
                ASSERT_EQ(numbers->size(), c.named[0] || c.named[1] ? 42u : 0u);
                if (!named) {
                    EXPECT_TRUE(std::all_of(numbers->begin(), numbers->end(), [](double x) { return x == 0.0; }));
                }
                const std::vector<TComplex> shown = Points(port);
                ASSERT_EQ(shown.size(), 21u);
                for (size_t i = 0; i < shown.size(); ++i) {
                    const bool correctedHere = named && (!c.onePoint || port != 0 || i == kOnePoint);
                    EXPECT_LT(std::abs(shown[i] - (correctedHere ? corrected : raw)[at][i]), 1e-12) << i;
                }
            }
        };

        ASSERT_NO_FATAL_FAILURE(RecallEveryWay(base, content, "edited", expectNamedAsApplied));
    }
}

} // namespace
} // namespace zl
