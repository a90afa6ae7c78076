/*
 * Puts the chart core on a Qt widget: mouse, wheel and resize events go to core_, which reports
 * back through PictureChanged, ShowFrequency and LinkChanged. A change redraws the off-screen
 * picture and asks for a repaint, and paintEvent copies that picture to the screen. The widget's
 * size reaches the core through SyncSize, which must run before the core is asked for its
 * rectangle. An attached edit and the in-place one share OnFreqEditConfirm, which brings typed
 * frequencies back to the core.
 */
#include "charts/qt/SmithChart.h"

#include "charts/qt/ChartFonts.h"
#include "charts/qt/FreqEdit.h"
#include "display/qt/QtCanvas.h"
#include "display/qt/QtColor.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <vector>

namespace zl {

TrvSmithChart::TrvSmithChart(QWidget* parent) : QWidget(parent), scratch_(1, 1, QImage::Format_RGB32)
{
    core_.SetHost(this);
    EnsureChartFonts();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    inplace_ = new TscFreqEdit(this);
    inplace_->hide();
    inplace_->AutoWidth = true;
    QFont font(QString::fromStdString(TSmithChartCore::MarkerFont().Name));
    font.setPixelSize(TSmithChartCore::kMarkerFontHeight);
    inplace_->setFont(font);
    inplace_->setFrame(false);
    inplace_->setFixedHeight(QFontMetrics(font).height());
    // Leaving the in-place editor confirms just as Enter does; only Escape drops the input.
    inplace_->OnConfirm = [this](TscFreqEdit* e) { OnFreqEditConfirm(e); };
    inplace_->OnExit = [this](TscFreqEdit* e) { OnFreqEditConfirm(e); };
    inplace_->OnEscape = [this](TscFreqEdit*) { OnInplaceEscape(); };
    building_ = false;
    resize(242, 222);
    SetLocale(sclEnglish);
    // Drawing the first picture fitted the view; a new control starts unfitted.
    core_.ResetView();
}

// inplace_ is a child and is deleted by the QWidget base, when core_ is already gone.
TrvSmithChart::~TrvSmithChart()
{
    // The editor's focus loss during destruction must not reach the core.
    inplace_->OnExit = nullptr;
}

// isVisible is also false while the chart itself is hidden, so a picture drawn before showing has
// no offset. paintEvent syncs again and redraws if the size differs.
int TrvSmithChart::TopOffset() const { return freqEdit_ && freqEdit_->isVisible() ? freqEdit_->height() : 0; }

void TrvSmithChart::SyncSize() { core_.SetSize(width(), height(), TopOffset()); }

// Hit tests need text sizes outside any painting, so a canvas on a one-pixel image is made at
// first use and kept.
TQtCanvas& TrvSmithChart::Measure()
{
    if (!measure_)
        measure_ = std::make_unique<TQtCanvas>(scratch_);
    return *measure_;
}

void TrvSmithChart::DrawOffScr()
{
    if (building_)
        return;
    SyncSize();
    if (core_.PlotEmpty()) {
        offScr_ = QImage();
        return;
    }
    const TChartRect r = core_.OffScrRect();
    // The rectangle includes its right and bottom pixels: 0 to 241 is 242 wide.
    const int w = r.Right - r.Left + 1, h = r.Bottom - r.Top + 1;
    if (offScr_.width() != w || offScr_.height() != h)
        offScr_ = QImage(w, h, QImage::Format_BGR888);
    std::vector<uint8_t*> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[static_cast<size_t>(y)] = offScr_.scanLine(y);
    // Texts and frames go to a transparent layer in the painter's own
    // format and are laid over the rows after: painting them straight onto
    // the 24-bit picture takes the painter's slow path, tens of milliseconds.
    if (overlay_.size() != offScr_.size())
        overlay_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    overlay_.fill(Qt::transparent);
    {
        TQtCanvas canvas(overlay_);
        core_.DrawOffScr({rows.data(), w, h}, canvas);
    }
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(overlay_.constScanLine(y));
        uint8_t* dst = rows[static_cast<size_t>(y)];
        for (int x = 0; x < w; ++x, dst += 3) {
            const QRgb c = src[x];
            const unsigned a = qAlpha(c);
            if (a == 0)
                continue;
            // The overlay is premultiplied, so its colour is added as it is and only the picture
            // below is scaled, with 127 for rounding. At alpha 128, 100 over 200 gives 100 + (200
            // * 127 + 127) / 255 = 200. The sum cannot pass 255, since a premultiplied colour is
            // at most its alpha.
            const unsigned keep = 255 - a;
            dst[0] = static_cast<uint8_t>(qBlue(c) + (dst[0] * keep + 127) / 255);
            dst[1] = static_cast<uint8_t>(qGreen(c) + (dst[1] * keep + 127) / 255);
            dst[2] = static_cast<uint8_t>(qRed(c) + (dst[2] * keep + 127) / 255);
        }
    }
}

