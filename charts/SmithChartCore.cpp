/*
 * Paints a Smith or polar chart with trace, markers and frequency strip into a 24-bit picture and
 * turns pointer input into marker changes. A Γ value maps to the pixel ((re - x0_) * ppu_, (y0_ -
 * im) * ppu_), and scale_ is the |Γ| radius of the view disc. DrawOffScr also stores the slider,
 * header and disc geometry that the hit tests read, so pointer calls answer for the last painted
 * picture. Slot 0 of markers_ belongs to the reference marker, and a deleted marker leaves its
 * slot empty.
 */
#include "charts/SmithChartCore.h"

#include "platform/Saturate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace zl {

namespace {

// Red sits in the low byte, so Rgb(255, 159, 0) is 0x009FFF.
constexpr TColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (static_cast<TColor>(b) << 16); }
constexpr TColor Grey(uint8_t n) { return Rgb(n, n, n); }

constexpr double kMinScale = 0.001;
constexpr double kMaxScale = 1000;

int64_t Nearest64(double v)
{
    if (std::isnan(v))
        return 0;
    v = std::clamp(v, -4e18, 4e18);
    return static_cast<int64_t>(v >= 0 ? v + 0.5 : v - 0.5);
}

int Nearest(double v) { return SaturateRound(v); }

int Clamp32(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// Masks: bit k of a row sets column k.
constexpr uint16_t Bits(std::initializer_list<int> columns)
{
    uint16_t v = 0;
    for (int c : columns)
        v |= static_cast<uint16_t>(1u << c);
    return v;
}
// Both ends count: Span(2, 4) sets bits 2, 3 and 4, which is 0x1C.
constexpr uint16_t Span(int from, int to)
{
    uint16_t v = 0;
    for (int c = from; c <= to; ++c)
        v |= static_cast<uint16_t>(1u << c);
    return v;
}

// The pins are 7 columns by 11 rows with the tip in column 3, in the bottom row here and in the
// top row of kPinUp. DrawMarkers subtracts these offsets to put the tip on the marker's point.
constexpr uint16_t kPinDown[11] = {Span(0, 6),       Bits({0, 1, 5, 6}), Bits({1, 5}), Bits({1, 5}),
                                   Bits({1, 2, 4, 5}), Bits({2, 4}),     Bits({2, 4}), Bits({2, 4}),
                                   Span(2, 4),       Bits({3}),          Bits({3})};
constexpr uint16_t kPinUp[11] = {Bits({3}),    Bits({3}),    Span(2, 4),         Bits({2, 4}),
                                 Bits({2, 4}), Bits({2, 4}), Bits({1, 2, 4, 5}), Bits({1, 5}),
                                 Bits({1, 5}), Bits({0, 1, 5, 6}), Span(0, 6)};
// Slider triangles of 13 columns by 7 rows with the apex in column 6, filled for the active marker
// and hollow for the others.
constexpr uint16_t kFilledTriangle[7] = {Span(6, 6), Span(5, 7), Span(4, 8), Span(3, 9),
                                         Span(2, 10), Span(1, 11), Span(0, 12)};
constexpr uint16_t kHollowTriangle[7] = {Bits({6}),     Bits({5, 7}),  Bits({4, 8}), Bits({3, 9}),
                                         Bits({2, 10}), Bits({1, 11}), Span(0, 12)};

// Cuts a segment to a rectangle, keeping its direction, so that far points
// become pixels without overflowing.
bool LimitSegment(double& x1, double& y1, double& x2, double& y2, double l, double t, double r, double b)
{
    // t0 and t1 bound the kept part as fractions of the segment. With x running from -30 to 10 and
    // a left edge at -10, t0 becomes 20 / 40 = 0.5 and the start moves to -10.
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double u = q / p;
        if (p < 0) {
            if (u > t1)
                return false;
            t0 = std::max(t0, u);
        } else {
            if (u < t0)
                return false;
            t1 = std::min(t1, u);
        }
        return true;
    };
    if (!(edge(-dx, x1 - l) && edge(dx, r - x1) && edge(-dy, y1 - t) && edge(dy, b - y1)))
        return false;
    const double ox = x1, oy = y1;
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
    // An infinite end has turned into NaN above, and the segment is dropped here.
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

} // namespace

TSmithChartCore::TSmithChartCore(ISmithChartHost* host)
    : host_(host), back_(Rgb(255, 251, 240)), gridCommon_(Rgb(80, 176, 255)), gridImportant_(Rgb(15, 192, 0)),
      graph_(Rgb(255, 159, 0))
{
    // Slot 0 must exist from the start: it is reserved for the reference marker, and AddMarker
    // searches from the slot after it. The setters below report a change, so a given host is
    // called while this constructor runs.
    markers_.emplace_back();
    ResetView();
    SetMode(0);
    SetLocale(sclEnglish);
}

