#pragma once

#include "charts/ChartTexts.h"
#include "charts/ClircledCircle.h"
#include "charts/MarkerModel.h"
#include "display/Canvas.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zl {

// What the chart asks of the window around it.
class ISmithChartHost {
public:
    virtual ~ISmithChartHost() = default;
    // The picture must be drawn again and shown.
    virtual void PictureChanged() = 0;
    // An attached frequency edit shows this frequency.
    virtual void ShowFrequency(double hz) = 0;
    // The "Add marker" command is usable while a data source is linked.
    virtual void LinkChanged(bool linked) = 0;
};

// A 24-bit picture given by its rows (blue, green, red per pixel).
struct TChartPicture {
    uint8_t* const* Rows = nullptr;
    int Width = 0;
    int Height = 0;
};

// Inclusive pixel rectangle.
struct TChartRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The Smith and polar chart without its window: view and zoom, grids,
// trace and markers rasterised into a picture, texts and frames through a
// canvas, the marker list, the data link and the pointer's hit tests.
class TSmithChartCore {
public:
    explicit TSmithChartCore(ISmithChartHost* host = nullptr);
    void SetHost(ISmithChartHost* host) { host_ = host; }

    // Fonts of the frequency strip and of the title, marker lines and labels.
    static TCanvasFont ScaleFont();
    static TCanvasFont MarkerFont();
    static constexpr int kMarkerFontHeight = 10;

    // --- view ---
    void SetSize(int width, int height, int topOffset = 0);
    int Width() const { return width_; }
    int Height() const { return height_; }
    TChartRect OffScrRect() const { return offScr_; }
    TChartRect SmithChartRect() const { return plot_; }
    bool PlotEmpty() const { return plot_.Right <= plot_.Left || plot_.Bottom <= plot_.Top; }
    // The view of a new control: scale 1, 100 pixels per unit and the unit
    // circle's top-left corner on the plot area's; the first resize fits it.
    void ResetView();
    // Fits the disc of radius Scale into the plot area.
    void ProcessResize();
    double Scale() const { return scale_; }
    double X0() const { return x0_; }
    double Y0() const { return y0_; }
    double PixelsPerUnit() const { return ppu_; }
    bool doSetUScale(double scale);
    bool doScaleBy(double factor);
    void SetUScale(double scale);
    void ScaleBy(double factor);
    void SetX0(double x0);
    void SetY0(double y0);

    TColor BackColor() const { return back_; }
    TColor GridCommonColor() const { return gridCommon_; }
    TColor GridImportantColor() const { return gridImportant_; }
    TColor GraphColor() const { return graph_; }
    void SetBackColor(TColor c) { SetColor(back_, c); }
    void SetGridCommonColor(TColor c) { SetColor(gridCommon_, c); }
    void SetGridImportantColor(TColor c) { SetColor(gridImportant_, c); }
    void SetGraphColor(TColor c) { SetColor(graph_, c); }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title);

    TscType Type() const { return type_; }
    TscMode Mode() const { return mode_; }
    TscLocale Locale() const { return locale_; }
    void SetType(TscType type);
    void SetMode(TscMode mode);
    // The host then renames its editors' units and menu items.
    void SetLocale(TscLocale locale);

    // The picture: `picture` is Width() x (Height() - top offset).
    void DrawOffScr(const TChartPicture& picture, ICanvas& canvas);
    int HeaderHeight() const { return headerHeight_; }
    int SliderLeft() const { return sliderLeft_; }
    int SliderRight() const { return sliderRight_; }
    int SliderY() const { return sliderY_; }
    // The view disc of the last picture; radius -1 when it drew none.
    int DiscX() const { return discX_; }
    int DiscY() const { return discY_; }
    int DiscR() const { return discR_; }

    // --- data link and markers ---
    void LinkSmithChartData(I_SmithChartData* data);
    void UnlinkSmithChartData();
    bool Linked() const { return data_ != nullptr; }
    void UpdateChart();
    double StartFreq() const { return startFreq_; }
    double StopFreq() const { return stopFreq_; }

    TscMarker* AddMarker();
    TscMarker* AddRefMarker();
    bool DeleteMarker(I_scMarker* marker);
    void DeleteAllMarkers();
    int GetMarkerCount() const;
    I_scMarker* GetMarkers(int index) const;
    void SetActiveMarker(I_scMarker* marker);
    TscMarker* ActiveMarker() const { return active_; }
    size_t SlotCount() const { return markers_.size(); }
    TscMarker* Slot(size_t j) const { return markers_[j].get(); }
    TscParamAttrsStore& ParamAttrs() { return attrs_; }

    double MrkFreqToDeltaFreq(const TscMarker* marker) const;
    void DeltaFreqToFreq(double& f, const TscMarker* marker) const;
    // f limited to the trace's range (the start when the range is upside down).
    double ClampFreq(double f) const;

    // --- pointer ---
    // Coordinates are the control's.
    TscMarker* GetSliderFromCursorPos(int x, int y) const;
    TscMarker* GetMarkerTextFromCursorPos(int x, int y, ICanvas& canvas, int* editX = nullptr,
                                          int* editY = nullptr) const;
    // Left press: starts a drag on a slider or activates a read-out line's marker.
    void LeftDown(int x, int y, ICanvas& canvas);
    // Whether the sizing cursor belongs at the point (linked, over a slider).
    bool MouseMove(int x, int y);
    void LeftUp();
    bool Dragging() const { return dragging_; }
    // A value typed into an editor: `relative` when it reads from the
    // reference marker; none for an unreadable entry.
    bool ConfirmFreq(std::optional<double> value, bool relative);
    // The read-out of the marker's frequency as its line shows it.
    std::string FreqReadout(const TscMarker& marker) const;

private:
    void SetColor(TColor& field, TColor value);
    void Changed();
    void doSetActiveMarker(TscMarker* marker);
    TscMarker* NewMarker();
    void RecalcSmithChartRect();
    int SliderXOf(const TscMarker& m) const;
    void DrawGrid(TrvClircledCircle& c, int cx, int cy, int r);
    void DrawTrace(TrvClircledCircle& c, int cx, int cy, int r);
    void DrawMarkers(const TChartPicture& pic, ICanvas& canvas, TrvClircledCircle* c);
    std::string Readout(const TscMarker& m, double d);
    static void DrawMask(const TChartPicture& pic, TColor color, int x, int y, const uint16_t* rows, int count);
    static void Draw3DFrame(ICanvas& canvas, int l, int t, int r, int b, TColor c1, TColor c2);

    ISmithChartHost* host_;
    int width_ = 242, height_ = 222, topOffset_ = 0;
    TChartRect offScr_, plot_;
    double scale_ = 1, x0_ = 0, y0_ = 0, ppu_ = 100;
    TColor back_, gridCommon_, gridImportant_, graph_;
    std::string title_;
    TscType type_ = sctSmith;
    TscMode mode_ = 0;
    TscLocale locale_ = sclEnglish;
    int headerHeight_ = 0, sliderLeft_ = 0, sliderRight_ = 0, sliderY_ = 0;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    int discX_ = 0, discY_ = 0, discR_ = -1;

    I_SmithChartData* data_ = nullptr;
    double startFreq_ = 0, stopFreq_ = 0;
    std::vector<std::unique_ptr<TscMarker>> markers_;
    TscMarker* active_ = nullptr;
    TscParamAttrsStore attrs_{mode_};
    bool dragging_ = false;
    int dragX_ = 0;
};

} // namespace zl
