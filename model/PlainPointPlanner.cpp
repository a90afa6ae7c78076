/*
 * Accepts each planning request with the preset settings, whatever the frequencies, and lends one
 * shared plain planner while PointPlanner is null, so ActivePointPlanner has one to return.
 */
#include "model/PlainPointPlanner.h"

#include "model/FPoint.h"


namespace zl {

IPointPlanner* PointPlanner = nullptr;

IPointPlanner& ActivePointPlanner()
{
    static TPlainPointPlanner plain;
    return PointPlanner ? *PointPlanner : plain;
}

bool TPlainPointPlanner::PlanPointSettings(const TRange&, double, double, TPortReach, TPointSettings& settings)
{
    settings = PresetPointSettings();
    return true;
}

bool TPlainPointPlanner::PlanSynthesizerPair(double, double, double, TPointSettings& settings)
{
    settings = PresetPointSettings();
    return true;
}

} // namespace zl
