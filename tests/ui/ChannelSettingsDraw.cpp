#include "tests/ui/ChannelSettingsDraw.h"

#include "calibration/CalKitsModule.h"
#include "calibration/CalTypes.h"
#include "calibration/CalibratorModule.h"
#include "model/Range.h"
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
#include <map>
#include <sstream>

namespace zl::test {
namespace {

// Where a trace's first marker stands: off the middle, where the reference
// marker would be, and between points of most sweeps.
constexpr double kMarkerPlace = 0.37;

TMeasurement& TraceOf(const TRangeView& view, size_t i)
{
    return *view.Measurements().GetMeasurement(static_cast<int>(i));
}

bool Differ(double a, double b) { return std::abs(a - b) > 1e-9 * std::max(std::abs(a), std::abs(b)); }

// A number drawn in lo..hi and rounded to `step`, as a user would type it.
double DrawNumber(TRandom& random, double lo, double hi, double step)
{
    const double x = std::uniform_real_distribution<double>(lo, hi)(random);
    return std::clamp(std::round(x / step) * step, lo, hi);
}

int DrawInt(TRandom& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
bool DrawBool(TRandom& random) { return DrawInt(random, 0, 1) == 1; }

std::string Text(double x)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", x);
    return buffer;
}
std::string Text(bool on) { return on ? "on" : "off"; }
std::string Text(int x) { return std::to_string(x); }

// The formats a trace of `measMode` allows with its conversion switched so.
bool FormatAllowed(int measMode, bool conversionOn, int format)
{
    switch (measMode) {
    case kMeasS11: return !conversionOn || (format >= kFormatPhase && format <= kFormatLinMag);
    case kMeasS21:
        return conversionOn ? format >= kFormatPhase && format <= kFormatLinMag
                            : format <= kFormatLinMag && format != kFormatSwr;
    default: return format == kFormatLogMag || format == kFormatLinMag;
    }
}

int DrawFormat(TRandom& random, int measMode, bool conversionOn)
{
    std::vector<int> allowed;
    for (int f = 0; f < kFormatCount; ++f)
        if (FormatAllowed(measMode, conversionOn, f))
            allowed.push_back(f);
    return allowed[static_cast<size_t>(DrawInt(random, 0, static_cast<int>(allowed.size()) - 1))];
}

// A window start..stop inside lo..hi, at least `width` wide.
std::pair<double, double> DrawWindow(TRandom& random, double lo, double hi, double width)
{
    const double step = (hi - lo) / 1000.0;
    double a = DrawNumber(random, lo, hi, step);
    double b = DrawNumber(random, lo, hi, step);
    if (a > b)
        std::swap(a, b);
    if (b - a < width) {
        b = std::min(a + width, hi);
        a = b - width;
    }
    return {a, b};
}

// The settings of trace i, its values in the choice reached through `field`.
class TraceSettings {
public:
    TraceSettings(std::vector<TSetting>& out, size_t i) : out_(out), i_(i) {}

    template <typename T>
    void Add(const char* name, T TTraceChoice::*field, std::function<T(TRandom&, const TTraceChoice&)> draw,
             std::function<void(TMeasurement&, T)> set)
    {
        const size_t i = i_;
        out_.push_back({"trace " + std::to_string(i + 1) + " " + name,
                        [i, field](const TChannelChoice& a, const TChannelChoice& b) {
                            return Different(a.traces[i].*field, b.traces[i].*field);
                        },
                        [i, field, draw](TChannelChoice& c, TRandom& random) {
                            c.traces[i].*field = draw(random, c.traces[i]);
                        },
                        [i, field, set](TRangeView& view, const TChannelChoice& c) {
                            set(TraceOf(view, i), c.traces[i].*field);
                        },
                        [i, field](const TChannelChoice& c) { return Text(c.traces[i].*field); },
                        {}});
    }
    // A time window: both ends in one step. Either setter may go first and
    // still reach any window from any other (each pushes the other end only
    // as far as the next call moves it back); this goes as a user would,
    // stop first when the new start lies above the stop in force.
    void AddWindow(const char* name, double TTraceChoice::*start, double TTraceChoice::*stop,
                   double TTimeDomainSettings::*liveStop, double lo, double hi, double width,
                   void (TMeasurement::*setStart)(double), void (TMeasurement::*setStop)(double))
    {
        const size_t i = i_;
        out_.push_back({"trace " + std::to_string(i + 1) + " " + name,
                        [i, start, stop](const TChannelChoice& a, const TChannelChoice& b) {
                            return Differ(a.traces[i].*start, b.traces[i].*start)
                                || Differ(a.traces[i].*stop, b.traces[i].*stop);
                        },
                        [=](TChannelChoice& c, TRandom& random) {
                            const auto [a, b] = DrawWindow(random, lo, hi, width);
                            c.traces[i].*start = a;
                            c.traces[i].*stop = b;
                        },
                        [=](TRangeView& view, const TChannelChoice& c) {
                            TMeasurement& trace = TraceOf(view, i);
                            if (c.traces[i].*start > trace.Settings().*liveStop) {
                                (trace.*setStop)(c.traces[i].*stop);
                                (trace.*setStart)(c.traces[i].*start);
                            } else {
                                (trace.*setStart)(c.traces[i].*start);
                                (trace.*setStop)(c.traces[i].*stop);
                            }
                        },
                        [i, start, stop](const TChannelChoice& c) {
                            return Text(c.traces[i].*start * 1e9) + " .. " + Text(c.traces[i].*stop * 1e9) + " ns";
                        },
                        {}});
    }

private:
    static bool Different(double a, double b) { return Differ(a, b); }
    static bool Different(int a, int b) { return a != b; }
    static bool Different(bool a, bool b) { return a != b; }

