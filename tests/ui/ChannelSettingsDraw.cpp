/*
 * Describes the settings of both channels as records of functions, and uses them to move the
 * running program from one random state to another while a plain model predicts the result.
 * ChannelSettings builds the records; each can compare, draw, print and apply its value, and its
 * rule repeats the effect on a TChoice. DrawChoice makes a target, StepsBetween or ReachSteps the
 * steps towards it, and Repairs the steps still needed. ReadChoice reads the program back for
 * ChoiceDifference. The program is reached through global modules, so it must be running, and the
 * record of network files written is shared by all callers.
 */
#include "tests/ui/ChannelSettingsDraw.h"

#include "calibration/CalKitsModule.h"
#include "calibration/CalTypes.h"
#include "calibration/CalibratorModule.h"
#include "model/MemoRange.h"
#include "model/Range.h"
#include "platform/Errors.h"
#include "tests/model/FixtureNetworks.h"
#include "traces/LimitLine.h"
#include "traces/MarkerList.h"
#include "traces/Marker.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/MemoryTrace.h"
#include "traces/RangeView.h"
#include "traces/RippleLine.h"
#include "traces/TraceFormat.h"
#include "ui/MainFrm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace zl::test {
namespace {

// The searches a tracking marker is drawn with: their result is a value of
// the trace, whatever rounding decides between two equal ones.
constexpr int kTrackedSearches[] = {kSearchMax, kSearchMin};

// Looked up anew at each call rather than kept, so a stored step finds the view and trace that
// exist when it runs.
TRangeView& ViewOf(int channel) { return *MainFrm->GetView(channel); }
TMeasurement& TraceOf(const TRangeView& view, size_t i) { return *view.Measurements().GetMeasurement(static_cast<int>(i)); }
TMeasurement& TraceOf(int channel, size_t i) { return TraceOf(ViewOf(channel), i); }

bool Differ(double a, double b) { return std::abs(a - b) > 1e-9 * std::max(std::abs(a), std::abs(b)); }
// Far tighter than Differ and measured against the smaller value. The rules use it to decide that
// a setter was given the value already in force; Differ decides whether two states need a step
// between them. Zero equals only zero here.
bool NearlyEqualValues(double a, double b) { return std::abs(a - b) <= 1e-12 * std::min(std::abs(a), std::abs(b)); }

// A number drawn in lo..hi and rounded to `step`, as a user would type it.
double DrawNumber(TRandom& random, double lo, double hi, double step)
{
    const double x = std::uniform_real_distribution<double>(lo, hi)(random);
    // With limits 10 and 150 and a step of 0.5, a draw of 73.26 is 146.52 steps, rounds to 147 and
    // gives 73.5. The clamp catches rounding that would step over a limit that is no multiple of
    // the step.
    return std::clamp(std::round(x / step) * step, lo, hi);
}

// Both ends can be drawn, and `lo` must not be above `hi`. Callers that index a list therefore
// pass its size minus one, and have to make sure that the list is not empty.
int DrawInt(TRandom& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
bool DrawBool(TRandom& random) { return DrawInt(random, 0, 1) == 1; }

// The overloads for double, bool and int let the template in TraceSettings print a field by its
// type alone, so a switch reads "on" or "off" and not 1 or 0.
std::string Text(double x)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", x);
    return buffer;
}
std::string Text(bool on) { return on ? "on" : "off"; }
std::string Text(int x) { return std::to_string(x); }

// The parameter as the bus names it.
std::string ModeText(int measMode)
{
    // The same names go over the bus when a trace's parameter is set and into the texts about
    // memories, so changing one changes both.
    switch (measMode) {
    case kMeasS11: return "S11";
    case kMeasS21: return "S21";
    case kMeasAbsA: return "Abs A";
    case kMeasAbsB: return "Abs B";
    case kMeasAbsR: return "Abs R";
    default: return "Power";
    }
}

bool SParameter(int measMode) { return measMode == kMeasS11 || measMode == kMeasS21; }

// The formats a trace of `measMode` allows with its conversion switched so.
bool FormatAllowed(int measMode, bool conversionOn, int format)
{
    // The ranges rest on the numeric order of the format constants: inserting or moving one
    // between kFormatPhase and kFormatLinMag changes what is allowed. With the conversion off, S11
    // takes every format, while S21 stops at kFormatLinMag and leaves out SWR. The parameters that
    // are no S-parameter take two formats whatever the conversion.
    switch (measMode) {
    case kMeasS11: return !conversionOn || (format >= kFormatPhase && format <= kFormatLinMag);
    case kMeasS21:
        return conversionOn ? format >= kFormatPhase && format <= kFormatLinMag
                            : format <= kFormatLinMag && format != kFormatSwr;
    default: return format == kFormatLogMag || format == kFormatLinMag;
    }
}
bool FormatAllowed(const TTraceChoice& t, int format) { return FormatAllowed(t.measMode, t.conversionOn, format); }

int DrawFormat(TRandom& random, const TTraceChoice& t)
{
    // kFormatLinMag is allowed in each branch of FormatAllowed, so the list has at least one entry
    // and the index drawn below is valid.
    std::vector<int> allowed;
    for (int f = 0; f < kFormatCount; ++f)
        if (FormatAllowed(t, f))
            allowed.push_back(f);
    return allowed[static_cast<size_t>(DrawInt(random, 0, static_cast<int>(allowed.size()) - 1))];
}

// A limit or ripple value as a line's setter holds it: within the value
// limits of the trace's format.
double HeldToFormat(int format, double x)
{
    // The model has to hold the number the program holds, not the one that was asked for. A level
    // of -20 stays -20 in Log Mag but becomes 1 in SWR and 0 in Lin Mag, and without this the two
    // would seem to disagree.
    switch (format) {
    case kFormatLogMag:
    case kFormatReal:
    case kFormatImag: return std::clamp(x, -1000.0, 1000.0);
    case kFormatPhase: return std::clamp(x, -360.0, 360.0);
    case kFormatExpandPhase: return std::clamp(x, -50000.0, 50000.0);
    case kFormatSwr: return std::clamp(x, 1.0, 1001.0);
    default: return std::clamp(x, 0.0, 10000.0);
    }
}

bool TimeDomainAllowed(const TChannelScope& scope, int measMode) { return scope.timeDomain && SParameter(measMode); }

// A window start..stop inside lo..hi, at least `width` wide.
std::pair<double, double> DrawWindow(TRandom& random, double lo, double hi, double width)
{
    // Both ends fall on a grid of a thousandth of the range, so the drawn window has short,
    // typed-looking numbers.
    const double step = (hi - lo) / 1000.0;
    double a = DrawNumber(random, lo, hi, step);
    double b = DrawNumber(random, lo, hi, step);
    if (a > b)
        std::swap(a, b);
    // A window that is too narrow grows upwards first and is then pushed back from the upper
    // limit. With a range of 0 to 10 and a width of 2, a draw of 9 and 9.5 gives a stop of 10 and
    // a start of 8. The range must be at least `width` long for the start to stay inside it.
    if (b - a < width) {
        b = std::min(a + width, hi);
        a = b - width;
    }
    return {a, b};
}

// ---- The rules the setters follow ------------------------------------------------

// The values a trace shows changed: a line whose test is off keeps the
// verdict of the values it was tested over.
void ValuesChanged(TTraceChoice& t)
{
    // The flags can only fall here. They rise again when a line's own setters run, when its test
    // is switched on, or when AllTested is called.
    t.limitVerdictShown = t.limitVerdictShown && t.limitTest;
    t.rippleVerdictShown = t.rippleVerdictShown && t.rippleTest;
}

// A trace recomputed finds data math without a memory to work with and
// switches it off.
void Recomputed(TTraceChoice& t)
{
    // Data math is settled first, since losing it is itself a change of the values shown.
    if (t.dataMath != kMathOff && !MathAvailable(t))
        t.dataMath = kMathOff;
    ValuesChanged(t);
}

// The points-change event: every trace of the channel recomputed as after a
// new point list, which takes the time domain from a trace that cannot
// carry it.
void PointsChanged(TChoice& m, const TDrawScope& scope, int channel)
{
    for (TTraceChoice& t : m.channels[static_cast<size_t>(channel)].traces) {
        if (!TimeDomainAllowed(scope.channels[static_cast<size_t>(channel)], t.measMode))
            t.transform = t.gating = false;
        Recomputed(t);
    }
}
// The points corrected anew when the terms in force changed: every channel.
void CorrectionChanged(TChoice& m, const TDrawScope& scope)
{
    for (int c = 0; c < 2; ++c)
        PointsChanged(m, scope, c);
}

// These kinds leave a network at the port. The empty, the missing and the refused file do not, and
// each rule that switches a port on asks this first.
bool NetworkHeld(int file) { return file == kNetworkFirst || file == kNetworkReplaced || file == kNetworkShort; }

TSetting MakeSetting(std::string name, std::function<bool(const TChoice&, const TChoice&)> differs,
                     std::function<void(TChoice&, TRandom&)> draw, std::function<void(const TChoice&)> apply,
                     std::function<std::string(const TChoice&)> text, std::function<void(TChoice&, const TChoice&)> rule,
                     std::function<void(const TChoice&)> applyOverBus = {})
{
    // busRule stays empty here. TraceSettings::Bus fills it where selecting the trace has side
    // effects, and StepTo uses the plain rule where it is empty.
    TSetting s;
    s.name = std::move(name);
    s.differs = std::move(differs);
    s.draw = std::move(draw);
    s.apply = std::move(apply);
    s.text = std::move(text);
    s.rule = std::move(rule);
    s.applyOverBus = std::move(applyOverBus);
    return s;
}

// ---- Settings of a trace ------------------------------------------------------------

// The settings of trace i of a channel, its values in the choice reached through `field`.
class TraceSettings {
public:
    TraceSettings(std::vector<TSetting>& out, const TDrawScope& scope, int channel, size_t i)
        : out_(out), scope_(scope), channel_(channel), i_(i)
    {
    }

