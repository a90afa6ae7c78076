#pragma once

#include "display/HotText.h"

#include <cstdint>
#include <string>

namespace zl {

class TPlotPainter;

// What the tag group of a title line reports.
struct TTraceTags {
    bool Gating = false;
    bool Delay = false;
    bool Smoothing = false;
    bool PhaseOffset = false;
    std::string Conversion;  // empty while conversion is off
    std::string Calibration; // the port's calibration tag, empty without one
    bool Embedding = false;
    bool Deembedding = false;
    bool ZConversion = false;
    std::string DataMath; // empty while off
};

// "Gat Del Smo ...": the tags that hold, blank-separated, in a fixed order.
std::string ComposeTagGroup(const TTraceTags& tags);

struct TTitleLine {
    int Number = 0;       // position in the channel and colour index
    bool Active = false;  // the channel's active trace
    bool ShowCaption = false;
    std::string MeasMode;   // "S21"
    std::string FormatName; // "Log Mag"
    double ScaleDiv = 10.0;
    double RefValue = 0.0;
    std::string ResponseUnit; // "dB"
    std::string Tags;         // ComposeTagGroup
    int MemoryCount = 0;
};

// The scale and reference texts of a title line: "10.0 dB/", "-20.0 dB".
std::string ScaleText(double scaleDiv, const std::string& unit);
std::string RefText(double refValue, const std::string& unit);

// The colours of a trace's number: the trace colour on the background, or
// swapped for the active trace.
void UseNumberColors(TPlotPainter& painter, int number, bool active);

// The trace's line under the caption: "Tr2", parameter, format, scale,
// reference, the bracketed tags, and the memory count at the right edge
// when there is room. Stores the title rectangle and the four hot texts.
void DrawTitleLine(TPlotPainter& painter, const TTitleLine& title, TTraceHotTexts& hot);

// The trace's number right of the grid, centred on `y`.
void DrawCurveNumber(TPlotPainter& painter, int number, bool active, int32_t y);

// Two triangles at the grid's edges pointing at the reference line, in the
// current pen colour; stores their rectangles.
void DrawReferenceArrows(TPlotPainter& painter, int refPosition, int divisions, TTraceHotTexts& hot);

} // namespace zl
