#pragma once

#include "display/HotText.h"
#include "model/Complex.h"
#include "model/FObject.h"
#include "traces/ChirpZ.h"
#include "traces/MeasMode.h"
#include "traces/PointStages.h"
#include "traces/Smoother.h"
#include "traces/TimeDomain.h"
#include "traces/TraceFormat.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zl {

class IRangeView;
class TCustomIniFile;
class TFormat;
class TFormatList;
class TLimitLine;
class TMarker;
class TMarkerList;
class TMeasureList;
class TMemoryList;
class TRange;
class TRippleLine;

// Every setting of a trace; the time-domain ones (seconds) are the base.
// Read them through TMeasurement::Settings and change them through setters.
struct TTraceSettings : TTimeDomainSettings {
    uint8_t MeasMode = kMeasS11;
    uint8_t TraceFormat = kFormatLogMag;
    bool ConversionOn = false;
    uint8_t ConversionType = kConvImpedance;
    double Offset = 0.0;          // kept in the state file, read by nothing else
    double PhaseOffset = 0.0;     // degrees, -360..360
    double ElectricalDelay = 0.0; // s, -10..10
    bool Smoothing = false;
    double SmoAperture = 1.0; // percent of the points, 0.01..20
    bool LimitTest = false;
    bool ShowLimit = false;
    bool ShowFailSign = false;
    bool RippleTest = false;
    bool ShowRippleLimit = false;
    bool ShowRippleFailSign = false;
    bool EnableGating = false;
    bool EnableTransform = false;
    bool TransformCenterSpanMode = false; // the annotation shows centre and span
    bool GatingCenterSpanMode = false;
    uint8_t DataMath = kMathOff;
};

// One curve of a channel: which quantity of the channel's points it shows,
// in which display format, with which processing; and the data vectors each
// point passes on its way to the screen:
//   Data          the measured value after data math, phase offset,
//                 electrical delay and impedance conversion;
//   TimeData      Data after the time gate and/or transform (else a copy);
//   FormattedData the display format's values;
//   DisplayData   after smoothing: what the plot, markers, limit tests and
//                 exports read.
// Real formats keep their value in the real part (Expand Phase carries the
// imaginary part of the point before, which is 0); Smith and polar formats
// keep the complex value.
//
// Create it with TFObject::Create<TMeasurement>(list, measMode, format). It
// owns its scale records (Formats) and, from the trace-parts factory, its
// limit line, ripple line, markers and memory traces. Every setter clamps,
// does nothing for an unchanged value, recomputes and raises the channel's
// OnChannelChange with the trace as sender. Main thread only.
class TMeasurement : public TFContainer {
public:
    TMeasurement(TMeasureList* owner, uint8_t measMode, uint8_t traceFormat);
    ~TMeasurement() override;

    const TTraceSettings& Settings() const { return settings_; }
    // The receiver the measured parameter reads.
    int Port() const { return port_; }

    IRangeView& View() const { return view_; }
    TRange& Range() const { return range_; }
    TFormatList& Formats() const { return *formats_; }
    // Null while no trace-parts factory is installed.
    TLimitLine* LimitLine() const { return limitLine_; }
    TRippleLine* RippleLine() const { return rippleLine_; }
    TMarkerList* Markers() const { return markers_; }
    TMemoryList* Memories() const { return memories_; }

    std::span<const TComplex> Data() const { return data_; }
    std::span<const TComplex> TimeData() const { return timeData_; }
    std::span<const TComplex> FormattedData() const { return formattedData_; }
    std::span<const TComplex> DisplayData() const { return displayData_; }

    // Position in the channel; the trace list renumbers it.
    int TraceIndex = 0;
    // Where the plot drew the trace's title line and reference arrows.
    TTraceHotTexts HotTexts;