TCanvasFont TSmithChartCore::ScaleFont()
{
    TCanvasFont f;
    f.Name = "Kavel Tahoma";
    f.Size = 7;
    return f;
}

TCanvasFont TSmithChartCore::MarkerFont()
{
    TCanvasFont f;
    f.Name = "Kavel Mono";
    f.Size = -kMarkerFontHeight; // pixels
    return f;
}

void TSmithChartCore::Changed()
{
    if (host_)
        host_->PictureChanged();
}

void TSmithChartCore::RecalcSmithChartRect()
{
    // offScr_ includes topOffset_, whereas plot_ is relative to the picture's own corner. A width
    // of 400 makes plot_ run from 30 to 379.
    offScr_ = {0, topOffset_, width_ - 1, height_ - 1};
    plot_.Left = 30;
    plot_.Top = kMarkerFontHeight + 16;
    plot_.Right = offScr_.Right - offScr_.Left - 20;
    plot_.Bottom = offScr_.Bottom - offScr_.Top - 30;
}

void TSmithChartCore::SetSize(int width, int height, int topOffset)
{
    if (width == width_ && height == height_ && topOffset == topOffset_)
        return;
    width_ = width;
    height_ = height;
    topOffset_ = topOffset;
    RecalcSmithChartRect();
    ProcessResize();
}

void TSmithChartCore::ResetView()
{
    // Has to come first, as the offsets below use plot_. With 100 pixels per unit x0_ is -1.3, so
    // Γ = -1 falls on pixel 30, the left edge of the plot area.
    RecalcSmithChartRect();
    ppu_ = 100;
    scale_ = 1;
    x0_ = -1 - plot_.Left / 100.0;
    y0_ = plot_.Top / 100.0 + 1;
}

void TSmithChartCore::ProcessResize()
{
    RecalcSmithChartRect();
    const double w = plot_.Right - plot_.Left, h = plot_.Bottom - plot_.Top;
    // An empty plot area would leave no scale to come back from.
    if (w <= 0 || h <= 0)
        return;
    // The old ppu_ cancels out, leaving 2 * scale_ * ppu_ equal to the shorter side. A plot of 300
    // by 200 at scale 1 gives ppu_ = 100 and x0_ = -1.8, which centres Γ = 0 at pixel 180. A shift
    // made through SetX0 or SetY0 is lost.
    const double kx = w / ppu_ / (2 * scale_), ky = h / ppu_ / (2 * scale_);
    ppu_ *= std::min(kx, ky);
    x0_ = -scale_ - plot_.Left / ppu_ - (w / ppu_ - 2 * scale_) / 2;
    y0_ = (h / ppu_ - 2 * scale_) / 2 + plot_.Top / ppu_ + scale_;
}

bool TSmithChartCore::doSetUScale(double s)
{
    if (std::isnan(s))
        return false;
    s = std::clamp(s, kMinScale, kMaxScale);
    if (s == scale_)
        return false;
    RecalcSmithChartRect();
    const int w = plot_.Right - plot_.Left, h = plot_.Bottom - plot_.Top;
    // Keeps scale_ * ppu_ constant, so the disc has the same size in pixels: going from scale 1 to
    // 2 turns 100 pixels per unit into 50. The view is then centred on Γ = 0 again.
    ppu_ /= s / scale_;
    x0_ = -(w / 2 + plot_.Left) / ppu_;
    y0_ = (h / 2 + plot_.Top) / ppu_;
    scale_ = s;
    return true;
}

bool TSmithChartCore::doScaleBy(double f)
{
    if (std::isnan(f) || f == 1)
        return false;
    // A factor above 1 zooms in: 2 halves the visible radius.
    return doSetUScale(scale_ / f);
}

void TSmithChartCore::SetUScale(double s)
{
    if (doSetUScale(s))
        Changed();
}

void TSmithChartCore::ScaleBy(double f)
{
    if (doScaleBy(f))
        Changed();
}

void TSmithChartCore::SetX0(double x0)
{
    if (!std::isfinite(x0) || x0 == x0_)
        return;
    x0_ = x0;
    Changed();
}

void TSmithChartCore::SetY0(double y0)
{
    if (!std::isfinite(y0) || y0 == y0_)
        return;
    y0_ = y0;
    Changed();
}

void TSmithChartCore::SetColor(TColor& field, TColor value)
{
    if (field == value)
        return;
    field = value;
    Changed();
}

void TSmithChartCore::SetTitle(std::string title)
{
    title_ = std::move(title);
    Changed();
}

