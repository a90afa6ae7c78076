#pragma once

#include "model/Complex.h"
#include "model/Events.h"
#include "model/FObject.h"
#include "model/FPoint.h"
#include "model/FixtParam.h"
#include "model/FixtRange.h"
#include "model/RangeParam.h"
#include "model/Segment.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zl {

class TCustomIniFile;

// The sweep of one channel: every stimulus setting, the segment table, the
// frequency-offset mode, the fixture settings, averaging, and one TFPoint
// member per sweep point.
//
// Create it with TFObject::Create<TRange>(owner, ...) or CreateOwned: the
// creation step rebuilds the point list, so a new range always has its
// points. Units: MHz, dBm, dB per GHz, Hz, ms.
//
// Changing settings. Every change goes through a setter; numeric setters
// clamp (and round where they have a step) and never fail; NaN and infinity
// are taken as "no change"; an unchanged value raises nothing. Most setters
// take the whole set (GetParams), change it and hand it to ApplyParams,
// which compares it with the range in the fields that matter for the sweep
// type in effect, and when it differs stores it, rebuilds the points and
// raises, in this order:
//   1. OnPlanChange   } only while Enabled, with Busy set around both
//   2. OnPointsChange }   (held back while disabled: RaiseHeldPointsChange)
//   3. OnChange         always
// SetIFBandwidth, SetOutputPower and SetPowerSlope update the points in
// place with the same three events. Segment edits rebuild (and raise the two
// plan events) only while the sweep type is SEGM; OnChange comes always.
//
// Main thread only.
class TRange : public TFContainer {
public:
    // A range with the defaults and the instrument's current limits.
    explicit TRange(TFObject* owner);
    // A range from a stored set. CommonDelay starts at 0 and averaging off
    // with factor 10; an empty table gets the default segment; the fixture
    // networks named in the set are read.
    TRange(TFObject* owner, TSegments segments, RangeParam params);
    // A range with the settings of `source` (same exceptions as above),
    // sharing its fixture networks; no run-time state is copied.
    TRange(TFObject* owner, const TRange& source);
    ~TRange() override;

    // The settings of a new range under the instrument's current limits.
    static RangeParam DefaultParams();

    // ---- Whole parameter set -------------------------------------------

    // Every setting, read-only. Change them through the setters.
    const RangeParam& Params() const { return params_; }
    const TSegments& Segments() const { return segments_; }

    // Copies every setting and the segment table out.
    void GetParams(RangeParam& params, TSegments& segments) const;
    // Applies a whole set (see the class comment). `force` makes it count as
    // changed; an unforced set that differs only in SegmentCenterPriority
    // takes it as SetSegmentCenterPriority does. SweepTime and SweepTimeCount
    // restart even when nothing changes. Values that could break the sweep
    // are limited first: points 2..10001, IF bandwidth at least 10 Hz, delay
    // 0..320 ms, the frequency-offset multipliers, dividers and port to their
    // ranges, averaging factor 1..999, NaN and infinity replaced by the
    // current value, port impedances to 0.0001..10000 ohm, and the segment
    // table brought into its invariants. A changed set reads its fixture network
    // files again; a port whose file gives no network keeps the name with
    // its switch off.
    void ApplyParams(bool force, TSegments segments, RangeParam params);
    // True when the set describes the same sweep as the range, as far as a
    // calibration is concerned.
    bool SameParams(const TSegments& segments, const RangeParam& params) const;

    // ---- State keys --------------------------------------------------------

    // The range's block of a state file: every setting and the segment
    // table as keys of `section`, written unchanged into a store that does
    // not hold them yet.
    void SaveRangeKeys(TCustomIniFile& ini, const std::string& section) const;
    // Reads the block (in any key order; a missing key takes its fixed
    // default, not the current setting) and applies it whole, limited as
    // ApplyParams limits it, as its setters would take it: a block that
    // leaves every point where it is keeps what they measured, and raises a
    // plan change only where one of those setters would.
    void LoadRangeKeys(const TCustomIniFile& ini, const std::string& section);

    // ---- Segment file ------------------------------------------------------