    // Storage of the channel's analysis functions.
    std::vector<TComplex> AnalysisResults;
    double FunctionDomainStart = 0.0;
    double FunctionDomainStop = 0.0;
    bool FunctionDomainState = false;
    double FunctionPeakExcursion = 3.0;
    int FunctionPeakPolarity = 0; // 0 POS, 1 NEG, 2 BOTH
    double FunctionTarget = 0.0;
    int FunctionTargetTransition = 2; // 0 POS, 1 NEG, 2 BOTH
    std::string FunctionType = "PTP";
    // The analysis settings in SI units (the domain in Hz, dBm, s or m/ft;
    // excursion and target in s for Group Delay). Each setter ignores a
    // non-finite or unchanged value, stores it in the trace's units and
    // couples the channel's domains. Polarity and transition take 0..2;
    // the type any text. A domain end put at a point's own frequency stands
    // on that point, as a marker does (PlaceFromSI).
    void SetFunctionDomainStart(double x);
    void SetFunctionDomainStop(double x);
    double GetFunctionDomainStart() const { return PlaceToSI(FunctionDomainStart); }
    double GetFunctionDomainStop() const { return PlaceToSI(FunctionDomainStop); }
    void SetFunctionDomainState(bool on);
    void SetFunctionPeakExcursion(double x);
    void SetFunctionTarget(double x);
    double GetFunctionPeakExcursion() const { return ResponseToSI(FunctionPeakExcursion); }
    double GetFunctionTarget() const { return ResponseToSI(FunctionTarget); }
    void SetFunctionPeakPolarity(int polarity);
    void SetFunctionTargetTransition(int transition);
    void SetFunctionType(std::string_view type);
    // Runs the function whose keyword (PTP, STDEV, MEAN, MAX, MIN, PEAK, APE,
    // ATAR, any letter case) begins FunctionType; other texts keep the last
    // results. Each result is (value, stimulus) in SI units; the single-value
    // functions give one with stimulus 0.
    void RunAnalysisFunction();
    void AnalysisPtp() { AnalysisStatistic(0); }
    void AnalysisStdev() { AnalysisStatistic(1); }
    void AnalysisMean() { AnalysisStatistic(2); }
    void AnalysisMax() { AnalysisStatistic(3); }
    void AnalysisMin() { AnalysisStatistic(4); }
    void AnalysisPeak();
    void AnalysisAllPeaks();
    void AnalysisAllTargets();
    // Takes the analysis domain (start, stop, switch) of `source` as stored.
    void CopyFunctionDomain(const TMeasurement& source)
    {
        FunctionDomainStart = source.FunctionDomainStart;
        FunctionDomainStop = source.FunctionDomainStop;
        FunctionDomainState = source.FunctionDomainState;
    }

    // ---- Measured parameter ----------------------------------------------

    // Codes 0, 1, 2, 3, 4, 6; others are ignored. S21 and Abs B become S11
    // on a device without a transmission receiver. A format the new
    // parameter does not allow is repaired (Lin Mag with conversion on, else
    // Log Mag; the absolute levels also lose transform, gate and conversion).
    void SetMeasMode(int code);
    bool IsFormatAllowed(int format) const;

    // "S11", "S21", "Abs A", "Abs B", "Power", "Abs R". Setting compares the
    // whole text, case-sensitively; other texts are ignored.
    std::string GetMeasModeText() const;
    void SetMeasModeText(std::string_view text);
    // The annotation's conversion label ("Zr", "Yt", "1/S", "Conj"...),
    // empty while conversion is off.
    std::string GetConversionName() const;
    // "IMP", "ADM", "INV", "CONJ" for S11 and S21; setting throws
    // AbortError 217 for a text that begins with none of them.
    std::string GetConversionTypeText() const;
    void SetConversionTypeText(std::string_view text);
    // "BPAS" or "LPAS"; "BPAS" selects bandpass, "LPAS" a lowpass impulse
    // unless a lowpass type is set. Other texts are ignored.
    std::string GetResponseTypeText() const;
    void SetResponseTypeText(std::string_view text);
    // "STEP" or "IMP"; "STEP" selects the lowpass step, "IMP" the lowpass
    // impulse in place of a step. Other texts are ignored.
    std::string GetResponseStimulusText() const;
    void SetResponseStimulusText(std::string_view text);
    // The format's keyword; setting throws AbortError 209 for a text that
    // begins with no keyword, and ignores a format that is not allowed.
    std::string GetTraceFormatText() const;
    void SetTraceFormatText(std::string_view text);
    // The format's name in the interface language.
    std::string GetTraceFormatName() const;