    // A setting stored as drawn, or by `rule` (model trace, value).
    template <typename T>
    TSetting& Add(const std::string& name, T TTraceChoice::*field, std::function<T(TRandom&, const TTraceChoice&)> draw,
                  std::function<void(TMeasurement&, T)> set,
                  std::function<void(TTraceChoice&, T)> rule = {})
    {
        const int c = channel_;
        const size_t i = i_;
        // Without a rule of its own the field takes the value as drawn, which fits setters that
        // neither refuse, clamp nor touch anything else.
        if (!rule)
            rule = [field](TTraceChoice& t, T value) { t.*field = value; };
        out_.push_back(MakeSetting(Prefix() + name,
                        [c, i, field](const TChoice& a, const TChoice& b) {
                            return Different(Of(a, c, i).*field, Of(b, c, i).*field);
                        },
                        [c, i, field, draw](TChoice& x, TRandom& random) {
                            // The draw sees the trace as it has been drawn so far. A format drawn
                            // after a new parameter is thus picked among those the new parameter
                            // allows.
                            TTraceChoice& t = Of(x, c, i);
                            t.*field = draw(random, t);
                        },
                        [c, i, field, set](const TChoice& x) { set(TraceOf(c, i), Of(x, c, i).*field); },
                        [c, i, field](const TChoice& x) { return Text(Of(x, c, i).*field); },
                        [c, i, field, rule](TChoice& m, const TChoice& v) { rule(Of(m, c, i), Of(v, c, i).*field); }));
        out_.back().channel = c;
        out_.back().trace = static_cast<int>(i);
        // The reference points into the vector and ends with the next setting added, so a caller
        // has to finish its changes to this one before calling Add again.
        return out_.back();
    }
    // A time window: both ends in one step. Either setter may go first and
    // still reach any window from any other (each pushes the other end only
    // as far as the next call moves it back); this goes as a user would,
    // stop first when the new start lies above the stop in force.
    void AddWindow(const char* name, double TTraceChoice::*start, double TTraceChoice::*stop,
                   double TTimeDomainSettings::*liveStop, double width, void (TMeasurement::*setStart)(double),
                   void (TMeasurement::*setStop)(double))
    {
        const int c = channel_;
        const size_t i = i_;
        const double lo = scope_.channels[static_cast<size_t>(c)].timeMin;
        const double hi = scope_.channels[static_cast<size_t>(c)].timeMax;
        out_.push_back(MakeSetting(Prefix() + name,
                        [c, i, start, stop](const TChoice& a, const TChoice& b) {
                            return Differ(Of(a, c, i).*start, Of(b, c, i).*start)
                                || Differ(Of(a, c, i).*stop, Of(b, c, i).*stop);
                        },
                        [=](TChoice& x, TRandom& random) {
                            const auto [a, b] = DrawWindow(random, lo, hi, width);
                            Of(x, c, i).*start = a;
                            Of(x, c, i).*stop = b;
                        },
                        [=](const TChoice& x) {
                            TMeasurement& trace = TraceOf(c, i);
                            const TTraceChoice& t = Of(x, c, i);
                            // With 1 to 3 ns in force and 5 to 8 ns wanted, the new start lies
                            // above the old stop, so the stop goes to 8 first and the start to 5
                            // after it. For 0 to 2 ns the start goes first. The live stop is read
                            // when the step runs, because earlier steps may have moved it.
                            if (t.*start > trace.Settings().*liveStop) {
                                (trace.*setStop)(t.*stop);
                                (trace.*setStart)(t.*start);
                            } else {
                                (trace.*setStart)(t.*start);
                                (trace.*setStop)(t.*stop);
                            }
                        },
                        [c, i, start, stop](const TChoice& x) {
                            // Times are held in seconds and printed in nanoseconds: 2e-9 reads
                            // "2".
                            return Text(Of(x, c, i).*start * 1e9) + " .. " + Text(Of(x, c, i).*stop * 1e9) + " ns";
                        },
                        [c, i, start, stop](TChoice& m, const TChoice& v) {
                            Of(m, c, i).*start = Of(v, c, i).*start;
                            Of(m, c, i).*stop = Of(v, c, i).*stop;
                        }));
        out_.back().channel = c;
        out_.back().trace = static_cast<int>(i);
    }

    // The setting over the bus: the trace selected (its channel made
    // active), then `put` on the channel's SELected node with the value.
    void Bus(TSetting& s, const std::string& node, std::function<void(const std::string&, const TChoice&)> put)
    {
        const int c = channel_;
        const size_t i = i_;
        const std::string calculate = "/SCPI/CALCulate" + std::to_string(c + 1);
        // The SELected node acts on whichever trace is selected, so the selection has to come
        // before the value; in the other order the value would land on the trace selected before.
        s.applyOverBus = [=, call = scope_.busCall](const TChoice& x) {
            call(calculate + "/PARameter" + std::to_string(i + 1), "SELect");
            put(calculate + "/SELected" + node, x);
        };
        // Selecting over the bus also changes the active channel and trace, which the same setting
        // made directly does not. The model has to follow, or later steps on the active trace
        // would be predicted for the wrong one. The rule is copied at this moment, so it must be
        // complete before Bus is called.
        s.busRule = [c, i, rule = s.rule](TChoice& m, const TChoice& v) {
            m.activeChannel = c;
            m.channels[static_cast<size_t>(c)].activeTrace = static_cast<int>(i);
            rule(m, v);
        };
    }

    // Not checked: the choice must have as many traces in this channel as the program had when the
    // settings were built.
    static TTraceChoice& Of(TChoice& x, int c, size_t i) { return x.channels[static_cast<size_t>(c)].traces[i]; }
    static const TTraceChoice& Of(const TChoice& x, int c, size_t i)
    {
        return x.channels[static_cast<size_t>(c)].traces[i];
    }
    std::string Prefix() const
    {
        // The first channel goes without a prefix: "trace 2 format" there is "channel 2 trace 2
        // format" on the second. The setting's own name comes last, which the check for marker
        // settings in AddTraceSettings relies on.
        return (channel_ == 0 ? std::string() : "channel " + std::to_string(channel_ + 1) + " ") + "trace "
             + std::to_string(i_ + 1) + " ";
    }

private:
    // Chosen by the field's type: numbers with a fraction compare within Differ's tolerance, whole
    // numbers and switches exactly.
    static bool Different(double a, double b) { return Differ(a, b); }
    static bool Different(int a, int b) { return a != b; }
    static bool Different(bool a, bool b) { return a != b; }

