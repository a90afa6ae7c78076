#pragma once

#include "tests/ui/ChannelReading.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zl {
class TRangeView;
}

namespace zl::test {

using TRandom = std::mt19937_64;

// A memory trace as data math sees it: the parameter it holds and whether
// it was taken of the sweep its channel has now.
struct TMemoryChoice {
    int measMode = 0;
    bool ofThisSweep = true;
    bool operator==(const TMemoryChoice&) const = default;
};

// A trace's settings that act on what it shows of the measured points
// without touching the stimulus.
struct TTraceChoice {
    int measMode = 0; // S11
    int format = 0;
    double phaseOffset = 0.0;     // degrees
    double electricalDelay = 0.0; // s
    bool conversionOn = false;
    int conversionType = 0;
    bool smoothing = false;
    double aperture = 1.0;
    int dataMath = 4; // off
    int activeMemory = 0;
    bool transform = false;
    bool gating = false;
    double gateStart = -1e-8;
    double gateStop = 1e-8;
    int gateType = 0;
    int gateShape = 1;
    double transformStart = -1e-8;
    double transformStop = 1e-8;
    int responseType = 0;
    double beta = 6.0;
    // Its first marker: -1 plain (or none), else tracking with that search kind.
    int marker = -1;
    bool referenceMarker = false;
    // Its limit line (one segment over the sweep) and ripple limit, and
    // their test switches.
    int limitType = 0;
    double limitLevel = 0.0;
    double rippleLimit = 0.0;
    bool limitTest = false;
    bool rippleTest = false;
    // Not settings: whether each line's verdict is its table's over the
    // values shown. A test that is off tests nothing when they change: its
    // verdict stays that of the values it was last tested over.
    bool limitVerdictShown = true;
    bool rippleVerdictShown = true;
    // Not drawn: what the memory operations and the set-up left.
    std::vector<TMemoryChoice> memories;
};

// A fixture network file as loaded: the first or second content written
// under one name (the file replaced on disk), one that covers only part of
// the sweep, the empty name, a missing file, and a file the reader refuses
// (which is never a state: the load is refused and changes nothing).
enum TNetworkFile {
    kNetworkFirst,
    kNetworkReplaced,
    kNetworkShort,
    kNetworkEmpty,
    kNetworkMissing,
    kNetworkRefused,
    kNetworkFiles
};

// The user calibrations the draw loads: none (cleared), a response, a full
// one-port and a one-path two-port, each kept in a file.
enum TCalibrationChoice { kCalibrationNone, kCalibrationResponse, kCalibrationOnePort, kCalibrationOnePath, kCalibrations };

// One channel's own settings: its traces', the active one, its range's
// fixture simulation with its network files, and the range's settings that
// leave the point frequencies alone (which must not change what a held
// sweep shows).
struct TChannelChoice {
    std::vector<TTraceChoice> traces;
    int activeTrace = 0;
    bool zConversion = false;
    std::array<double, 2> impedance{50.0, 50.0};
    std::array<bool, 2> deembedding{};
    std::array<bool, 2> embedding{};
    std::array<int, 2> deembeddingFile{}; // TNetworkFile
    std::array<int, 2> embeddingFile{};
    int ifBandwidth = 10000;
    double pointDelay = 0.0; // ms
    bool averaging = false;
    int averageFactor = 10;
    // The segment table's own IF bandwidth, power and delay (switch, and
    // the value of its second segment); a segment sweep keeps its frequencies.
    bool segmentIFBandwidthOn = false;
    int segmentIFBandwidth = 10000;
    bool segmentPowerOn = false;
    double segmentPower = -10.0;
    bool segmentDelayOn = false;
    double segmentDelay = 0.0;
};

// Both channels' settings and those they share: the user calibration with
// its correction switch, the system correction, the system impedance and the
// active channel.
struct TChoice {
    std::array<TChannelChoice, 2> channels;
    int calibration = kCalibrationResponse;
    bool userCorrectionOff = false;
    bool systemCorrectionOff = false;
    int activeChannel = 0;
    double systemZ0 = 50.0; // ohm: conversions and port impedance conversion refer to it
    // Not a setting: a pass armed (or, under the internal trigger, started)
    // since the sweep was last held with none.
    bool passArmed = false;
};

// Two limit lines and two ripple limits of a trace, placed on the held
// measurement on no value of it.
struct TTraceLimits {
    double first = 0.0; // stimuli of the sweep's first and last point
    double last = 0.0;
    std::array<int, 2> type{};
    std::array<double, 2> level{};
    std::array<double, 2> ripple{};
};

// A channel as the draw sees it.
struct TChannelScope {
    uint8_t sweepType = 0;
    bool timeDomain = false; // a linear sweep: S-parameter traces may gate and transform
    double timeMin = 0.0;
    double timeMax = 0.0;
    bool planning = false; // its IF bandwidth, delay, averaging and segment columns are drawn
    std::vector<TTraceLimits> limits;
};

struct TDrawScope {
    std::array<TChannelScope, 2> channels;
    // The user calibrations' files, by TCalibrationChoice (none when empty).
    std::array<std::string, kCalibrations> calibrationFiles;
    // Where the network files are written; empty draws none.
    std::string networkFolder;
    // The keys and the bus, for settings that have a second way in: a key
    // press by handler and tag; a put on a node below the root ("/SCPI/..."),
    // which fails the test when refused, or when `refused` and not refused; a
    // method called on a node.
    std::function<void(const char* handler, int tag)> press;
    std::function<void(const std::string& node, const std::string& property, bool value)> busBool;
    std::function<void(const std::string& node, const std::string& property, double value)> busNumber;
    std::function<void(const std::string& node, const std::string& property, const std::string& value, bool refused)>
        busText;
    std::function<void(const std::string& node, const std::string& member)> busCall;
};

// Writes the network file of a choice (de-embedding or embedding, port 0 or
// 1, of a channel) into `folder`; the empty and the missing name write none.
// Its name.
std::string WriteNetworkFile(const std::string& folder, int channel, bool embedding, int port, int file);
// The file written and named to the range; a refused load is caught.
void LoadNetwork(int channel, const std::string& folder, bool embedding, int port, int file);

// One setting: how it differs between two choices, how a new value is drawn
// into a choice, how the program is set to a choice's value through the
// setter the keys and the bus call, its value as text, and the setter's
// rule: what the settings become when it is called with a choice's value
// (what it may refuse or replace, and the events it raises).
struct TSetting {
    std::string name;
    std::function<bool(const TChoice&, const TChoice&)> differs;
    std::function<void(TChoice&, TRandom&)> draw;
    std::function<void(const TChoice&)> apply;
    std::function<std::string(const TChoice&)> text;
    std::function<void(TChoice& model, const TChoice& value)> rule;
    // The same setting over the bus, where it has a second way in, and its
    // rule when that differs (a trace's setting over the bus selects the
    // trace, which makes its channel active).
    std::function<void(const TChoice&)> applyOverBus;
    std::function<void(TChoice& model, const TChoice& value)> busRule;
    // A change of it plans the sweep anew for the same points (what is
    // sent to the instrument, or how many passes averaging takes), which
    // in hold starts a pass.
    bool plans = false;
    // A state file holds it (the system impedance and the system correction
    // are not part of a state).
    bool stored = true;
    // The segment file holds it; or a trace's limit or ripple file (the
    // channel and trace below).
    enum TFile { kNoFile, kSegmentFile, kLimitFile, kRippleFile } file = kNoFile;
    int channel = -1;
    int trace = -1;
};

// One setter call (or key, bus command, file load) and its rule.
struct TStep {
    std::string text;
    std::function<void()> apply;
    std::function<void(TChoice&)> rule;
};

// Every setting of both channels (S-parameter traces of a linear sweep also
// get the time domain) and of what they share, in the order that reaches a
// choice from any other: the parameter, then conversion, then format.
std::vector<TSetting> ChannelSettings(const TDrawScope& scope);

// The choice the program stands at.
TChoice ReadChoice();

// Whether data math of the trace has a memory to work with.
bool MathAvailable(const TTraceChoice& trace);
// The rule of every trace recomputed as after a new point list (the points
// corrected or simulated anew, a state recalled).
void AllRecomputed(TChoice& model, const TDrawScope& scope);
// Every line tested over the values shown, whatever its switch (a recalled
// state, a recompute that tests them, lines put anew).
void AllTested(TChoice& model);
// Both readings without the verdicts of lines that, in either state, are
// not their tables' over the values shown (traces of both channels in turn).
void WithoutStaleVerdicts(TChannelReading& a, TChannelReading& b, const TChoice& aState, const TChoice& bState);

// `from` with `count` settings drawn anew, each value one the channel
// accepts as it is (a format its trace allows with the drawn parameter and
// conversion, data math only against a memory of the same sweep and
// parameter, the time domain only on S-parameters).
TChoice DrawChoice(const TChoice& from, const std::vector<TSetting>& settings, const TDrawScope& scope, int count,
                   TRandom& random);

// The step that sets `setting` to `value`'s value, from the keys or the bus.
TStep StepTo(const TSetting& setting, const TChoice& value, bool overBus = false, const std::string& note = "");

// The setter calls from `from` to `to` in a random order: one per setting
// that differs, some first passing through a random value of their own.
std::vector<TStep> StepsBetween(const TChoice& from, const TChoice& to, const std::vector<TSetting>& settings,
                                TRandom& random);

// Each setting in which `from` differs set to `to`'s value, in the settings' order.
std::vector<TStep> ReachSteps(const TChoice& from, const TChoice& to, const std::vector<TSetting>& settings);

// Where the settings as the rules leave them differ from `to`: what a setter
// refused or replaced on the way, as its rule entitles it to, set again. One
// step each, none when nothing needs it.
std::vector<TStep> Repairs(const TChoice& model, const TChoice& to, const std::vector<TSetting>& settings);

// The settings in which `now` differs from `wanted`, as text; empty when it
// stands at it. With memories, the memory lists too.
std::string ChoiceDifference(const TChoice& now, const TChoice& wanted, const std::vector<TSetting>& settings,
                             bool memories = false);

// Whether a state recalled over the bus, or the segment file, differs from
// the sweep in force in a setting whose setter arms a pass.
bool ArmsAPass(const TChoice& model, const TChoice& recalled, const std::vector<TSetting>& settings,
               bool segmentsOnly = false);

// Memory operations on the active trace of the active channel from the keys,
// or of the first channel over the bus, with their rules.
std::vector<TStep> MemoryOperations(TRandom& random, const TDrawScope& scope);

// Limit lines and ripple limits for every trace of a channel (the first
// placed and tested), so that their verdicts depend on what the trace shows.
std::vector<TTraceLimits> PlaceLimits(TRangeView& view);
} // namespace zl::test