void TSmithChartCore::SetType(TscType type)
{
    if (type != sctSmith && type != sctPolar)
        return;
    type_ = type;
    if (data_)
        data_->FillParamAttrs(&attrs_, mode_);
    UpdateChart();
}

void TSmithChartCore::SetMode(TscMode mode)
{
    if (mode < 0 || mode >= kScModeCount)
        return;
    mode_ = mode;
    if (data_)
        data_->FillParamAttrs(&attrs_, mode_);
    UpdateChart();
}

void TSmithChartCore::SetLocale(TscLocale locale)
{
    if (locale != sclEnglish && locale != sclRussian)
        return;
    locale_ = locale;
    // The built-in name goes in first, so the data source may still replace it in FillParamAttrs.
    attrs_.Attrs(0).SetName(std::string(ChartText(kTxtFrequency, locale_)).c_str());
    if (data_) {
        data_->FillParamAttrs(&attrs_, mode_);
        const std::string hz(ChartText(kTxtHz, locale_));
        for (auto& m : markers_)
            if (m)
                m->Param(0).SetUnit(hz.c_str());
    }
    UpdateChart();
}

// --- data link and markers ---

void TSmithChartCore::LinkSmithChartData(I_SmithChartData* data)
{
    if (!data)
        return;
    data_ = data;
    data_->FillParamAttrs(&attrs_, mode_);
    if (host_)
        host_->LinkChanged(true);
    UpdateChart();
}

void TSmithChartCore::UnlinkSmithChartData()
{
    if (!data_)
        return;
    // Markers stay in their slots, but GetMarkerCount and GetMarkers report none until data is
    // linked again.
    data_ = nullptr;
    dragging_ = false;
    if (host_)
        host_->LinkChanged(false);
    Changed();
}

void TSmithChartCore::UpdateChart()
{
    if (data_) {
        // Marker frequencies are not clamped to the new range here; SliderXOf holds the triangle
        // of a marker outside it at the end of the track.
        startFreq_ = Finite(data_->GetStartFreq());
        stopFreq_ = Finite(data_->GetStopFreq());
        for (auto& m : markers_)
            if (m)
                data_->UpdateMarker(m.get(), mode_);
    }
    Changed();
}

TscMarker* TSmithChartCore::NewMarker()
{
    auto m = std::make_unique<TscMarker>();
    m->SetFreq(startFreq_);
    m->Param(0).SetUnit(std::string(ChartText(kTxtHz, locale_)).c_str());
    // Ownership passes to the caller; AddMarker and AddRefMarker put the pointer into a
    // unique_ptr.
    return m.release();
}

TscMarker* TSmithChartCore::AddMarker()
{
    if (!data_)
        return nullptr;
    std::unique_ptr<TscMarker> m(NewMarker());
    TscMarker* raw = m.get();
    // The first free slot is reused, because the slot number is the label on the chart: after
    // deleting marker 2 of 1, 2 and 3, the next one added is 2 again.
    auto empty = std::find_if(markers_.begin() + 1, markers_.end(), [](const auto& p) { return !p; });
    if (empty != markers_.end())
        *empty = std::move(m);
    else
        markers_.push_back(std::move(m));
    data_->UpdateMarker(raw, mode_);
    raw->SetActive(false);
    doSetActiveMarker(raw);
    return raw;
}

TscMarker* TSmithChartCore::AddRefMarker()
{
    if (!data_)
        return nullptr;
    // There is one reference marker; asking again returns it without making it active.
    if (markers_[0])
        return markers_[0].get();
    markers_[0].reset(NewMarker());
    TscMarker* raw = markers_[0].get();
    data_->UpdateMarker(raw, mode_);
    raw->SetActive(false);
    doSetActiveMarker(raw);
    return raw;
}

bool TSmithChartCore::DeleteMarker(I_scMarker* marker)
{
    if (!data_ || !marker)
        return false;
    for (auto& m : markers_)
        if (m.get() == marker) {
            // active_ must be cleared before the marker is destroyed, since doSetActiveMarker
            // writes to the previously active one. Afterwards no marker is active, whichever was
            // deleted.
            if (active_ == m.get())
                active_ = nullptr;
            m.reset();
            dragging_ = false;
            doSetActiveMarker(nullptr);
            Changed();
            return true;
        }
    return false;
}

void TSmithChartCore::DeleteAllMarkers()
{
    if (!data_)
        return;
    for (auto& m : markers_)
        m.reset();
    active_ = nullptr;
    dragging_ = false;
    Changed();
}

int TSmithChartCore::GetMarkerCount() const
{
    if (!data_)
        return 0;
    return static_cast<int>(std::count_if(markers_.begin(), markers_.end(), [](const auto& p) { return p != nullptr; }));
}

