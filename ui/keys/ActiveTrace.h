#pragma once

namespace zl {

class TMeasurement;
class TRangeView;

// The active trace of `channel`; none without a channel.
TMeasurement* ActiveTraceOf(TRangeView* channel);

} // namespace zl