    // A ".seg" file: the section "SegmentSweepData" with the four segment
    // list flags and the segment keys, nothing else. A name without folder
    // goes to the folder "Segment" (created by both), one without
    // extension gets ".seg". A failed write throws FileError and keeps the
    // old file.
    void SaveSegmentFile(const std::string& fileName) const;
    // Takes the flags (a missing one keeps its value) and the table of a
    // segment file and switches to the segment sweep; every other setting
    // stays. Applied unforced: the file of the table in force changes
    // nothing but how the table is shown. A missing file changes nothing,
    // nor does one without the file's section, which throws FileKindError.
    void LoadSegmentFile(const std::string& fileName);

    // ---- Touchstone export -------------------------------------------------

    // Writes the points' S11 and S21 as a Touchstone file: `type` 0 one
    // port (".s1p", the parameter `parameter`: 0 S11, 1 S21), 1 two ports
    // (".s2p", S11 S21 S12 S22, the last two 0); `format` 0 real/imaginary,
    // 1 magnitude/angle, 2 dB/angle (a magnitude of 0 as -400 dB). The name
    // is used as given. A power sweep has no frequency axis and is refused
    // (AbortError 221), as are other values (224); nothing is written then.
    // A failed write throws FileError and keeps the old file.
    void ExportTouchstone(const std::string& fileName, int type, int format, int parameter) const;
    // What the export refuses, refused before a file is named.
    void CheckTouchstoneExport(int type, int format, int parameter) const;

    // ---- Points ----------------------------------------------------------

    // Rebuilds the point list from the settings: frequencies and powers are
    // clamped to the limits first, CurrentPoint and AverageCount restart,
    // and every point the sweep type asks for gets its synthesizer settings
    // from the point planner (PointPlanner.h). A point without settings is
    // left out, and each run of such points is recorded in FailedPoints.
    // The ends of a frequency sweep, the first segment point and the CW
    // point of a power sweep are searched instead: a coarser plan slightly
    // off the frequency is accepted, within kMaxWidenings widenings, and
    // where an adjustment takes their ports past the limits and they cannot
    // be planned there, their ports are held at the limits (TFPoint::Reach).
    // Raises no event: its callers do. Calibration and memory ranges
    // override it with nothing.
    virtual void Rebuild();
    static constexpr int kMaxWidenings = 150;

    // The nominal frequency of point i for the sweep type, within the
    // limits: spread linearly or logarithmically from MinFrequency to
    // MaxFrequency, the fixed frequencies of the calibration grid,
    // FixedFreq in a power sweep, MinFrequency in a segment sweep.
    double GetPointFrequency(int i) const;
    // The synthesizer settings of a point at stimulus f (MHz), the signal
    // within `accuracy` (MHz), its ports as `reach` allows, from the point
    // planner; the point's frequency is f. False when there are none.
    bool PlanPointSettings(double f, double accuracy, TPortReach reach, double& pointFrequency,
                           TPointSettings& settings) const;

    int PointCount() const { return static_cast<int>(Count()); }
    // Point i, or null when i is outside the list (or the member is not a
    // live point, as in calibration and memory ranges).
    TFPoint* Point(int i) const;
    // Point i of any range whose members are points; null outside the list.
    TBasePoint* BasePoint(int i) const;
    // For the point planner: appends a point.
    TFPoint* AddPoint(double frequency, double power, int32_t ifbw, const TPointSettings& settings);
    // The source level of a frequency-sweep point at `frequency`:
    // OutputPower + (frequency - MinFrequency) * PowerSlope / 1000.
    double SlopedPower(double frequency) const;

    // ---- Run state -------------------------------------------------------

    // The range takes part in the scanner's sweep. Changing it restarts the
    // averaging count and raises no event: whoever switches ranges rebuilds
    // the scan list.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Set while OnPlanChange and OnPointsChange run; the reply path leaves
    // the range alone meanwhile.
    bool Busy() const { return busy_; }
    // Sets Busy and raises OnPlanChange, then OnPointsChange, when Enabled.
    // A disabled range holds the points change back instead: its channel's
    // traces must read the new points once it takes part again.
    void RaisePlanEvents();
    // The points changed while the range was disabled, and its channel's
    // traces have not read them yet.
    bool PointsChangeHeld() const { return pointsChangeHeld_; }
    // For whoever enables a range again: the points change held back, if any.
    void RaiseHeldPointsChange();