I_scMarker* TSmithChartCore::GetMarkers(int index) const
{
    if (!data_ || index < 0)
        return nullptr;
    // index counts occupied slots, so it can differ from the label: with no reference marker,
    // index 0 may be marker 1.
    for (const auto& m : markers_)
        if (m && index-- == 0)
            return m.get();
    return nullptr;
}

void TSmithChartCore::SetActiveMarker(I_scMarker* marker)
{
    if (!data_)
        return;
    if (auto* m = dynamic_cast<TscMarker*>(marker))
        doSetActiveMarker(m);
}

void TSmithChartCore::doSetActiveMarker(TscMarker* marker)
{
    if (marker && marker == active_)
        return;
    if (active_)
        active_->SetActive(false);
    active_ = marker;
    if (active_) {
        active_->SetActive(true);
        if (host_)
            host_->ShowFrequency(active_->Freq());
    }
    Changed();
}

// The frequency as displayed: relative to the reference marker if there is one, while the
// reference shows its own. With a reference at 100 MHz, a marker at 150 MHz reads 50 MHz;
// DeltaFreqToFreq is the inverse.
double TSmithChartCore::MrkFreqToDeltaFreq(const TscMarker* m) const
{
    if (!m)
        return 0;
    const TscMarker* ref = markers_[0].get();
    return ref && ref != m ? m->Freq() - ref->Freq() : m->Freq();
}

void TSmithChartCore::DeltaFreqToFreq(double& f, const TscMarker* m) const
{
    const TscMarker* ref = markers_[0].get();
    if (ref && ref != m)
        f += ref->Freq();
}

// With start above stop the result is start, whereas std::clamp would be undefined for such
// bounds.
double TSmithChartCore::ClampFreq(double f) const { return std::max(startFreq_, std::min(f, stopFreq_)); }

std::string TSmithChartCore::FreqReadout(const TscMarker& m) const
{
    std::string s;
    ParamToString(s, MrkFreqToDeltaFreq(&m), attrs_.Attrs(0).GetPrecision(), true, m.Param(0).GetUnit(), locale_);
    return s;
}

std::string TSmithChartCore::Readout(const TscMarker& m, double d)
{
    std::string s;
    ParamToString(s, d, attrs_.Attrs(0).GetPrecision(), true, m.Param(0).GetUnit(), locale_);
    for (int k = 1; k < TscMarker::kParamCount; ++k) {
        const TscMarkerParam& p = m.Param(k);
        // The first parameter without a unit or a column name ends the line and hides those after
        // it too.
        if (*p.GetUnit() == 0 || *attrs_.Attrs(k).GetName() == 0)
            break;
        ParamToString(s, p.GetValue(), attrs_.Attrs(k).GetPrecision(), true, p.GetUnit(), locale_);
    }
    return s;
}

// --- pointer ---

int TSmithChartCore::SliderXOf(const TscMarker& m) const
{
    // With a track from 13 to 413 and a range of 0 to 1000 Hz, 250 Hz lands on 113.
    int bx = sliderLeft_;
    const double f = m.Freq(), span = stopFreq_ - startFreq_;
    if (f - startFreq_ > 0 && span > 0)
        bx += Nearest((sliderRight_ - sliderLeft_) * ((f - startFreq_) / span));
    // A marker beyond the range would put its triangle past the picture.
    return std::clamp(bx, sliderLeft_, std::max(sliderLeft_, sliderRight_));
}

TscMarker* TSmithChartCore::GetSliderFromCursorPos(int x, int y) const
{
    const int64_t px = x - offScr_.Left, py = y - offScr_.Top;
    // The cursor is inside if its cross products with the three edges share one sign; a point
    // exactly on an edge is out. The tested triangle reaches a little beyond the drawn one.
    auto hits = [&](const TscMarker& m) {
        const int64_t bx = SliderXOf(m);
        const int64_t ax[3] = {bx, bx - 8, bx + 8}, ay[3] = {sliderY_ - 2, sliderY_ + 9, sliderY_ + 9};
        int sign = 0;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const int64_t e = (py - ay[i]) * (ax[j] - ax[i]) - (px - ax[i]) * (ay[j] - ay[i]);
            const int s = e > 0 ? 1 : (e < 0 ? -1 : 0);
            if (s == 0 || (sign != 0 && s != sign))
                return false;
            sign = s;
        }
        return true;
    };
    if (active_ && hits(*active_))
        return active_;
    for (const auto& m : markers_)
        if (m && m.get() != active_ && hits(*m))
            return m.get();
    return nullptr;
}

