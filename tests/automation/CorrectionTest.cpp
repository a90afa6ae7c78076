#include "acquisition/Scanner.h"
#include "automation/AutoErrors.h"
#include "calibration/CalKit.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalStd.h"
#include "calibration/CalibratorModule.h"
#include "calibration/SweepBorrow.h"
#include "tests/automation/AutomationFixture.h"
#include "tests/support/TestEnv.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"

#include <cstdint>

namespace zl::test {
namespace {

// The calibration nodes over a calibrator and the kits, without a window:
// what a client reads and changes, and what it is refused.
class CorrectionTest : public AutomationTest {
protected:
    static constexpr const char* kCorrection = "SCPI/SENSe1/CORRection";

    CorrectionTest()
    {
        kits.CreateBuiltInKits();
        CalKitsModule = &kits;
        CalibratorModule = &calibrator;
    }
    ~CorrectionTest() override
    {
        CalibratorModule = nullptr;
        CalKitsModule = nullptr;
    }

    TTextPorts Type(int trace)
    {
        TAutoReply r = Call(kCorrection, "get_TYPE", {int64_t{trace}});
        EXPECT_TRUE(r.Ok()) << r.errorText;
        const auto* value = std::get_if<TTextPorts>(&r.value.Value);
        return value ? *value : TTextPorts{};
    }

    FreshHome home;
    TCalKitsModule kits;
    TCalibratorModule calibrator;
};

TEST_F(CorrectionTest, TypeReportsTheMethodOfTheTracesPort)
{
    TMeasureList& list = channels->GetView(0).Measurements();
    while (list.MeasurementCount() < 4)
        list.AddMeasurement(kMeasS11, 0);
    const uint8_t modes[] = {kMeasS11, kMeasS21, kMeasAbsA, kMeasAbsR};
    for (int i = 0; i < 4; ++i)
        list.GetMeasurement(i)->SetMeasMode(modes[i]);
    calibrator.GetUserCalibration().Method = {CalMethod::Solt1, CalMethod::RespT};

    EXPECT_EQ(Type(1), (TTextPorts{"SOLT1", 1, 1}));
    EXPECT_EQ(Type(2), (TTextPorts{"RESPT", 2, 1}));
    // Absolute levels report the second port's method.
    EXPECT_EQ(Type(3), (TTextPorts{"RESPT", 2, 1}));
    EXPECT_EQ(Type(4), (TTextPorts{"RESPT", 2, 1}));
    ExpectSet(kCorrection, "STATe", false);
    EXPECT_TRUE(calibrator.UserCorrectionOff());
    EXPECT_EQ(Type(1), (TTextPorts{"NONE", 1, 1}));
    ExpectError(Call(kCorrection, "get_TYPE", {int64_t{5}}), BusErrorName(kErrTraceIndex),
                "Trace index out of range");
}

TEST_F(CorrectionTest, KitValuesCrossInTheirScaledUnits)
{
    const std::string open = std::string(kCorrection) + "/COLLect/CKIT/STAN2";
    ExpectSet(open, "C0", 41.095);
    EXPECT_DOUBLE_EQ(kits.CurrentKit()->Standard(1)->GetC(0), 41.095 * 1e-15);
    EXPECT_DOUBLE_EQ(Value<double>(open, "C0"), 41.095);
    ExpectSet(open, "L2", 3.0);
    EXPECT_DOUBLE_EQ(kits.CurrentKit()->Standard(1)->GetL(2), 3e-33);
    ExpectSet(open, "Delay", 2e-11);
    EXPECT_DOUBLE_EQ(kits.CurrentKit()->Standard(1)->GetOffset(0), 2e-11);

    // The standard's label is stored without an event; the kit's raises one.
    int changes = 0;
    kits.OnChange = [&](TFObject*) { ++changes; };
    ExpectSet(open, "LABel", std::string("A\r\nB"));
    EXPECT_EQ(kits.CurrentKit()->Standard(1)->Name, "A  B");
    EXPECT_EQ(changes, 0);
    ExpectSet(std::string(kCorrection) + "/COLLect/CKIT", "LABel", std::string("Kit"));
    EXPECT_EQ(changes, 1);
    kits.OnChange = nullptr;
    ExpectError(Get(std::string(kCorrection) + "/COLLect/CKIT/STAN5", "C0"), BusErrorName(kErrHeaderSuffix),
                "Header suffix out of range");

    // Kit numbers count from 1; others change nothing and succeed.
    const std::string ckit = std::string(kCorrection) + "/COLLect/CKIT";
    for (const int64_t number : {int64_t{0}, int64_t{13}, int64_t{INT32_MIN}, int64_t{-1}})
        ExpectSet(ckit, "SELect", number);
    EXPECT_EQ(kits.Kits->CurrentKitIndex, 0);
    ExpectSet(ckit, "SELect", int64_t{12});
    EXPECT_EQ(Value<int64_t>(ckit, "SELect"), 12);
}

TEST_F(CorrectionTest, WhileASweepIsBorrowedChangesAreRefusedAndReadsAnswer)
{
    {
        TSweepBorrow borrow(*scannerModule.Scanner, SweepHolder::LinearityCheck);
        const std::string refusal = "Execution error. The sweep is in use by the linearity check";
        ExpectError(Set(kCorrection, "STATe", false), BusErrorName(kErrExecution), refusal);
        ExpectError(Call(kCorrection, "CLEar"), BusErrorName(kErrExecution), refusal);
        ExpectError(Set("SCPI/SENSe1/FREQuency", "STARt", 1e7), BusErrorName(kErrExecution), refusal);
        EXPECT_TRUE(Value<bool>(kCorrection, "STATe"));
        EXPECT_FALSE(calibrator.UserCorrectionOff());
    }
    ExpectSet(kCorrection, "STATe", false);
    EXPECT_TRUE(calibrator.UserCorrectionOff());
}

// A standard is kept as measured and the kit enters only when the terms are
// computed: while a standard is measured another client edits the kit's
// values and names, and restores it, and reads back what it put. Choosing
// another kit, or another system impedance, waits: they re-refer the
// channels and what the measurement stands for.
TEST_F(CorrectionTest, WhileAStandardIsMeasuredTheKitIsEditedButNeitherSwappedNorReReferred)
{
    const std::string ckit = std::string(kCorrection) + "/COLLect/CKIT";
    const std::string impedance = std::string(kCorrection) + "/IMPedance/INPut";
    TSweepBorrow borrow(*scannerModule.Scanner, SweepHolder::StandardMeasurement);

    struct Edit {
        const char* standard;
        const char* member;
        double value;
    };
    const Edit edits[] = {{"STAN2", "C0", 41.095}, {"STAN2", "C1", -3.5},  {"STAN2", "C2", 2.25},
                          {"STAN2", "C3", 7.0},    {"STAN1", "L0", 12.5},  {"STAN1", "L1", 1.5},
                          {"STAN1", "L2", 3.0},    {"STAN1", "L3", -0.5},  {"STAN1", "Delay", 2e-11},
                          {"STAN3", "Z0", 75.0},   {"STAN4", "LOSS", 7e8}};
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::string(e.standard) + " " + e.member);
        ExpectSet(ckit + "/" + e.standard, e.member, e.value);
        EXPECT_DOUBLE_EQ(Value<double>(ckit + "/" + e.standard, e.member), e.value);
    }
    EXPECT_DOUBLE_EQ(kits.CurrentKit()->Standard(1)->GetC(0), 41.095e-15);
    ExpectSet(ckit + "/STAN2", "LABel", std::string("Open 2"));
    EXPECT_EQ(Value<std::string>(ckit + "/STAN2", "LABel"), "Open 2");
    ExpectSet(ckit, "LABel", std::string("Bench kit"));
    EXPECT_EQ(Value<std::string>(ckit, "LABel"), "Bench kit");
    EXPECT_TRUE(kits.IsCurrentKitModified());
    // The Load's own impedance is a kit value; the system's follows it only
    // when the kit is chosen.
    EXPECT_DOUBLE_EQ(kits.SystemZ0, 50.0);

