#pragma once

class QWidget;

namespace zl {

class TInplacedEdit;
class TRangeView;

// The in-place editor of the active marker's stimulus over its readout in
// the marker table of `frame` (a channel window). The callbacks look the
// marker up at every call, so a marker deleted meanwhile is never reached.
// Null when the channel's active trace has no marker.
TInplacedEdit* OpenMarkerStimulusEditor(QWidget* frame, TRangeView& channel);

} // namespace zl