TscMarker* TSmithChartCore::GetMarkerTextFromCursorPos(int x, int y, ICanvas& canvas, int* editX, int* editY) const
{
    canvas.Font = MarkerFont();
    const int h = canvas.TextHeight("000");
    if (h <= 0)
        return nullptr;
    const int rel = y - offScr_.Top - headerHeight_;
    if (rel < 0)
        return nullptr;
    const int line = rel / h;
    if (line <= 0 || static_cast<size_t>(line) > markers_.size())
        return nullptr;
    const TscMarker* m = nullptr;
    int seen = 0;
    for (const auto& p : markers_)
        if (p && ++seen == line) {
            m = p.get();
            break;
        }
    // Below the last marker line there is no marker.
    if (!m)
        return nullptr;
    const double d = MrkFreqToDeltaFreq(m);
    // The width before the number: label and blanks take three characters, or two when a minus
    // sign fills the place of the last blank.
    int w = canvas.TextWidth(d >= 0 ? "000" : "00");
    if (editX)
        *editX = w + offScr_.Left + 20;
    if (editY)
        *editY = offScr_.Top + line * h + headerHeight_;
    w += canvas.TextWidth(FreqReadout(*m));
    const int dx = x - offScr_.Left;
    return dx >= 20 && dx <= w + 20 ? const_cast<TscMarker*>(m) : nullptr;
}

void TSmithChartCore::LeftDown(int x, int y, ICanvas& canvas)
{
    if (!data_)
        return;
    // Sliders are tried before text, and a click on text selects the marker without starting a
    // drag.
    if (TscMarker* m = GetSliderFromCursorPos(x, y)) {
        dragging_ = true;
        dragX_ = x;
        doSetActiveMarker(m);
    } else if (TscMarker* t = GetMarkerTextFromCursorPos(x, y, canvas)) {
        doSetActiveMarker(t);
    }
}

bool TSmithChartCore::MouseMove(int x, int y)
{
    if (dragging_) {
        const double df = stopFreq_ - startFreq_;
        const int dx = sliderRight_ - sliderLeft_;
        if (df > 0 && dx > 0 && active_ && data_) {
            // Applied as a step from the last cursor position: on a 400-pixel track over 100 MHz,
            // 8 pixels add 2 MHz. As the result is clamped at each step, turning back after
            // overshooting an end moves the marker at once.
            active_->SetFreq(ClampFreq(active_->Freq() + (x - dragX_) * df / dx));
            data_->UpdateMarker(active_, mode_);
            if (host_)
                host_->ShowFrequency(active_->Freq());
            Changed();
        }
        dragX_ = x;
        return true;
    }
    return data_ && GetSliderFromCursorPos(x, y);
}

void TSmithChartCore::LeftUp()
{
    if (!dragging_)
        return;
    dragging_ = false;
    // Reported because DrawMarkers shows a frequency label during a drag, which now has to go.
    Changed();
}

bool TSmithChartCore::ConfirmFreq(std::optional<double> value, bool relative)
{
    if (!data_ || !active_)
        return false;
    // A missing or non-finite entry means the start frequency. A relative entry of 20 MHz with the
    // reference at 100 MHz becomes 120 MHz before clamping.
    double f = startFreq_;
    if (value && std::isfinite(*value)) {
        f = *value;
        if (relative)
            DeltaFreqToFreq(f, active_);
    }
    f = ClampFreq(f);
    if (host_)
        host_->ShowFrequency(f);
    active_->SetFreq(f);
    data_->UpdateMarker(active_, mode_);
    Changed();
    return true;
}

// --- picture ---

void TSmithChartCore::DrawMask(const TChartPicture& pic, TColor color, int x, int y, const uint16_t* rows, int count)
{
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 13; ++k) {
            const int64_t px = static_cast<int64_t>(x) + k, py = static_cast<int64_t>(y) + i;
            if (!(rows[i] & (1u << k)) || px < 0 || py < 0 || px >= pic.Width || py >= pic.Height)
                continue;
            uint8_t* p = pic.Rows[py] + 3 * px;
            p[0] = static_cast<uint8_t>(color >> 16);
            p[1] = static_cast<uint8_t>(color >> 8);
            p[2] = static_cast<uint8_t>(color);
        }
}

void TSmithChartCore::Draw3DFrame(ICanvas& canvas, int l, int t, int r, int b, TColor c1, TColor c2)
{
    canvas.Pen = {c1, 1, TPenStyle::Solid};
    canvas.MoveTo(l, b);
    canvas.LineTo(l, t);
    canvas.LineTo(r, t);
    canvas.Pen = {c2, 1, TPenStyle::Solid};
    canvas.LineTo(r, b);
    canvas.LineTo(l, b);
}