    const std::string refusal = "Execution error. The sweep is in use by a standard measurement";
    ExpectError(Set(ckit, "SELect", int64_t{2}), BusErrorName(kErrExecution), refusal);
    ExpectError(Set(impedance, "MAGNitude", 75.0), BusErrorName(kErrExecution), refusal);
    EXPECT_EQ(Value<int64_t>(ckit, "SELect"), 1);
    EXPECT_DOUBLE_EQ(Value<double>(impedance, "MAGNitude"), 50.0);

    const TAutoReply reset = Call(ckit, "RESet");
    EXPECT_TRUE(reset.Ok()) << reset.errorName << ": " << reset.errorText;
    EXPECT_FALSE(kits.IsCurrentKitModified());
    EXPECT_DOUBLE_EQ(Value<double>(ckit + "/STAN2", "C0"), 0.0);
}

// Without a sweep that can complete (here: no window to run it), a standard
// asked for is an error, not a success that measured nothing.
TEST_F(CorrectionTest, AnAcquisitionThatCannotSweepIsAnError)
{
    ExpectError(Call(std::string(kCorrection) + "/COLLect/ACQuire", "OPEN", {int64_t{1}}),
                BusErrorName(kErrExecution), "Execution error");
    EXPECT_FALSE(calibrator.GetUserCalibration().IsStandardMeasured(CalStdType::Open, 0));
}

} // namespace
} // namespace zl::test