    // ---- Point data and sweep bookkeeping -----------------------------------
    //
    // Stores of the reply decoder and the calibration procedures. A point
    // index outside the list changes nothing; receiver and parameter are 0
    // (A, S11) or 1 (B, S21).

    // The reply decoder's store: the reading of point i and what the point
    // shows of it under the corrections in force, as it is until
    // ProcessPoint applies the fixture simulation.
    void StoreReading(int i, const TPointReading& reading, const TCorrectedReading& shown);
    // What point i shows of its reading.
    using TReadingCorrection = std::function<TCorrectedReading(int i, const TFPoint& point)>;
    // After the corrections in force changed: every point that holds a
    // reading shows what `correct` makes of it, through the fixture
    // simulation in force; the others stay as they are. Raises nothing;
    // true when a point held a reading.
    bool ShowReadingsAnew(const TReadingCorrection& correct);
    // Raises OnPointsChange with Busy set, and not OnPlanChange: the points
    // changed what they show, nothing is to be measured anew.
    void RaisePointsChange();

    // Values stored directly, not from a reading: the point drops its
    // reading and keeps what was stored.
    void SetPointAbsValue(int receiver, int i, const TComplex& value);
    // A measured value: the point shows it as it is until ProcessPoint
    // applies the fixture simulation to it.
    void SetPointSParam(int parameter, int i, const TComplex& value);
    void SetPointRefValue(int i, const TComplex& value);
    void SetPointPowerLevel(int i, double dbm);
    // dBm; kPowerNotMeasured until the power meter read the point (and
    // outside the list).
    double GetPointPowerLevel(int i) const;
    // After the values of point i were stored: CurrentPoint, the pass
    // duration (point 0 to the last point) averaged into SweepTime over up
    // to 51 passes, in service mode the tracking of missed replies, and
    // OnPoint unless Busy.
    void ProcessPoint(int i);
    // FailedPoints[k], or -1 outside the list.
    int GetFailedPoint(int k) const;
    // The reply decoder applies the user calibration to this range.
    void SetUserCorrection(bool on) { UserCorrection = on; }

    // Point-by-point sweeping with a power-meter reading at every step.
    // Nothing in demo mode or when unchanged; otherwise the sweep stops, the
    // meter is opened (the mode comes on only when it opened) or closed, and
    // the sweep starts again at item 0 with records for the new mode.
    void SetPowerMeterMode(bool on);
    // One reading for point i: stored when i is the step point. Six failures
    // in a row raise OnMissedPoints (6) and stop the sweep.
    void MeasurePowerMeterPoint(int i);
    // Raises OnContinue: the sequencer measures the step point.
    void DoStep();
    // End of a pass: raises OnSweepEnd and counts the averaged passes; false
    // while fewer than AverageFactor passes are in (sweep it again).
    bool SweepCompleted();

    static constexpr int kSweepTimePasses = 50;
    static constexpr int kFailedReadingsLimit = 6;

    // ---- Averaging -------------------------------------------------------

    // Passes already averaged, 0..AverageFactor.
    int AverageCount() const { return averageCount_; }
    void SetAverageEnabled(bool on);
    void SetAverageFactor(int factor); // 1..999
    // Always stored (clamped to 0..AverageFactor); 0 restarts averaging.
    void SetAverageCount(int count);
    // The running average of one point value: (n * previous + value) / (n + 1)
    // with n = AverageCount, while averaging is on and both values are above
    // the fresh-point magnitude; otherwise `value`.
    TComplex AverageValue(const TComplex& previous, const TComplex& value) const;

    // ---- Instrument limits (read afresh on every call) -------------------

    static double GetLowerFrequencyLimit();
    static double GetUpperFrequencyLimit();
    static double GetFrequencyResolution();
    static double GetIFAccuracy();
    static double GetIntermediateFrequency();

    // ---- Stimulus setters ------------------------------------------------

