/*
 * Answers queries about the segment table and edits it in place. A per-segment setter looks the
 * segment up by index, limits the new value, returns quietly if nothing would change, and
 * otherwise stores it and ends in NotifySegmentChange. That call replans the points when the
 * segment sweep is the current mode, then raises OnChange. Frequency edits are confined to the gap
 * between the neighbouring segments, which keeps an ordered table ordered, and the point counts
 * share one budget, kMaxPoints.
 */
#include "model/Range.h"
#include "model/RangeEdit.h"

#include <algorithm>
#include <cmath>

namespace zl {

// Gives null for an index outside the table, which the value getters turn into 0 and the setters
// into no action. The pointer refers into segments_, so an insertion or erasure can leave it
// dangling.
Segment* TRange::SegmentAt(int i)
{
    return i >= 0 && i < GetSegmentCount() ? &segments_[static_cast<size_t>(i)] : nullptr;
}

const Segment* TRange::SegmentAt(int i) const
{
    return i >= 0 && i < GetSegmentCount() ? &segments_[static_cast<size_t>(i)] : nullptr;
}

// In other sweep modes the table does not shape the current points, so nothing is rebuilt. In
// segment mode the rebuild precedes the events, so that whoever reacts to them finds the new plan.
void TRange::NotifySegmentChange(bool pointsStay)
{
    if (params_.SweepMode == kSweepSegm) {
        // A level, IF bandwidth or delay moves no point: a held sweep keeps
        // what it measured until the points measure at the new values, as
        // after the IF bandwidth or level of a linear sweep.
        if (pointsStay)
            RebuildKeepingMeasured(TKept::PointsAtNewLevels);
        else
            Rebuild();
        RaisePlanEvents();
    }
    Raise(OnChange, this);
}

// ---- Queries -----------------------------------------------------------------------

double TRange::GetSegmentLowerLimit(int i) const
{
    // The first segment has no predecessor and gets the instrument limit. Index i is tested as
    // well: in a table of three, index 3 has a predecessor but is no segment itself.
    const Segment* before = SegmentAt(i - 1);
    return before && SegmentAt(i) ? before->Stop : GetLowerFrequencyLimit();
}

double TRange::GetSegmentUpperLimit(int i) const
{
    const Segment* after = SegmentAt(i + 1);
    return after && SegmentAt(i) ? after->Start : GetUpperFrequencyLimit();
}

double TRange::GetSegmentStart(int i) const { return SegmentAt(i) ? SegmentAt(i)->Start : 0.0; }
double TRange::GetSegmentStop(int i) const { return SegmentAt(i) ? SegmentAt(i)->Stop : 0.0; }
double TRange::GetSegmentCenter(int i) const { return (GetSegmentStart(i) + GetSegmentStop(i)) / 2; }
double TRange::GetSegmentSpan(int i) const { return GetSegmentStop(i) - GetSegmentStart(i); }
int TRange::GetSegmentPoints(int i) const { return SegmentAt(i) ? SegmentAt(i)->Points : 0; }
int TRange::GetSegmentIFBW(int i) const { return SegmentAt(i) ? SegmentAt(i)->IFBW : 0; }
double TRange::GetSegmentDelay(int i) const { return SegmentAt(i) ? SegmentAt(i)->Delay : 0.0; }
double TRange::GetSegmentPower(int i) const { return SegmentAt(i) ? SegmentAt(i)->Power : 0.0; }

int TRange::GetSegmentMinPoints(int i) const
{
    return SegmentAt(i) ? SegmentMinPoints(segments_, static_cast<size_t>(i)) : 0;
}

int TRange::GetSegmentMaxPoints(int i) const
{
    // The segment's own points do not count against it: beside a single segment of 201 points,
    // another may grow to kMaxPoints - 201.
    return SegmentAt(i) ? kMaxPoints - (GetSegmentTotalPoints() - SegmentAt(i)->Points) : 0;
}

int TRange::GetSegmentTotalPoints() const
{
    int total = 0;
    for (const Segment& s : segments_)
        total += s.Points;
    return total;
}

// ---- Frequencies -----------------------------------------------------------------------

namespace {

// Halving and adding can miss a limit by a rounding step: clamp.
void PlaceAround(Segment& s, double lower, double upper, double centre, double span)
{
    // Start is set first because Stop is then held at or above it.
    s.Start = std::max(lower, centre - span / 2);
    s.Stop = std::min(upper, std::max(s.Start, centre + span / 2));
}

} // namespace

// On a bad index or a non-finite value this returns null and leaves lower and upper unset, so
// callers must test the pointer before reading them.
Segment* TRange::BeginSegmentFrequencyEdit(int i, double x, bool centerPriority, double& lower, double& upper)
{
    Segment* s = SegmentAt(i);
    if (!s || !std::isfinite(x))
        return nullptr;
    params_.SegmentCenterPriority = centerPriority;
    lower = GetSegmentLowerLimit(i);
    upper = GetSegmentUpperLimit(i);
    return s;
}

void TRange::SetSegmentStart(int i, double x)
{
    double lower, upper;
    Segment* s = BeginSegmentFrequencyEdit(i, x, false, lower, upper);
    if (!s)
        return;
    const double v = std::min(upper, std::max(x, lower));
    if (NearlyEqual(v, s->Start))
        return;
    s->Start = v;
    // A one-point segment keeps Start equal to Stop. Otherwise a start moved past the stop pushes
    // the stop along: 200 to 300 with a new start of 400 becomes 400 to 400.
    s->Stop = s->Points == 1 ? v : std::min(upper, std::max(s->Stop, v));
    NotifySegmentChange();
}

void TRange::SetSegmentStop(int i, double x)
{
    double lower, upper;
    Segment* s = BeginSegmentFrequencyEdit(i, x, false, lower, upper);
    if (!s)
        return;
    const double v = std::min(upper, std::max(x, lower));
    if (NearlyEqual(v, s->Stop))
        return;
    s->Stop = v;
    s->Start = s->Points == 1 ? v : std::min(v, std::max(s->Start, lower));
    NotifySegmentChange();
}

void TRange::SetSegmentCenter(int i, double x)
{
    double lower, upper;
    Segment* s = BeginSegmentFrequencyEdit(i, x, true, lower, upper);
    if (!s)
        return;
    // The requested centre wins over the span. Between limits 100 and 500, moving a segment of 200
    // to 400 to centre 450 leaves 50 on the upper side, so the span shrinks from 200 to 100 and
    // the result is 400 to 500.
    const double c = std::min(upper, std::max(x, lower));
    if (NearlyEqual(c, GetSegmentCenter(i)))
        return;
    // The span stays unless it no longer fits around the new centre.
    PlaceAround(*s, lower, upper, c, std::min(s->Stop - s->Start, 2 * std::min(upper - c, c - lower)));
    NotifySegmentChange();
}

void TRange::SetSegmentSpan(int i, double x)
{
    double lower, upper;
    Segment* s = BeginSegmentFrequencyEdit(i, x, true, lower, upper);
    if (!s)
        return;
    const double span = s->Points == 1 ? 0.0 : std::min(upper - lower, std::max(x, 0.0));
    if (NearlyEqual(span, s->Stop - s->Start))
        return;
    // Here the span wins and the centre gives way. Between limits 100 and 500, a segment of 400 to
    // 500 given a span of 200 has its centre moved from 450 to 400 and becomes 300 to 500.
    PlaceAround(*s, lower, upper, std::min(upper - span / 2, std::max(GetSegmentCenter(i), lower + span / 2)), span);
    NotifySegmentChange();
}

// ---- Per-segment values ------------------------------------------------------------------

void TRange::SetSegmentPoints(int i, int points)
{
    Segment* s = SegmentAt(i);
    if (!s)
        return;
    points = std::max(points, GetSegmentMinPoints(i));
    // Applied after the minimum, so the shared budget wins if the two bounds conflict.
    points = std::min(points, GetSegmentMaxPoints(i));
    if (points == s->Points)
        return;
    s->Points = points;
    NotifySegmentChange();
}

void TRange::SetSegmentIFBW(int i, int hz)
{
    Segment* s = SegmentAt(i);
    if (!s)
        return;
    // Snapped before the comparison, so a request that lands on the present bandwidth causes no
    // replanning.
    hz = NearestSegmentIFBW(hz);
    if (hz == s->IFBW)
        return;
    s->IFBW = hz;
    NotifySegmentChange(true);
}

void TRange::SetSegmentDelay(int i, double ms)
{
    Segment* s = SegmentAt(i);
    if (!s || !std::isfinite(ms))
        return;
    ms = std::clamp(RoundDelay(ms), 0.0, kMaxMeasDelay);
    if (NearlyEqual(ms, s->Delay))
        return;
    s->Delay = ms;
    NotifySegmentChange(true);
}

void TRange::SetSegmentPower(int i, double dbm)
{
    Segment* s = SegmentAt(i);
    if (!s || !std::isfinite(dbm))
        return;
    dbm = std::max(kMinSourcePower, std::min(kMaxSourcePower, RoundPower(dbm)));
    if (NearlyEqual(dbm, s->Power))
        return;
    s->Power = dbm;
    NotifySegmentChange(true);
}

// ---- Table switches ----------------------------------------------------------------------

void TRange::SetSegmentListIFBW(bool on)
{
    // While this switch is on, the common bandwidth from SetIFBandwidth does not reach the points
    // of a segment sweep.
    if (on == params_.SegmentListIFBW)
        return;
    params_.SegmentListIFBW = on;
    NotifySegmentChange(true);
}

void TRange::SetSegmentListPower(bool on)
{
    if (on == params_.SegmentListPower)
        return;
    params_.SegmentListPower = on;
    NotifySegmentChange(true);
}

void TRange::SetSegmentListDelay(bool on)
{
    if (on == params_.SegmentListDelay)
        return;
    params_.SegmentListDelay = on;
    NotifySegmentChange(true);
}

void TRange::SetSegmentCenterPriority(bool on)
{
    if (on == params_.SegmentCenterPriority)
        return;
    params_.SegmentCenterPriority = on;
    if (params_.SweepMode == kSweepSegm) {
        // No point moves, so there is no rebuild. An enabled range announces the change at once,
        // which also settles a held one; a disabled range just notes it in pointsChangeHeld_.
        if (enabled_) {
            pointsChangeHeld_ = false;
            Raise(OnPointsChange, this);
        } else {
            pointsChangeHeld_ = true;
        }
    }
    Raise(OnChange, this);
}

// ---- Insertion and deletion -----------------------------------------------------------------

bool TRange::InsertSegment(int i)
{
    const Segment* s = SegmentAt(i);
    if (!s)
        return false;
    // The copy gets what the budget still allows: with 5 points left, copying a 20-point segment
    // gives a 5-point one, and a full table refuses the insertion.
    const int points = std::min(s->Points, kMaxPoints - GetSegmentTotalPoints());
    if (points <= 0)
        return false;
    // Copied by value before the insertion, which may move the table's storage and invalidate s.
    // Stop is copied too, so setting Start to it makes a zero-width segment that cannot overlap
    // the next one.
    Segment inserted = *s;
    inserted.Start = s->Stop;
    inserted.Points = points;
    segments_.insert(segments_.begin() + i + 1, inserted);
    NotifySegmentChange();
    return true;
}

void TRange::DeleteSegment(int i)
{
    if (GetSegmentCount() <= 1 || !SegmentAt(i))
        return;
    segments_.erase(segments_.begin() + i);
    // A table reduced to one segment needs at least two points, so a one-point survivor is raised
    // to 2.
    if (segments_.size() == 1)
        segments_[0].Points = std::max(segments_[0].Points, 2);
    NotifySegmentChange();
}

} // namespace zl
