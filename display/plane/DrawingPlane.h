#pragma once

#include "display/HotText.h"
#include "display/plane/ChannelAnnotations.h"
#include "display/plane/PixelMapping.h"
#include "display/plane/PlotEditors.h"
#include "display/plane/PlotPainter.h"
#include "platform/MainLoop.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zl {

class TMarker;
class TMeasurement;
class TRange;
class TRangeView;

// What the pointer is over on the plot, which is also what a press drags.
enum THoverKind : uint8_t {
    hkNone = 0,
    hkMarkerReadout = 1, // a marker's stimulus readout in the table
    hkMarker = 2,        // a marker's label or its sign on the stimulus axis
    hkMarkerTable = 3,
    hkTraceTitle = 4,
    hkRefArrow = 5,
    hkChannelText = 6,
    hkScaleTop = 8, // upper fifth of the scale strip
    hkScaleMiddle = 9,
    hkScaleBottom = 10,
    hkBandLeft = 11, // left tenth of the stimulus band
    hkBandRight = 12,
    hkBandMiddle = 13,
};

// The plot of one channel. Every paint draws the whole picture again from
// the channel's traces, its range and the display settings, in a fixed
// order: background; the active trace's grid; every other trace (memory
// curves, then the curve with its title line); the active trace on top with its
// scale and stimulus labels; the frames; the channel's texts. Between
// paints it keeps the layout and the clickable regions of the last paint,
// which the mouse code hit-tests. Main thread only.
class TDrawingPlane : public TPlotPainter {
public:
    explicit TDrawingPlane(TRangeView& rangeView);

    // Draws the plot on `canvas`, whose area is `client`.
    void PaintBoxPaint(ICanvas& canvas, const TRect& client);

    // Pixel mapping of the last paint's layout, on a trace's axes. The
    // value is held to one pixel outside the grid unless unclamped.
    int32_t StimulusToX(const TMeasurement& trace, double stimulus) const;
    int32_t ValueToY(const TMeasurement& trace, double value) const;
    int32_t ValueToYUnclamped(const TMeasurement& trace, double value) const;

    // The channel's texts from its active trace and range; draws nothing.
    void ComposeAnnotations();

    // Grids and labels of the active trace, each only for its formats
    // (the stimulus band for every format).
    void DrawSmithGrid(const TMeasurement& trace);
    void DrawPolarGrid(const TMeasurement& trace);
    void DrawHorizontalGrid(const TMeasurement& trace);
    void DrawVerticalGrid(const TMeasurement& trace);
    void DrawYLabels(const TMeasurement& trace);
    void DrawXLabels(const TMeasurement& trace);

    // Every memory of the trace that still fits it, later ones paler.
    void DrawMemoryTrace(const TMeasurement& trace);
    // The data curve, the curve's number, the title line and the reference
    // arrows; the hot texts go into the trace.
    void DrawTrace(TMeasurement& trace);

    // The limit segments with ticks toward the failing side, then the
    // limit test's failure marks; the ripple bands with outward ticks, then
    // the ripple test's marks. Lines only in rectangular formats, marks in
    // every format; results of a stale test that name a segment or point
    // no longer there are skipped.
    void DrawLimitLine(const TMeasurement& trace);
    void DrawLimitFailures(const TMeasurement& trace);
    void DrawRippleLine(const TMeasurement& trace);
    void DrawRippleFailures(const TMeasurement& trace);
    // The channel's large "Pass" or "Fail" in the middle of the grid, when a
    // trace with a test on and a table asks for it; one failure fails all.
    void DrawPassFail();

    // The caption, stimulus line, time-domain and port lines.
    void DrawStatusLine();

    // A marker's label and symbol on the curve and its sign on the stimulus
    // axis; its label and axis rectangles go into the marker.
    void DrawMarker(TMeasurement& trace, TMarker& marker);
    // Places the trace's marker table (the other tables as they stand) and
    // draws it; the stimulus readouts' rectangles go into the markers.
    void DrawMarkerTable(TMeasurement& trace);
    // Brings every trace's markers up to date and places every table, in
    // list order, so that tables stacked on earlier ones find them placed.
    void LayoutMarkerTables();

    // ---- Mouse (PlotMouse.cpp) -----------------------------------------------
    // A press (after the channel's own OnMouseDown); `lastPaint` reads the
    // pixels of the last paint for picking a trace by its colour (none: no pick).
    void PaintBoxMouseDown(int button, unsigned shift, int32_t x, int32_t y, const ICanvas* lastPaint);
    // Hover while no left press is held, a drag step while one is.
    void PaintBoxMouseMove(unsigned shift, int32_t x, int32_t y);
    void PaintBoxMouseUp(int button, unsigned shift, int32_t x, int32_t y);
    // The pointer left the plot: every underline goes.
    void ResetHover();
    // Stores the kind; a changed kind repaints.
    void SetHoverKind(uint8_t kind);
    // The value a stimulus-band drag will set, drawn at the end of a paint
    // while a press is held; also stored in PressStimulus.
    void DrawDragReadout();

