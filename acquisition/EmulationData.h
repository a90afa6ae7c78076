#pragma once

#include "acquisition/CmdRecords.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// What the demo instrument measures: a table of receiver levels and phases
// by frequency, read back from the synthesizer words of each point record.
namespace zl {

struct TEmulationTables {
    std::vector<double> F;  // MHz, rising
    std::vector<double> La; // reflection receiver / reference, dB
    std::vector<double> Lb; // transmission receiver / reference, dB
    std::vector<double> Pa; // radians, continuous
    std::vector<double> Pb;
    bool Empty() const { return F.empty(); }
};

// Fills empty tables from text lines of five numbers (MHz, La, Lb, Pa, Pb;
// decimal comma or point); other lines are skipped.
void LoadEmulationTables(TEmulationTables& tables, std::string_view text);

// The output frequency (MHz) a point record sets, from its two signal words
// on a 20 MHz reference; 750 MHz when a divider or modulus is 0.
double EmulatedFrequency(const TCmdRequest& record);

struct TEmulatedLevels {
    double La = 0, Lb = 0, Pa = 0, Pb = 0;
};
// The table at f: the end rows outside it, linear in between (phases the
// shorter way round, wrapped into [-pi, pi]).
TEmulatedLevels EmulatedLevelsAt(const TEmulationTables& tables, double f);

// One noise sample from k in 0..32767, scaled by the IF bandwidth in Hz.
double EmulationNoise(int k, double bandwidth);

// The reply the demo instrument gives to `command`; `noise` gives one sample
// per call. Point replies need tables; without them the payload stays zero.
TCmdReply EmulatedReply(const TCmdRequest& command, const TEmulationTables& tables,
                        const std::function<double()>& noise);

// The measuring time of the demo instrument: each record costs one IF period
// plus its settling delay, and the writer sleeps off what has added up.
class TEmulationPacer {
public:
    // Takes one record; returns the milliseconds to sleep now (0 for none).
    int64_t Take(const TCmdRequest& record);
    // A pipe abort: no pacing until a resync marker passes.
    void Abort() { aborted_ = true; }
    double Bandwidth() const { return bandwidth_; }

private:
    double bandwidth_ = 10000;
    int delay_ = 0;
    double elapsed_ = 0;
    bool aborted_ = false;
};

} // namespace zl