    // Pick lists of the annotation: S11, S21, Abs A, Abs B, Abs R, Power;
    // and the allowed formats in list order. Other indexes do nothing.
    void SelectMeasModeItem(int item);
    void SelectFormatItem(int item);

    // Value callbacks of the scale and reference editors.
    double ScaleDivGetValue() const { return GetScaleDiv(); }
    void ScaleDivSetValue(double value) { SetScaleDiv(value); }
    void ScaleDivIncrement(double& value, int n) const;
    double RefValueGetValue() const { return GetRefValue(); }
    void RefValueSetValue(double value) { SetRefValue(value); }
    void RefValueIncrement(double& value, int n) const;

    // The trace's part of a state file. Loading stores the values without
    // recomputing or raising anything. Codes load as read, in their byte (a
    // code no table names gives empty texts and is skipped where used; the
    // parameter 5 keeps the port read); a format past the sixteen and a gate
    // shape outside 0..3 load as their defaults, Beta is held to 0..13, the
    // aperture to 0.01..20 and a scale per division to at least 0.001.
    void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
    void LoadFromIni(const TCustomIniFile& ini, const std::string& section);

    // ---- Settings ----------------------------------------------------------
    // Each setter clamps, ignores an unchanged value (and anything not
    // finite), stores, recomputes what depends on it and raises the
    // channel's OnChannelChange. Times are seconds.

    // Ignored when not allowed for the parameter.
    void SetTraceFormat(int format);
    // Switching on with a format that conversion does not allow selects Lin Mag.
    void SetConversionOn(bool on);
    void SetConversionType(int type); // 0..3
    void SetPhaseOffset(double degrees); // -360..360
    void SetElectricalDelay(double seconds); // -10..10

    // Whether the channel's sweep can carry the transform and the gate: a
    // linear sweep of S11 or S21, frequency-offset mode off, a span.
    bool IsTimeDomainAllowed() const;
    // Both switches store off for a trace that is not allowed the time
    // domain. The transform's switch deletes the trace's markers (their
    // stimuli change units) and, switching on, ends the channel's marker
    // coupling. Switching the gate off with the transform off shows the
    // ungated data at once.
    void SetEnableTransform(bool on);
    void SetEnableGating(bool on);
    // These three recompute only the time domain and the memory traces (and
    // what reads the trace: markers, limit and ripple tests).
    void SetResponseType(int type); // 0 bandpass, 1 lowpass impulse, 2 lowpass step
    void SetGatingType(int type);   // 0 bandpass, 1 notch
    void SetGatingShape(int shape); // 0 MIN, 1 NORM, 2 WIDE, 3 MAX
    // "MIN", "NORM", "WIDE", "MAX"; setting takes a text that begins with
    // one (any letter case, tried from MAX down) and throws AbortError 218
    // for any other.
    std::string GetGatingShapeText() const;
    void SetGatingShapeText(std::string_view text);
    // "BPAS", "NOTC"; setting throws AbortError 219 for other texts.
    std::string GetGatingTypeText() const;
    void SetGatingTypeText(std::string_view text);

    // The Kaiser window parameter: 0..13, rounded to 0.001.
    void SetBeta(double beta);
    // 0 Minimum (Beta 0), 1 Normal (6), 2 Maximum (13), each within 0.001;
    // 3 Custom. Setting takes 0, 1 or 2 only.
    int GetKaiserWindow() const;
    void SetKaiserWindow(int choice);
    // The impulse width (the rise time for a lowpass step) that Beta gives
    // over the channel's span (0 for a zero span); setting picks the Beta.
    double GetImpulseWidth() const;
    void SetImpulseWidth(double seconds);

    // The transform's time window: at least 1 ns wide within the time
    // limits. Start and stop clear TransformCenterSpanMode, centre and span
    // set it (also when nothing else changes). Recomputes the trace.
    void SetTransformStart(double seconds);
    void SetTransformStop(double seconds);
    void SetTransformCenter(double seconds);
    void SetTransformSpan(double seconds);
    double GetTransformCenter() const;
    double GetTransformSpan() const;
    // Which pair the channel annotation shows; stores only, no event.
    void SetTransformCenterSpanMode(bool on);
    // The gate's window: the same rules with a width down to 0, and
    // GatingCenterSpanMode. Recomputes only while the time domain is on.
    void SetGatingStart(double seconds);
    void SetGatingStop(double seconds);
    void SetGatingCenter(double seconds);
    void SetGatingSpan(double seconds);
    double GetGatingCenter() const;
    double GetGatingSpan() const;