    // References, because this object only builds settings and is gone soon after. What it stores
    // in them holds the channel and trace by value, so the settings outlive it.
    std::vector<TSetting>& out_;
    const TDrawScope& scope_;
    int channel_;
    size_t i_;
};

void AddSetting(std::vector<TSetting>& out, std::string name,
                std::function<bool(const TChoice&, const TChoice&)> differs, std::function<void(TChoice&, TRandom&)> draw,
                std::function<void(const TChoice&)> apply, std::function<std::string(const TChoice&)> text,
                std::function<void(TChoice&, const TChoice&)> rule,
                std::function<void(const TChoice&)> applyOverBus = {})
{
    out.push_back(MakeSetting(std::move(name), std::move(differs), std::move(draw), std::move(apply),
                              std::move(text), std::move(rule), std::move(applyOverBus)));
}

// ---- Network files ------------------------------------------------------------------

// The content last written under each network file's name, by file name.
std::map<std::string, int>& WrittenNetworks()
{
    // The first and the replaced file share one name, so a name read back from the program does
    // not tell which network it holds. This table does. It lives until the process ends, so
    // entries from one use are still there in the next.
    static std::map<std::string, int> written;
    return written;
}

// Without a slash the search gives npos, and npos + 1 wraps to 0, so a bare name comes back whole.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string NetworkName(const std::string& folder, int channel, bool embedding, int port, int file)
{
    // De-embedding at the first port of channel 1 gives "deemb1.s2p"; the short embedding file at
    // the second port of channel 2 gives "ch2emb2short.s2p". The missing and the refused file have
    // one name for all ports and channels.
    const std::string base =
        (channel == 0 ? "" : "ch" + std::to_string(channel + 1)) + (embedding ? "emb" : "deemb") + std::to_string(port + 1);
    switch (file) {
    case kNetworkEmpty: return {};
    case kNetworkMissing: return folder + "gone.s2p";
    case kNetworkRefused: return folder + "refused.s2p";
    case kNetworkShort: return folder + base + "short.s2p";
    default: return folder + base + ".s2p";
    }
}

// The networks of each file: lines and pads, some mismatched so that
// embedding also moves the reflection.
NetworkAt NetworkOf(bool embedding, int port, int file)
{
    const bool replaced = file == kNetworkReplaced;
    // The phase falls in proportion to frequency: a delay of 2.5e-3 gives -1 radian at 400 MHz.
    // The transmission is the same both ways, while the two reflections differ, so a network used
    // the wrong way round gives other values.
    const auto mismatched = [](double loss, double delay, double reflection) {
        return [=](double mhz) {
            const TComplex t = std::polar(loss, -delay * mhz);
            return std::array<TComplex, 4>{std::polar(reflection, 0.5 + 1e-3 * mhz), t, t,
                                           std::polar(reflection / 2, -0.2)};
        };
    };
    if (file == kNetworkShort)
        return NetworkAt(mismatched(0.85, 2.5e-3, 0.12));
    // Each combination of kind, port and file has a network of its own, so that a file loaded to
    // the wrong port or left from before changes the trace instead of passing unnoticed.
    if (!embedding)
        return port == 0 ? (replaced ? MatchedPad(1.5) : MatchedLine(0.7e-9))
                         : (replaced ? NetworkAt(mismatched(0.9, 3e-3, 0.15)) : MatchedPad(3.0));
    return port == 0 ? (replaced ? MatchedLine(0.5e-9) : NetworkAt(mismatched(0.8, 2e-3, 0.1)))
                     : (replaced ? MatchedPad(2.0) : MatchedLine(0.3e-9));
}

std::string NetworkText(int file)
{
    static constexpr const char* kTexts[] = {"first file", "file replaced on disk", "file short of the sweep",
                                             "empty name", "missing file", "file the reader refuses"};
    // The texts stand in the order of the file kinds' numbers, and the clamp keeps a number
    // outside the list from reading past its end.
    return kTexts[std::clamp(file, 0, kNetworkFiles - 1)];
}

// A lost network is no network: the empty and the missing name are one state.
bool NetworksDiffer(int a, int b) { return std::min(a, int{kNetworkEmpty}) != std::min(b, int{kNetworkEmpty}); }

int CalibrationOf(const TCalibr& cal)
{
    // Without error terms the method means nothing, so this comes first. Only the method at index
    // 0 is looked at, and whatever is neither one-path nor full one-port counts as a response
    // calibration.
    if (!cal.ErrorTerms)
        return kCalibrationNone;
    if (cal.Method[0] == CalMethod::OnePath)
        return kCalibrationOnePath;
    if (cal.Method[0] == CalMethod::Solt1)
        return kCalibrationOnePort;
    return kCalibrationResponse;
}

// The rule of a network file named to a port: a file the reader refuses
// changes nothing; a network lost switches its port off; a port in use is
// simulated anew.
void NetworkLoaded(TChoice& m, const TDrawScope& scope, int c, bool embedding, int port, int file)
{
    if (file == kNetworkRefused)
        return;
    TChannelChoice& ch = m.channels[static_cast<size_t>(c)];
    bool& on = (embedding ? ch.embedding : ch.deembedding)[static_cast<size_t>(port)];
    int& named = (embedding ? ch.embeddingFile : ch.deembeddingFile)[static_cast<size_t>(port)];
    // Kept before the branch below clears the switch: losing the network of a port in use changes
    // the points as much as a new network does. With the port on, a missing file switches it off
    // and recomputes; with the port off, only the name changes.
    const bool inUse = on;
    if (NetworkHeld(file)) {
        named = file;
    } else {
        on = false;
        named = kNetworkEmpty;
    }
    if (inUse)
        PointsChanged(m, scope, c);
}

void AddChannelSettings(std::vector<TSetting>& out, const std::shared_ptr<const TDrawScope>& sp, int c)
{
    // Used only while the settings are built. Rules that need the scope later hold the shared
    // pointer instead, since they outlive this call.
    const TDrawScope& scope = *sp;
    const size_t k = static_cast<size_t>(c);
    const std::string channelName = c == 0 ? "" : "channel " + std::to_string(c + 1) + " ";
    const std::string calculate = "/SCPI/CALCulate" + std::to_string(c + 1);
    // One accessor writes and one reads. Both hold just the channel's index, so the functions
    // below can keep copies of them and use them on whatever choice they are given.
    const auto ch = [k](TChoice& x) -> TChannelChoice& { return x.channels[k]; };
    const auto cch = [k](const TChoice& x) -> const TChannelChoice& { return x.channels[k]; };
    // Counted once, here. The settings fit the program only as long as the channel keeps this
    // number of traces.
    const int traces = ViewOf(c).Measurements().MeasurementCount();

    AddSetting(
        out, channelName + "active trace",
        [cch](const TChoice& a, const TChoice& b) { return cch(a).activeTrace != cch(b).activeTrace; },
        [ch, traces](TChoice& x, TRandom& r) { ch(x).activeTrace = DrawInt(r, 0, traces - 1); },
        [c, cch](const TChoice& x) { ViewOf(c).Measurements().SetActiveMeasurement(cch(x).activeTrace); },
        [cch](const TChoice& x) { return Text(cch(x).activeTrace + 1); },
        [ch, cch](TChoice& m, const TChoice& v) { ch(m).activeTrace = cch(v).activeTrace; });
    AddSetting(
        out, channelName + "port impedance conversion",
        [cch](const TChoice& a, const TChoice& b) { return cch(a).zConversion != cch(b).zConversion; },
        [ch](TChoice& x, TRandom& r) { ch(x).zConversion = DrawBool(r); },
        [c, cch](const TChoice& x) { ViewOf(c).Range().SetZConversion(cch(x).zConversion); },
        [cch](const TChoice& x) { return Text(cch(x).zConversion); },
        [ch, cch, sp, c](TChoice& m, const TChoice& v) {
            // Setting the value already in force recomputes nothing. Without this return the model
            // would mark verdicts as stale and switch off data math where the program left them
            // alone.
            if (ch(m).zConversion == cch(v).zConversion)
                return;
            ch(m).zConversion = cch(v).zConversion;
            PointsChanged(m, *sp, c);
        });
    // Without a folder the file settings are left out. The switches below remain, but in the model
    // they go on only where a port already holds a network.
    const std::string folder = scope.networkFolder;
    for (int port = 0; port < 2 && !folder.empty(); ++port)
        for (const bool embedding : {false, true}) {
            const size_t p = static_cast<size_t>(port);
            const std::string node = calculate + "/FSIMulator/SENDed/" + std::string(embedding ? "PMCircuit" : "DEEMbed")
                                   + "/PORT" + std::to_string(port + 1) + "/USER";
            const auto file = [cch, embedding, p](const TChoice& x) {
                return (embedding ? cch(x).embeddingFile : cch(x).deembeddingFile)[p];
            };
            AddSetting(
                out,
                channelName + (embedding ? "embedding" : "de-embedding") + " file port " + std::to_string(port + 1),
                [file](const TChoice& a, const TChoice& b) { return NetworksDiffer(file(a), file(b)); },
                [ch, embedding, p](TChoice& x, TRandom& r) {
                    (embedding ? ch(x).embeddingFile : ch(x).deembeddingFile)[p] = DrawInt(r, 0, kNetworkFiles - 1);
                },
                [=](const TChoice& x) { LoadNetwork(c, folder, embedding, port, file(x)); },
                [file](const TChoice& x) { return NetworkText(file(x)); },
                [=](TChoice& m, const TChoice& v) { NetworkLoaded(m, *sp, c, embedding, port, file(v)); },
                [=, bus = scope.busText](const TChoice& x) {
                    // The file is written before its name goes over the bus, because the program
                    // reads it when it gets the name. WriteNetworkFile also records the content,
                    // just as on the direct way through LoadNetwork.
                    const int f = file(x);
                    bus(node, "FILename", WriteNetworkFile(folder, c, embedding, port, f), f == kNetworkRefused);
                });
        }
    for (size_t port = 0; port < 2; ++port) {
        const std::string p = " port " + std::to_string(port + 1);
        AddSetting(
            out, channelName + "impedance" + p,
            [cch, port](const TChoice& a, const TChoice& b) { return Differ(cch(a).impedance[port], cch(b).impedance[port]); },
            [ch, port](TChoice& x, TRandom& r) { ch(x).impedance[port] = DrawNumber(r, 10.0, 150.0, 0.5); },
            [c, cch, port](const TChoice& x) {
                ViewOf(c).Range().SetZConvValue(static_cast<int>(port), cch(x).impedance[port]);
            },
            [cch, port](const TChoice& x) { return Text(cch(x).impedance[port]); },
            [ch, cch, port, sp, c](TChoice& m, const TChoice& v) {
                // An impedance that is new is stored in any case, but the points change only while
                // the conversion is on. With it off, lines keep their verdicts and data math is
                // left alone.
                if (NearlyEqualValues(ch(m).impedance[port], cch(v).impedance[port]))
                    return;
                ch(m).impedance[port] = cch(v).impedance[port];
                if (ch(m).zConversion)
                    PointsChanged(m, *sp, c);
            });
        for (const bool embedding : {false, true}) {
            const auto on = [embedding, port](const TChannelChoice& x) {
                return (embedding ? x.embedding : x.deembedding)[port];
            };
            const std::string node = calculate + "/FSIMulator/SENDed/" + std::string(embedding ? "PMCircuit" : "DEEMbed")
                                   + "/PORT" + std::to_string(port + 1);
            AddSetting(
                out, channelName + (embedding ? "embedding" : "de-embedding") + p,
                [cch, on](const TChoice& a, const TChoice& b) { return on(cch(a)) != on(cch(b)); },
                [ch, embedding, port](TChoice& x, TRandom& r) {
                    (embedding ? ch(x).embedding : ch(x).deembedding)[port] = DrawBool(r);
                },
                [c, cch, on, embedding, port](const TChoice& x) {
                    if (embedding)
                        ViewOf(c).Range().SetEmbedding(static_cast<int>(port), on(cch(x)));
                    else
                        ViewOf(c).Range().SetDeembedding(static_cast<int>(port), on(cch(x)));
                },
                [cch, on](const TChoice& x) { return Text(on(cch(x))); },
                // Without its network a port cannot be switched on.
                [ch, cch, on, embedding, port, sp, c](TChoice& m, const TChoice& v) {
                    TChannelChoice& x = ch(m);
                    // This makes the order of steps matter. Switching a port on before its file is
                    // named has no effect, and naming the file later does not switch it on.
                    // Repairs then finds the switch still different from the target and sets it
                    // again.
                    const bool value =
                        on(cch(v)) && NetworkHeld((embedding ? x.embeddingFile : x.deembeddingFile)[port]);
                    if (value == on(x))
                        return;
                    (embedding ? x.embedding : x.deembedding)[port] = value;
                    PointsChanged(m, *sp, c);
                },
                [cch, on, node, bus = scope.busBool](const TChoice& x) { bus(node, "STATe", on(cch(x))); });
        }
    }
    if (!scope.channels[k].planning)
        return;
    // Settings whose setters plan the sweep anew (a pass armed, or started
    // in hold) and keep what the points measured; the segment table's only
    // in a segment sweep.
    const size_t firstPlanning = out.size();
    const bool segments = scope.channels[k].sweepType == kSweepSegm;
    // `points` is false for the averaging settings: they arm a pass but leave the corrected
    // points, and with them the traces, as they are.
    const auto planned = [sp, c](TChoice& m, bool points) {
        m.passArmed = true;
        if (points)
            PointsChanged(m, *sp, c);
    };
    AddSetting(
        out, "IF bandwidth", [cch](const TChoice& a, const TChoice& b) { return cch(a).ifBandwidth != cch(b).ifBandwidth; },
        [ch](TChoice& x, TRandom& r) {
            static constexpr int kBandwidths[] = {100, 1000, 3000, 10000, 30000};
            ch(x).ifBandwidth = kBandwidths[DrawInt(r, 0, 4)];
        },
        [c, cch](const TChoice& x) { ViewOf(c).Range().SetIFBandwidth(cch(x).ifBandwidth); },
        [cch](const TChoice& x) { return Text(cch(x).ifBandwidth); },
        [ch, cch, planned](TChoice& m, const TChoice& v) {
            if (ch(m).ifBandwidth != cch(v).ifBandwidth) {
                ch(m).ifBandwidth = cch(v).ifBandwidth;
                planned(m, true);
            }
        });
    AddSetting(
        out, "point delay", [cch](const TChoice& a, const TChoice& b) { return Differ(cch(a).pointDelay, cch(b).pointDelay); },
        [ch](TChoice& x, TRandom& r) { ch(x).pointDelay = DrawNumber(r, 0.0, 2.0, 0.5); },
        [c, cch](const TChoice& x) { ViewOf(c).Range().SetMeasDelay(cch(x).pointDelay); },
        [cch](const TChoice& x) { return Text(cch(x).pointDelay) + " ms"; },
        [ch, cch, planned](TChoice& m, const TChoice& v) {
            if (ch(m).pointDelay != cch(v).pointDelay) {
                ch(m).pointDelay = cch(v).pointDelay;
                planned(m, true);
            }
        });
    // A segment setting: stored, and in a segment sweep planned anew.
    const auto segmentRule = [planned, segments](auto field) {
        // Built from a pointer to the field, so one body serves switches, whole numbers and
        // numbers with a fraction. Outside a segment sweep the value is stored and no pass is
        // armed.
        return [planned, segments, field](TChoice& m, const TChoice& v) {
            if (m.channels[0].*field == v.channels[0].*field)
                return;
            m.channels[0].*field = v.channels[0].*field;
            if (segments)
                planned(m, true);
        };
    };
    // Counted from 0, so this is the segment the names call 2 and the one ReadChoice reads back.
    // The range needs two segments for it to exist.
    constexpr int kSegment = 1;
    AddSetting(
        out, "segment IF bandwidths",
        [cch](const TChoice& a, const TChoice& b) { return cch(a).segmentIFBandwidthOn != cch(b).segmentIFBandwidthOn; },
        [ch](TChoice& x, TRandom& r) { ch(x).segmentIFBandwidthOn = DrawBool(r); },
        [c, cch](const TChoice& x) { ViewOf(c).Range().SetSegmentListIFBW(cch(x).segmentIFBandwidthOn); },
        [cch](const TChoice& x) { return Text(cch(x).segmentIFBandwidthOn); },
        segmentRule(&TChannelChoice::segmentIFBandwidthOn));
    AddSetting(
        out, "segment 2 IF bandwidth",
        [cch](const TChoice& a, const TChoice& b) { return cch(a).segmentIFBandwidth != cch(b).segmentIFBandwidth; },
        [ch](TChoice& x, TRandom& r) {
            static constexpr int kBandwidths[] = {1000, 3000, 10000, 30000};
            ch(x).segmentIFBandwidth = kBandwidths[DrawInt(r, 0, 3)];
        },
        [c, cch](const TChoice& x) { ViewOf(c).Range().SetSegmentIFBW(kSegment, cch(x).segmentIFBandwidth); },
        [cch](const TChoice& x) { return Text(cch(x).segmentIFBandwidth); },
        segmentRule(&TChannelChoice::segmentIFBandwidth));
    AddSetting(
        out, "segment powers",
        [cch](const TChoice& a, const TChoice& b) { return cch(a).segmentPowerOn != cch(b).segmentPowerOn; },
        [ch](TChoice& x, TRandom& r) { ch(x).segmentPowerOn = DrawBool(r); },
        [c, cch](const TChoice& x) { ViewOf(c).Range().SetSegmentListPower(cch(x).segmentPowerOn); },
        [cch](const TChoice& x) { return Text(cch(x).segmentPowerOn); }, segmentRule(&TChannelChoice::segmentPowerOn));
    AddSetting(
        out, "segment 2 power",
        [cch](const TChoice& a, const TChoice& b) { return Differ(cch(a).segmentPower, cch(b).segmentPower); },
        [ch](TChoice& x, TRandom& r) { ch(x).segmentPower = DrawNumber(r, -30.0, 0.0, 0.5); },
        [c, cch](const TChoice& x) { ViewOf(c).Range().SetSegmentPower(kSegment, cch(x).segmentPower); },
        [cch](const TChoice& x) { return Text(cch(x).segmentPower) + " dBm"; },
        segmentRule(&TChannelChoice::segmentPower));
    AddSetting(
        out, "segment delays",
        [cch](const TChoice& a, const TChoice& b) { return cch(a).segmentDelayOn != cch(b).segmentDelayOn; },
        [ch](TChoice& x, TRandom& r) { ch(x).segmentDelayOn = DrawBool(r); },
        [c, cch](const TChoice& x) { ViewOf(c).Range().SetSegmentListDelay(cch(x).segmentDelayOn); },
        [cch](const TChoice& x) { return Text(cch(x).segmentDelayOn); }, segmentRule(&TChannelChoice::segmentDelayOn));
    AddSetting(
        out, "segment 2 delay",
        [cch](const TChoice& a, const TChoice& b) { return Differ(cch(a).segmentDelay, cch(b).segmentDelay); },
        [ch](TChoice& x, TRandom& r) { ch(x).segmentDelay = DrawNumber(r, 0.0, 2.0, 0.5); },
        [c, cch](const TChoice& x) { ViewOf(c).Range().SetSegmentDelay(kSegment, cch(x).segmentDelay); },
        [cch](const TChoice& x) { return Text(cch(x).segmentDelay) + " ms"; },
        segmentRule(&TChannelChoice::segmentDelay));
    // The six settings just added are the segment ones. Adding or removing one above, or placing
    // another setting between them and this loop, means changing the count too.
    for (size_t s = out.size() - 6; s < out.size(); ++s)
        out[s].file = TSetting::kSegmentFile;
    AddSetting(
        out, "averaging", [cch](const TChoice& a, const TChoice& b) { return cch(a).averaging != cch(b).averaging; },
        [ch](TChoice& x, TRandom& r) { ch(x).averaging = DrawBool(r); },
        [c, cch](const TChoice& x) { ViewOf(c).Range().SetAverageEnabled(cch(x).averaging); },
        [cch](const TChoice& x) { return Text(cch(x).averaging); },
        [ch, cch, planned](TChoice& m, const TChoice& v) {
            if (ch(m).averaging != cch(v).averaging) {
                ch(m).averaging = cch(v).averaging;
                planned(m, false);
            }
        });
    // With averaging off a new factor plans nothing.
    AddSetting(
        out, "averaging factor",
        [cch](const TChoice& a, const TChoice& b) { return cch(a).averageFactor != cch(b).averageFactor; },
        [ch](TChoice& x, TRandom& r) { ch(x).averageFactor = DrawInt(r, 1, 16); },
        [c, cch](const TChoice& x) { ViewOf(c).Range().SetAverageFactor(cch(x).averageFactor); },
        [cch](const TChoice& x) { return Text(cch(x).averageFactor); },
        [ch, cch, planned](TChoice& m, const TChoice& v) {
            if (ch(m).averageFactor == cch(v).averageFactor)
                return;
            ch(m).averageFactor = cch(v).averageFactor;
            if (ch(m).averaging)
                planned(m, false);
        });
    // Covers whatever was added since `firstPlanning`, so a new setting that plans nothing belongs
    // above that mark. ArmsAPass looks only at settings flagged here.
    for (size_t s = firstPlanning; s < out.size(); ++s)
        out[s].plans = true;
}

void AddTraceSettings(std::vector<TSetting>& out, const std::shared_ptr<const TDrawScope>& sp, int c)
{
    const TDrawScope& scope = *sp;
    const TChannelScope& cs = scope.channels[static_cast<size_t>(c)];
    const std::string calculate = "/SCPI/CALCulate" + std::to_string(c + 1);
    const TMeasureList& list = ViewOf(c).Measurements();
    for (size_t i = 0; i < static_cast<size_t>(list.MeasurementCount()); ++i) {
        // The builder is made anew for each trace. The index kept after it lets the loop at the
        // bottom reach this trace's settings and no others.
        TraceSettings t(out, scope, c, i);
        const size_t firstOfTrace = out.size();
        // The parameter: a format it does not allow is replaced, and from an
        // absolute receiver's with the time domain and conversion off.
        TSetting& parameter = t.Add<int>(
            "parameter", &TTraceChoice::measMode,
            [](TRandom& r, const TTraceChoice&) {
                static constexpr int kModes[] = {kMeasS11, kMeasS21, kMeasAbsA, kMeasAbsB, kMeasAbsR};
                return kModes[DrawInt(r, 0, 4)];
            },
            [](TMeasurement& m, int mode) { m.SetMeasMode(mode); },
            [](TTraceChoice& m, int mode) {
                if (mode == m.measMode)
                    return;
                m.measMode = mode;
                // The time domain and the conversion go off here only along with a refused format.
                // A trace with a format that only S11 takes gets Log Mag on the way to Abs A and
                // loses all three switches; one already in Log Mag keeps them, since that format
                // is allowed there.
                if (!FormatAllowed(m, m.format)) {
                    if (SParameter(mode)) {
                        m.format = m.conversionOn ? kFormatLinMag : kFormatLogMag;
                    } else {
                        m.transform = m.gating = m.conversionOn = false;
                        m.format = kFormatLogMag;
                    }
                }
                Recomputed(m);
            });
        // Set directly and not through Bus: the node carries the trace's number, so no trace is
        // selected and the active one stays. The plain rule therefore holds over the bus as well.
        parameter.applyOverBus = [c, i, calculate, bus = scope.busText](const TChoice& x) {
            bus(calculate + "/PARameter" + std::to_string(i + 1), "DEFine",
                ModeText(TraceSettings::Of(x, c, i).measMode), false);
        };
        // Switched on, it replaces a format it does not allow with Lin Mag.
        TSetting& conversion = t.Add<bool>(
            "conversion", &TTraceChoice::conversionOn, [](TRandom& r, const TTraceChoice&) { return DrawBool(r); },
            [](TMeasurement& m, bool on) { m.SetConversionOn(on); },
            [](TTraceChoice& m, bool on) {
                if (on == m.conversionOn)
                    return;
                m.conversionOn = on;
                if (on && !FormatAllowed(m, m.format))
                    m.format = kFormatLinMag;
            });
        t.Bus(conversion, "/CONVersion", [c, i, bus = scope.busBool](const std::string& node, const TChoice& x) {
            bus(node, "STATe", TraceSettings::Of(x, c, i).conversionOn);
        });
        TSetting& conversionType = t.Add<int>("conversion type", &TTraceChoice::conversionType,
                                              [](TRandom& r, const TTraceChoice&) { return DrawInt(r, 0, 3); },
                                              [](TMeasurement& m, int type) { m.SetConversionType(type); });
        t.Bus(conversionType, "/CONVersion", [c, i, bus = scope.busText](const std::string& node, const TChoice& x) {
            // In the order of the types 0 to 3, the range the draw uses.
            static constexpr const char* kTypes[] = {"IMP", "ADM", "INV", "CONJ"};
            bus(node, "FUNCtion", kTypes[TraceSettings::Of(x, c, i).conversionType], false);
        });
        if (cs.timeDomain) {
            // Switched either way it deletes the trace's markers; on, it
            // replaces a format it does not allow with Log Mag. A trace that
            // cannot carry it stores off.
            TSetting& transform = t.Add<bool>(
                "transform", &TTraceChoice::transform, [](TRandom& r, const TTraceChoice&) { return DrawBool(r); },
                [](TMeasurement& m, bool on) { m.SetEnableTransform(on); },
                [cs](TTraceChoice& m, bool on) {
                    // A request to switch on becomes off where the trace cannot carry the time
                    // domain, so the comparison that follows may find no change and leave the
                    // markers alone.
                    on = on && TimeDomainAllowed(cs, m.measMode);
                    if (on == m.transform)
                        return;
                    // The markers go only on a real change. A marker set before the transform is
                    // switched is lost and has to be set again, which Repairs finds by comparing
                    // the model with the target.
                    m.transform = on;
                    m.marker = -1;
                    m.referenceMarker = false;
                    if (on && !FormatAllowed(m, m.format))
                        m.format = kFormatLogMag;
                });
            t.Bus(transform, "/TRANsform/TIME", [c, i, bus = scope.busBool](const std::string& node, const TChoice& x) {
                bus(node, "STATe", TraceSettings::Of(x, c, i).transform);
            });
            TSetting& gate = t.Add<bool>(
                "gate", &TTraceChoice::gating, [](TRandom& r, const TTraceChoice&) { return DrawBool(r); },
                [](TMeasurement& m, bool on) { m.SetEnableGating(on); },
                [cs](TTraceChoice& m, bool on) {
                    on = on && TimeDomainAllowed(cs, m.measMode);
                    if (on == m.gating)
                        return;
                    m.gating = on;
                    // Unlike the transform, the gate keeps the markers, and it replaces the format
                    // only where Log Mag itself is allowed. Otherwise the trace stays in the
                    // format it has.
                    if (on && !FormatAllowed(m, m.format) && FormatAllowed(m, kFormatLogMag))
                        m.format = kFormatLogMag;
                });
            t.Bus(gate, "/FILTer/GATE/TIME", [c, i, bus = scope.busBool](const std::string& node, const TChoice& x) {
                bus(node, "STATe", TraceSettings::Of(x, c, i).gating);
            });
            // A gate may shrink to nothing, hence the width of 0. The transform window below is
            // kept at least 2 ns wide.
            t.AddWindow("gate window", &TTraceChoice::gateStart, &TTraceChoice::gateStop,
                        &TTimeDomainSettings::GatingStop, 0.0, &TMeasurement::SetGatingStart,
                        &TMeasurement::SetGatingStop);
            t.Add<int>("gate type", &TTraceChoice::gateType, [](TRandom& r, const TTraceChoice&) { return DrawInt(r, 0, 1); },
                       [](TMeasurement& m, int type) { m.SetGatingType(type); });
            t.Add<int>("gate shape", &TTraceChoice::gateShape,
                       [](TRandom& r, const TTraceChoice&) { return DrawInt(r, 0, 3); },
                       [](TMeasurement& m, int shape) { m.SetGatingShape(shape); });
            t.AddWindow("transform window", &TTraceChoice::transformStart, &TTraceChoice::transformStop,
                        &TTimeDomainSettings::TransformStop, 2e-9, &TMeasurement::SetTransformStart,
                        &TMeasurement::SetTransformStop);
            t.Add<int>("response type", &TTraceChoice::responseType,
                       [](TRandom& r, const TTraceChoice&) { return DrawInt(r, 0, 2); },
                       [](TMeasurement& m, int type) { m.SetResponseType(type); });
            // Drawn as a whole number of thousandths: 6543 gives 6.543, and the range runs from 0
            // to 13 with both ends possible.
            t.Add<double>("beta", &TTraceChoice::beta,
                          [](TRandom& r, const TTraceChoice&) { return DrawInt(r, 0, 13000) / 1000.0; },
                          [](TMeasurement& m, double beta) { m.SetBeta(beta); });
        }
        // Makes the function that Bus calls for a plain number, given the property's name and the
        // field. The three settings that need no translation of their value share it.
        const auto number = [c, i, bus = scope.busNumber](const char* property, double TTraceChoice::*field) {
            return [=](const std::string& node, const TChoice& x) { bus(node, property, TraceSettings::Of(x, c, i).*field); };
        };
        t.Bus(t.Add<double>("phase offset", &TTraceChoice::phaseOffset,
                            [](TRandom& r, const TTraceChoice&) { return DrawNumber(r, -360.0, 360.0, 0.25); },
                            [](TMeasurement& m, double degrees) { m.SetPhaseOffset(degrees); }),
              "/CORRection/OFFSet", number("PHASe", &TTraceChoice::phaseOffset));
        // Up to 3 ns either way in steps of 1 ps.
        t.Bus(t.Add<double>("electrical delay", &TTraceChoice::electricalDelay,
                            [](TRandom& r, const TTraceChoice&) { return DrawNumber(r, -3e-9, 3e-9, 1e-12); },
                            [](TMeasurement& m, double seconds) { m.SetElectricalDelay(seconds); }),
              "/CORRection/EDELay", number("TIME", &TTraceChoice::electricalDelay));
        t.Bus(t.Add<bool>("smoothing", &TTraceChoice::smoothing,
                          [](TRandom& r, const TTraceChoice&) { return DrawBool(r); },
                          [](TMeasurement& m, bool on) { m.SetSmoothing(on); }),
              "/SMOothing", [c, i, bus = scope.busBool](const std::string& node, const TChoice& x) {
                  bus(node, "STATe", TraceSettings::Of(x, c, i).smoothing);
              });
        t.Bus(t.Add<double>("smoothing aperture", &TTraceChoice::aperture,
                            [](TRandom& r, const TTraceChoice&) { return DrawNumber(r, 0.5, 20.0, 0.5); },
                            [](TMeasurement& m, double percent) { m.SetSmoAperture(percent); }),
              "/SMOothing", number("APERture", &TTraceChoice::aperture));
        // Only an existing memory becomes active; data math without a
        // memory to work with goes off.
        t.Add<int>(
            "active memory", &TTraceChoice::activeMemory,
            [](TRandom& r, const TTraceChoice& x) {
                // Without memories the upper end would be -1; holding it at 0 keeps the range
                // valid, and 0 is then drawn each time.
                return DrawInt(r, 0, std::max(static_cast<int>(x.memories.size()) - 1, 0));
            },
            [](TMeasurement& m, int index) { m.Memories()->SetActiveMemory(index); },
            [](TTraceChoice& m, int index) {
                // An index past the end picks the last memory: 5 with two memories becomes 1. With
                // none it becomes 0, which MathAvailable then turns down because the list is
                // empty.
                index = std::clamp(index, 0, std::max(static_cast<int>(m.memories.size()) - 1, 0));
                if (index == m.activeMemory)
                    return;
                m.activeMemory = index;
                // The new memory may hold another parameter or another sweep, in which case data
                // math goes off even though a memory is active.
                Recomputed(m);
            });
        t.Bus(t.Add<int>(
                  "data math", &TTraceChoice::dataMath, [](TRandom& r, const TTraceChoice&) { return DrawInt(r, 0, 4); },
                  [](TMeasurement& m, int code) { m.SetDataMath(code); },
                  [](TTraceChoice& m, int code) { m.dataMath = MathAvailable(m) ? code : static_cast<int>(kMathOff); }),
              "/MATH", [c, i, bus = scope.busText](const std::string& node, const TChoice& x) {
                  // In the order of the codes 0 to 4 that the draw gives. A drawn code may still
                  // end as off in the model, when the trace has no memory to work with.
                  static constexpr const char* kMath[] = {"DIV", "MULT", "SUBT", "ADD", "NORM"};
                  bus(node, "FUNCtion", kMath[TraceSettings::Of(x, c, i).dataMath], false);
              });
        // A format the trace does not allow is refused.
        t.Bus(t.Add<int>(
                  "format", &TTraceChoice::format, [](TRandom& r, const TTraceChoice& x) { return DrawFormat(r, x); },
                  [](TMeasurement& m, int format) { m.SetTraceFormat(format); },
                  [](TTraceChoice& m, int format) {
                      if (FormatAllowed(m, format))
                          m.format = format;
                  }),
              "", [c, i, bus = scope.busText](const std::string& node, const TChoice& x) {
                  static constexpr const char* kFormats[] = {"MLOG", "PHAS", "UPH",  "GDEL", "SWR",  "REAL",
                                                             "IMAG", "MLIN", "SLIN", "SLOG", "SCOM", "SMIT",
                                                             "SADM", "PLIN", "PLOG", "POL"};
                  bus(node, "FORMat", kFormats[TraceSettings::Of(x, c, i).format], false);
              });
        // A marker tracking a search: the search key, then tracking; plain,
        // tracking off where it stands.
        t.Add<int>(
            "marker", &TTraceChoice::marker,
            [](TRandom& r, const TTraceChoice&) {
                // Draws -1, 0 or 1 with equal chance: no tracking, or one of the two searches.
                const int k = DrawInt(r, -1, static_cast<int>(std::size(kTrackedSearches)) - 1);
                return k < 0 ? -1 : kTrackedSearches[k];
            },
            [](TMeasurement& m, int search) {
                // Switching tracking off where no marker exists must not create one, which
                // FirstMarker would do.
                if (!m.Markers()->GetMarker(0) && search < 0)
                    return;
                TMarker& marker = FirstMarker(m);
                if (search >= 0)
                    marker.SetSearchAndRun(search);
                marker.SetTracking(search >= 0);
            });
        // The reference marker where the first marker stands, or none.
        t.Add<bool>(
            "reference marker", &TTraceChoice::referenceMarker, [](TRandom& r, const TTraceChoice&) { return DrawBool(r); },
            [](TMeasurement& m, bool on) {
                TMarkerList& markers = *m.Markers();
                if (!on) {
                    markers.SetEnableReference(false);
                    return;
                }
                FirstMarker(m).MarkerToReferenceMarker();
            });
        // A trace with no limits prepared in the scope gets default ones, so the index is never
        // used past the end of the list.
        const TTraceLimits limits = cs.limits.size() > i ? cs.limits[i] : TTraceLimits{};
        // Its level held to the value limits of the format in force.
        TSetting& limit = t.Add<int>(
            "limit line", &TTraceChoice::limitType,
            [limits](TRandom& r, const TTraceChoice&) { return limits.type[static_cast<size_t>(DrawInt(r, 0, 1))]; },
            [](TMeasurement&, int) {});
        // One segment over the sweep, made by the setters the table's keys call.
        limit.apply = [c, i, limits](const TChoice& x) {
            const TTraceChoice& v = TraceSettings::Of(x, c, i);
            TLimitLine& line = *TraceOf(c, i).LimitLine();
            // The line is emptied and given one segment before anything is set, as every later
            // call addresses segment 0. The result thus does not depend on what the line held
            // before.
            line.Clear();
            line.InsertSegment(0);
            line.SetEndArgument(0, limits.last);
            line.SetBegArgument(0, limits.first);
            line.SetBegValue(0, v.limitLevel);
            line.SetEndValue(0, v.limitLevel);
            line.SetLimitType(0, static_cast<uint8_t>(v.limitType));
        };
        limit.differs = [c, i](const TChoice& a, const TChoice& b) {
            return TraceSettings::Of(a, c, i).limitType != TraceSettings::Of(b, c, i).limitType
                || Differ(TraceSettings::Of(a, c, i).limitLevel, TraceSettings::Of(b, c, i).limitLevel);
        };
        limit.draw = [c, i, limits](TChoice& x, TRandom& r) {
            // One index picks both, so a type goes with the level placed for it. Drawing them
            // apart could pair the upper limit with the level meant for the lower one.
            const size_t k = static_cast<size_t>(DrawInt(r, 0, 1));
            TraceSettings::Of(x, c, i).limitType = limits.type[k];
            TraceSettings::Of(x, c, i).limitLevel = limits.level[k];
        };
        // Its setters test it whatever the switch.
        limit.rule = [c, i](TChoice& m, const TChoice& v) {
            TTraceChoice& t = TraceSettings::Of(m, c, i);
            t.limitType = TraceSettings::Of(v, c, i).limitType;
            // Held to the format the model has at this moment, and not adjusted when the format
            // changes later. A level set before a format step can thus differ from the same level
            // set after it.
            t.limitLevel = HeldToFormat(t.format, TraceSettings::Of(v, c, i).limitLevel);
            t.limitVerdictShown = true;
        };
        limit.text = [c, i](const TChoice& x) {
            const TTraceChoice& t = TraceSettings::Of(x, c, i);
            return std::string(t.limitType == kLimitMax ? "max " : "min ") + Text(t.limitLevel);
        };
        // Settings with such a mark are also passed over by the last loop of this function, since
        // a line's own setters change none of the trace's values.
        limit.file = TSetting::kLimitFile;
        TSetting& ripple = t.Add<double>(
            "ripple limit", &TTraceChoice::rippleLimit,
            [limits](TRandom& r, const TTraceChoice&) { return limits.ripple[static_cast<size_t>(DrawInt(r, 0, 1))]; },
            [](TMeasurement& m, double limit) { m.RippleLine()->SetRippleLimit(0, limit); },
            [](TTraceChoice& m, double limit) {
                m.rippleLimit = HeldToFormat(m.format, limit);
                m.rippleVerdictShown = true;
            });
        ripple.file = TSetting::kRippleFile;
        // A test switched on tests at once; switched off, the verdict stays.
        TSetting& limitTest = t.Add<bool>(
            "limit test", &TTraceChoice::limitTest, [](TRandom& r, const TTraceChoice&) { return DrawBool(r); },
            [](TMeasurement& m, bool on) { m.SetLimitTest(on); },
            [](TTraceChoice& m, bool on) {
                m.limitTest = on;
                // Switching on makes the verdict current; switching off leaves the flag as it was,
                // so a current verdict stays current until the values change.
                m.limitVerdictShown = m.limitVerdictShown || on;
            });
        limitTest.file = TSetting::kLimitFile;
        t.Bus(limitTest, "/LIMit", [c, i, bus = scope.busBool](const std::string& node, const TChoice& x) {
            bus(node, "STATe", TraceSettings::Of(x, c, i).limitTest);
        });
        TSetting& rippleTest = t.Add<bool>(
            "ripple test", &TTraceChoice::rippleTest, [](TRandom& r, const TTraceChoice&) { return DrawBool(r); },
            [](TMeasurement& m, bool on) { m.SetRippleTest(on); },
            [](TTraceChoice& m, bool on) {
                m.rippleTest = on;
                m.rippleVerdictShown = m.rippleVerdictShown || on;
            });
        rippleTest.file = TSetting::kRippleFile;
        t.Bus(rippleTest, "/RLIMit", [c, i, bus = scope.busBool](const std::string& node, const TChoice& x) {
            bus(node, "STATe", TraceSettings::Of(x, c, i).rippleTest);
        });
        // What changes the values the trace shows leaves a line whose test
        // is off with the verdict of the values before; markers and lines
        // change none.
        for (size_t k = firstOfTrace; k < out.size(); ++k) {
            TSetting& s = out[k];
            // The name ends with "marker" for both the marker and the reference marker, which is
            // why the text is matched from its end. Renaming either one would put it among the
            // settings that make verdicts stale.
            if (s.name.ends_with("marker") || s.file != TSetting::kNoFile)
                continue;
            // Takes the old rule by value. The result is stored in the same place the old rule
            // came from, and a reference to that place would make the new rule call itself without
            // end.
            const auto shown = [c, i](std::function<void(TChoice&, const TChoice&)> rule) {
                return [c, i, rule](TChoice& m, const TChoice& v) {
                    rule(m, v);
                    ValuesChanged(TraceSettings::Of(m, c, i));
                };
            };
            s.rule = shown(s.rule);
            // A missing bus rule must stay empty: StepTo tests for it to choose the plain rule,
            // and a wrapper round an empty function would pass that test and throw when called.
            if (s.busRule)
                s.busRule = shown(s.busRule);
        }
    }
}

} // namespace

