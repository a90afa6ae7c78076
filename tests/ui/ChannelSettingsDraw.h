#pragma once

#include "model/Complex.h"
#include "model/FPoint.h"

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

// The settings of one trace that act on what it shows of the measured
// points without touching the stimulus.
struct TTraceChoice {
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
};

// A fixture network file as loaded: the first or second content written
// under one name (the file replaced on disk), the empty name, a missing file.
enum TNetworkFile { kNetworkFirst, kNetworkReplaced, kNetworkEmpty, kNetworkMissing };

// The user calibrations the draw loads: none (cleared), a response, a full
// one-port and a one-path two-port, each kept in a file.
enum TCalibrationChoice { kCalibrationNone, kCalibrationResponse, kCalibrationOnePort, kCalibrationOnePath, kCalibrations };

// A channel's such settings: its traces', its range's fixture simulation
// with its network files, the user calibration with its correction switch,
// the system correction, the system impedance, the range's settings that
// leave the point frequencies alone (which must not change what a held
// sweep shows), and the active channel.
struct TChannelChoice {
    std::vector<TTraceChoice> traces;
    bool zConversion = false;
    std::array<double, 2> impedance{50.0, 50.0};
    std::array<bool, 2> deembedding{};
    std::array<bool, 2> embedding{};
    std::array<int, 2> deembeddingFile{}; // TNetworkFile
    std::array<int, 2> embeddingFile{};
    int calibration = kCalibrationResponse;
    bool userCorrectionOff = false;
    bool systemCorrectionOff = false;
    int activeChannel = 0;
    double systemZ0 = 50.0; // ohm: conversions and port impedance conversion refer to it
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

// The channel as the draw sees it: the time-domain limits of its sweep, and
// which groups of settings it may draw.
struct TDrawScope {
    bool timeDomain = false; // a linear sweep: S-parameter traces may gate and transform
    double timeMin = 0.0;
    double timeMax = 0.0;
    int memories = 2; // per trace
    int firstMathMemory = 0; // the ones before it are of other sweeps: data math refuses them
    // The user calibrations' files, by TCalibrationChoice (none when empty).
    std::array<std::string, kCalibrations> calibrationFiles;
    // Where the network files are written; empty draws none.
    std::string networkFolder;
    int channels = 1;
    // The bus, for settings that have a second way in: a put on a node
    // below the root ("/SCPI/..."), which fails the test when refused.
    std::function<void(const std::string& node, const std::string& property, bool value)> busBool;
    std::function<void(const std::string& node, const std::string& property, const std::string& value)> busText;
};

// Writes the network file of a choice (de-embedding or embedding, port
// 0 or 1) into `folder` and names it to the range; the empty and the
// missing name lose the network.
void LoadNetwork(TRangeView& view, const std::string& folder, bool embedding, int port, int file);

// One setting of a channel: how it differs between two choices, how a new
// value is drawn into a choice, how the channel is set to a choice's value
// through the setter the keys and the bus call, and its value as text.
struct TSetting {
    std::string name;
    std::function<bool(const TChannelChoice&, const TChannelChoice&)> differs;
    std::function<void(TChannelChoice&, TRandom&)> draw;
    std::function<void(TRangeView&, const TChannelChoice&)> apply;
    std::function<std::string(const TChannelChoice&)> text;
    // The same setting over the bus, where it has a second way in.
    std::function<void(TRangeView&, const TChannelChoice&)> applyOverBus;
    // A change of it plans the sweep anew for the same points (what is
    // sent to the instrument, or how many passes averaging takes), which
    // in hold starts a pass.
    bool plans = false;
};

// One setter call on the way to a final state.
struct TStep {
    std::string text;
    std::function<void(TRangeView&)> apply;
};

// Every setting of the channel's traces (S-parameter traces also get the
// time domain when the scope allows it) and of its range, in the order that
// reaches a choice from any other: conversion before format.
std::vector<TSetting> ChannelSettings(const TRangeView& view, const TDrawScope& scope);

// The choice the channel stands at.
TChannelChoice ReadChoice(const TRangeView& view);

// `from` with `count` settings drawn anew, each value one the channel
// accepts as it is (a format its trace allows with the drawn conversion,
// data math only against a memory of the same sweep).
TChannelChoice DrawChoice(const TChannelChoice& from, const std::vector<TSetting>& settings, const TRangeView& view,
                          const TDrawScope& scope, int count, TRandom& random);

// The setter calls from `from` to `to` in a random order: one per setting
// that differs, some first passing through a random value of their own.
std::vector<TStep> StepsBetween(const TChannelChoice& from, const TChannelChoice& to,
                                const std::vector<TSetting>& settings, TRandom& random);

// Each setting set to the choice's value in the settings' order, then the
// repairs below.
void Reach(TRangeView& view, const TChannelChoice& choice, const std::vector<TSetting>& settings);
// What a setter refused or replaced on the way, as it must, set again: a
// format a conversion switched on replaced, data math refused or switched
// off while the active memory was of another sweep. One step each, none
// when nothing needs it.
std::vector<TStep> Repairs(const TRangeView& view, const TChannelChoice& choice);

// The settings in which the channel differs from `choice`, as text; empty
// when it stands at it.
std::string ChoiceDifference(const TRangeView& view, const TChannelChoice& choice,
                             const std::vector<TSetting>& settings);

// What a trace shows: SDATa and FDATa of the trace and of each memory, and
// the reading of its first marker (made in the middle third when the trace
// has none, as after a transform switch deleted them).
struct TTraceReading {
    int format = 0;
    std::vector<TComplex> corrected;
    std::vector<TComplex> formatted;
    std::vector<std::vector<TComplex>> memoryCorrected;
    std::vector<std::vector<TComplex>> memoryFormatted;
    // An incompatible memory is neither drawn nor reprocessed: it keeps what it held.
    std::vector<bool> memoryCompatible;
    double markerX = 0.0;
    double markerValue = 0.0;
    TComplex marker;
    // The limit test's failing runs (segment, first, last) and the ripple
    // test's failing points, each led by its verdict.
    std::vector<int> limitVerdict;
    std::vector<int> rippleVerdict;
};
using TChannelReading = std::vector<TTraceReading>;

// A limit line (upper limit near the trace's median, on no value) and a ripple limit over
// the whole sweep on every trace, both tested, so that their verdicts depend
// on what the trace shows.
void PlaceLimits(TRangeView& view);
// Every trace's markers deleted and one new where the readings take it, so
// that nothing inherits where a time window pushed a marker before.
void PlaceMarkers(TRangeView& view);
// Gives every trace that marker where it has none.
void EnsureMarkers(TRangeView& view);
TChannelReading ReadChannel(const TRangeView& view);
// The first place where `b` differs from `a` by more than `relative`
// (against the larger magnitude of the two, or of the vector, or of a unit
// where the whole vector is near 0), as text; empty when they agree. Memories are compared only
// where both are compatible, markers only where they stand at one stimulus.
std::string ReadingDifference(const TChannelReading& a, const TChannelReading& b, double relative);

// Every trace recomputed from the points as after a new point list.
void RecomputeAll(TRangeView& view);

// What a range's points measured: what the receivers read, before the
// corrections in force.
struct TPointValues {
    double frequency = 0.0;
    bool hasReading = false;
    TPointReading reading;
};
std::vector<TPointValues> ReadPoints(const TRangeView& view);
// A point whose reading changed or was lost, or that reads the unmeasured
// value, as text; empty when every point kept what was measured.
std::string LostPoint(const TRangeView& view, const std::vector<TPointValues>& held);

} // namespace zl::test