    // The limits of the transform and gate times, s.
    double GetTimeMin() const;
    double GetTimeMax() const;

    // The same in the display unit the main window chose (ns, m or ft);
    // the setters convert to seconds and call the seconds setters.
    double GetTimeMinDisplay() const;
    double GetTimeMaxDisplay() const;
    double GetTransformStartDisplay() const;
    double GetTransformStopDisplay() const;
    double GetTransformCenterDisplay() const;
    double GetTransformSpanDisplay() const;
    double GetGatingStartDisplay() const;
    double GetGatingStopDisplay() const;
    double GetGatingCenterDisplay() const;
    double GetGatingSpanDisplay() const;
    void SetTransformStartDisplay(double value);
    void SetTransformStopDisplay(double value);
    void SetTransformCenterDisplay(double value);
    void SetTransformSpanDisplay(double value);
    void SetGatingStartDisplay(double value);
    void SetGatingStopDisplay(double value);
    void SetGatingCenterDisplay(double value);
    void SetGatingSpanDisplay(double value);

    // Makes the channel's sweep the harmonic grid the lowpass transforms
    // expect (point k at k times the first): a linear sweep keeping its
    // points and, when it can, its stop frequency. The range raises its
    // events; the trace raises nothing of its own.
    void SetLowPassFrequencies();

    // The four ways to move a time window.
    enum class TWindowEdit { Start, Stop, Center, Span };

    // Whether the X axis shows the transform's times (Log Mag, Real, Imag
    // and Lin Mag with the transform on) rather than frequencies.
    bool ShowsTimeAxis() const;

    // ---- Processing pipeline -------------------------------------------------

    // The memories, then every point again (data math reads the memories
    // as processed with the settings in force), markers, limit tests and a
    // repaint.
    void Recalculate();
    // After the channel's point list changed: the time-domain switches and
    // windows fitted to the sweep, the vectors resized (new entries 0),
    // Recalculate.
    void RecalculateAll();
    // A trace just loaded from a state: RecalculateAll, then both lines
    // tested over the values shown whatever their switches, as a table put
    // by its setters is.
    void RecalculateLoaded();
    // The range's CurrentPoint while sweeping; with the time domain on only
    // its first stage (the rest waits for the end of the pass). Group Delay
    // takes point 0 again with point 1, whose step it repeats.
    void UpdateCurrentPoint();
    // End of a pass: the time domain over all points, or, with smoothing
    // on, every point smoothed again over this pass's neighbours; markers,
    // limit tests.
    void FinishSweep();
    // Stages 2 to 4 over all points while the gate or the transform is on.
    void RecalculateTimeDomain();

    // The four stages: Data[i]; TimeData from Data; FormattedData[i] from
    // TimeData; DisplayData[i] from FormattedData.
    void ProcessPoint(int i);
    void ApplyTimeDomain();
    void FormatPoint(int i);
    void SmoothPoint(int i);

    // Data math needs an active memory trace that fits the trace and was
    // taken of the same sweep (type, points, ends, segments, power ends,
    // frequency-offset settings).
    bool IsDataMathAvailable() const;
    // 0 DIV, 1 MULT, 2 SUBT, 3 ADD, 4 NORM (off); 4 while not available.
    void SetDataMath(int code);
    // "NORM", "DIV", "MULT", "SUBT", "ADD"; throws AbortError 210 otherwise.
    void SetDataMathText(std::string_view text);
    std::string GetDataMathText() const;
    // The annotation label ("D/M"...), empty while off.
    std::string GetDataMathName() const;

    void SetSmoothing(bool on);
    void SetSmoAperture(double percent); // 0.01..20

    // TimeData[i]; DisplayData[i], in s for Group Delay (SCPI SDAT, FDAT).
    TComplex CorrectedDataAt(int i) const;
    TComplex FormattedDataAt(int i) const;

