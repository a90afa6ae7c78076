#include "display/qt/QtCanvas.h"

#include "display/qt/QtColor.h"

#include <QImage>

#include <QCoreApplication>
#include <QPaintDevice>
#include <QStaticText>
#include <QString>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

namespace zl {

namespace {

// Coordinates beyond this are cut to the device before they reach the
// painter, whose own arithmetic is not made for them.
constexpr double kSafeCoordinate = 1 << 22;
// Boxes wider than this are drawn by our own sampling.
constexpr int32_t kPainterArcLimit = 2048;

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Laying a text out is the dear part of drawing it, and plots repeat the same
// texts (labels, marker readouts, tables) paint after paint: on the GUI
// thread the layout and the width of each text are kept per font, in a cache
// that starts afresh when it grows large and goes with the application
// (font data must not outlive it).
struct LaidOutText {
    QStaticText text;
    int32_t width = 0;
};

using TextCache = std::unordered_map<std::string, LaidOutText>;
TextCache* textCache = nullptr;

void FreeTextCache()
{
    delete textCache;
    textCache = nullptr;
}

TextCache* GuiTextCache()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    if (!textCache) {
        textCache = new TextCache;
        qAddPostRoutine(FreeTextCache);
    }
    return textCache;
}

LaidOutText LayOutFresh(const QFont& font, const QFontMetrics& metrics, std::string_view text)
{
    const QString s = ToQString(text);
    LaidOutText laid;
    laid.text.setTextFormat(Qt::PlainText);
    laid.text.setText(s);
    laid.text.prepare(QTransform(), font);
    laid.width = metrics.horizontalAdvance(s);
    return laid;
}

// The returned text lives until the next call.
const LaidOutText& LayOut(const QFont& font, const QFontMetrics& metrics, const std::string& fontKey,
                          std::string_view text)
{
    TextCache* cache = GuiTextCache();
    if (!cache) {
        thread_local LaidOutText fresh;
        fresh = LayOutFresh(font, metrics, text);
        return fresh;
    }
    constexpr size_t kMaxTexts = 8192;
    std::string key = fontKey;
    key.append(text);
    if (auto it = cache->find(key); it != cache->end())
        return it->second;
    if (cache->size() >= kMaxTexts)
        cache->clear();
    return cache->emplace(std::move(key), LayOutFresh(font, metrics, text)).first->second;
}

bool IsSafe(const TPoint& p)
{
    constexpr int32_t limit = static_cast<int32_t>(kSafeCoordinate);
    return static_cast<uint32_t>(p.X + limit) < 2u * limit && static_cast<uint32_t>(p.Y + limit) < 2u * limit;
}

// The part of the segment inside the box, as parameters t0 <= t1 of
// p + t (q - p); false when nothing is inside (Liang-Barsky).
bool ClipSegment(double px, double py, double qx, double qy, double left, double top, double right, double bottom,
                 double& t0, double& t1)
{
    t0 = 0.0;
    t1 = 1.0;
    const double dx = qx - px, dy = qy - py;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {px - left, right - px, py - top, bottom - py};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    return true;
}

} // namespace

TQtCanvas::TQtCanvas(QPaintDevice& device)
    : image_(dynamic_cast<const QImage*>(&device)), painter_(&device), width_(device.width()), height_(device.height())
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

TQtCanvas::~TQtCanvas() = default;

bool TQtCanvas::ReadPixel(int32_t x, int32_t y, TColor& color) const
{
    if (!image_ || !image_->valid(x, y))
        return false;
    color = FromQColor(QColor(image_->pixel(x, y)));
    return true;
}

int TQtCanvas::PixelSize(int points)
{
    // A negative size is a height in pixels, as a window font's Height.
    if (points < 0)
        return -points;
    return std::max(1, (points * 96 + 36) / 72);
}

