// A ".cal" file (the calibration stream) read into a user set, then used.
#include "acquisition/Device.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibratorModule.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "tests/model/SweepRange.h"

namespace {

using namespace zl;

// Publishes its own members through the global pointers and never resets them, so an instance has
// to outlive all use of those globals. Both users therefore hold it as a static.
struct Environment {
    TCalKitsModule kits;
    TDevice device{false};
    Environment()
    {
        kits.CreateBuiltInKits();
        CalKitsModule = &kits;
        Device = &device;
    }
};

// A one-port and a one-path set over `sweep`, from made-up readings.
void Calibrate(TCalibr& set, const TRange& sweep, int method)
{
    for (int type : {CalStdType::Short, CalStdType::Open, CalStdType::Load, CalStdType::Thru}) {
        FOwned<TRange> m = CreateOwned<TRange>(nullptr, sweep);
        for (int i = 0; i < m->PointCount(); ++i) {
            TFPoint* p = m->Point(i);
            // Magnitude and phase slope depend on the standard, so that the four give distinct
            // readings to solve from. A type of value 1 would give magnitude 0.4 and -0.02 radians
            // more per point.
            p->MeasuredSParam[0] = std::polar(0.2 + 0.2 * type, -0.01 * i * (type + 1));
            p->MeasuredSParam[1] = std::polar(0.8, -0.02 * i);
            p->AbsValue = {TComplex(0.5, 0), TComplex(0.4, 0)};
            p->RefValue = TComplex(0.7, 0);
        }
        set.StoreStandard(type, type == CalStdType::Thru ? 1 : 0, 45000.0, *m);
    }
    // Comes after the loop because the terms are worked out from the stored standards.
    set.ComputeErrorTerms(0, 1, method, false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        static Environment environment;
        TCalibr one, two;
        Calibrate(one, *test::SweepRange(kSweepLin, 10, 500, 21), CalMethod::Solt1);
        Calibrate(two, *test::SweepRange(kSweepLog, 1, 1300, 11), CalMethod::OnePath);
        one.SaveToFile(folder + "oneport.cal");
        two.SaveToFile(folder + "onepath.cal");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Environment environment;
    static TCalibratorModule module;
    // Wider than the one-port seed's sweep of 10 to 500, so the corrections are also asked for
    // points outside the calibrated range.
    static FOwned<TRange> pass = test::SweepRange(kSweepLin, 1, 1300, 51);
    CalibratorModule = &module;
    try {
        // A file refused with FileError is an ordinary outcome, and the steps below still run with
        // whatever set the module then holds. Any other exception leaves the function and ends the
        // run.
        module.LoadUserCalibration(fuzz::InputFile("input.cal", data, size));
    } catch (const FileError&) {
    }
    for (int i = 0; i < pass->PointCount(); ++i) {
        TComplex m11(0.3, 0.1), m21(0.2, -0.1), a(0.5), b(0.4), r(0.7);
        const TCorrectionPoint at{pass->Point(i)->Frequency, pass.get(), i};
        module.ApplyUserCorrection(0, m11, m21, 1, at);
        module.ApplyReceiverCorrection(0, a, r, 2, b, 1, at);
    }
    // Runs the writer over the set as loaded; the result is not compared with the input.
    module.UserCalibration->WriteCalStream();
    CalibratorModule = nullptr;
    return 0;
}
