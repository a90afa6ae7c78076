// A limit file and a ripple file read straight into the active trace of
// the whole program, whose tests then run on its data and on a fresh pass.
#include "fuzz/FuzzProgram.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "traces/LimitLine.h"
#include "traces/Measurement.h"
#include "traces/RippleLine.h"
#include "ui/MainFrm.h"

using namespace zl;

namespace {

// Point replies for every point of the active channel, then the end of its pass.
std::vector<TCmdReply> Pass()
{
    std::vector<TCmdReply> replies;
    const int points = MainFrm->ActiveRange()->PointCount();
    for (int i = 0; i < points; ++i)
        replies.push_back(MakePointReply(static_cast<uint16_t>(i),
                                         {TComplex(0.5, 0.01 * i), TComplex(0.2, -0.3), TComplex(1, 0.5)}));
    replies.push_back(MakeReply(CmdCode::EndOfPass));
    return replies;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        fuzz::Program program;
        TMeasurement& trace = *MainFrm->ActiveTrace();
        trace.SetLimitTest(true);
        trace.SetShowLimit(true);
        TLimitLine& limit = *trace.LimitLine();
        limit.InsertSegment(0);
        limit.InsertSegment(0);
        limit.SetEndArgument(0, 600.0);
        limit.SetBegArgument(1, 600.0);
        limit.SetEndArgument(1, 1300.0);
        limit.SetBegValue(0, -20.0);
        limit.SetEndValue(0, -10.0);
        limit.SetLimitType(0, kLimitMax);
        limit.SetLimitType(1, kLimitMin);
        limit.SetRelativeValue(1.5);
        trace.SaveLimitFile(folder + "two.lim");
        trace.SetRippleTest(true);
        TRippleLine& ripple = *trace.RippleLine();
        ripple.InsertSegment(0);
        ripple.SetRippleBegArgument(0, 100.0);
        ripple.SetRippleEndArgument(0, 900.0);
        ripple.SetRippleLimit(0, 0.5);
        ripple.SetRippleType(0, kRippleOn);
        trace.SaveRippleFile(folder + "one.rlm");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::Program program;
    TMeasurement* trace = MainFrm->ActiveTrace();
    TFakeScannerLink* link = program.Link();
    if (!trace || !link)
        return 0;
    const std::string limit = fuzz::InputFile("input.lim", data, size);
    const std::string ripple = fuzz::InputFile("input.rlm", data, size);
    // Each one that is no file of its kind is refused on its own.
    try {
        trace->LoadLimitFile(limit);
    } catch (const FileError&) {
    }
    try {
        trace->LoadRippleFile(ripple);
    } catch (const FileError&) {
    }
    if (trace->LimitLine())
        trace->LimitLine()->TestLimitLine();
    if (trace->RippleLine())
        trace->RippleLine()->TestRippleLine();
    link->Reply(Pass());
    program.loop.PumpFor(50);
    program.Forget();
    return 0;
}