void TQtCanvas::UsePen()
{
    if (Pen.Style == TPenStyle::Clear) {
        UseNoPen();
        return;
    }
    QPen pen(ToQColor(Pen.Color));
    if (Pen.Width <= 1) {
        pen.setWidth(0);
        pen.setCapStyle(Qt::FlatCap);
    } else {
        pen.setWidth(Pen.Width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    painter_.setPen(pen);
}

void TQtCanvas::UseNoPen() { painter_.setPen(Qt::NoPen); }

void TQtCanvas::UseBrush()
{
    if (Brush.Style == TBrushStyle::Clear)
        UseNoBrush();
    else
        painter_.setBrush(ToQColor(Brush.Color));
}

void TQtCanvas::UseNoBrush() { painter_.setBrush(Qt::NoBrush); }

bool TQtCanvas::IsNear(double x, double y) const
{
    return x >= -16 && y >= -16 && x <= width_ + 16 && y <= height_ + 16;
}

void TQtCanvas::DrawLine(TPoint from, TPoint to)
{
    if (Pen.Style == TPenStyle::Clear || from == to)
        return;
    UsePen();
    if (IsSafe(from) && IsSafe(to)) {
        painter_.drawLine(QPoint(from.X, from.Y), QPoint(to.X, to.Y));
        return;
    }
    double t0, t1;
    if (!ClipSegment(from.X, from.Y, to.X, to.Y, -16, -16, width_ + 16, height_ + 16, t0, t1))
        return;
    const double dx = double(to.X) - from.X, dy = double(to.Y) - from.Y;
    painter_.drawLine(QPointF(from.X + t0 * dx, from.Y + t0 * dy), QPointF(from.X + t1 * dx, from.Y + t1 * dy));
}

void TQtCanvas::Polyline(std::span<const TPoint> points)
{
    if (points.size() < 2 || Pen.Style == TPenStyle::Clear)
        return;
    if (!std::all_of(points.begin(), points.end(), IsSafe)) {
        for (size_t i = 1; i < points.size(); ++i)
            DrawLine(points[i - 1], points[i]);
        return;
    }
    UsePen();
    const size_t count = CollapseColumns(points);
    painter_.drawPolyline(qpoints_.data(), static_cast<int>(count));
}

size_t TQtCanvas::CollapseColumns(std::span<const TPoint> points)
{
    // Kept between calls: a curve of 10001 points allocates once per canvas.
    if (qpoints_.size() < points.size())
        qpoints_.resize(points.size());
    // Consecutive points in one pixel column join by vertical runs that
    // together cover the column from the run's lowest to its highest point:
    // the first point, the two extremes in their order and the last point
    // cover the same pixels. A dense curve so loses most of its points.
    size_t out = 0;
    auto add = [&](const TPoint& p) {
        if (out == 0 || qpoints_[out - 1] != QPoint(p.X, p.Y))
            qpoints_[out++] = QPoint(p.X, p.Y);
    };
    size_t i = 0;
    while (i < points.size()) {
        size_t j = i, low = i, high = i;
        while (j + 1 < points.size() && points[j + 1].X == points[i].X) {
            ++j;
            if (points[j].Y < points[low].Y)
                low = j;
            if (points[j].Y > points[high].Y)
                high = j;
        }
        add(points[i]);
        add(points[std::min(low, high)]);
        add(points[std::max(low, high)]);
        add(points[j]);
        i = j + 1;
    }
    return out;
}

void TQtCanvas::Polygon(std::span<const TPoint> points)
{
    if (points.size() < 2 || !std::all_of(points.begin(), points.end(), IsSafe))
        return;
    UsePen();
    UseBrush();
    painter_.drawPolygon(ToQPoints(points), static_cast<int>(points.size()));
}

const QPoint* TQtCanvas::ToQPoints(std::span<const TPoint> points)
{
    // Kept between calls: a curve of 10001 points allocates once per canvas.
    if (qpoints_.size() < points.size())
        qpoints_.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        qpoints_[i] = QPoint(points[i].X, points[i].Y);
    return qpoints_.data();
}

void TQtCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Far-off edges are brought near the device; what shows is the same.
    const auto near = [](int32_t v, int32_t limit) { return std::clamp<int32_t>(v, -64, limit + 64); };
    x1 = near(x1, width_), x2 = near(x2, width_), y1 = near(y1, height_), y2 = near(y2, height_);
    if (x2 <= x1 || y2 <= y1)
        return;
    if (Brush.Style == TBrushStyle::Solid)
        painter_.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(Brush.Color));
    if (Pen.Style != TPenStyle::Clear) {
        UsePen();
        UseNoBrush();
        painter_.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    }
}

void TQtCanvas::FillRect(const TRect& rect)
{
    if (Brush.Style == TBrushStyle::Clear || rect.IsEmpty())
        return;
    painter_.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ToQColor(Brush.Color));
}

