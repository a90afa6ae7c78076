#pragma once

#include "model/Range.h"

#include <string>
#include <vector>

namespace zl::test {

// Records a range's events in order, each marked with the Busy flag as the
// subscriber saw it ("plan+busy", "points+busy", "change").
class RangeEventLog {
public:
    explicit RangeEventLog(TRange& range) : range_(range)
    {
        range.OnPlanChange = [this](TFObject*) { Add("plan"); };
        range.OnPointsChange = [this](TFObject*) { Add("points"); };
        range.OnChange = [this](TFObject*) { Add("change"); };
    }

    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(events_);
        return out;
    }

    static std::vector<std::string> PlanEvents() { return {"plan+busy", "points+busy", "change"}; }
    static std::vector<std::string> ChangeOnly() { return {"change"}; }
    // A change of what the points show that leaves the plan to the sweep.
    static std::vector<std::string> PointsEvents() { return {"points+busy", "change"}; }

private:
    void Add(const char* name) { events_.push_back(std::string(name) + (range_.Busy() ? "+busy" : "")); }

    TRange& range_;
    std::vector<std::string> events_;
};

} // namespace zl::test
