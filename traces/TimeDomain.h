#pragma once

#include "model/Complex.h"
#include "traces/ChirpZ.h"
#include "traces/KaiserWindow.h"
#include "traces/TimeGate.h"

#include <algorithm>
#include <span>
#include <vector>

namespace zl {

// The time-domain settings of a trace (times in seconds); a trace and its
// memory traces pass the trace's own.
struct TTimeDomainSettings {
    double GatingStart = -1e-8;
    double GatingStop = 1e-8;
    int GatingType = 0; // 0 bandpass (keep between the edges), 1 notch (remove it); read by GateTypeOf
    int GatingShape = 1; // 0 MIN, 1 NORM, 2 WIDE, 3 MAX
    double TransformStart = -1e-8;
    double TransformStop = 1e-8;
    int ResponseType = 0; // 0 bandpass, 1 lowpass impulse, 2 lowpass step; read by TransformTypeOf
    double Beta = 6.0;
};

// What a stored type runs as; a state may hold any code, and every reader of
// it (keys, annotation, bus) tells the type that runs. A transform type past
// the step runs as the step, a gate type other than the notch as bandpass.
inline int TransformTypeOf(int responseType) { return std::clamp(responseType, 0, 2); }
inline int GateTypeOf(int gatingType) { return gatingType == 1 ? 1 : 0; }

// The sweep under the data: one frequency per point (MHz) and the sweep's
// start and stop. A trace passes its range's point frequencies, a memory
// trace its memory's.
struct TTimeDomainSweep {
    std::span<const double> Frequencies;
    double Start = 0.0;
    double Stop = 0.0;
    double Span() const { return Stop - Start; }
};

// What a trace and each of its memory traces own for the time domain; it
// keeps its tables and sizes between calls, so calls of an unchanged size
// allocate nothing.
struct TTimeDomainState {
    TKaiserWindow Window;
    TTimeGate Gate;
    std::vector<TComplex> Work;
    std::vector<TComplex> Rotation;
};

// The time gate: moves the gate centre to time 0, extends the n points to 2n
// by mirroring, transforms, multiplies by the gate, transforms back and
// undoes the move. `output` gets n entries and may be the input itself.
// Fewer than 2 points, a zero span or a frequency count other than n leave
// the data ungated.
void ApplyGating(std::span<const TComplex> input, std::vector<TComplex>& output, const TTimeDomainSweep& sweep,
    const TTimeDomainSettings& settings, TTimeDomainState& state);

// The time-domain view: the windowed data transformed to n evenly spaced
// times from TransformStart to TransformStop inclusive. Bandpass takes the
// data as they are; the lowpass types take the sweep as the harmonic grid
// f_i = (i + 1) f_stop / n and extend it to negative frequencies. `output`
// gets n entries and may be the input itself. Fewer than 2 points or a
// sweep without a time base leave the data as they are.
void TransformToTimeDomain(std::span<const TComplex> input, std::vector<TComplex>& output,
    const TTimeDomainSweep& sweep, const TTimeDomainSettings& settings, TTimeDomainState& state,
    TChirpZScratch& scratch);

} // namespace zl
