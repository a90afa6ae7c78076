#pragma once

#include "display/RecordingCanvas.h"
#include "display/ViewProperties.h"
#include "display/plane/PlotPainter.h"

#include <gtest/gtest.h>

#include <vector>

namespace zl::test {

// A painter on a recording canvas (7 x 13 pixel characters) with the
// default view settings and a 600 x 600 grid at (100, 50).
struct PainterFixture : testing::Test {
    TViewProperties view;
    TRecordingCanvas canvas;
    TPlotPainter painter;

    PainterFixture()
    {
        painter.SetCanvas(canvas);
        painter.SetView(view);
        painter.MeasureText();
        painter.PlotRect = {100, 50, 700, 650};
        painter.StimulusBandRect = {100, 651, 700, 664};
    }

    std::vector<TCanvasOp> Lines() const { return canvas.OpsOf(TCanvasOpKind::Line); }
    std::vector<TCanvasOp> Arcs() const { return canvas.OpsOf(TCanvasOpKind::Arc); }
    std::vector<TCanvasOp> Texts() const { return canvas.OpsOf(TCanvasOpKind::Text); }
};

} // namespace zl::test
