#pragma once

#include "display/HotText.h"

#include <array>
#include <string>

namespace zl {

class TPlotPainter;
class TRange;

// The channel's own texts around the grid, by index: 0..4 the time-domain
// line (left label, right label, left value, right value, transform type),
// 5..9 the stimulus line (left label, right label, left value, right value,
// sweep type), 10..19 the two port lines of the frequency-offset mode
// ("Port1:", "Port2:", "Start", "Stop", the four port frequencies,
// "Adjust", the adjust value), 20 the caption, 21 points, 22 IF bandwidth,
// 23 output power (the CW frequency in a power sweep).
using TAnnotationTexts = std::array<std::string, 24>;

// The clickable channel texts: 0 caption, 1 stimulus left label, 2 its
// value, 3 sweep type, 4 points, 5 IF bandwidth, 6 power, 7 stimulus right
// label, 8 its value, 9 time left label, 10 its value, 11 transform type,
// 12 time right label, 13 its value.
using TChannelHotTexts = std::array<THotText, 14>;

// The active trace's transform range as the time-domain line shows it.
struct TTimeAnnotation {
    bool CenterSpan = false;
    double LeftValue = 0.0;  // start or centre, in the display unit
    double RightValue = 0.0; // stop or span
    int MetricSystem = 0;    // 0 ns, 1 m, 2 ft
    int ResponseType = 0;    // 0 bandpass, 1 lowpass impulse, 2 lowpass step
};

// Fills the texts from the channel's range and caption, and the time-domain
// texts from `time` when the transform is on (null otherwise). Texts that
// are not composed keep their last value.
void ComposeAnnotations(TAnnotationTexts& texts, const std::string& caption, const TRange& range,
                        const TTimeAnnotation* time);

struct TStatusLineInput {
    bool ShowCaption = false;
    bool TransformOn = false;
    int ClientBottom = 0;
};

// Draws the caption, the stimulus line with its middle texts spread evenly
// (dropped from the averaging progress backward when the line is too
// narrow), the time-domain line and the port lines, and stores the hot
// texts' rectangles (empty for those not drawn).
void DrawStatusLine(TPlotPainter& painter, const TAnnotationTexts& texts, TChannelHotTexts& hot, const TRange& range,
                    const TStatusLineInput& input);

} // namespace zl