void TSmithChartCore::DrawGrid(TrvClircledCircle& c, int cx, int cy, int r)
{
    c.SetColor(gridCommon_);
    auto circle = [&](int64_t x, int64_t y, int64_t radius) {
        c.CircleX = Clamp32(x);
        c.RecalcCircleRect();
        c.CircleY = Clamp32(y);
        c.RecalcCircleRect();
        c.CircleRadius = Clamp32(radius);
        c.RecalcCircleRect();
        c.DrawCircle();
    };
    if (type_ == sctPolar) {
        // Ring i adds n[i] spokes from itself to the rim, offset by half a step so that they fall
        // between those begun further in: the first is at 45 degrees, then 22.5, then 11.25.
        const int n[3] = {4, 8, 16};
        for (int i = 0; i < 3; ++i) {
            const double rho = r * (i + 1) / 4.0;
            circle(cx, cy, Nearest64(rho));
            for (int k = 0; k < n[i]; ++k) {
                const double a = std::numbers::pi / n[i] + k * 2 * std::numbers::pi / n[i];
                c.DrawLine(Nearest(rho * std::cos(a) + cx), Nearest(rho * std::sin(a) + cy),
                           Nearest(r * std::cos(a) + cx), Nearest(r * std::sin(a) + cy));
            }
        }
        c.SetColor(gridImportant_);
        c.DrawLine(cx, cy - r, cx, cy + r);
        return;
    }
    // The Γ point that the grid circles below pass through: 1, or -1 in mode 4, which mirrors the
    // grid. s is its pixel column.
    const int64_t sigma = mode_ == 4 ? -1 : 1;
    const int64_t s = Nearest64((sigma - x0_) * ppu_);
    c.DrawLine(Clamp32(s), cy - r, Clamp32(s), cy + r);
    // Resistance circles, all touching at Γ = σ. The diameters grow in
    // floating point: whole-pixel steps would let the fifth circle drift
    // four pixels off its resistance.
    double step, diameter;
    if (scale_ > 1) {
        // The view reaches beyond the unit circle here, so circles go on both sides of s, their
        // diameters growing by a quarter of the distance from s to the far rim.
        step = (mode_ == 4 ? cx + r - s : s - (cx - r)) / 4.0;
        diameter = 1;
    } else {
        // Splits the view's diameter into six. At scale 1 and ppu_ = 150 the diameters are 50,
        // 100, 150, 200 and 250, which are the normalised resistances 5, 2, 1, 0.5 and 0.2.
        step = 2 * scale_ * ppu_ / 6;
        diameter = ppu_ * (1 - scale_);
    }
    for (int i = 0; i < 5; ++i) {
        diameter += step;
        const int64_t radius = Nearest64(diameter / 2);
        circle(s - sigma * radius, cy, radius);
        if (scale_ > 1)
            circle(s + sigma * radius, cy, radius);
    }
    // Reactance circles through the rim at 150, 120 and 90 degrees, then
    // two thirds and one third of the last.
    const double v = scale_ * ppu_, p = ppu_;
    const double pairs[3][2] = {{0.866, 0.5}, {0.5, 0.866}, {0, 1}};
    int64_t rho90 = 0;
    auto reactance = [&](int64_t rho) {
        circle(s, cy - rho, rho);
        circle(s, cy + rho, rho);
    };
    for (const auto& [cc, q] : pairs) {
        // Radius of the circle that touches the real axis at σ and meets the rim at height v * q,
        // v * cc beyond the centre as seen from σ. At 90 degrees with v = p = 100 it is 10000 /
        // 200 + 50 = 100.
        const int64_t rho = Nearest64((v * cc + p) * (v * cc + p) / (2 * v * q) + v * q / 2);
        reactance(rho);
        rho90 = rho;
    }
    reactance(Nearest64(rho90 * 2 / 3.0));
    reactance(Nearest64(rho90 / 3.0));
    // Centred on Γ = 2σ with radius one, this circle touches the unit circle from outside at σ.
    if (scale_ > 1)
        circle(Nearest64((2 * sigma - x0_) * ppu_), cy, Nearest64(ppu_));
}