    // What the memory traces share of the trace's processing.
    TPointCorrections Corrections() const;
    TFormatStage FormatStage(int measMode) const;
    TChirpZScratch& ChirpZScratch() { return chirpZ_; }

    // ---- Queries ---------------------------------------------------------------
    // Indexes outside the data give 0.

    // X value of point i: dBm in a power sweep; the midpoint to the next
    // point in Group Delay; the time of sample i in the display unit with
    // the transform on (Log Mag, Real, Imag, Lin Mag); else MHz to 1 Hz.
    double StimulusAt(int i) const;
    // The X value of point i of n points of a frequency sweep at `frequency`
    // (`next` is the frequency of point i + 1, when there is one) in the
    // trace's current format: the trace's and its memories' points alike.
    double FrequencyAxisValue(int i, int n, double frequency, double next) const;
    double ValueAt(int i) const;
    TComplex ComplexAt(int i) const;
    // The last point whose stimulus is not above x (0 below the sweep); in
    // a gap between segments the first point after the gap.
    int IndexOfStimulus(double x) const;
    // Position along the stimulus axis, 0 at the first point and 1 at the
    // last (logarithmic in a LOG sweep), and back; both clamp to the sweep.
    double StimulusToRelative(double x) const;
    double RelativeToStimulus(double r) const;
    // The displayed value at x, linear between the two points around it,
    // also across a gap between segments (held at the ends); Phase folded
    // into (-180, 180].
    double ValueAtStimulus(double x) const;
    // The same for the complex value, magnitude and phase interpolated.
    TComplex ComplexAtStimulus(double x) const;

    std::string GetStimulusUnit() const;
    std::string GetResponseUnit() const;
    // One stimulus unit in hertz, seconds or metres (1e6 for MHz; 1 for the
    // dBm of a power sweep and for a distance in feet, which a letter
    // prefixes), the unit a prefix letter typed after a stimulus counts in.
    // A response's is ResponseSIFactor.
    double StimulusUnitFactor() const;
    // The unit a prefix letter counts in for the time-domain values: 1e-9 for
    // ns (a letter counts in seconds), 1 for m and for ft (it prefixes those).
    double TimeDisplayUnitFactor() const;

    // The scale of the current format.
    double GetScaleDiv() const;
    double GetRefValue() const;
    int GetRefPosition() const;
    double GetUpperValueLimit() const;
    double GetLowerValueLimit() const;
    double GetTopValue() const;
    double GetFullScale() const;
    // 0.001 .. (upper - lower) / divisions.
    void SetScaleDiv(double value);
    // Within the format's limits.
    void SetRefValue(double value);
    // 0 .. divisions.
    void SetRefPosition(int position);
    // A grid of 2, 5 or 10 times the decade of the data's spread, then
    // AutoReference; nothing for a spread of 0.001 / 1.1 or less.
    void AutoScale();
    // The middle of the data, rounded to the scale, on the middle grid line.
    void AutoReference();

    // ---- Limit and ripple switches and files -------------------------------

    // Each stores a changed value, repaints and raises OnChannelChange; a
    // test switched on runs at once.
    void SetLimitTest(bool on);
    void SetShowLimit(bool on);
    void SetShowFailSign(bool on);
    void SetRippleTest(bool on);
    void SetShowRippleLimit(bool on);
    void SetShowRippleFailSign(bool on);

    // The limit setup (".lim", section "LimitLineData") and the ripple setup
    // (".rlm", "RippleLineData"): the three switches, then the line's table.
    // A bare name goes to the folder "Limit", created by saving and loading
    // alike. Saving replaces the file whole and throws FileError (keeping
    // the old file) when it cannot. Loading a missing file changes nothing,
    // nor does one without the section, which throws FileKindError;
    // otherwise the switches are stored as read ("1" on, anything else off)
    // without running a test, then repaint and OnChannelChange.
    void SaveLimitFile(const std::string& fileName) const;
    void LoadLimitFile(const std::string& fileName);
    void SaveRippleFile(const std::string& fileName) const;
    void LoadRippleFile(const std::string& fileName);

    // ---- Searches and statistics ------------------------------------------------
    // All read the displayed values and the stimuli of the moment and never
    // change the trace. Positions r are relative (0 first, 1 last point);
    // stimuli x in the stimulus unit. A search that finds nothing returns
    // false and leaves its outputs alone.

