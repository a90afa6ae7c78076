/*
 * Connects a Qt widget to the plot object it owns. A paint lets the plot draw into an image and
 * copies that image to the screen; mouse events are translated into button and shift codes and
 * handed to the plot, whose hover kind then picks the cursor. In the other direction the plot
 * calls back through its Editors pointer to open lists, number and text editors or a keypad over
 * the widget. The constructor sets up these links and the destructor removes them, so the range
 * view has to outlive the widget.
 */
#include "display/qt/DrawingPlaneWidget.h"

#include "display/MouseInput.h"
#include "display/ViewProperties.h"
#include "display/qt/InplacedEdit.h"
#include "display/qt/InplacedListBox.h"
#include "display/qt/KeypadOpening.h"
#include "display/qt/QtCanvas.h"
#include "display/qt/QtRect.h"
#include "platform/ExceptionGuard.h"
#include "traces/Marker.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace zl {

namespace {

// 96 / 0.0254 is about 3780 dots per metre.
constexpr int kDotsPerMeterAt96Dpi = 3780;

// Left also stands for every button without a case of its own.
int ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

// Combines the held keys and buttons, so Ctrl with a left press gives ssCtrl | ssLeft. On a
// release Qt no longer lists the released button among buttons(), so it is known only from
// ButtonOf. Double clicks arrive through mousePressEvent, since Qt's default double-click handler
// forwards them there, and only the event type tells them apart.
unsigned ShiftOf(const QMouseEvent& event)
{
    const Qt::KeyboardModifiers keys = event.modifiers();
    const Qt::MouseButtons buttons = event.buttons();
    unsigned shift = 0;
    shift |= keys.testFlag(Qt::ShiftModifier) ? ssShift : 0;
    shift |= keys.testFlag(Qt::AltModifier) ? ssAlt : 0;
    shift |= keys.testFlag(Qt::ControlModifier) ? ssCtrl : 0;
    shift |= buttons.testFlag(Qt::LeftButton) ? ssLeft : 0;
    shift |= buttons.testFlag(Qt::RightButton) ? ssRight : 0;
    shift |= buttons.testFlag(Qt::MiddleButton) ? ssMiddle : 0;
    shift |= event.type() == QEvent::MouseButtonDblClick ? ssDouble : 0;
    return shift;
}

} // namespace

TDrawingPlaneWidget::TDrawingPlaneWidget(TRangeView& rangeView, QWidget* parent)
    : QWidget(parent), plane_(rangeView)
{
    setObjectName("DrawingPlane");
    // The plot covers every pixel at every paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking Qt reports moves only while a button is held, and the hover kind would not
    // follow a free pointer.
    setMouseTracking(true);
    plane_.Editors = this;
    // The repaint here is immediate, where update() would only queue a paint and the editor would
    // open before the readout had its rectangle. A hidden widget skips it.
    rangeView.OnEditMarkerStimulus = [this](TMeasurement& trace, TMarker& marker) {
        // A marker made a moment ago has no readout yet: a paint lays its table out.
        if (marker.Readout.Rect.Right == marker.Readout.Rect.Left && isVisible())
            repaint();
        plane_.EditMarkerStimulus(trace, marker);
    };
}

// Both links lead to this widget, so they are cleared before it goes.
TDrawingPlaneWidget::~TDrawingPlaneWidget()
{
    plane_.Editors = nullptr;
    plane_.RangeView->OnEditMarkerStimulus = nullptr;
}

// Left-right shapes belong to things dragged along the stimulus, up-down shapes to those dragged
// along the scale. A kind without a case gets the plain arrow.
Qt::CursorShape TDrawingPlaneWidget::CursorOf(uint8_t hoverKind)
{
    switch (hoverKind) {
    case hkMarkerReadout:
    case hkMarkerTable:
    case hkTraceTitle:
    case hkChannelText: return Qt::PointingHandCursor;
    case hkMarker:
    case hkBandLeft:
    case hkBandRight: return Qt::SizeHorCursor;
    case hkRefArrow:
    case hkScaleTop:
    case hkScaleBottom: return Qt::SizeVerCursor;
    case hkScaleMiddle: return Qt::SplitVCursor;
    case hkBandMiddle: return Qt::SplitHCursor;
    default: return Qt::ArrowCursor;
    }
}

void TDrawingPlaneWidget::FollowHoverKind()
{
    const Qt::CursorShape shape = CursorOf(plane_.HoverKind);
    // Moves come in quick succession, so the cursor is set only when its shape changes.
    if (cursor().shape() != shape)
        setCursor(shape);
}

void TDrawingPlaneWidget::paintEvent(QPaintEvent*)
{
    // The image is made anew only when the widget's size has changed. Its pixels start undefined,
    // which is why the plot must fill all of them. The fixed resolution keeps the picture
    // independent of the screen's own dpi.
    if (buffer_.size() != size()) {
        buffer_ = QImage(size(), QImage::Format_RGB32);
        buffer_.setDotsPerMeterX(kDotsPerMeterAt96Dpi);
        buffer_.setDotsPerMeterY(kDotsPerMeterAt96Dpi);
    }
    // The canvas exists only inside this call, so it is gone before drawImage reads the buffer.
    RunGuarded([this] {
        TQtCanvas canvas(buffer_);
        plane_.PaintBoxPaint(canvas, {0, 0, width(), height()});
    });
    // The temporary painter ends with this statement, so OnPainted runs when the widget is no
    // longer being painted.
    QPainter(this).drawImage(0, 0, buffer_);
    if (OnPainted)
        RunGuarded(OnPainted);
}

void TDrawingPlaneWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int button = ButtonOf(event->button());
    const unsigned shift = ShiftOf(*event);
    RunGuarded([&] {
        // A shallow copy: the pixels are read on their own, never painted
        // while a paint of the widget could start.
        QImage picture = buffer_;
        // Before the first paint there is no picture, and the plot gets a null canvas for the
        // pixels.
        if (picture.isNull()) {
            plane_.PaintBoxMouseDown(button, shift, at.x(), at.y(), nullptr);
        } else {
            TQtCanvas pixels(picture);
            plane_.PaintBoxMouseDown(button, shift, at.x(), at.y(), &pixels);
        }
        // Comes after the plot has handled the press, which may have changed the hover kind.
        FollowHoverKind();
    });
}

void TDrawingPlaneWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const unsigned shift = ShiftOf(*event);
    RunGuarded([&] {
        plane_.PaintBoxMouseMove(shift, at.x(), at.y());
        FollowHoverKind();
    });
}

void TDrawingPlaneWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int button = ButtonOf(event->button());
    const unsigned shift = ShiftOf(*event);
    RunGuarded([&] { plane_.PaintBoxMouseUp(button, shift, at.x(), at.y()); });
}

void TDrawingPlaneWidget::leaveEvent(QEvent*)
{
    RunGuarded([this] { plane_.ResetHover(); });
}

QFont TDrawingPlaneWidget::PlotFont() const
{
    const TViewProperties& view = ViewOrDefaults();
    QFont font(QString::fromStdString(view.GetFontName()));
    // Uses the canvas's own size conversion, so list text is as large as the same font size in the
    // plot.
    font.setPixelSize(TQtCanvas::PixelSize(view.GetFontSize()));
    return font;
}

void TDrawingPlaneWidget::OpenList(TPlotList list)
{
    // Only OnSelect is moved out of the list; its items and preselected row are still read below.
    auto* box = new TInplacedListBox(this, list.Left, list.Top, list.Color, list.FontColor, std::move(list.OnSelect));
    box->setObjectName("PlotList");
    box->setFont(PlotFont());
    // The items' own blanks give the margin; nothing is cut to "...".
    box->setTextElideMode(Qt::ElideNone);
    for (const std::string& item : list.Items)
        box->AddString(QString::fromStdString(item));
    // Must follow the AddString calls, because a row can be selected only once it exists.
    box->setCurrentRow(list.Preselected);
}

// The editor's place is the anchor, except with leftward growth and a step handler, where the
// button's share is taken off the right end: 80 wide and 20 high leaves 60. At least 1 pixel
// remains. OnIncrement is tested here before it is moved into the number settings.
void TDrawingPlaneWidget::OpenNumberEditor(const TRect& anchor, TColor color, TValueEditing editing,
                                           TEditorGrowth growth)
{
    QRect place = ToQRect(anchor);
    TExpDirection direction = TExpDirection::edCenter;
    if (growth == TEditorGrowth::Leftward) {
        // The step button, as wide as the editor is high, ends the anchor.
        if (editing.OnIncrement)
            place.setWidth(std::max(1, place.width() - place.height()));
        direction = TExpDirection::edRight;
    }
    TInplacedEdit::TNumberEditing number;
    number.OnGetValue = std::move(editing.OnGetValue);
    number.OnSetValue = std::move(editing.OnSetValue);
    number.OnIncrement = std::move(editing.OnIncrement);
    number.OnGetUnitFactor = std::move(editing.OnGetUnitFactor);
    number.UseSuffixes = false;
    number.DelayedIncrement = true;
    number.BigValue = false;
    TInplacedEdit* editor = TInplacedEdit::ForPlot(this, place, color, QString(), direction, std::move(number));
    editor->setObjectName("PlotEditor");
}

void TDrawingPlaneWidget::OpenKeypad(const TRect& anchor, TValueEditing editing)
{
    OpenKeypadOver(*this, ToQRect(anchor), editing);
}

void TDrawingPlaneWidget::OpenTextEditor(const TRect& anchor, TColor color, const std::string& text,
                                         TOnSetText onSetText)
{
    // The entered text goes back through onSetText; the last two callbacks are deliberately empty
    // functions.
    auto* editor = new TInplacedEdit(this, ToQRect(anchor), color, QString::fromStdString(text), QString(),
                                     TExpDirection::edCenter, std::move(onSetText), [](TInplacedEdit*) {},
                                     [](TInplacedEdit*) {});
    editor->setObjectName("PlotTextEditor");
}

// Without a handler the plot's request is simply dropped, and the same holds for leaving the
// table.
void TDrawingPlaneWidget::ShowSegmentTable()
{
    if (OnShowSegmentTable)
        OnShowSegmentTable();
}

void TDrawingPlaneWidget::LeaveSegmentTable()
{
    if (OnLeaveSegmentTable)
        OnLeaveSegmentTable();
}

} // namespace zl