    bool Pressed = false;
    TPoint PressPoint;
    TPoint MousePoint;
    double PressStimulus = 0.0;
    int PickedTrace = 0;
    int PickedMarker = 0;
    uint8_t HoverKind = hkNone;
    // The text of the last drawn drag readout (empty when none).
    std::string DragReadout;

    // ---- In-place menus and editors (PlotMenus.cpp) --------------------------
    // Not owned; nothing opens while null.
    IPlotEditors* Editors = nullptr;

    void ToggleCenterPriority();
    void EditStimulusLeft();
    void EditStimulusRight();
    void ShowSweepTypeList();
    void ShowPointsList();
    void EditPoints();
    void ShowIFBandwidthList();
    void ShowPowerList();
    void EditPower();
    void EditCaption();
    void ToggleTimeCenterSpan();
    void EditTimeLeft();
    void ShowTransformTypeList();
    void EditTimeRight();
    void ShowMeasModeList(int trace);
    void ShowFormatList(int trace);
    void EditScaleDiv(int trace);
    void EditRefValue(int trace);
    void EditMarkerStimulus(TMeasurement& trace, TMarker& marker);

    TRangeView* RangeView;
    TRange* Range;
    TAnnotationTexts AnnotationTexts;
    TChannelHotTexts HotTexts;
    // Widest scale label of the last rectangular paint plus 1; the marker
    // table keeps right of it.
    int YLabelWidth = 0;

private:
    // ---- Mouse helpers -----------------------------------------------------
    void UpdateHighlights(TPoint p);
    uint8_t EvaluateHoverKind(TPoint p);
    bool MarkerTests(TMeasurement& trace, TPoint p, uint8_t& kind);
    void PickTraceByColor(const ICanvas& pixels, TPoint p);
    void DragStep(TPoint p);
    void CommitStimulusDrag();
    void OpenChannelTexts(int button);
    void OpenMarkerEditors(TMeasurement& trace);
    void InvalidatePlot();
    bool TransformOn() const;

    // ---- Menu helpers ---------------------------------------------------------
    void OpenNumber(const TRect& anchor, TColor color, TValueEditing editing,
                    TEditorGrowth growth = TEditorGrowth::Centre);
    void OpenChannelList(int hot, std::vector<std::string> items, int preselected, TOnSelect onSelect);
    void OpenTraceList(int trace, const TRect& anchor, std::vector<std::string> items, TOnSelect onSelect);
    // Callbacks that do nothing (0 for the getter) once the plot is gone.
    TValueEditing Guarded(TValueEditing editing) const;
    // The trace at `index` while it is still `trace`; null otherwise.
    TMeasurement* LiveTrace(const TMeasurement* trace, int index) const;
    bool SegmentSweep() const;
    Lifetime lifetime_;

    TStimulusAxis AxisOf(const TMeasurement& trace) const;
    TValueAxis ValuesOf(const TMeasurement& trace) const;
    bool IsActive(const TMeasurement& trace) const;
    void DrawBackground(const TRect& client);
    void DrawFrames();
    // The trace's markers, reference marker and table.
    void DrawMarkers(TMeasurement& trace);
    void PlaceMarkerTable(TMeasurement& trace);
    void DrawMarkerRows(TMeasurement& trace);
    // Widths of the marker labels and stimulus readouts, which repeat across
    // the traces; forgotten at every paint (the font may change).
    int32_t MarkerTextWidth(const std::string& text);

    // The marker table's analysis rows (a gap before each group) and the
    // bandwidth points of a trace, found once when the table is placed and
    // drawn after the curves.
    struct TTableAnalysis {
        std::vector<std::pair<bool, std::string>> rows;
        std::vector<double> bandwidthPoints;
    };
    TTableAnalysis MarkerAnalysis(const TMeasurement& trace) const;
    void DrawBandwidthPoints(const TMeasurement& trace, const std::vector<double>& stimuli);

    // The segment [begin, end] cut to the trace's sweep; false when nothing
    // of it is left or it has no width.
    bool CutToSweep(const TMeasurement& trace, double begin, double end, double& s1, double& s2) const;
    void DrawHatchedSegment(const TMeasurement& trace, double begin, double end, double beginValue,
                            double endValue, bool lower);
    void DrawFailMark(int32_t x, int32_t y);
    void DrawFailPoint(const TMeasurement& trace, int point);
    void DrawFailEnd(const TMeasurement& trace, double stimulus);

    TRect client_;
    // The last failure mark of the trace being drawn.
    std::optional<TPoint> lastMark_;
    std::unordered_map<std::string, int32_t> markerTextWidths_;
    std::unordered_map<const TMeasurement*, TTableAnalysis> tableAnalysis_;
};

// The trace's title-line tags as they stand.
struct TTraceTags;
TTraceTags TagsOf(const TMeasurement& trace);

} // namespace zl