    // Runs the marker's search kind over start..stop and moves the marker
    // there; a kind outside 0..8 moves nothing and counts as success.
    bool SearchMarker(TMarker& marker, double start, double stop) const;
    // Of equal extremes the first; nothing when stop is not above start.
    bool SearchMaxMin(bool isMax, double& r, double start, double stop) const;
    // The first crossing of `level` right of (left of) x within start..stop,
    // interpolated; transition 0 rising, 1 falling, 2 either.
    bool FindTargetRight(int transition, double x, double start, double stop, double level, double& result) const;
    bool FindTargetLeft(int transition, double x, double start, double stop, double level, double& result) const;
    // The next local maximum of s * v at or right of (left of) point a;
    // the last (first) point when none follows.
    int NextExtremumRight(int a, int s) const;
    int NextExtremumLeft(int a, int s) const;
    // The first peak right of (left of) r standing out from its neighbouring
    // valleys by more than `excursion`; `index` is its point.
    bool FindPeakRight(bool isMax, double r, double start, double stop, double excursion, double& result,
        int* index = nullptr) const;
    bool FindPeakLeft(bool isMax, double r, double start, double stop, double excursion, double& result,
        int* index = nullptr) const;
    // Polarity 0 maxima, 1 minima, 2 the nearer of both (the minimum on a tie).
    bool SearchPeakRight(int polarity, double excursion, double r, double start, double stop, double& result,
        int* index = nullptr) const;
    bool SearchPeakLeft(int polarity, double excursion, double r, double start, double stop, double& result,
        int* index = nullptr) const;
    bool SearchNearestPeak(int polarity, double excursion, double r, double start, double stop, double& result) const;
    bool SearchGreatestPeak(int polarity, double excursion, double start, double stop, double& result) const;
    bool SearchTargetRight(int transition, double level, double r, double start, double stop, double& result) const;
    bool SearchTargetLeft(int transition, double level, double r, double start, double stop, double& result) const;
    bool SearchNearestTarget(int transition, double level, double r, double start, double stop, double& result) const;

    // The marker list's bandwidth settings around the maximum or the active
    // marker; `reference` is set whenever a reference was found.
    bool SearchBandwidth(double& low, double& high, double& reference) const;
    bool SearchBandpassBandwidth(double& low, double& high, double& reference, double threshold, double x) const;
    bool SearchNotchBandwidth(double& low, double& high, double& reference, double threshold, double x) const;
    // Passband loss and ripple, and the stop band's rejection; always true.
    bool CalcRFFilterStats(double passStart, double passStop, double stopStart, double stopStop, bool withStopband,
        double& loss, double& peakToPeak, double& rejection) const;

    struct TStatistics {
        double Min = 0.0, MinX = 0.0, Max = 0.0, MaxX = 0.0, Mean = 0.0, StdDev = 0.0;
    };
    // The sample is the values interpolated at both ends and those of the
    // points strictly between them, or every point of the trace; each value
    // counts once. False for an empty trace.
    bool CalcStatistics(double start, double stop, bool withStdDev, TStatistics& out) const;
    bool CalcTraceStatistics(bool withStdDev, TStatistics& out) const;

    struct TFlatness {
        double LineStart = 0.0, LineEnd = 0.0, Rise = 0.0, MinusDeviation = 0.0, PlusDeviation = 0.0;
        double FarValue = 0.0, FarX = 0.0;
    };
    // Deviations from the straight line through the points at start and stop.
    TFlatness CalcFlatness(double start, double stop) const;

    // ---- SI units and CSV export ----------------------------------------------

