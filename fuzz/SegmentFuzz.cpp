// A segment file read into a range, which then plans its points.
#include "fuzz/FuzzSupport.h"
#include "model/Range.h"
#include "platform/Errors.h"

using namespace zl;

// Seeding saves two tables through a range, one of three rows and one of a single row with 10001
// in its third column. Each input gets a range of its own, so no segments carry over from the
// input before.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        FOwned<TRange> range = CreateOwned<TRange>(nullptr);
        RangeParam p;
        TSegments table;
        // Fills p from the range first, so only the two flags set below differ from its own
        // parameters.
        range->GetParams(p, table);
        p.SegmentListIFBW = true;
        p.SegmentListPower = true;
        table = {{1, 100, 51, 1000, 0.5, -5}, {100, 100, 1, 300, 0, -7}, {400, 1300, 200, 10000, 2, -20}};
        range->ApplyParams(true, table, p);
        range->SaveSegmentFile(folder + "three.seg");
        range->ApplyParams(true, {{0.3, 1300, 10001, 10, 0, -10}}, p);
        range->SaveSegmentFile(folder + "full.seg");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    try {
        range->LoadSegmentFile(fuzz::InputFile("input.seg", data, size));
    } catch (const FileError&) {
    }
    // Runs after a refused file too, on whatever the range then holds.
    range->PointCount();
    return 0;
}