void TQtCanvas::Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    if (Pen.Style == TPenStyle::Clear)
        return;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const double w = double(x2) - x1 - 1, h = double(y2) - y1 - 1;
    if (w < 0 || h < 0)
        return;
    const double cx = x1 + w / 2, cy = y1 + h / 2;
    // Counter-clockwise on the screen is counter-clockwise in the painter's
    // angles, which grow upward.
    const double start = std::atan2(-(y3 - cy), x3 - cx);
    const double end = std::atan2(-(y4 - cy), x4 - cx);
    // Both radials the same: the whole ellipse.
    double span = end - start;
    while (span <= 0)
        span += 2 * std::numbers::pi;
    // The box is far off the device: nothing of it can show.
    if (cx + w / 2 < -16 || cx - w / 2 > width_ + 16 || cy + h / 2 < -16 || cy - h / 2 > height_ + 16)
        return;
    UsePen();
    if (w <= kPainterArcLimit && h <= kPainterArcLimit) {
        UseNoBrush();
        const int a = static_cast<int>(std::lround(start * 180 / std::numbers::pi * 16));
        const int s = static_cast<int>(std::lround(span * 180 / std::numbers::pi * 16));
        painter_.drawArc(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), a, s);
        return;
    }
    DrawSampledArc(cx, cy, w / 2, h / 2, start, span);
}

void TQtCanvas::DrawSampledArc(double cx, double cy, double rx, double ry, double start, double span)
{
    // Steps short enough that a chord strays less than a third of a pixel.
    const double r = std::max(rx, ry);
    const double step = 2 * std::acos(std::max(-1.0, 1 - 0.3 / r));
    const auto steps = static_cast<int64_t>(std::ceil(span / step));
    std::vector<QPoint> run;
    auto flush = [&] {
        if (run.size() >= 2)
            painter_.drawPolyline(run.data(), static_cast<int>(run.size()));
        run.clear();
    };
    for (int64_t i = 0; i <= steps; ++i) {
        const double angle = start + span * static_cast<double>(i) / static_cast<double>(steps);
        const double x = cx + rx * std::cos(angle);
        const double y = cy - ry * std::sin(angle);
        if (!IsNear(x, y)) {
            // Keep the first point past the edge so the visible run reaches it.
            if (!run.empty()) {
                run.emplace_back(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
                flush();
            }
            continue;
        }
        if (run.empty() && i > 0) {
            const double before = start + span * static_cast<double>(i - 1) / static_cast<double>(steps);
            run.emplace_back(static_cast<int>(std::lround(cx + rx * std::cos(before))),
                             static_cast<int>(std::lround(cy - ry * std::sin(before))));
        }
        run.emplace_back(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    flush();
}

const QFontMetrics& TQtCanvas::Metrics()
{
    if (!fontKey_ || fontKey_->Name != Font.Name || fontKey_->Size != Font.Size || fontKey_->Style != Font.Style) {
        font_ = QFont(QString::fromStdString(Font.Name));
        font_.setPixelSize(PixelSize(Font.Size));
        font_.setBold(Font.Style & kFontBold);
        font_.setItalic(Font.Style & kFontItalic);
        font_.setUnderline(Font.Style & kFontUnderline);
        metrics_.emplace(font_);
        fontKey_ = Font;
        // The font's description ends in a character no name holds.
        textKey_ = Font.Name + '\x1f' + std::to_string(Font.Size) + '\x1f' + std::to_string(Font.Style) + '\x1f';
    }
    return *metrics_;
}

void TQtCanvas::TextOut(int32_t x, int32_t y, std::string_view text)
{
    const QFontMetrics& metrics = Metrics();
    const LaidOutText& laid = LayOut(font_, metrics, textKey_, text);
    if (Brush.Style == TBrushStyle::Solid)
        painter_.fillRect(QRect(x, y, laid.width, metrics.height()), ToQColor(Brush.Color));
    painter_.setFont(font_);
    painter_.setPen(ToQColor(Font.Color));
    painter_.drawStaticText(QPoint(x, y), laid.text);
}

int32_t TQtCanvas::TextWidth(std::string_view text)
{
    const QFontMetrics& metrics = Metrics();
    return LayOut(font_, metrics, textKey_, text).width;
}

int32_t TQtCanvas::TextHeight(std::string_view) { return Metrics().height(); }

} // namespace zl