    // StimulusAt's value in SI units: Hz for a frequency, dBm for a power
    // sweep, s for times shown in ns, metres or feet as shown.
    double StimulusToSI(double value) const;
    // Point i's stimulus in SI units as the bus tells it. On a frequency
    // axis that is the point's own frequency times 1e6, the very number
    // SENSe:FREQuency:DATA gives for it: StimulusAt's frequency is rounded
    // to the hertz in MHz, and times 1e6 it can miss that number by a bit.
    double PointStimulusToSI(int i) const;
    // StimulusToSI of a place on the axis (a marker, an end of a search
    // range); a place on a point is that point's PointStimulusToSI.
    double PlaceToSI(double x) const;
    // Its inverse for a place put in SI units: a point's own frequency
    // stands at that point's stimulus, so a marker put there reads the point.
    double PlaceFromSI(double value) const;
    // A displayed value in SI units: s for Group Delay, else unchanged.
    double ResponseToSI(double value) const;
    // The inverses: SI units to the trace's units. A finite value that is
    // too large for ns (past about 1.8e299 s) gives the largest double of
    // its sign, for the setter to clamp.
    double StimulusFromSI(double value) const;
    double ResponseFromSI(double value) const;
    // The factors of the two conversions above (SI = value * factor).
    double StimulusSIFactor() const;
    double ResponseSIFactor() const;

    // The displayed points as "stimulus, re, im" lines (CR LF) in SI units
    // and the export number form. A bare name goes to the folder "CSV"
    // (created), ".csv" is added when the name has no extension. Throws
    // FileError and keeps the old file when it cannot write. An empty trace
    // writes an empty file.
    void SaveToCsv(const std::string& fileName) const;

protected:
    void Init() override {}
    void BeforeAdd(TFObject*) override {}

private:
    // Stores `value` held to lo..hi unless it is not finite or equals the
    // field already; true when it stored.
    static bool StoreClamped(double& field, double value, double lo, double hi);
    TFormat& CurrentScale() const;
    bool TimeDomainOn() const { return settings_.EnableGating || settings_.EnableTransform; }
    // After a change of the gate's or the transform's type: the time
    // domain again, then TimeDomainShown.
    void TimeDomainChanged();
    // After the time domain ran again over every point: the memory traces,
    // markers, limit tests, a repaint and OnChannelChange.
    void TimeDomainShown();
    void EditTransform(TWindowEdit edit, double seconds);
    void EditGate(TWindowEdit edit, double seconds);
    // Both windows into the current time limits, each in order.
    void FitTimeWindows();
    double ToDisplay(double seconds) const;
    double FromDisplay(double value) const;
    double PointFrequency(int i) const;
    bool StimuliAreFrequencies() const;
    // Brings the data vectors to the range's point count (new entries 0).
    void FitVectors();
    void ProcessPoint(int i, const TPointCorrections& corrections);
    TComplex MeasuredValue(int i);
    void FormatAndSmoothAll();
    // Every point smoothed again over the points as they stand now.
    void SmoothPass();
    void ReprocessMemories();
    void UpdateMarkers();
    // What reads the displayed values: markers, then the limit and ripple
    // tests that are on.
    void UpdateReaders();
    // The analysis domain: stored ends when on, else the sweep's.
    void FunctionDomain(double& start, double& stop) const;
    // 0 PTP, 1 STDEV, 2 MEAN, 3 MAX, 4 MIN.
    void AnalysisStatistic(int which);
    void CoupleFunctionDomains();
    void Changed();
    void SetSwitch(bool TTraceSettings::*field, bool on);
    void EstimateIndex(double x, double first, double last, int& index, bool& final) const;
    // The last point whose stimulus is not above x (0 below the sweep), in
    // a gap between segments too: where a range ends or a value is read.
    int IndexNotAbove(double x) const;
    int PointAtStimulus(double x, bool notAbove) const;

    IRangeView& view_;
    TRange& range_;
    TTraceSettings settings_;
    int port_ = 0;

    TLimitLine* limitLine_ = nullptr;
    TRippleLine* rippleLine_ = nullptr;
    TMarkerList* markers_ = nullptr;
    TFormatList* formats_ = nullptr;
    TMemoryList* memories_ = nullptr;

    std::vector<TComplex> data_;
    std::vector<TComplex> timeData_;
    std::vector<TComplex> formattedData_;
    std::vector<TComplex> displayData_;
    // The frequency of each point as last processed (MHz).
    std::vector<double> frequencies_;

    TTimeDomainState timeDomain_;
    TChirpZScratch chirpZ_;
    TSmoother smoother_;
    // exp(j PhaseOffset), kept for the offset it was built for.
    mutable double rotationDegrees_ = 0.0;
    mutable TComplex rotation_{1.0, 0.0};
};

} // namespace zl