void TrvSmithChart::PictureChanged()
{
    DrawOffScr();
    update();
}

void TrvSmithChart::ShowFrequency(double hz)
{
    if (freqEdit_)
        freqEdit_->Set_Value(hz);
}

void TrvSmithChart::LinkChanged(bool linked)
{
    if (!markerMenu_)
        return;
    for (QAction* action : markerMenu_->actions())
        if (action->data().toInt() == kTxtAddMarker) {
            action->setEnabled(linked);
            break;
        }
}

void TrvSmithChart::SetLocale(TscLocale locale)
{
    // The core must have the new locale first: Set_Unit formats the number again and asks the
    // chart for its locale.
    core_.SetLocale(locale);
    const std::string hz(ChartText(kTxtHz, core_.Locale()));
    for (TscFreqEdit* e : {freqEdit_, inplace_})
        if (e) {
            e->Set_Unit(hz);
            e->update();
        }
    if (markerMenu_)
        for (QAction* action : markerMenu_->actions()) {
            // An action without a number gives 0 and keeps its caption too.
            const int n = action->data().toInt();
            // A number outside the table keeps the item's caption.
            if (n >= 1 && n <= kTxtLast)
                action->setText(QString::fromStdString(std::string(ChartText(n, core_.Locale()))));
        }
}

// Unlike the in-place editor, an attached edit gets no OnExit here, so leaving it confirms
// nothing. The chart keeps a plain pointer: detach with null before deleting the edit.
void TrvSmithChart::SetFreqEdit(TscFreqEdit* edit)
{
    freqEdit_ = edit;
    if (edit) {
        edit->OnConfirm = [this](TscFreqEdit* e) { OnFreqEditConfirm(e); };
        edit->OnEscape = [this](TscFreqEdit*) {
            if (core_.Linked() && core_.ActiveMarker() && freqEdit_)
                freqEdit_->Set_Value(core_.ActiveMarker()->Freq());
        };
        edit->Set_Unit(std::string(ChartText(kTxtHz, core_.Locale())));
    }
    PictureChanged();
}

void TrvSmithChart::SetMarkerMenu(QMenu* menu)
{
    // Cuts the link to the former menu, whose action would otherwise still add markers.
    disconnect(addMarkerClick_);
    markerMenu_ = menu;
    if (!menu)
        return;
    for (QAction* action : menu->actions())
        if (action->data().toInt() == kTxtAddMarker) {
            addMarkerClick_ = connect(action, &QAction::triggered, this, [this] { core_.AddMarker(); });
            break;
        }
    LinkChanged(core_.Linked());
}

void TrvSmithChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The attached edit may have been shown or hidden since the last drawing, which changes the
    // top offset and with it the rectangle.
    SyncSize();
    const TChartRect r = core_.OffScrRect();
    if (core_.PlotEmpty()) {
        painter.fillRect(QRect(r.Left, r.Top, r.Right - r.Left + 1, r.Bottom - r.Top + 1),
                         ToQColor(core_.BackColor()));
        return;
    }
    if (offScr_.isNull() || offScr_.width() != r.Right - r.Left + 1 || offScr_.height() != r.Bottom - r.Top + 1)
        DrawOffScr();
    painter.drawImage(r.Left, r.Top, offScr_);
}

void TrvSmithChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SyncSize();
    core_.ProcessResize();
    PictureChanged();
}

void TrvSmithChart::UpdateCursor(bool sizing) { setCursor(sizing ? Qt::SizeHorCursor : Qt::ArrowCursor); }

void TrvSmithChart::mousePressEvent(QMouseEvent* event)
{
    // Taking the focus makes an open in-place editor confirm before the core handles the click.
    // After the editor was opened, one press leaves this call out.
    if (!skipFocus_)
        setFocus(Qt::MouseFocusReason);
    skipFocus_ = false;
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        core_.LeftDown(p.x(), p.y(), Measure());
    }
    QWidget::mousePressEvent(event);
}

void TrvSmithChart::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    UpdateCursor(core_.MouseMove(p.x(), p.y()));
    QWidget::mouseMoveEvent(event);
}

void TrvSmithChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && core_.Dragging()) {
        core_.LeftUp();
        const QPoint p = event->position().toPoint();
        UpdateCursor(core_.MouseMove(p.x(), p.y()));
    }
    QWidget::mouseReleaseEvent(event);
}

void TrvSmithChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class answers a double click by calling mousePressEvent, which can take the focus.
    // It has to run before the editor is shown, or the editor would lose the focus and close.
    QWidget::mouseDoubleClickEvent(event);
    if (!core_.Linked())
        return;
    const QPoint p = event->position().toPoint();
    int ex = 0, ey = 0;
    TscMarker* m = core_.GetMarkerTextFromCursorPos(p.x(), p.y(), Measure(), &ex, &ey);
    if (!m)
        return;
    inplace_->move(ex, ey);
    inplace_->Precision = core_.ParamAttrs().Attrs(0).GetPrecision();
    inplace_->Set_Value(core_.MrkFreqToDeltaFreq(m));
    inplace_->show();
    inplace_->setFocus(Qt::OtherFocusReason);
    skipFocus_ = true;
}

void TrvSmithChart::wheelEvent(QWheelEvent* event)
{
    // One notch (120 units) is one step of 1.1; fine-grained wheels add up
    // to whole notches.
    wheelDelta_ += event->angleDelta().y();
    // Three turns of 50 make 150: one step is taken and 30 stay for the next event.
    for (; wheelDelta_ >= 120; wheelDelta_ -= 120)
        core_.ScaleBy(1.1);
    for (; wheelDelta_ <= -120; wheelDelta_ += 120)
        core_.ScaleBy(1 / 1.1);
    event->accept();
}

void TrvSmithChart::contextMenuEvent(QContextMenuEvent* event)
{
    if (!markerMenu_) {
        QWidget::contextMenuEvent(event);
        return;
    }
    // Opened by key, the menu appears at the chart's top left corner.
    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(QPoint(0, 0));
    markerMenu_->popup(at);
    event->accept();
}

void TrvSmithChart::OnFreqEditConfirm(TscFreqEdit* sender)
{
    if (!sender || !core_.Linked() || !core_.ActiveMarker())
        return;
    double f = 0;
    // Stays empty when the text is no number, and the core is told so.
    std::optional<double> value;
    if (sender->Get_Value(f))
        value = f;
    // The in-place editor reads from the reference marker, an attached edit absolutely.
    core_.ConfirmFreq(value, sender == inplace_);
    if (sender == inplace_ && inplace_->isVisible()) {
        // On Enter the editor still has the focus; hiding takes it away, and OnExit would confirm
        // a second time.
        inplace_->OnExit = nullptr;
        inplace_->hide();
        inplace_->OnExit = [this](TscFreqEdit* e) { OnFreqEditConfirm(e); };
    }
}

void TrvSmithChart::OnInplaceEscape()
{
    if (!inplace_->isVisible())
        return;
    // Otherwise the focus loss on hiding would confirm the very input that Escape drops.
    inplace_->OnExit = nullptr;
    inplace_->hide();
    inplace_->OnExit = [this](TscFreqEdit* e) { OnFreqEditConfirm(e); };
    PictureChanged();
}

} // namespace zl