// The name comes back for every kind, but only the kinds that hold a network and the refused one
// put a file on disk. For the empty and the missing kind the name alone is the point. Writing
// again under a name replaces the file, which is how the first file becomes the replaced one.
std::string WriteNetworkFile(const std::string& folder, int channel, bool embedding, int port, int file)
{
    const std::string name = NetworkName(folder, channel, embedding, port, file);
    if (NetworkHeld(file)) {
        // In MHz. The short file ends at 400 where the others reach 1300, so a sweep going higher
        // runs past its last point.
        const double last = file == kNetworkShort ? 400.0 : 1300.0;
        WriteNetwork(name, FrequencyGrid(0.3, last, 5.0), NetworkOf(embedding, port, file));
        // Recorded under the name without its folder, because ReadChoice looks it up the same way.
        WrittenNetworks()[BaseName(name)] = file;
    } else if (file == kNetworkRefused) {
        // Touchstone files state their units and format in a line that starts with "#". This one
        // has a comment and a data row but no such line.
        std::ofstream(name) << "! no option line\n1e6 0 0 1 0 1 0 0 0\n";
    }
    return name;
}

void LoadNetwork(int channel, const std::string& folder, bool embedding, int port, int file)
{
    const std::string name = WriteNetworkFile(folder, channel, embedding, port, file);
    // Only FileError is swallowed, as the kinds drawn include files that cannot be read. Anything
    // else thrown still reaches the caller.
    try {
        if (embedding)
            ViewOf(channel).Range().LoadEmbeddingFile(port, name);
        else
            ViewOf(channel).Range().LoadDeembeddingFile(port, name);
    } catch (const FileError&) {
        // The reader refuses it: the rule says nothing changes.
    }
}