void TSmithChartCore::DrawTrace(TrvClircledCircle& c, int cx, int cy, int r)
{
    if (!data_)
        return;
    const int count = data_->GetPointCount();
    if (count <= 1)
        return;
    c.SetColor(graph_);
    // Far points are cut along their segment to a frame well outside the
    // view before they become pixels.
    const double margin = 1e7;
    // The margin is far larger than the view, so DrawBoxedLine still sees where a segment leaves
    // the box, yet the cut coordinates fit into int pixels.
    const double l = cx - r - margin, t = cy - r - margin, rt = cx + r + margin, b = cy + r + margin;
    auto pixel = [&](TscComplex g, double& x, double& y) {
        x = (g.real() - x0_) * ppu_;
        y = (y0_ - g.imag()) * ppu_;
        return !std::isnan(x) && !std::isnan(y);
    };
    double px = 0, py = 0;
    bool havePrev = pixel(data_->GetPoint(0), px, py);
    for (int i = 1; i < count; ++i) {
        double x, y;
        const bool have = pixel(data_->GetPoint(i), x, y);
        if (have && havePrev) {
            double x1 = px, y1 = py, x2 = x, y2 = y;
            if (LimitSegment(x1, y1, x2, y2, l, t, rt, b))
                c.DrawBoxedLine(Nearest(x1), Nearest(y1), Nearest(x2), Nearest(y2));
        }
        px = x;
        py = y;
        // A NaN point breaks the trace: neither the segment to it nor the one from it is drawn.
        havePrev = have;
    }
}

void TSmithChartCore::DrawOffScr(const TChartPicture& pic, ICanvas& canvas)
{
    RecalcSmithChartRect();
    discR_ = -1;
    if (PlotEmpty() || pic.Width <= 0 || pic.Height <= 0)
        return;
    if (pic.Width != pictureWidth_ || pic.Height != pictureHeight_) {
        // A changed picture size refits and recentres the view; otherwise x0_, y0_ and ppu_ stay
        // as zoom and shift left them.
        ProcessResize();
        pictureWidth_ = pic.Width;
        pictureHeight_ = pic.Height;
    }
    for (int x = 0; x < pic.Width; ++x) {
        uint8_t* p = pic.Rows[0] + 3 * x;
        p[0] = static_cast<uint8_t>(back_ >> 16);
        p[1] = static_cast<uint8_t>(back_ >> 8);
        p[2] = static_cast<uint8_t>(back_);
    }
    for (int y = 1; y < pic.Height; ++y)
        std::memcpy(pic.Rows[y], pic.Rows[0], static_cast<size_t>(3 * pic.Width));

    // The view disc, as large as fits the plot area around Γ = 0.
    const int64_t cx = Nearest64(-x0_ * ppu_), cy = Nearest64(y0_ * ppu_);
    int64_t r = Nearest64(scale_ * ppu_);
    // Held to the distance from the centre to the nearest plot edge, because PlotPixel checks no
    // bounds. Shifting the view can shrink the disc, and a centre outside the plot area makes r
    // negative, so that no disc is drawn.
    r = std::min({r, cx - plot_.Left, plot_.Right - cx, cy - plot_.Top, plot_.Bottom - cy});
    std::optional<TrvClircledCircle> circle;
    if (r >= 0) {
        discX_ = static_cast<int>(cx);
        discY_ = static_cast<int>(cy);
        discR_ = static_cast<int>(r);
        circle.emplace(pic.Rows, discX_, discY_, discR_);
        DrawGrid(*circle, discX_, discY_, discR_);
        circle->SetColor(gridImportant_);
        circle->CircleX = discX_;
        circle->RecalcCircleRect();
        circle->CircleY = discY_;
        circle->RecalcCircleRect();
        // If this unit circle coincides with the rim, DrawCircle skips it and DrawOuterCircle
        // supplies it in the same colour.
        circle->CircleRadius = Nearest(ppu_);
        circle->RecalcCircleRect();
        circle->DrawCircle();
        circle->DrawLine(discX_ - discR_, discY_, discX_ + discR_, discY_);
        circle->DrawOuterCircle();
        DrawTrace(*circle, discX_, discY_, discR_);
    }

    std::string start(ChartText(kTxtStart, locale_)), stop(ChartText(kTxtStop, locale_));
    ParamToString(start, startFreq_, 4, false, ChartText(kTxtHz, locale_), locale_);
    ParamToString(stop, stopFreq_, 4, false, ChartText(kTxtHz, locale_), locale_);
    canvas.Font = ScaleFont();
    canvas.Brush.Style = TBrushStyle::Clear;
    int stripH = canvas.TextHeight(start) + 4;
    const bool twoLines = pic.Width < canvas.TextWidth(start) + canvas.TextWidth(stop) + 16;
    if (twoLines)
        stripH = 2 * stripH - 2;
    // Stored for SliderXOf and the hit tests, and needed by DrawMarkers below. The inset keeps the
    // 13-pixel triangles clear of the frame.
    sliderLeft_ = 13;
    sliderRight_ = pic.Width - 14;
    sliderY_ = pic.Height - stripH - 14;

    if (data_)
        DrawMarkers(pic, canvas, circle ? &*circle : nullptr);

    // Frame and frequency strip.
    canvas.Font = ScaleFont();
    canvas.Font.Color = 0;
    canvas.Brush.Style = TBrushStyle::Clear;
    const int w = pic.Width, h = pic.Height;
    Draw3DFrame(canvas, 0, 0, w - 1, h - 1, Grey(229), Grey(127));
    Draw3DFrame(canvas, 1, 1, w - 2, h - 2, Grey(204), Grey(153));
    canvas.Brush = {Grey(178), TBrushStyle::Solid};
    canvas.FillRect({2, h - 2 - stripH, w - 2, h - 2});
    canvas.Brush.Style = TBrushStyle::Clear;
    const int bottom = h - 4;
    if (!twoLines) {
        canvas.TextOut(5, bottom - canvas.TextHeight(start), start);
        canvas.TextOut(w - 4 - canvas.TextWidth(stop), bottom - canvas.TextHeight(stop), stop);
    } else {
        canvas.TextOut(w - 4 - canvas.TextWidth(stop), bottom - canvas.TextHeight(stop), stop);
        canvas.TextOut(5, h - stripH, start);
    }
    Draw3DFrame(canvas, 2, 2, w - 3, h - stripH - 3, Grey(153), Grey(204));
    Draw3DFrame(canvas, 3, 3, w - 4, h - stripH - 4, Grey(127), Grey(229));
}