    // Start, stop, centre and span move together and stay inside the
    // limits; a span below resolution x (points - 1) collapses to zero.
    // Start and stop clear CenterPriority, centre and span set it (even when
    // nothing else changes).
    void SetStartFrequency(double mhz);
    void SetStopFrequency(double mhz);
    void SetCenterFrequency(double mhz);
    void SetSpanFrequency(double mhz);
    void SetCWFrequency(double mhz);
    // Power sweep ends, rounded to 0.05 dB (span to 0.1 dB) within -55..+3 dBm.
    void SetStartPower(double dbm);
    void SetStopPower(double dbm);
    void SetCenterPower(double dbm);
    void SetSpanPower(double db);
    // 2..10001, and no more than the frequency span allows at the resolution.
    void SetPoints(int points);
    // The code is stored as given.
    void SetSweepType(uint8_t sweepType);
    // "LIN", "LOG", "SEGM" or "POW", any letter case, longer texts that begin
    // with one allowed. Throws AbortError 206 otherwise (nothing changes).
    void SetSweepTypeText(std::string_view text);
    // Rounded to 0.005 ms within 0..320 ms. The points keep what they
    // measured when the new plan leaves them where they were; the average
    // restarts.
    void SetMeasDelay(double ms);
    // In place. Never below 10 Hz; otherwise stored as given.
    void SetIFBandwidth(int hz);
    // In place. Rounded to 0.05 dB within -55..+3 dBm; -10 dBm in demo mode.
    void SetOutputPower(double dbm);
    // In place. Rounded to 0.05 within 0..2 dB per GHz, then lowered so the
    // stop frequency stays at or below +3 dBm; 0 in demo mode.
    void SetPowerSlope(double dbPerGhz);
    // The plot's axis labels (centre/span or start/stop); OnChange only.
    void SetCenterPriority(bool on);
    void SetPowerCenterPriority(bool on);

    bool CenterPriority() const { return centerPriority_; }
    bool PowerCenterPriority() const { return powerCenterPriority_; }
    double GetCenterFrequency() const;
    double GetSpanFrequency() const;
    double GetCenterPower() const;
    double GetSpanPower() const;
    // "LIN", "LOG", "SEGM", "POW", or "" for any other code.
    std::string GetSweepTypeText() const;
    // The measurement delay of point i, ms: the segment's own in a segment
    // sweep with SegmentListDelay, CommonDelay otherwise.
    double GetPointDelay(int i) const;

    // ---- Frequency-offset mode -------------------------------------------

    // All through ApplyParams; while FOMState is off only SetFOMState
    // changes anything. Ports are 0 (source) and 1 (receiver); other port
    // numbers change nothing. A setting other than the mode whose new plan
    // leaves every point at its frequency and settings and both its ports
    // where they worked sends the instrument nothing new: the points keep
    // what they measured, the sweep runs on or stays held, the average goes
    // on, and only OnPointsChange and OnChange come. The mode switched
    // changes what every point measures: new points, a new pass.
    void SetFOMState(bool on);
    void SetFOMMultiplier(int port, int multiplier); // -1000..1000
    void SetFOMDivider(int port, int divider);       // 1..1000
    void SetFOMOffset(int port, double mhz);         // 1 Hz steps, -upper..upper limit
    void SetFOMAdjust(bool on);
    void SetFOMAdjPort(int port);                    // 0..1
    void SetFOMAdjValue(int port, double mhz);       // 1 Hz steps, -0.5..0.5 MHz
    void SetFOMAutoAdjust(bool on);
    void SetFOMAdjPeriod(uint8_t period);            // index 0..4, stored as given

    // ---- Peak search of the frequency-offset adjustment ----------------------
    // Replaces the points by 33 around stimulus f (MHz) spread over the
    // range's own span, the adjusted port stepping while the other stays at
    // f; a point that cannot be planned is retried at a wider accuracy and,
    // after 150 tries, left out. Raises nothing; the next Rebuild replaces them.
    void BuildPeakSearchPoints(double f);
    // One such point at offset d (MHz): its frequency and settings.
    bool PlanPeakSearchPoint(double f, double d, double accuracy, double& frequency, TPointSettings& settings) const;
    // The point with the highest level (dB) of receiver 0 (A) or 1 (B); the first of equals; 0 without points.
    int FindLevelMaximum(int receiver) const;
    // The frequency of receiver B's maximum, and the vertex of a parabola
    // fitted to up to 16 points on each side of it (the maximum's own
    // frequency with fewer than 4 points or no vertex; the span's centre
    // without points).
    double PeakFrequency() const;
    double PeakFrequencyFitted() const;