void AllRecomputed(TChoice& model, const TDrawScope& scope) { CorrectionChanged(model, scope); }

// The model's side of a recall, after which both lines have been tested whatever their switches.
// RecomputeAll(true) does the same to the program.
void AllTested(TChoice& model)
{
    for (TChannelChoice& ch : model.channels)
        for (TTraceChoice& t : ch.traces)
            t.limitVerdictShown = t.rippleVerdictShown = true;
}

void WithoutStaleVerdicts(TChannelReading& a, TChannelReading& b, const TChoice& aState, const TChoice& bState)
{
    // Runs on over both channels and does not start again at the second, as a reading made by
    // ReadBoth holds the traces in one list.
    size_t k = 0;
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < aState.channels[c].traces.size(); ++i, ++k) {
            const TTraceChoice& x = aState.channels[c].traces[i];
            const TTraceChoice& y = bState.channels[c].traces[i];
            for (TChannelReading* r : {&a, &b}) {
                if (k >= r->size())
                    continue;
                // A verdict that is stale in either state is removed from both readings. Clearing
                // it on one side only would leave an empty list against a filled one, which
                // ReadingDifference reports.
                if (!x.limitVerdictShown || !y.limitVerdictShown)
                    (*r)[k].limitVerdict.clear();
                if (!x.rippleVerdictShown || !y.rippleVerdictShown)
                    (*r)[k].rippleVerdict.clear();
            }
        }
}