void TSmithChartCore::DrawMarkers(const TChartPicture& pic, ICanvas& canvas, TrvClircledCircle* circle)
{
    canvas.Font = MarkerFont();
    canvas.Font.Color = graph_;
    canvas.Brush.Style = TBrushStyle::Clear;
    const int h = canvas.TextHeight("000");
    int top = 0;
    if (!title_.empty()) {
        // The title is left out when it would reach the sliders, yet its height still counts, so
        // the marker lines and headerHeight_ do not depend on whether it was shown.
        if (5 + h < sliderY_)
            canvas.TextOut(5, 5, title_);
        top = 5 + h;
    }
    headerHeight_ = top;
    for (size_t j = 0; j < markers_.size(); ++j) {
        const TscMarker* m = markers_[j].get();
        if (!m)
            continue;
        top += h;
        const double d = MrkFreqToDeltaFreq(m);
        const int bx = SliderXOf(*m);
        std::string label = j == 0 ? std::string("R") : std::to_string(j);
        std::string line = label + (d >= 0 ? " " : "") + (j < 10 ? " " : "");
        line += Readout(*m, d);
        int left = 20;
        if (m == active_) {
            const int plain = canvas.TextWidth(line);
            line = ">" + line;
            // The '>' hangs out to the left by its own width, so the text behind it still starts
            // at 20.
            left -= canvas.TextWidth(line) - plain;
        }
        // A line that would reach the sliders is dropped, but the marker's triangle and pin are
        // still drawn.
        if (top + h < sliderY_)
            canvas.TextOut(left, top, line);

        const bool active = m == active_;
        DrawMask(pic, graph_, bx - 6, sliderY_, active ? kFilledTriangle : kHollowTriangle, 7);
        if (dragging_ && active) {
            canvas.Font = ScaleFont();
            canvas.Font.Color = graph_;
            std::string text;
            ParamToString(text, d, 4, false, ChartText(kTxtHz, locale_), locale_);
            const int tw = canvas.TextWidth(text), ty = sliderY_ - canvas.TextHeight(text);
            // The drag label is centred over the triangle, or starts or ends at its middle where
            // centring would leave the track.
            int tx = bx - tw / 2;
            if (bx - tw / 2 < sliderLeft_)
                tx = bx;
            else if (bx + tw / 2 > sliderRight_)
                tx = bx - tw;
            canvas.TextOut(tx, ty, text);
            canvas.Font = MarkerFont();
            canvas.Font.Color = graph_;
        }
        const TscComplex g = m->Point();
        const double ux = (g.real() - x0_) * ppu_, vy = (y0_ - g.imag()) * ppu_;
        if (!circle || std::isnan(ux) || std::isnan(vy))
            continue;
        // Limited to the square around the disc, so a marker outside the view shows at the edge of
        // that square.
        const int px = std::clamp<int>(Nearest(ux), discX_ - discR_, discX_ + discR_);
        const int py = std::clamp<int>(Nearest(vy), discY_ - discR_, discY_ + discR_);
        const int lw = canvas.TextWidth(label);
        if (active) {
            // The tip, column 3 of row 10, lands on the point with the label above it. The
            // inactive pin hangs below the point, its tip in row 0.
            DrawMask(pic, graph_, px - 3, py - 10, kPinDown, 11);
            canvas.TextOut(px - lw / 2, py - 10 - canvas.TextHeight(label), label);
        } else {
            DrawMask(pic, graph_, px - 3, py, kPinUp, 11);
            canvas.TextOut(px - lw / 2, py + 11, label);
        }
    }
}

} // namespace zl