    // The frequency port `port` works at for stimulus frequency f, within
    // the limits (f itself while the mode is off).
    double FOMPortFrequency(int port, double f) const;
    // The adjustment shifting `port`: FOMAdjValue[port] when the mode and
    // FOMAdjust are on and `port` is FOMAdjPort, else 0. While the mode is
    // off the switch and the value stay, shifting nothing.
    double GetFOMAdjValueForPort(int port) const;
    // Where `port` works for stimulus f with its adjustment added: the
    // frequency the point plan and the source's level table go by. Held
    // within the limits when `reach` says so.
    double AdjustedPortFrequency(int port, double f, TPortReach reach) const;
    // The same under the settings `p`.
    static double AdjustedPortFrequency(const RangeParam& p, int port, double f, TPortReach reach);
    // The stimulus frequency at which `port` would work at x, adjustment
    // taken off, within the limits. A multiplier of 0 has no inverse: x is
    // then taken unscaled.
    double FOMBaseFrequency(int port, double x) const;
    // Called after a completed pass: runs the calibrator's adjustment when
    // the automatic adjustment is on and its period has passed since the
    // last rebuild or adjustment. True while an adjustment is running (the
    // caller must not move on to the next scan item).
    bool CheckFOMAutoAdjust();

    // ---- Segment table ---------------------------------------------------
    //
    // Kept ordered and inside the limits: segment i lies between the stop
    // of segment i - 1 (the lower limit for the first) and the start of
    // segment i + 1 (the upper limit for the last); at most 10001 points in
    // all; at least 2 points a segment, 1 for a zero-span segment when there
    // are several. Indices outside the table read as 0 and change nothing.

    int GetSegmentCount() const { return static_cast<int>(segments_.size()); }
    double GetSegmentLowerLimit(int i) const;
    double GetSegmentUpperLimit(int i) const;
    double GetSegmentStart(int i) const;
    double GetSegmentStop(int i) const;
    double GetSegmentCenter(int i) const;
    double GetSegmentSpan(int i) const;
    int GetSegmentPoints(int i) const;
    int GetSegmentIFBW(int i) const;
    double GetSegmentDelay(int i) const;
    double GetSegmentPower(int i) const;
    int GetSegmentMinPoints(int i) const;
    int GetSegmentMaxPoints(int i) const;
    int GetSegmentTotalPoints() const;

    // Start and stop clear SegmentCenterPriority, centre and span set it.
    void SetSegmentStart(int i, double mhz);
    void SetSegmentStop(int i, double mhz);
    void SetSegmentCenter(int i, double mhz);
    void SetSegmentSpan(int i, double mhz);
    void SetSegmentPoints(int i, int points);
    // Snapped to the nearest of 10, 30, 100 ... 30000 Hz.
    void SetSegmentIFBW(int i, int hz);
    void SetSegmentDelay(int i, double ms);
    void SetSegmentPower(int i, double dbm);
    void SetSegmentListIFBW(bool on);
    void SetSegmentListPower(bool on);
    void SetSegmentListDelay(bool on);
    // Raises OnPointsChange (no rebuild) in a segment sweep, held back while
    // disabled, then OnChange.
    void SetSegmentCenterPriority(bool on);
    // Inserts after segment i a zero-span segment at its stop with its
    // settings and as many of its points as still fit; false when none fit.
    bool InsertSegment(int i);
    // Removes segment i unless it is the only one.
    void DeleteSegment(int i);

    // ---- Fixture simulation ------------------------------------------------
    //
    // Every stored point is rewritten right after it is stored: port
    // impedance conversion, then de-embedding, then embedding of a two-port
    // network per port. Ports are 0 and 1; other numbers change nothing. A
    // network counts only with two frequencies or more; a switch cannot be on
    // without one. Changes that take effect rebuild; OnChange comes after
    // every stored change. The rebuild leaves every point where it was and
    // sends the instrument nothing new: the points keep what they measured,
    // simulated anew, the average goes on, and only OnPointsChange is raised
    // (no plan change: the sweep goes on, or stays held, as it was).