bool MathAvailable(const TTraceChoice& t)
{
    // The index is checked before it is used: with no memories the active index is still 0, and
    // that must answer false. Beyond that, a memory counts only if it has this sweep's points and
    // the parameter the trace shows now.
    if (t.activeMemory < 0 || static_cast<size_t>(t.activeMemory) >= t.memories.size())
        return false;
    const TMemoryChoice& m = t.memories[static_cast<size_t>(t.activeMemory)];
    return m.ofThisSweep && m.measMode == t.measMode;
}

std::vector<TSetting> ChannelSettings(const TDrawScope& scope)
{
    // The rules keep what they read of the scope.
    const auto sp = std::make_shared<const TDrawScope>(scope);
    // The order counts, because ReachSteps and Repairs follow it. Corrections come first, then for
    // each channel its own settings before its traces'. Network files come before the switches
    // that need them, and a trace's parameter, conversion and transform come before its format and
    // markers, which they may change.
    std::vector<TSetting> out;
    // Without a file for the response calibration the whole setting is left out, as it would have
    // nothing to load.
    if (!scope.calibrationFiles[kCalibrationResponse].empty())
        AddSetting(
            out, "user calibration",
            [](const TChoice& a, const TChoice& b) { return a.calibration != b.calibration; },
            [](TChoice& c, TRandom& r) { c.calibration = DrawInt(r, 0, kCalibrations - 1); },
            [files = scope.calibrationFiles](const TChoice& c) {
                if (c.calibration == kCalibrationNone)
                    CalibratorModule->ClearUserCalibration();
                else
                    CalibratorModule->LoadUserCalibration(files[static_cast<size_t>(c.calibration)]);
            },
            [](const TChoice& c) {
                static constexpr const char* kTexts[] = {"cleared", "response", "full one-port", "one-path two-port"};
                return std::string(kTexts[c.calibration]);
            },
            // Terms loaded or cleared in force correct every channel's points anew.
            [sp](TChoice& m, const TChoice& v) {
                // Loading the same kind of calibration again counts as a change, since the terms
                // are put in force anew. Clearing when nothing was loaded does not.
                const bool change = v.calibration != kCalibrationNone || m.calibration != kCalibrationNone;
                m.calibration = v.calibration;
                if (change && !m.userCorrectionOff)
                    CorrectionChanged(m, *sp);
            });
    // The setting says whether the correction is off and the bus whether it is on, so the value is
    // inverted on its way to the bus. The system correction below does the same.
    AddSetting(
        out, "user correction off",
        [](const TChoice& a, const TChoice& b) { return a.userCorrectionOff != b.userCorrectionOff; },
        [](TChoice& c, TRandom& r) { c.userCorrectionOff = DrawBool(r); },
        [](const TChoice& c) { CalibratorModule->SetUserCorrectionOff(c.userCorrectionOff); },
        [](const TChoice& c) { return Text(c.userCorrectionOff); },
        [sp](TChoice& m, const TChoice& v) {
            if (m.userCorrectionOff == v.userCorrectionOff)
                return;
            m.userCorrectionOff = v.userCorrectionOff;
            // The switch always takes the new value, but without a user calibration there is
            // nothing to apply or leave out, so the points stay.
            if (m.calibration != kCalibrationNone)
                CorrectionChanged(m, *sp);
        },
        [bus = scope.busBool](const TChoice& c) { bus("/SCPI/SENSe1/CORRection", "STATe", !c.userCorrectionOff); });
    AddSetting(
        out, "system correction off",
        [](const TChoice& a, const TChoice& b) { return a.systemCorrectionOff != b.systemCorrectionOff; },
        [](TChoice& c, TRandom& r) { c.systemCorrectionOff = DrawBool(r); },
        [](const TChoice& c) { CalibratorModule->SetSystemCorrectionOff(c.systemCorrectionOff); },
        [](const TChoice& c) { return Text(c.systemCorrectionOff); },
        [sp](TChoice& m, const TChoice& v) {
            if (m.systemCorrectionOff == v.systemCorrectionOff)
                return;
            m.systemCorrectionOff = v.systemCorrectionOff;
            // Unlike the user correction, this one recomputes both channels at each change,
            // whatever user calibration is loaded.
            CorrectionChanged(m, *sp);
        },
        [bus = scope.busBool](const TChoice& c) { bus("/SCPI/SYSTem/CORRection", "STATe", !c.systemCorrectionOff); });
    out.back().stored = false;
    AddSetting(
        out, "active channel", [](const TChoice& a, const TChoice& b) { return a.activeChannel != b.activeChannel; },
        [](TChoice& c, TRandom& r) { c.activeChannel = DrawInt(r, 0, 1); },
        [](const TChoice& c) { MainFrm->SetActiveChannel(c.activeChannel); },
        [](const TChoice& c) { return Text(c.activeChannel + 1); },
        [](TChoice& m, const TChoice& v) { m.activeChannel = v.activeChannel; });
    // A port impedance conversion in force is simulated anew.
    AddSetting(
        out, "system impedance", [](const TChoice& a, const TChoice& b) { return Differ(a.systemZ0, b.systemZ0); },
        [](TChoice& c, TRandom& r) { c.systemZ0 = DrawNumber(r, 10.0, 150.0, 0.5); },
        [](const TChoice& c) { CalKitsModule->SetSystemZ0(c.systemZ0); },
        [](const TChoice& c) { return Text(c.systemZ0) + " ohm"; },
        [sp](TChoice& m, const TChoice& v) {
            if (NearlyEqualValues(m.systemZ0, v.systemZ0))
                return;
            m.systemZ0 = v.systemZ0;
            for (int c = 0; c < 2; ++c) {
                // Only a channel that converts its port impedances is simulated anew, yet the
                // traces of both channels count as changed, so lines with their test off lose
                // their current verdict everywhere.
                if (m.channels[static_cast<size_t>(c)].zConversion)
                    PointsChanged(m, *sp, c);
                // A conversion refers to it too.
                for (TTraceChoice& t : m.channels[static_cast<size_t>(c)].traces)
                    ValuesChanged(t);
            }
        });
    out.back().stored = false;
    for (int c = 0; c < 2; ++c) {
        AddChannelSettings(out, sp, c);
        AddTraceSettings(out, sp, c);
    }
    return out;
}

