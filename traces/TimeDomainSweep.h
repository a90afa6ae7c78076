#pragma once

#include "traces/TimeDomain.h"

#include <vector>

namespace zl {

class TRange;
class TMemoRange;

// The sweep under a trace's data: the frequency of each point of the
// channel's range, its start and stop. `frequencies` holds the values (keep
// it with the trace: once sized, refilling it allocates nothing).
TTimeDomainSweep TraceSweep(const TRange& range, std::vector<double>& frequencies);

// The sweep under a memory trace's data: GetPointFrequency of each of its
// points, the start and stop of its range.
TTimeDomainSweep MemorySweep(const TMemoRange& memory, std::vector<double>& frequencies);

} // namespace zl