    void SetZConversion(bool on);
    // After the system impedance changed: with the conversion on, what the
    // points measured is referred to it anew, as after a port impedance.
    void SystemImpedanceChanged();
    double GetZConvValue(int port) const;
    // Clamped to 0.0001..10000 ohm; non-finite and nearly equal values change
    // nothing. Rebuilds only while the conversion is on.
    void SetZConvValue(int port, double ohm);
    bool GetDeembedding(int port) const;
    bool GetEmbedding(int port) const;
    void SetDeembedding(int port, bool on);
    void SetEmbedding(int port, bool on);
    // Reads a two-port Touchstone file (FixtureFilePath completes the name).
    // A name that gives no network (a missing file, an empty name) clears
    // the port's network, name and switch (a switch that was on takes its
    // simulation off the points); when the port had neither a network nor a
    // name, nothing happens. A file that is there but gives no
    // usable network throws FileError naming it and leaves the port's
    // network, name and switch as they were.
    void LoadDeembeddingFile(int port, const std::string& fileName);
    void LoadEmbeddingFile(int port, const std::string& fileName);
    bool IsDeembeddingActive() const { return DeembActive; }
    bool IsEmbeddingActive() const { return EmbActive; }
    // The file name of the port's loaded network, as named; empty while the
    // port has none, also when the settings keep a name whose file gave none.
    std::string DeembeddingFileName(int port) const;
    std::string EmbeddingFileName(int port) const;
    // The network files the settings name that gave no network, as named:
    // de-embedding of port 1 and 2, then embedding.
    std::vector<std::string> UnreadNetworkFiles() const;
    // The loaded network of a port, null when there is none; copies of a
    // range share the source's.
    const TFixtParam* DeembeddingNetwork(int port) const;
    const TFixtParam* EmbeddingNetwork(int port) const;
    // The port's network at the points, built on first use after a rebuild
    // or load; null without a network.
    const TFixtRange* DeembeddingRange(int port);
    const TFixtRange* EmbeddingRange(int port);
    void FreeDeembeddingRange(int port);
    void FreeEmbeddingRange(int port);

    // ---- Events (one subscriber each, raised only when set) ---------------

    TNotifyEvent OnChange;       // last, after every stored change
    TNotifyEvent OnPlanChange;   // new point plan or averaging (the scanner)
    TNotifyEvent OnPointsChange; // points rebuilt or changed (the channel window)
    TNotifyEvent OnPoint;        // a point was stored (CurrentPoint)
    TNotifyEvent OnContinue;     // next step of a point-by-point sweep
    TNotifyEvent OnSweepEnd;     // a pass ended
    TIntEvent OnMissedPoints;    // replies or power readings were missed
    TNotifyEvent OnDataArrived;  // raised by the scanner after a batch of replies

    // ---- Sweep bookkeeping -------------------------------------------------
    // Maintained by the point-data operations, the point plan and the scanner.

    int CurrentPoint = 0;        // index of the point processed last
    double SweepStartTime = 0.0; // ms clock at point 0 of the running pass
    double SweepTime = 0.0;      // running average duration of a pass, ms
    int SweepTimeCount = 0;      // passes in SweepTime, 0..50
    std::vector<bool> ReceivedPoints;
    // For each run of points that could not be planned: the index of the
    // last point before it.
    std::vector<int> FailedPoints;
    bool UserCorrection = true;
    bool PowerMeterMode = false;
    bool StepMode = false;
    int StepPoint = 0;
    int FailedReadings = 0;
    uint32_t FOMLastAdjustTime = 0; // TimeGetTime at the last rebuild or adjustment
    bool ZConvActive = false;
    bool DeembActive = false;
    bool EmbActive = false;

