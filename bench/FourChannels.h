/*
 * Brings an already shown window to a fixed, repeatable drawing load for the benchmarks that
 * include it. The window is first grown until its graph area has the wanted size, then each
 * channel's range gets computed S-parameters, and last its traces are added and recalculated from
 * those points. Pending Qt events are run after the resize and again at the end, so the caller
 * starts with none of this set-up's events waiting.
 */
#pragma once

#include "model/Range.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "ui/MainFrm.h"
#include "ui/qt/MainWindow.h"

#include <QApplication>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

namespace zl::bench {

// Four channels of `traces` measured traces of `points` points each over a
// graph area of 1920 x 1080: the heaviest screen the display and the
// printout draw.
inline void FillFourChannels(TMainFrm& frm, TMainWindow& window, int points, int traces)
{
    frm.SetChannelLayout(5);
    frm.SetChannelCount(4);
    const QSize area = window.GraphArea()->size();
    // Adds what the graph area lacks to the window's own size: an 800 x 600 area in a 1000 x 700
    // window asks for 2120 x 1180.
    window.resize(window.width() + 1920 - area.width(), window.height() + 1080 - area.height());
    QApplication::processEvents();
    for (int c = 0; c < 4; ++c) {
        TRangeView& channel = *frm.GetView(c);
        TRange& range = channel.Range();
        range.SetStartFrequency(100);
        range.SetStopFrequency(1100);
        range.SetPoints(points);
        for (int i = 0; i < range.PointCount(); ++i) {
            TFPoint& p = *range.Point(i);
            const double w = 2.0 * std::numbers::pi * p.Frequency * 1e6;
            // A main reflection delayed by 4 to 7 ns, depending on the channel, plus a weak one at
            // 31 ns; their sum ripples between 0.25 and 0.35 in magnitude.
            p.SParam[0] = 0.3 * std::polar(1.0, -w * (4e-9 + c * 1e-9)) + 0.05 * std::polar(1.0, -w * 31e-9);
            p.SParam[1] = 0.8 * std::polar(1.0, -w * 12e-9) * (1.0 + 0.1 * std::sin(w * 5e-9));
        }
        TMeasureList& list = channel.Measurements();
        const uint8_t formats[] = {kFormatLogMag, kFormatPhase, kFormatSwr, kFormatLinMag};
        // Traces already in the list count towards the total, and the count before each addition
        // picks parameter and format: at 1 it adds S21 with phase.
        while (list.MeasurementCount() < traces)
            list.AddMeasurement(list.MeasurementCount() % 2 ? kMeasS21 : kMeasS11, formats[list.MeasurementCount() % 4]);
        // The points were written directly into the range, so the traces are recalculated
        // explicitly.
        for (int t = 0; t < list.MeasurementCount(); ++t)
            list.GetMeasurement(t)->RecalculateAll();
    }
    QApplication::processEvents();
}

} // namespace zl::bench
