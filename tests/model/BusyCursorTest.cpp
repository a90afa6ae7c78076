/*
 * Verifies that the busy cursor is up during the planning of each point and is put back exactly
 * once afterwards. WatchingPlanner stands in for the plain planner and looks at the recording
 * cursor on each plan, while the cursor logs its own show and restore events. The cases run
 * through normal work, work that throws midway and work nested in an outer busy scope.
 */
#include "model/PlainPointPlanner.h"
#include "model/Range.h"
#include "platform/RecordingBusyCursor.h"
#include "tests/model/SweepRange.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zl {
namespace {

// Plans as the plain planner does, noting for every plan whether the
// hourglass stood; plan number `throwAt` (from 1) fails with an exception.
class WatchingPlanner : public TPlainPointPlanner {
public:
    explicit WatchingPlanner(const RecordingBusyCursor& cursor) : cursor_(cursor) {}

    bool PlanPointSettings(const TRange& range, double f, double accuracy, TPortReach reach,
                           TPointSettings& settings) override
    {
        Watch();
        return TPlainPointPlanner::PlanPointSettings(range, f, accuracy, reach, settings);
    }
    bool PlanSynthesizerPair(double fs, double fh, double accuracy, TPointSettings& settings) override
    {
        Watch();
        return TPlainPointPlanner::PlanSynthesizerPair(fs, fh, accuracy, settings);
    }

    int plans = 0;
    int plansWithoutHourglass = 0;
    // Zero never matches, because plans is already at least 1 when the two are compared.
    int throwAt = 0;

private:
    void Watch()
    {
        // Counted before the throw, so a failure at plan 5000 leaves plans at 5000, as the table
        // expects.
        ++plans;
        if (!cursor_.showing)
            ++plansWithoutHourglass;
        if (plans == throwAt)
            throw std::runtime_error("no plan");
    }
    // Only a reference: the cursor must outlive the planner, so the test declares it first.
    const RecordingBusyCursor& cursor_;
};

// The hourglass stands while a range plans its points or builds its
// peak-search points, shown once and restored once, also when the work
// throws or runs inside another busy stretch.
TEST(BusyCursorTest, TheHourglassStandsWhilePointsArePlannedAndGoesAfterwards)
{
    const auto rebuild = [](TRange& r) { r.Rebuild(); };
    const auto peakSearch = [](TRange& r) { r.BuildPeakSearchPoints(650.0); };
    const struct {
        const char* name;
        std::function<void(TRange&)> work;
        int plans;
        int throwAt;
        bool nested;
    } cases[] = {
        {"a 10001-point rebuild", rebuild, 10001, 0, false},
        {"a peak-search build", peakSearch, 33, 0, false},
        {"a rebuild that throws", rebuild, 5000, 5000, false},
        {"a peak-search build that throws", peakSearch, 20, 20, false},
        {"a rebuild inside another busy stretch", rebuild, 10001, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingBusyCursor cursor;
        WatchingPlanner planner(cursor);
        ScopedPointPlanner installed(&planner);
        FOwned<TRange> range = test::SweepRange(kSweepLin, 0.3, 1300.0, 10001);
        ASSERT_EQ(range->PointCount(), 10001);
        // Making the range may already have planned points and moved the cursor, so the records
        // start afresh here.
        cursor.events.clear();
        planner.plans = planner.plansWithoutHourglass = 0;
        planner.throwAt = c.throwAt;

        if (c.nested) {
            const BusyCursorScope outer;
            c.work(*range);
            // The inner work must add no event of its own. The "restore" comes only when outer
            // ends with this block, and the common check below then finds the pair.
            EXPECT_EQ(cursor.events, std::vector<std::string>{"show"});
        } else if (c.throwAt > 0) {
            // Unwinding has to restore the cursor; the checks after the branches confirm it.
            EXPECT_THROW(c.work(*range), std::runtime_error);
        } else {
            c.work(*range);
        }
        EXPECT_EQ(planner.plans, c.plans);
        EXPECT_EQ(planner.plansWithoutHourglass, 0);
        EXPECT_EQ(cursor.events, (std::vector<std::string>{"show", "restore"}));
        EXPECT_FALSE(cursor.showing);
    }
}

} // namespace
} // namespace zl