    // Per-point data a higher layer derives from this range's points (the
    // calibration terms resampled onto them); it checks them itself and
    // they are freed with the range.
    struct TPointCache {
        virtual ~TPointCache() = default;
    };
    mutable std::unique_ptr<TPointCache> PointCache;

protected:
    void RunCreationHooks() override;
    void BeforeDestruction() override;

private:
    // How a changed set gets its new plan.
    enum class TReplan {
        // New points, a new pass.
        Fresh,
        // The points keep what they measured where they stay (the point
        // delay); a new pass, the average over.
        KeepingPoints,
        // ReplanForTheSameSweep: nothing new for the instrument where every
        // point and port stays (the frequency offset's settings).
        SameSweep,
    };
    template <typename Edit>
    void EditParams(Edit edit, TReplan replan = TReplan::Fresh);
    template <typename UpdatePoints>
    void ChangeInPlace(UpdatePoints update);
    void SetFrequencyRange(double start, double stop);
    void SetPowerRange(double start, double stop);
    bool ParamsDiffer(const TSegments& segments, const RangeParam& params) const;
    // What a new plan that leaves every point at its frequency keeps.
    enum class TKept {
        // The points measure as before (the fixture): the average goes on.
        Average,
        // Each point measures as before, only otherwise (the point delay):
        // the average starts over.
        Points,
        // Each point measures at a new level or IF bandwidth (a segment's, a
        // recalled set's): the average starts over.
        PointsAtNewLevels,
    };
    // ApplyParams, the new plan made as `replan` says.
    void ApplySet(bool force, TReplan replan, TSegments segments, RangeParam params);
    // A set read from a state file, taken whole, as its setters would take it
    // one by one: numbers equal to the range's own within the comparison
    // stay its own; while every point stays where it is, the points keep
    // what they measured, and the plan events come where a setter of a
    // difference would raise them (OnPointsChange alone otherwise). A new
    // sweep type, the offset mode switched, or a point or port moved, gives
    // new points.
    void ApplyRecalledSet(TSegments segments, RangeParam params);
    // A segment file's flags and table over the range's other settings.
    void ApplyLoadedTable(TSegments segments, RangeParam params);
    // What the setters of the differences of a set from the range do to
    // points that stay: a plan change (a pass started or armed), an average
    // started over.
    struct TRecallEffect {
        bool planChange = false;
        bool restartsAverage = false;
    };
    TRecallEffect SettersEffect(const TSegments& segments, const RangeParam& params) const;
    // Rebuild. When every point comes back at the frequency, synthesizer
    // settings, port reach and frequencies and (unless PointsAtNewLevels)
    // level it had, the points keep what they measured, shown through the
    // fixture simulation now in force, and the result is true.
    bool RebuildKeepingMeasured(TKept kept);
    // The plan made anew after a change that sends the instrument nothing
    // new (the fixture, a frequency-offset setting that moves no port):
    // OnPointsChange alone while every point stays, so a held sweep stays
    // held and a running one runs on; the plan events when the plan no
    // longer fits them.
    void ReplanForTheSameSweep();
    void RaisePlanChangeOnly();
    // RaisePointsChange while Enabled, else held back as RaisePlanEvents does.
    void RaiseOrHoldPointsChange();
    Segment* SegmentAt(int i);
    const Segment* SegmentAt(int i) const;
    // Null for a bad index or value; otherwise sets SegmentCenterPriority
    // and gives the segment's limits.
    Segment* BeginSegmentFrequencyEdit(int i, double x, bool centerPriority, double& lower, double& upper);
    // Rebuild in a segment sweep, then the events of a segment edit; an
    // edit of levels, IF bandwidths or delays keeps what was measured.
    void NotifySegmentChange(bool pointsStay = false);
    // Service mode: OnMissedPoints at the last point when replies were missed.
    void TrackReceivedPoints(int i);
    TRange(TFObject* owner, TSegments segments, RangeParam params, const TRange* networksFrom);
    // Fixture: the networks named in the set, the active flags of a rebuild,
    // the operations of a stored point.
    void LoadNetworks();
    void UpdateFixtureFlags();
    void ApplyFixture(int i);
    void LoadNetworkFile(int port, const std::string& fileName, bool embedding);
    void SetNetworkSwitch(int port, bool on, bool embedding);
    void RaiseFixtureChange(bool rebuild);

    RangeParam params_;
    // The settings the points were planned under: where their ports worked.
    RangeParam plannedWith_;
    TSegments segments_;
    bool enabled_ = false;
    bool busy_ = false;
    bool pointsChangeHeld_ = false;
    int averageCount_ = 0;
    bool centerPriority_ = false;
    bool powerCenterPriority_ = false;
    std::array<std::shared_ptr<const TFixtNetworkFile>, 2> deembNetwork_, embNetwork_;
    std::array<std::unique_ptr<TFixtRange>, 2> deembRange_, embRange_;
};

} // namespace zl