// Reads the state from the program itself, so it can check what the rules predicted. The verdict
// flags and passArmed are not filled in and keep their defaults; these are known to the model
// alone.
TChoice ReadChoice()
{
    TChoice x;
    for (int c = 0; c < 2; ++c) {
        TChannelChoice& ch = x.channels[static_cast<size_t>(c)];
        const TRangeView& view = ViewOf(c);
        const TRange& range = view.Range();
        const RangeParam& p = range.Params();
        ch.activeTrace = view.Measurements().ActiveMeasurement();
        ch.zConversion = p.ZConvEnabled;
        ch.impedance = {p.ZConvValue[0], p.ZConvValue[1]};
        ch.deembedding = {p.DeembEnabled[0], p.DeembEnabled[1]};
        ch.embedding = {p.EmbEnabled[0], p.EmbEnabled[1]};
        for (int port = 0; port < 2; ++port) {
            // Turns a file name back into a kind. A name that was never written here counts as
            // missing, which NetworksDiffer treats like no name at all; a known name gives the
            // content last written under it, not necessarily the one the program loaded.
            const auto file = [](const std::string& name) {
                if (name.empty())
                    return static_cast<int>(kNetworkEmpty);
                const auto written = WrittenNetworks().find(BaseName(name));
                return written == WrittenNetworks().end() ? static_cast<int>(kNetworkMissing) : written->second;
            };
            ch.deembeddingFile[static_cast<size_t>(port)] = file(range.DeembeddingFileName(port));
            ch.embeddingFile[static_cast<size_t>(port)] = file(range.EmbeddingFileName(port));
        }
        ch.ifBandwidth = p.CommonIFBW;
        ch.pointDelay = p.CommonDelay;
        ch.averaging = p.AverageEnabled;
        ch.averageFactor = p.AverageFactor;
        ch.segmentIFBandwidthOn = p.SegmentListIFBW;
        ch.segmentPowerOn = p.SegmentListPower;
        ch.segmentDelayOn = p.SegmentListDelay;
        // With fewer than two segments there is nothing to read, and the three values keep their
        // defaults.
        if (range.GetSegmentCount() > 1) {
            const Segment& s = range.Segments()[1];
            ch.segmentIFBandwidth = s.IFBW;
            ch.segmentPower = s.Power;
            ch.segmentDelay = s.Delay;
        }
        for (int i = 0; i < view.Measurements().MeasurementCount(); ++i) {
            const TMeasurement& trace = TraceOf(view, static_cast<size_t>(i));
            const TTraceSettings& s = trace.Settings();
            TTraceChoice t;
            t.measMode = s.MeasMode;
            t.format = s.TraceFormat;
            t.phaseOffset = s.PhaseOffset;
            t.electricalDelay = s.ElectricalDelay;
            t.conversionOn = s.ConversionOn;
            t.conversionType = s.ConversionType;
            t.smoothing = s.Smoothing;
            t.aperture = s.SmoAperture;
            t.dataMath = s.DataMath;
            t.activeMemory = trace.Memories()->ActiveMemory();
            t.transform = s.EnableTransform;
            t.gating = s.EnableGating;
            t.gateStart = s.GatingStart;
            t.gateStop = s.GatingStop;
            t.gateType = s.GatingType;
            t.gateShape = s.GatingShape;
            t.transformStart = s.TransformStart;
            t.transformStop = s.TransformStop;
            t.responseType = s.ResponseType;
            t.beta = s.Beta;
            const TMarkerList& markers = *trace.Markers();
            const TMarker* first = markers.GetMarker(0);
            // No marker and a marker that does not track both read as -1, as the setting for the
            // marker does not tell them apart either.
            t.marker = first && first->Tracking ? first->MarkerSearch : -1;
            t.referenceMarker = markers.EnableReference;
            const TLimitLine& limit = *trace.LimitLine();
            // Segment 0 is the one segment that PlaceLimits and the limit line's setting create.
            // Its begin value stands for the whole line, since both ends are set to the same
            // level.
            t.limitType = limit.GetLimitType(0);
            t.limitLevel = limit.GetBegValue(0);
            t.rippleLimit = trace.RippleLine()->GetRippleLimit(0);
            t.limitTest = s.LimitTest;
            t.rippleTest = s.RippleTest;
            const TMemoryList& memories = *trace.Memories();
            for (int m = 0; m < memories.MemoryCount(); ++m) {
                const TMemoryTrace& memory = *memories.GetMemoryTrace(m);
                const RangeParam& q = memory.Range().Params();
                // A memory belongs to this sweep when it has as many points and the same sweep
                // mode as the range now. MathAvailable depends on this.
                t.memories.push_back({memory.MeasMode(), memory.PointCount() == range.PointCount()
                                                             && q.SweepMode == p.SweepMode});
            }
            ch.traces.push_back(t);
        }
    }
    x.userCorrectionOff = CalibratorModule && CalibratorModule->UserCorrectionOff();
    x.systemCorrectionOff = CalibratorModule && CalibratorModule->SystemCorrectionOff();
    x.calibration = CalibratorModule ? CalibrationOf(CalibratorModule->GetUserCalibration()) : kCalibrationNone;
    x.activeChannel = MainFrm ? MainFrm->ActiveViewIndex : 0;
    x.systemZ0 = CurrentSystemZ0();
    return x;
}