    std::vector<TSetting>& out_;
    size_t i_;
};

void AddRangeSetting(std::vector<TSetting>& out, std::string name,
                     std::function<bool(const TChannelChoice&, const TChannelChoice&)> differs,
                     std::function<void(TChannelChoice&, TRandom&)> draw,
                     std::function<void(TRangeView&, const TChannelChoice&)> apply,
                     std::function<std::string(const TChannelChoice&)> text,
                     std::function<void(TRangeView&, const TChannelChoice&)> applyOverBus = {})
{
    out.push_back({std::move(name), std::move(differs), std::move(draw), std::move(apply), std::move(text),
                   std::move(applyOverBus)});
}

// The content last written under each network file's name, by file name.
std::map<std::string, int>& WrittenNetworks()
{
    static std::map<std::string, int> written;
    return written;
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string NetworkName(const std::string& folder, bool embedding, int port, int file)
{
    switch (file) {
    case kNetworkEmpty: return {};
    case kNetworkMissing: return folder + "gone.s2p";
    default: return folder + (embedding ? "emb" : "deemb") + std::to_string(port + 1) + ".s2p";
    }
}

// The networks of each file: lines and pads, some mismatched so that
// embedding also moves the reflection.
NetworkAt NetworkOf(bool embedding, int port, int file)
{
    const bool replaced = file == kNetworkReplaced;
    const auto mismatched = [](double loss, double delay, double reflection) {
        return [=](double mhz) {
            const TComplex t = std::polar(loss, -delay * mhz);
            return std::array<TComplex, 4>{std::polar(reflection, 0.5 + 1e-3 * mhz), t, t,
                                           std::polar(reflection / 2, -0.2)};
        };
    };
    if (!embedding)
        return port == 0 ? (replaced ? MatchedPad(1.5) : MatchedLine(0.7e-9))
                         : (replaced ? NetworkAt(mismatched(0.9, 3e-3, 0.15)) : MatchedPad(3.0));
    return port == 0 ? (replaced ? MatchedLine(0.5e-9) : NetworkAt(mismatched(0.8, 2e-3, 0.1)))
                     : (replaced ? MatchedPad(2.0) : MatchedLine(0.3e-9));
}

std::string NetworkText(int file)
{
    static constexpr const char* kTexts[] = {"first file", "file replaced on disk", "empty name", "missing file"};
    return kTexts[std::clamp(file, 0, 3)];
}

// A lost network is no network: the empty and the missing name are one state.
bool NetworksDiffer(int a, int b) { return std::min(a, 2) != std::min(b, 2); }

int CalibrationOf(const TCalibr& cal)
{
    if (!cal.ErrorTerms)
        return kCalibrationNone;
    if (cal.Method[0] == CalMethod::OnePath)
        return kCalibrationOnePath;
    if (cal.Method[0] == CalMethod::Solt1)
        return kCalibrationOnePort;
    return kCalibrationResponse;
}

} // namespace

void LoadNetwork(TRangeView& view, const std::string& folder, bool embedding, int port, int file)
{
    const std::string name = NetworkName(folder, embedding, port, file);
    if (file <= kNetworkReplaced) {
        WriteNetwork(name, FrequencyGrid(0.3, 1300.0, 5.0), NetworkOf(embedding, port, file));
        WrittenNetworks()[BaseName(name)] = file;
    }
    if (embedding)
        view.Range().LoadEmbeddingFile(port, name);
    else
        view.Range().LoadDeembeddingFile(port, name);
}

std::vector<TSetting> ChannelSettings(const TRangeView& view, const TDrawScope& scope)
{
    std::vector<TSetting> out;
    AddRangeSetting(
        out, "port impedance conversion",
        [](const TChannelChoice& a, const TChannelChoice& b) { return a.zConversion != b.zConversion; },
        [](TChannelChoice& c, TRandom& r) { c.zConversion = DrawBool(r); },
        [](TRangeView& v, const TChannelChoice& c) { v.Range().SetZConversion(c.zConversion); },
        [](const TChannelChoice& c) { return Text(c.zConversion); });
    const std::string folder = scope.networkFolder;
    for (int port = 0; port < 2 && !folder.empty(); ++port)
        for (const bool embedding : {false, true}) {
            const std::string node = "/SCPI/CALCulate1/FSIMulator/SENDed/" + std::string(embedding ? "PMCircuit" : "DEEMbed")
                                   + "/PORT" + std::to_string(port + 1) + "/USER";
            const auto file = [embedding, port](const TChannelChoice& c) {
                return (embedding ? c.embeddingFile : c.deembeddingFile)[static_cast<size_t>(port)];
            };
            const auto bus = scope.busText;
            AddRangeSetting(
                out, std::string(embedding ? "embedding" : "de-embedding") + " file port " + std::to_string(port + 1),
                [file](const TChannelChoice& a, const TChannelChoice& b) { return NetworksDiffer(file(a), file(b)); },
                [embedding, port](TChannelChoice& c, TRandom& r) {
                    (embedding ? c.embeddingFile : c.deembeddingFile)[static_cast<size_t>(port)] = DrawInt(r, 0, 3);
                },
                [=](TRangeView& v, const TChannelChoice& c) { LoadNetwork(v, folder, embedding, port, file(c)); },
                [file](const TChannelChoice& c) { return NetworkText(file(c)); },
                [=](TRangeView&, const TChannelChoice& c) {
                    const int f = file(c);
                    if (f <= kNetworkReplaced) {
                        WriteNetwork(NetworkName(folder, embedding, port, f), FrequencyGrid(0.3, 1300.0, 5.0),
                                     NetworkOf(embedding, port, f));
                        WrittenNetworks()[BaseName(NetworkName(folder, embedding, port, f))] = f;
                    }
                    bus(node, "FILename", NetworkName(folder, embedding, port, f));
                });
        }
    for (size_t port = 0; port < 2; ++port) {
        const std::string p = " port " + std::to_string(port + 1);
        AddRangeSetting(
            out, "impedance" + p,
            [port](const TChannelChoice& a, const TChannelChoice& b) {
                return Differ(a.impedance[port], b.impedance[port]);
            },
            [port](TChannelChoice& c, TRandom& r) { c.impedance[port] = DrawNumber(r, 10.0, 150.0, 0.5); },
            [port](TRangeView& v, const TChannelChoice& c) {
                v.Range().SetZConvValue(static_cast<int>(port), c.impedance[port]);
            },
            [port](const TChannelChoice& c) { return Text(c.impedance[port]); });
        AddRangeSetting(
            out, "de-embedding" + p,
            [port](const TChannelChoice& a, const TChannelChoice& b) {
                return a.deembedding[port] != b.deembedding[port];
            },
            [port](TChannelChoice& c, TRandom& r) { c.deembedding[port] = DrawBool(r); },
            [port](TRangeView& v, const TChannelChoice& c) {
                v.Range().SetDeembedding(static_cast<int>(port), c.deembedding[port]);
            },
            [port](const TChannelChoice& c) { return Text(c.deembedding[port]); },
            [port, bus = scope.busBool](TRangeView&, const TChannelChoice& c) {
                bus("/SCPI/CALCulate1/FSIMulator/SENDed/DEEMbed/PORT" + std::to_string(port + 1), "STATe",
                    c.deembedding[port]);
            });
        AddRangeSetting(
            out, "embedding" + p,
            [port](const TChannelChoice& a, const TChannelChoice& b) {
                return a.embedding[port] != b.embedding[port];
            },
            [port](TChannelChoice& c, TRandom& r) { c.embedding[port] = DrawBool(r); },
            [port](TRangeView& v, const TChannelChoice& c) {
                v.Range().SetEmbedding(static_cast<int>(port), c.embedding[port]);
            },
            [port](const TChannelChoice& c) { return Text(c.embedding[port]); },
            [port, bus = scope.busBool](TRangeView&, const TChannelChoice& c) {
                bus("/SCPI/CALCulate1/FSIMulator/SENDed/PMCircuit/PORT" + std::to_string(port + 1), "STATe",
                    c.embedding[port]);
            });
    }
    if (!scope.calibrationFiles[kCalibrationResponse].empty())
        AddRangeSetting(
            out, "user calibration",
            [](const TChannelChoice& a, const TChannelChoice& b) { return a.calibration != b.calibration; },
            [](TChannelChoice& c, TRandom& r) { c.calibration = DrawInt(r, 0, kCalibrations - 1); },
            [files = scope.calibrationFiles](TRangeView&, const TChannelChoice& c) {
                if (c.calibration == kCalibrationNone)
                    CalibratorModule->ClearUserCalibration();
                else
                    CalibratorModule->LoadUserCalibration(files[static_cast<size_t>(c.calibration)]);
            },
            [](const TChannelChoice& c) {
                static constexpr const char* kTexts[] = {"cleared", "response", "full one-port", "one-path two-port"};
                return std::string(kTexts[c.calibration]);
            });
    AddRangeSetting(
        out, "user correction off",
        [](const TChannelChoice& a, const TChannelChoice& b) { return a.userCorrectionOff != b.userCorrectionOff; },
        [](TChannelChoice& c, TRandom& r) { c.userCorrectionOff = DrawBool(r); },
        [](TRangeView&, const TChannelChoice& c) { CalibratorModule->SetUserCorrectionOff(c.userCorrectionOff); },
        [](const TChannelChoice& c) { return Text(c.userCorrectionOff); },
        [bus = scope.busBool](TRangeView&, const TChannelChoice& c) {
            bus("/SCPI/SENSe1/CORRection", "STATe", !c.userCorrectionOff);
        });
    AddRangeSetting(
        out, "system correction off",
        [](const TChannelChoice& a, const TChannelChoice& b) { return a.systemCorrectionOff != b.systemCorrectionOff; },
        [](TChannelChoice& c, TRandom& r) { c.systemCorrectionOff = DrawBool(r); },
        [](TRangeView&, const TChannelChoice& c) { CalibratorModule->SetSystemCorrectionOff(c.systemCorrectionOff); },
        [](const TChannelChoice& c) { return Text(c.systemCorrectionOff); },
        [bus = scope.busBool](TRangeView&, const TChannelChoice& c) {
            bus("/SCPI/SYSTem/CORRection", "STATe", !c.systemCorrectionOff);
        });
    if (scope.channels > 1)
        AddRangeSetting(
            out, "active channel",
            [](const TChannelChoice& a, const TChannelChoice& b) { return a.activeChannel != b.activeChannel; },
            [channels = scope.channels](TChannelChoice& c, TRandom& r) { c.activeChannel = DrawInt(r, 0, channels - 1); },
            [](TRangeView&, const TChannelChoice& c) { MainFrm->SetActiveChannel(c.activeChannel); },
            [](const TChannelChoice& c) { return Text(c.activeChannel + 1); });
    AddRangeSetting(
        out, "system impedance",
        [](const TChannelChoice& a, const TChannelChoice& b) { return Differ(a.systemZ0, b.systemZ0); },
        [](TChannelChoice& c, TRandom& r) { c.systemZ0 = DrawNumber(r, 10.0, 150.0, 0.5); },
        [](TRangeView&, const TChannelChoice& c) { CalKitsModule->SetSystemZ0(c.systemZ0); },
        [](const TChannelChoice& c) { return Text(c.systemZ0) + " ohm"; });
    const size_t firstPlanning = out.size();
    AddRangeSetting(
        out, "IF bandwidth",
        [](const TChannelChoice& a, const TChannelChoice& b) { return a.ifBandwidth != b.ifBandwidth; },
        [](TChannelChoice& c, TRandom& r) {
            static constexpr int kBandwidths[] = {100, 1000, 3000, 10000, 30000};
            c.ifBandwidth = kBandwidths[DrawInt(r, 0, 4)];
        },
        [](TRangeView& v, const TChannelChoice& c) { v.Range().SetIFBandwidth(c.ifBandwidth); },
        [](const TChannelChoice& c) { return Text(c.ifBandwidth); });
    AddRangeSetting(
        out, "point delay",
        [](const TChannelChoice& a, const TChannelChoice& b) { return Differ(a.pointDelay, b.pointDelay); },
        [](TChannelChoice& c, TRandom& r) { c.pointDelay = DrawNumber(r, 0.0, 2.0, 0.5); },
        [](TRangeView& v, const TChannelChoice& c) { v.Range().SetMeasDelay(c.pointDelay); },
        [](const TChannelChoice& c) { return Text(c.pointDelay) + " ms"; });
    constexpr int kSegment = 1;
    AddRangeSetting(
        out, "segment IF bandwidths",
        [](const TChannelChoice& a, const TChannelChoice& b) {
            return a.segmentIFBandwidthOn != b.segmentIFBandwidthOn;
        },
        [](TChannelChoice& c, TRandom& r) { c.segmentIFBandwidthOn = DrawBool(r); },
        [](TRangeView& v, const TChannelChoice& c) { v.Range().SetSegmentListIFBW(c.segmentIFBandwidthOn); },
        [](const TChannelChoice& c) { return Text(c.segmentIFBandwidthOn); });
    AddRangeSetting(
        out, "segment 2 IF bandwidth",
        [](const TChannelChoice& a, const TChannelChoice& b) { return a.segmentIFBandwidth != b.segmentIFBandwidth; },
        [](TChannelChoice& c, TRandom& r) {
            static constexpr int kBandwidths[] = {1000, 3000, 10000, 30000};
            c.segmentIFBandwidth = kBandwidths[DrawInt(r, 0, 3)];
        },
        [](TRangeView& v, const TChannelChoice& c) { v.Range().SetSegmentIFBW(kSegment, c.segmentIFBandwidth); },
        [](const TChannelChoice& c) { return Text(c.segmentIFBandwidth); });
    AddRangeSetting(
        out, "segment powers",
        [](const TChannelChoice& a, const TChannelChoice& b) { return a.segmentPowerOn != b.segmentPowerOn; },
        [](TChannelChoice& c, TRandom& r) { c.segmentPowerOn = DrawBool(r); },
        [](TRangeView& v, const TChannelChoice& c) { v.Range().SetSegmentListPower(c.segmentPowerOn); },
        [](const TChannelChoice& c) { return Text(c.segmentPowerOn); });
    AddRangeSetting(
        out, "segment 2 power",
        [](const TChannelChoice& a, const TChannelChoice& b) { return Differ(a.segmentPower, b.segmentPower); },
        [](TChannelChoice& c, TRandom& r) { c.segmentPower = DrawNumber(r, -30.0, 0.0, 0.5); },
        [](TRangeView& v, const TChannelChoice& c) { v.Range().SetSegmentPower(kSegment, c.segmentPower); },
        [](const TChannelChoice& c) { return Text(c.segmentPower) + " dBm"; });
    AddRangeSetting(
        out, "segment delays",
        [](const TChannelChoice& a, const TChannelChoice& b) { return a.segmentDelayOn != b.segmentDelayOn; },
        [](TChannelChoice& c, TRandom& r) { c.segmentDelayOn = DrawBool(r); },
        [](TRangeView& v, const TChannelChoice& c) { v.Range().SetSegmentListDelay(c.segmentDelayOn); },
        [](const TChannelChoice& c) { return Text(c.segmentDelayOn); });
    AddRangeSetting(
        out, "segment 2 delay",
        [](const TChannelChoice& a, const TChannelChoice& b) { return Differ(a.segmentDelay, b.segmentDelay); },
        [](TChannelChoice& c, TRandom& r) { c.segmentDelay = DrawNumber(r, 0.0, 2.0, 0.5); },
        [](TRangeView& v, const TChannelChoice& c) { v.Range().SetSegmentDelay(kSegment, c.segmentDelay); },
        [](const TChannelChoice& c) { return Text(c.segmentDelay) + " ms"; });
    AddRangeSetting(
        out, "averaging",
        [](const TChannelChoice& a, const TChannelChoice& b) { return a.averaging != b.averaging; },
        [](TChannelChoice& c, TRandom& r) { c.averaging = DrawBool(r); },
        [](TRangeView& v, const TChannelChoice& c) { v.Range().SetAverageEnabled(c.averaging); },
        [](const TChannelChoice& c) { return Text(c.averaging); });
    AddRangeSetting(
        out, "averaging factor",
        [](const TChannelChoice& a, const TChannelChoice& b) { return a.averageFactor != b.averageFactor; },
        [](TChannelChoice& c, TRandom& r) { c.averageFactor = DrawInt(r, 1, 16); },
        [](TRangeView& v, const TChannelChoice& c) { v.Range().SetAverageFactor(c.averageFactor); },
        [](const TChannelChoice& c) { return Text(c.averageFactor); });
    for (size_t k = firstPlanning; k < out.size(); ++k)
        out[k].plans = true;

    const TMeasureList& list = view.Measurements();
    for (size_t i = 0; i < static_cast<size_t>(list.MeasurementCount()); ++i) {
        const int mode = TraceOf(view, i).Settings().MeasMode;
        const bool sParameter = mode == kMeasS11 || mode == kMeasS21;
        TraceSettings t(out, i);
        t.Add<bool>("conversion", &TTraceChoice::conversionOn, [](TRandom& r, const TTraceChoice&) { return DrawBool(r); },
                    [](TMeasurement& m, bool on) { m.SetConversionOn(on); });
        t.Add<int>("conversion type", &TTraceChoice::conversionType,
                   [](TRandom& r, const TTraceChoice&) { return DrawInt(r, 0, 3); },
                   [](TMeasurement& m, int type) { m.SetConversionType(type); });
        if (scope.timeDomain && sParameter) {
            t.Add<bool>("transform", &TTraceChoice::transform, [](TRandom& r, const TTraceChoice&) { return DrawBool(r); },
                        [](TMeasurement& m, bool on) { m.SetEnableTransform(on); });
            t.Add<bool>("gate", &TTraceChoice::gating, [](TRandom& r, const TTraceChoice&) { return DrawBool(r); },
                        [](TMeasurement& m, bool on) { m.SetEnableGating(on); });
            t.AddWindow("gate window", &TTraceChoice::gateStart, &TTraceChoice::gateStop,
                        &TTimeDomainSettings::GatingStop, scope.timeMin, scope.timeMax, 0.0,
                        &TMeasurement::SetGatingStart, &TMeasurement::SetGatingStop);
            t.Add<int>("gate type", &TTraceChoice::gateType, [](TRandom& r, const TTraceChoice&) { return DrawInt(r, 0, 1); },
                       [](TMeasurement& m, int type) { m.SetGatingType(type); });
            t.Add<int>("gate shape", &TTraceChoice::gateShape,
                       [](TRandom& r, const TTraceChoice&) { return DrawInt(r, 0, 3); },
                       [](TMeasurement& m, int shape) { m.SetGatingShape(shape); });
            t.AddWindow("transform window", &TTraceChoice::transformStart, &TTraceChoice::transformStop,
                        &TTimeDomainSettings::TransformStop, scope.timeMin, scope.timeMax, 2e-9,
                        &TMeasurement::SetTransformStart, &TMeasurement::SetTransformStop);
            t.Add<int>("response type", &TTraceChoice::responseType,
                       [](TRandom& r, const TTraceChoice&) { return DrawInt(r, 0, 2); },
                       [](TMeasurement& m, int type) { m.SetResponseType(type); });
            t.Add<double>("beta", &TTraceChoice::beta,
                          [](TRandom& r, const TTraceChoice&) { return DrawInt(r, 0, 13000) / 1000.0; },
                          [](TMeasurement& m, double beta) { m.SetBeta(beta); });
        }
        t.Add<double>("phase offset", &TTraceChoice::phaseOffset,
                      [](TRandom& r, const TTraceChoice&) { return DrawNumber(r, -360.0, 360.0, 0.25); },
                      [](TMeasurement& m, double degrees) { m.SetPhaseOffset(degrees); });
        t.Add<double>("electrical delay", &TTraceChoice::electricalDelay,
                      [](TRandom& r, const TTraceChoice&) { return DrawNumber(r, -3e-9, 3e-9, 1e-12); },
                      [](TMeasurement& m, double seconds) { m.SetElectricalDelay(seconds); });
        t.Add<bool>("smoothing", &TTraceChoice::smoothing, [](TRandom& r, const TTraceChoice&) { return DrawBool(r); },
                    [](TMeasurement& m, bool on) { m.SetSmoothing(on); });
        t.Add<double>("smoothing aperture", &TTraceChoice::aperture,
                      [](TRandom& r, const TTraceChoice&) { return DrawNumber(r, 0.5, 20.0, 0.5); },
                      [](TMeasurement& m, double percent) { m.SetSmoAperture(percent); });
        const int memories = scope.memories;
        t.Add<int>("active memory", &TTraceChoice::activeMemory,
                   [memories](TRandom& r, const TTraceChoice&) { return DrawInt(r, 0, memories - 1); },
                   [](TMeasurement& m, int index) { m.Memories()->SetActiveMemory(index); });
        t.Add<int>("data math", &TTraceChoice::dataMath, [](TRandom& r, const TTraceChoice&) { return DrawInt(r, 0, 4); },
                   [](TMeasurement& m, int code) { m.SetDataMath(code); });
        t.Add<int>("format", &TTraceChoice::format,
                   [mode](TRandom& r, const TTraceChoice& c) { return DrawFormat(r, mode, c.conversionOn); },
                   [](TMeasurement& m, int format) { m.SetTraceFormat(format); });
    }
    return out;
}

TChannelChoice ReadChoice(const TRangeView& view)
{
    TChannelChoice c;
    const TRange& range = view.Range();
    const RangeParam& p = range.Params();
    c.zConversion = p.ZConvEnabled;
    c.impedance = {p.ZConvValue[0], p.ZConvValue[1]};
    c.deembedding = {p.DeembEnabled[0], p.DeembEnabled[1]};
    c.embedding = {p.EmbEnabled[0], p.EmbEnabled[1]};
    for (int port = 0; port < 2; ++port) {
        const auto file = [](const std::string& name) {
            if (name.empty())
                return static_cast<int>(kNetworkEmpty);
            const auto written = WrittenNetworks().find(BaseName(name));
            return written == WrittenNetworks().end() ? static_cast<int>(kNetworkMissing) : written->second;
        };
        c.deembeddingFile[static_cast<size_t>(port)] = file(range.DeembeddingFileName(port));
        c.embeddingFile[static_cast<size_t>(port)] = file(range.EmbeddingFileName(port));
    }
    c.userCorrectionOff = CalibratorModule && CalibratorModule->UserCorrectionOff();
    c.systemCorrectionOff = CalibratorModule && CalibratorModule->SystemCorrectionOff();
    c.calibration = CalibratorModule ? CalibrationOf(CalibratorModule->GetUserCalibration()) : kCalibrationNone;
    c.activeChannel = MainFrm ? MainFrm->ActiveViewIndex : 0;
    c.systemZ0 = CurrentSystemZ0();
    c.ifBandwidth = p.CommonIFBW;
    c.pointDelay = p.CommonDelay;
    c.averaging = p.AverageEnabled;
    c.averageFactor = p.AverageFactor;
    c.segmentIFBandwidthOn = p.SegmentListIFBW;
    c.segmentPowerOn = p.SegmentListPower;
    c.segmentDelayOn = p.SegmentListDelay;
    if (range.GetSegmentCount() > 1) {
        const Segment& s = range.Segments()[1];
        c.segmentIFBandwidth = s.IFBW;
        c.segmentPower = s.Power;
        c.segmentDelay = s.Delay;
    }
    for (int i = 0; i < view.Measurements().MeasurementCount(); ++i) {
        const TMeasurement& trace = TraceOf(view, static_cast<size_t>(i));
        const TTraceSettings& s = trace.Settings();
        TTraceChoice t;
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
        c.traces.push_back(t);
    }
    return c;
}

TChannelChoice DrawChoice(const TChannelChoice& from, const std::vector<TSetting>& settings, const TRangeView& view,
                          const TDrawScope& scope, int count, TRandom& random)
{
    TChannelChoice to = from;
    std::vector<size_t> order(settings.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::shuffle(order.begin(), order.end(), random);
    for (size_t k = 0; k < order.size() && k < static_cast<size_t>(count); ++k)
        settings[order[k]].draw(to, random);
    // A format the trace refuses under the drawn conversion is no state it can reach.
    for (size_t i = 0; i < to.traces.size(); ++i) {
        TTraceChoice& t = to.traces[i];
        const int mode = TraceOf(view, i).Settings().MeasMode;
        if (!FormatAllowed(mode, t.conversionOn, t.format))
            t.format = DrawFormat(random, mode, t.conversionOn);
        if (t.activeMemory < scope.firstMathMemory)
            t.dataMath = kMathOff;
    }
    // A lost network switches its simulation off.
    for (size_t port = 0; port < 2; ++port) {
        to.deembedding[port] = to.deembedding[port] && to.deembeddingFile[port] <= kNetworkReplaced;
        to.embedding[port] = to.embedding[port] && to.embeddingFile[port] <= kNetworkReplaced;
    }
    return to;
}

std::vector<TStep> StepsBetween(const TChannelChoice& from, const TChannelChoice& to,
                                const std::vector<TSetting>& settings, TRandom& random)
{
    std::vector<std::vector<TStep>> runs;
    for (const TSetting& s : settings) {
        if (!s.differs(from, to))
            continue;
        std::vector<TStep> run;
        if (std::uniform_real_distribution<double>(0.0, 1.0)(random) < 0.3) {
            TChannelChoice via = to;
            s.draw(via, random);
            run.push_back({s.name + " " + s.text(via) + " (on the way)",
                           [apply = s.apply, via](TRangeView& v) { apply(v, via); }});
        }
        if (s.applyOverBus && DrawBool(random))
            run.push_back({s.name + " " + s.text(to) + " over the bus",
                           [apply = s.applyOverBus, to](TRangeView& v) { apply(v, to); }});
        else
            run.push_back({s.name + " " + s.text(to), [apply = s.apply, to](TRangeView& v) { apply(v, to); }});
        std::reverse(run.begin(), run.end());
        runs.push_back(std::move(run));
    }
    // A random merge of the runs, each in its own order.
    std::vector<TStep> steps;
    while (!runs.empty()) {
        const size_t k = static_cast<size_t>(DrawInt(random, 0, static_cast<int>(runs.size()) - 1));
        steps.push_back(std::move(runs[k].back()));
        runs[k].pop_back();
        if (runs[k].empty())
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return steps;
}

std::vector<TStep> Repairs(const TRangeView& view, const TChannelChoice& choice)
{
    std::vector<TStep> repairs;
    // A network lost on the way switched its simulation off.
    const RangeParam& p = view.Range().Params();
    for (int port = 0; port < 2; ++port) {
        const size_t k = static_cast<size_t>(port);
        if (choice.deembedding[k] && !p.DeembEnabled[k])
            repairs.push_back({"de-embedding port " + std::to_string(port + 1) + " on again",
                               [port](TRangeView& v) { v.Range().SetDeembedding(port, true); }});
        if (choice.embedding[k] && !p.EmbEnabled[k])
            repairs.push_back({"embedding port " + std::to_string(port + 1) + " on again",
                               [port](TRangeView& v) { v.Range().SetEmbedding(port, true); }});
    }
    for (size_t i = 0; i < choice.traces.size(); ++i) {
        const TTraceSettings& now = TraceOf(view, i).Settings();
        const std::string trace = "trace " + std::to_string(i + 1);
        if (const int format = choice.traces[i].format; now.TraceFormat != format)
            repairs.push_back({trace + " format " + Text(format) + " again",
                               [i, format](TRangeView& v) { TraceOf(v, i).SetTraceFormat(format); }});
        if (const int math = choice.traces[i].dataMath; now.DataMath != math)
            repairs.push_back({trace + " data math " + Text(math) + " again",
                               [i, math](TRangeView& v) { TraceOf(v, i).SetDataMath(math); }});
    }
    return repairs;
}

void Reach(TRangeView& view, const TChannelChoice& choice, const std::vector<TSetting>& settings)
{
    for (const TSetting& s : settings)
        s.apply(view, choice);
    for (const TStep& repair : Repairs(view, choice))
        repair.apply(view);
}

std::string ChoiceDifference(const TRangeView& view, const TChannelChoice& choice,
                             const std::vector<TSetting>& settings)
{
    const TChannelChoice now = ReadChoice(view);
    std::string text;
    for (const TSetting& s : settings)
        if (s.differs(now, choice))
            text += s.name + " is " + s.text(now) + ", wanted " + s.text(choice) + "; ";
    return text;
}

void PlaceLimits(TRangeView& view)
{
    for (int i = 0; i < view.Measurements().MeasurementCount(); ++i) {
        TMeasurement& trace = TraceOf(view, static_cast<size_t>(i));
        const std::span<const TComplex> shown = trace.DisplayData();
        std::vector<double> values;
        for (const TComplex& v : shown)
            values.push_back(v.real());
        // Halfway between the median and the next value above it (a unit
        // above a flat trace): a limit on a value, or within a state file's
        // rounding of one, would leave that point's verdict to the rounding.
        std::sort(values.begin(), values.end());
        const double median = values[values.size() / 2];
        const auto next = std::upper_bound(values.begin(), values.end(), median + 1e-6 * std::max(1.0, std::abs(median)));
        const double level = next == values.end() ? median + 1.0 : (median + *next) / 2;
        const double first = trace.StimulusAt(0);
        const double last = trace.StimulusAt(static_cast<int>(shown.size()) - 1);
        TLimitLine& limit = *trace.LimitLine();
        limit.Clear();
        limit.InsertSegment(0);
        limit.SetEndArgument(0, last);
        limit.SetBegArgument(0, first);
        limit.SetBegValue(0, level);
        limit.SetEndValue(0, level);
        limit.SetLimitType(0, kLimitMax);
        trace.SetLimitTest(true);
        TRippleLine& ripple = *trace.RippleLine();
        ripple.Clear();
        ripple.InsertSegment(0);
        ripple.SetRippleEndArgument(0, last);
        ripple.SetRippleBegArgument(0, first);
        ripple.SetRippleLimit(0, 0.5);
        ripple.SetRippleType(0, kRippleOn);
        trace.SetRippleTest(true);
    }
}

void PlaceMarkers(TRangeView& view)
{
    for (int i = 0; i < view.Measurements().MeasurementCount(); ++i)
        TraceOf(view, static_cast<size_t>(i)).Markers()->DeleteAllMarkers();
    EnsureMarkers(view);
}

void EnsureMarkers(TRangeView& view)
{
    for (int i = 0; i < view.Measurements().MeasurementCount(); ++i) {
        TMarkerList& markers = *TraceOf(view, static_cast<size_t>(i)).Markers();
        if (markers.GetCount() > 0)
            continue;
        markers.AddMarker();
        markers.GetMarker(0)->SetRelativeX(kMarkerPlace);
    }
}

TChannelReading ReadChannel(const TRangeView& view)
{
    TChannelReading reading;
    for (int i = 0; i < view.Measurements().MeasurementCount(); ++i) {
        const TMeasurement& trace = TraceOf(view, static_cast<size_t>(i));
        TTraceReading r;
        r.format = trace.Settings().TraceFormat;
        for (int k = 0; k < static_cast<int>(trace.TimeData().size()); ++k) {
            r.corrected.push_back(trace.CorrectedDataAt(k));
            r.formatted.push_back(trace.FormattedDataAt(k));
        }
        const TMemoryList& memories = *trace.Memories();
        for (int m = 0; m < memories.MemoryCount(); ++m) {
            const TMemoryTrace& memory = *memories.GetMemoryTrace(m);
            std::vector<TComplex> corrected, formatted;
            for (int k = 0; k < memory.PointCount(); ++k) {
                corrected.push_back(memory.CorrectedDataAt(k));
                formatted.push_back(memory.FormattedDataAt(k));
            }
            r.memoryCorrected.push_back(std::move(corrected));
            r.memoryFormatted.push_back(std::move(formatted));
            r.memoryCompatible.push_back(memory.IsCompatible());
        }
        if (const TMarker* marker = trace.Markers()->GetMarker(0)) {
            r.markerX = marker->Argument;
            r.markerValue = marker->Value;
            r.marker = marker->ComplexValue;
        }
        const TLimitLine& limit = *trace.LimitLine();
        r.limitVerdict.push_back(limit.LimitLinePassed() ? 1 : 0);
        for (const FailSegment& f : limit.FailSegments())
            r.limitVerdict.insert(r.limitVerdict.end(), {f.Segment, f.First, f.Last});
        const TRippleLine& ripple = *trace.RippleLine();
        r.rippleVerdict.push_back(ripple.RippleLinePassed() ? 1 : 0);
        r.rippleVerdict.insert(r.rippleVerdict.end(), ripple.FailPoints().begin(), ripple.FailPoints().end());
        reading.push_back(std::move(r));
    }
    return reading;
}

namespace {

double Magnitude(const std::vector<TComplex>& v)
{
    double m = 0.0;
    for (const TComplex& x : v)
        m = std::max(m, std::abs(x));
    return m;
}

std::string VectorDifference(const std::string& what, const std::vector<TComplex>& a, const std::vector<TComplex>& b,
                             double relative, double absolute)
{
    if (a.size() != b.size())
        return what + ": " + std::to_string(a.size()) + " points against " + std::to_string(b.size());
    const double floor = relative * std::max(Magnitude(a), Magnitude(b)) + absolute;
    for (size_t k = 0; k < a.size(); ++k) {
        const double d = std::abs(a[k] - b[k]);
        if (d > relative * std::max(std::abs(a[k]), std::abs(b[k])) && d > floor) {
            std::ostringstream text;
            text.precision(12);
            text << what << " point " << k << ": " << a[k] << " against " << b[k];
            return text.str();
        }
    }
    return {};
}

// Log magnitudes as the magnitudes they show: a value at the rounding
// floor (data against a memory of the same data) has no meaningful decibel.
std::vector<TComplex> Linear(std::vector<TComplex> values, int format)
{
    if (format == kFormatLogMag)
        for (TComplex& v : values)
            v = TComplex(std::pow(10.0, v.real() / 20.0), 0.0);
    return values;
}

} // namespace

std::string ReadingDifference(const TChannelReading& a, const TChannelReading& b, double relative)
{
    if (a.size() != b.size())
        return "trace count";
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string trace = "trace " + std::to_string(i + 1) + " ";
        const TTraceReading& x = a[i];
        const TTraceReading& y = b[i];
        // The values are on the scale of a unit: a reflection of 1, 1 dB,
        // 1 degree (a trace at 0 dB throughout, data against a memory of the
        // same data). A group delay is in seconds, far below it.
        const double unit = x.format == kFormatGroupDelay || y.format == kFormatGroupDelay ? 0.0 : relative;
        const int format = x.format == y.format ? x.format : -1;
        const std::string shown = format == kFormatLogMag ? " (as magnitudes)" : "";
        std::string d = VectorDifference(trace + "SDATa", x.corrected, y.corrected, relative, relative);
        if (d.empty())
            d = VectorDifference(trace + "FDATa" + shown, Linear(x.formatted, format), Linear(y.formatted, format),
                                 relative, unit);
        if (d.empty() && x.memoryCompatible != y.memoryCompatible)
            d = trace + "memories compatible in one, not in the other";
        for (size_t m = 0; d.empty() && m < x.memoryCorrected.size(); ++m) {
            if (!x.memoryCompatible[m])
                continue;
            const std::string memory = trace + "memory " + std::to_string(m + 1);
            d = VectorDifference(memory + " SDATa", x.memoryCorrected[m], y.memoryCorrected[m], relative, relative);
            if (d.empty())
                d = VectorDifference(memory + " FDATa" + shown, Linear(x.memoryFormatted[m], format),
                                     Linear(y.memoryFormatted[m], format), relative, unit);
        }
        // A marker a time window pushed inside on the way stands elsewhere:
        // only markers at one stimulus must read alike.
        if (d.empty() && !Differ(x.markerX, y.markerX))
            d = VectorDifference(trace + "marker (value, complex value" + shown + ")",
                                 Linear({TComplex(x.markerValue, 0.0), x.marker}, format),
                                 Linear({TComplex(y.markerValue, 0.0), y.marker}, format), relative, unit);
        if (d.empty() && !Differ(x.markerX, y.markerX))
            d = VectorDifference(trace + "marker stimulus", {TComplex(x.markerX, 0.0)}, {TComplex(y.markerX, 0.0)},
                                 relative, 0.0);
        const auto verdicts = [](const std::vector<int>& a, const std::vector<int>& b) {
            std::string text;
            for (const std::vector<int>* v : {&a, &b}) {
                text += text.empty() ? ": " : " against ";
                for (const int k : *v)
                    text += std::to_string(k) + " ";
            }
            return text;
        };
        if (d.empty() && x.limitVerdict != y.limitVerdict)
            d = trace + "limit verdict" + verdicts(x.limitVerdict, y.limitVerdict);
        if (d.empty() && x.rippleVerdict != y.rippleVerdict)
            d = trace + "ripple verdict" + verdicts(x.rippleVerdict, y.rippleVerdict);
        if (!d.empty())
            return d;
    }
    return {};
}

void RecomputeAll(TRangeView& view)
{
    for (int i = 0; i < view.Measurements().MeasurementCount(); ++i)
        TraceOf(view, static_cast<size_t>(i)).RecalculateAll();
}

std::vector<TPointValues> ReadPoints(const TRangeView& view)
{
    std::vector<TPointValues> points;
    const TRange& range = view.Range();
    for (int i = 0; i < range.PointCount(); ++i) {
        const TFPoint& p = *range.Point(i);
        points.push_back({p.Frequency, p.HasReading, p.Reading});
    }
    return points;
}

std::string LostPoint(const TRangeView& view, const std::vector<TPointValues>& held)
{
    const TRange& range = view.Range();
    if (range.PointCount() != static_cast<int>(held.size()))
        return std::to_string(range.PointCount()) + " points, " + std::to_string(held.size()) + " held";
    for (int i = 0; i < range.PointCount(); ++i) {
        const TFPoint& p = *range.Point(i);
        const TPointValues& h = held[static_cast<size_t>(i)];
        std::ostringstream text;
        text << "point " << i << " at " << p.Frequency << " MHz: ";
        if (p.Frequency != h.frequency)
            return text.str() + "moved from " + Text(h.frequency);
        if (p.HasReading != h.hasReading)
            return text.str() + (h.hasReading ? "lost its reading" : "holds a reading it did not");
        for (size_t k = 0; k < 2; ++k) {
            if (p.Reading.Ratio[k] != h.reading.Ratio[k] || p.Reading.Magnitude[k] != h.reading.Magnitude[k]) {
                text << "read " << (k == 0 ? "A/R " : "B/R ") << p.Reading.Ratio[k] << " (|" << k << "| "
                     << p.Reading.Magnitude[k] << "), held " << h.reading.Ratio[k] << " ("
                     << h.reading.Magnitude[k] << ")";
                return text.str();
            }
            // The unmeasured value (-200 dB) where a value was measured.
            if (std::abs(p.SParam[k]) <= kFreshPointValue) {
                text << (k == 0 ? "S11" : "S21") << " reads the unmeasured value";
                return text.str();
            }
        }
        if (p.Reading.Reference != h.reading.Reference)
            return text.str() + "the reference receiver changed";
    }
    return {};
}

} // namespace zl::test