TChoice DrawChoice(const TChoice& from, const std::vector<TSetting>& settings, const TDrawScope& scope, int count,
                   TRandom& random)
{
    // Starting from a copy keeps each setting that is not drawn at its present value, so the
    // target differs from `from` in few places.
    TChoice to = from;
    std::vector<size_t> order(settings.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::shuffle(order.begin(), order.end(), random);
    // Taking the front of a shuffled list means no setting is drawn twice. A count above the
    // number of settings draws them all.
    for (size_t k = 0; k < order.size() && k < static_cast<size_t>(count); ++k)
        settings[order[k]].draw(to, random);
    for (size_t c = 0; c < 2; ++c) {
        TChannelChoice& ch = to.channels[c];
        for (TTraceChoice& t : ch.traces) {
            // No state of its own: the time domain off where the trace
            // cannot carry it, a format it allows, data math with a memory.
            if (!TimeDomainAllowed(scope.channels[c], t.measMode))
                t.transform = t.gating = false;
            if (!FormatAllowed(t, t.format))
                t.format = DrawFormat(random, t);
            if (!MathAvailable(t))
                t.dataMath = kMathOff;
            // Comes after the format is settled, because the limits depend on it. A format
            // replaced just above would otherwise leave a level outside its range, which the
            // program could not hold and the steps could not reach.
            t.limitLevel = HeldToFormat(t.format, t.limitLevel);
            t.rippleLimit = HeldToFormat(t.format, t.rippleLimit);
        }
        // A lost network switches its simulation off; a refused file is no state.
        for (size_t port = 0; port < 2; ++port) {
            // Pairs the drawn kind, by pointer so that it can be changed, with the one before. A
            // refused file leaves the port as it was, so the target takes over the earlier kind.
            for (auto [file, previous] : {std::pair{&ch.deembeddingFile[port], from.channels[c].deembeddingFile[port]},
                                          std::pair{&ch.embeddingFile[port], from.channels[c].embeddingFile[port]}})
                if (*file == kNetworkRefused)
                    *file = previous;
            // After the refused kind has been replaced, so the switch is judged by the network the
            // port will really have.
            ch.deembedding[port] = ch.deembedding[port] && NetworkHeld(ch.deembeddingFile[port]);
            ch.embedding[port] = ch.embedding[port] && NetworkHeld(ch.embeddingFile[port]);
        }
    }
    return to;
}

TStep StepTo(const TSetting& s, const TChoice& value, bool overBus, const std::string& note)
{
    // Asking for the bus is only a wish: a setting without a way over the bus is applied directly,
    // and its text then does not mention the bus. The value is copied into both functions, so a
    // step stays valid after the choice it came from is gone.
    const bool bus = overBus && s.applyOverBus;
    return {s.name + " " + s.text(value) + note + (bus ? " over the bus" : ""),
            [apply = bus ? s.applyOverBus : s.apply, value] { apply(value); },
            [rule = bus && s.busRule ? s.busRule : s.rule, value](TChoice& m) { rule(m, value); }};
}

std::vector<TStep> StepsBetween(const TChoice& from, const TChoice& to, const std::vector<TSetting>& settings,
                                TRandom& random)
{
    std::vector<std::vector<TStep>> runs;
    for (const TSetting& s : settings) {
        if (!s.differs(from, to))
            continue;
        std::vector<TStep> run;
        // In about three cases out of ten the setting first takes some other value and then the
        // wanted one, so that a state is also reached by a detour. The detour may happen to draw
        // the wanted value again.
        if (std::uniform_real_distribution<double>(0.0, 1.0)(random) < 0.3) {
            // Begins as the target, so apart from what this one setting draws it holds wanted
            // values.
            TChoice via = to;
            s.draw(via, random);
            run.push_back(StepTo(s, via, DrawBool(random), " (on the way)"));
        }
        run.push_back(StepTo(s, to, DrawBool(random)));
        // Turned round because the merge takes steps from the back, which is cheap on a vector.
        // The detour was added first and must run first, so it has to stand last.
        std::reverse(run.begin(), run.end());
        runs.push_back(std::move(run));
    }
    // A random merge of the runs, each in its own order.
    std::vector<TStep> steps;
    while (!runs.empty()) {
        const size_t k = static_cast<size_t>(DrawInt(random, 0, static_cast<int>(runs.size()) - 1));
        steps.push_back(std::move(runs[k].back()));
        runs[k].pop_back();
        // An empty run is removed at once, so the index drawn in the next round hits a run that
        // still has a step.
        if (runs[k].empty())
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return steps;
}

// Goes straight there in the order of the settings, with no detours, no bus and no random numbers,
// so the same two states give the same steps each time.
std::vector<TStep> ReachSteps(const TChoice& from, const TChoice& to, const std::vector<TSetting>& settings)
{
    std::vector<TStep> steps;
    for (const TSetting& s : settings)
        if (s.differs(from, to))
            steps.push_back(StepTo(s, to));
    return steps;
}

// Steps act on each other: a transform switched on after a marker deletes it, and a port switched
// on before its file stays off. Run after the rules of the earlier steps have been applied to the
// model, this names the settings that missed their target. An empty result means the model has
// arrived.
std::vector<TStep> Repairs(const TChoice& model, const TChoice& to, const std::vector<TSetting>& settings)
{
    std::vector<TStep> repairs;
    for (const TSetting& s : settings)
        if (s.differs(model, to))
            repairs.push_back(StepTo(s, to, false, " again"));
    return repairs;
}

std::string ChoiceDifference(const TChoice& now, const TChoice& wanted, const std::vector<TSetting>& settings,
                             bool memories)
{
    // Gathers all differences instead of stopping at the first, because one lost setting often
    // explains the others. The text stays empty when the states agree.
    std::string text;
    for (const TSetting& s : settings)
        if (s.differs(now, wanted))
            text += s.name + " is " + s.text(now) + ", wanted " + s.text(wanted) + "; ";
    // Memories are no setting and no step sets them to a target, so they are compared only on
    // request. Both states must have the same number of traces.
    for (size_t c = 0; memories && c < 2; ++c)
        for (size_t i = 0; i < now.channels[c].traces.size(); ++i) {
            const auto& a = now.channels[c].traces[i].memories;
            const auto& b = wanted.channels[c].traces[i].memories;
            if (a == b)
                continue;
            const auto list = [](const std::vector<TMemoryChoice>& v) {
                std::string t;
                for (const TMemoryChoice& m : v)
                    t += (t.empty() ? "" : ", ") + ModeText(m.measMode)
                       + (m.ofThisSweep ? "" : " of another sweep");
                return "(" + t + ")";
            };
            text += "channel " + std::to_string(c + 1) + " trace " + std::to_string(i + 1) + " memories are "
                  + list(a) + ", wanted " + list(b) + "; ";
        }
    return text;
}

// Answers whether taking over the recalled values would start a pass, by letting the rules decide.
// A setting can differ and still arm nothing: an averaging factor does so only while averaging is
// on.
bool ArmsAPass(const TChoice& model, const TChoice& recalled, const std::vector<TSetting>& settings, bool segmentsOnly)
{
    for (const TSetting& s : settings)
        if (s.plans && (!segmentsOnly || s.file == TSetting::kSegmentFile) && s.differs(model, recalled)) {
            // A fresh copy for each setting, so the settings are judged one by one against the
            // model. A passArmed already set in the model is copied too and would give a yes for
            // any differing setting, so it should be clear before the call.
            TChoice after = model;
            s.rule(after, recalled);
            if (after.passArmed)
                return true;
        }
    return false;
}

std::vector<TStep> MemoryOperations(TRandom& random, const TDrawScope& scope)
{
    // On the active trace of the active channel (the keys) or of the first
    // channel (the bus).
    const auto active = [](TChoice& m, bool keys) -> TTraceChoice& {
        // The keys act on the channel that is active, the bus calls here on channel 1. In both
        // cases the active trace of that channel is meant, looked up when the rule runs because
        // earlier steps may have changed it.
        TChannelChoice& ch = m.channels[keys ? static_cast<size_t>(m.activeChannel) : 0];
        return ch.traces[static_cast<size_t>(ch.activeTrace)];
    };
    const auto memorize = [](TTraceChoice& t) {
        // With eight memories a further one is not taken, and neither the list nor the active
        // memory changes.
        if (t.memories.size() >= 8)
            return;
        // A new memory has the trace's own parameter and sweep, so data math can work with it and
        // Recomputed leaves it on.
        t.memories.push_back({t.measMode, true});
        t.activeMemory = static_cast<int>(t.memories.size()) - 1;
        Recomputed(t);
    };
    std::vector<TStep> operations;
    // Counts rounds of the loop, not steps: the second case may add data math in front of its
    // memory step, so two rounds can give up to four steps.
    const int count = DrawInt(random, 0, 2);
    for (int k = 0; k < count; ++k) {
        switch (DrawInt(random, 0, 5)) {
        case 0:
            operations.push_back({"Memorize key", [press = scope.press] { press("btMemorizeDataClick", 0); },
                                  [=](TChoice& m) { memorize(active(m, true)); }});
            break;
        case 1:
            // Often under data math, which a memory of the same sweep and
            // parameter takes.
            if (DrawBool(random)) {
                static constexpr const char* kMath[] = {"DIV", "MULT", "SUBT", "ADD"};
                const int code = DrawInt(random, 0, 3);
                operations.push_back({std::string("data math ") + kMath[code] + " over the bus",
                                      [bus = scope.busText, code] {
                                          bus("/SCPI/CALCulate1/SELected/MATH", "FUNCtion", kMath[code], false);
                                      },
                                      [=](TChoice& m) {
                                          TTraceChoice& t = active(m, false);
                                          t.dataMath = MathAvailable(t) ? code : static_cast<int>(kMathOff);
                                      }});
            }
            // The memories replaced in one step: data math stays on against the new one.
            operations.push_back({"MEMorize over the bus",
                                  [bus = scope.busCall] { bus("/SCPI/CALCulate1/SELected/MATH", "MEMorize"); },
                                  [=](TChoice& m) {
                                      TTraceChoice& t = active(m, false);
                                      t.memories.clear();
                                      memorize(t);
                                  }});
            break;
        case 2:
            operations.push_back({"remove the active memory", [press = scope.press] { press("btRemoveDataClick", 0); },
                                  [=](TChoice& m) {
                                      TTraceChoice& t = active(m, true);
                                      if (t.memories.empty())
                                          return;
                                      // The memory before the removed one becomes active: removing
                                      // index 2 of three leaves 1 active. At index 0 the index
                                      // stays, and the next memory moves into its place.
                                      t.memories.erase(t.memories.begin() + t.activeMemory);
                                      t.activeMemory = std::max(t.activeMemory - 1, 0);
                                      Recomputed(t);
                                  }});
            break;
        case 3:
            operations.push_back({"remove all memories", [press = scope.press] { press("btRemoveAllDataClick", 0); },
                                  [=](TChoice& m) {
                                      TTraceChoice& t = active(m, true);
                                      t.memories.clear();
                                      t.activeMemory = 0;
                                      Recomputed(t);
                                  }});
            break;
        case 4: {
            const int memory = DrawInt(random, 0, 3);
            operations.push_back({"memory " + std::to_string(memory + 1) + " active from the keys",
                                  [press = scope.press, memory] { press("btMemoryTraceClick", memory); },
                                  [=](TChoice& m) {
                                      TTraceChoice& t = active(m, true);
                                      // The key may name a memory that does not exist; it then
                                      // stands for the last one. The fourth key with two memories
                                      // gives index 1, and with none the index is 0.
                                      const int index =
                                          std::clamp(memory, 0, std::max(static_cast<int>(t.memories.size()) - 1, 0));
                                      if (index == t.activeMemory)
                                          return;
                                      t.activeMemory = index;
                                      Recomputed(t);
                                  }});
            break;
        }
        default: {
            const int trace = DrawInt(random, 0, 2);
            operations.push_back({"trace " + std::to_string(trace + 1) + " active from the keys",
                                  [press = scope.press, trace] { press("btActiveTraceClick", trace); },
                                  [=](TChoice& m) {
                                      TChannelChoice& ch = m.channels[static_cast<size_t>(m.activeChannel)];
                                      // A key for a trace the channel does not have changes
                                      // nothing.
                                      if (trace < static_cast<int>(ch.traces.size()))
                                          ch.activeTrace = trace;
                                  }});
        }
        }
    }
    return operations;
}

// Puts one limit and one ripple segment over the whole sweep of each trace and returns the values
// the settings draw from. The levels come from the data shown at the moment of the call, so each
// trace needs at least one point by then.
std::vector<TTraceLimits> PlaceLimits(TRangeView& view)
{
    std::vector<TTraceLimits> placed;
    for (int i = 0; i < view.Measurements().MeasurementCount(); ++i) {
        TMeasurement& trace = TraceOf(view, static_cast<size_t>(i));
        const std::span<const TComplex> shown = trace.DisplayData();
        std::vector<double> values;
        for (const TComplex& v : shown)
            values.push_back(v.real());
        // Halfway between a value and the next above it (a unit above a flat
        // trace): a limit on a value, or within a state file's rounding of
        // one, would leave that point's verdict to the rounding.
        std::sort(values.begin(), values.end());
        const auto between = [&values](size_t k) {
            // For the values 1, 2, 3, 4 the index 4 / 2 picks 3, the next above it is 4, and the
            // level is 3.5; the index 4 / 4 picks 2 and gives 2.5. The search starts a millionth
            // above the value, so neighbours that differ by rounding count as one value.
            const double v = values[k];
            const auto next = std::upper_bound(values.begin(), values.end(), v + 1e-6 * std::max(1.0, std::abs(v)));
            return next == values.end() ? v + 1.0 : (v + *next) / 2;
        };
        TTraceLimits limits;
        limits.first = trace.StimulusAt(0);
        limits.last = trace.StimulusAt(static_cast<int>(shown.size()) - 1);
        limits.type = {kLimitMax, kLimitMin};
        // Each level stands at the index of its type. In the example above the upper limit of 3.5
        // fails the point at 4 and the lower limit of 2.5 fails those at 1 and 2, so both kinds of
        // verdict carry failing points to compare.
        limits.level = {between(values.size() / 2), between(values.size() / 4)};
        limits.ripple = {0.5, 2.0};
        // The same calls in the same order as the limit line's setting makes, so drawing the first
        // type later leads back to this line.
        TLimitLine& limit = *trace.LimitLine();
        limit.Clear();
        limit.InsertSegment(0);
        limit.SetEndArgument(0, limits.last);
        limit.SetBegArgument(0, limits.first);
        limit.SetBegValue(0, limits.level[0]);
        limit.SetEndValue(0, limits.level[0]);
        limit.SetLimitType(0, static_cast<uint8_t>(limits.type[0]));
        // Switched on after the segment is complete, so that the test has a finished line to work
        // on. The ripple test below follows the same order.
        trace.SetLimitTest(true);
        TRippleLine& ripple = *trace.RippleLine();
        ripple.Clear();
        ripple.InsertSegment(0);
        ripple.SetRippleEndArgument(0, limits.last);
        ripple.SetRippleBegArgument(0, limits.first);
        ripple.SetRippleLimit(0, limits.ripple[0]);
        ripple.SetRippleType(0, kRippleOn);
        trace.SetRippleTest(true);
        placed.push_back(limits);
    }
    return placed;
}

} // namespace zl::test
