#include "ui/qt/MessageBoxFit.h"

#include "display/qt/AsWritten.h"
#include "display/qt/QtRect.h"
#include "ui/WindowPlacement.h"

#include <QChildEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>

#include <algorithm>

namespace zl {

namespace {

// The box's text as given, and whether the box has been placed.
constexpr char kWhole[] = "zlWholeText";
constexpr char kPlaced[] = "zlPlaced";

// Qt grows a message box no wider than this on a screen of that width, and
// cuts what is wider.
int WidestBox(int screenWidth) { return screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000); }

QRect Area(const QWidget& box)
{
    const QScreen* screen = box.screen();
    return screen ? screen->availableGeometry() : QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// What a window manager's frame adds to the box: its own once it has one,
// else what it adds to the box's parent window.
QSize FrameShare(const QWidget& box)
{
    QSize share = box.frameGeometry().size() - box.size();
    if (share.isNull() && box.parentWidget()) {
        const QWidget* parent = box.parentWidget()->window();
        share = parent->frameGeometry().size() - parent->size();
    }
    return share;
}

QLabel* TextLabel(const QMessageBox& box)
{
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->text() == box.text())
            return label;
    return nullptr;
}

// The height the details add once the user shows them.
int DetailsHeight(const QMessageBox& box)
{
    const auto* details = box.findChild<QTextEdit*>();
    if (box.detailedText().isEmpty() || !details || !details->parentWidget())
        return 0;
    const int spacing = box.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &box);
    return details->parentWidget()->sizeHint().height() + std::max(spacing, 0);
}

// `keep` of the lines, the first ones and the last ones, with "…" between.
QString Kept(const QStringList& lines, qsizetype keep)
{
    if (keep >= lines.size())
        return lines.join('\n');
    const qsizetype head = (keep + 1) / 2;
    QStringList shown = lines.mid(0, head);
    shown << QString(QChar(0x2026));
    shown << lines.mid(lines.size() - (keep - head));
    return shown.join('\n');
}

// Moved onto the area as a window is, never shrunk: its text is fitted.
void Place(QMessageBox& box, const QRect& outer, const QRect& area)
{
    const QPoint at = ToQRect(FitOntoArea(ToTRect(outer), ToTRect(area), outer.width(), outer.height())).topLeft();
    if (at != box.frameGeometry().topLeft())
        box.move(at);
}

} // namespace

void TMessageBoxFit::Watch(QMessageBox* box)
{
    AsWritten(box);
    box->installEventFilter(this);
}

void TMessageBoxFit::WatchBoxesOf(QWidget* dialog) { dialog->installEventFilter(this); }

bool TMessageBoxFit::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildPolished:
        if (auto* box = qobject_cast<QMessageBox*>(static_cast<QChildEvent*>(event)->child()))
            Watch(box);
        break;
    case QEvent::Show:
        // Before Qt sizes the box for its text: a line wider than Qt lets
        // the box grow it would break anywhere, and keep doing so.
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && !box->property(kWhole).isValid())
            FitLines(*box);
        break;
    case QEvent::ShowToParent:
        // Qt has sized and placed the box by now.
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && !box->property(kPlaced).toBool()) {
            box->setProperty(kPlaced, true);
            FitHeight(*box);
        }
        break;
    case QEvent::Resize:
        // Showing the details makes the box taller.
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && box->isVisible() && box->property(kPlaced).toBool())
            KeepOnScreen(*box);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TMessageBoxFit::FitLines(QMessageBox& box)
{
    const QString whole = box.text();
    box.setProperty(kWhole, whole);
    QLabel* label = TextLabel(box);
    if (!label || whole.isEmpty())
        return;
    const QRect area = Area(box);
    // The icon, the margins and the spacing beside the text, while the text
    // is what makes the box wide.
    label->setWordWrap(false);
    const int beside = box.layout()->totalMinimumSize().width() - label->minimumSizeHint().width();
    const QFontMetrics metrics(label->font());
    const int widest = std::max(std::min(WidestBox(area.width()), area.width() - FrameShare(box).width()) - beside,
                                metrics.horizontalAdvance(QStringLiteral("M\u2026M")));
    QStringList lines = whole.split('\n');
    bool shortened = false;
    for (QString& line : lines)
        if (QString shown = metrics.elidedText(line, Qt::ElideMiddle, widest); shown != line) {
            line = shown;
            shortened = true;
        }
    if (shortened) {
        box.setText(lines.join('\n'));
        box.setDetailedText(whole);
    }
    // Qt breaks a line wider than half the screen, a path at every "/" and
    // "-": the box is as wide as its longest line instead.
    label->setWordWrap(false);
    label->setMinimumWidth(label->sizeHint().width() + 1);
}

void TMessageBoxFit::FitHeight(QMessageBox& box)
{
    const QRect area = Area(box);
    const QSize frame = FrameShare(box);
    const int room = area.height() - frame.height();
    const QStringList lines = box.text().split('\n');
    auto show = [&](qsizetype keep) {
        box.setText(Kept(lines, keep));
        box.layout()->activate();
        return box.height() + DetailsHeight(box) <= room;
    };
    box.layout()->activate();
    if (box.height() + DetailsHeight(box) <= room)
        return;
    if (box.detailedText().isEmpty())
        box.setDetailedText(box.property(kWhole).toString());
    // The most lines that leave the box on the screen with its details shown.
    qsizetype low = 1;
    qsizetype high = lines.size();
    while (low < high) {
        const qsizetype keep = (low + high + 1) / 2;
        if (show(keep))
            low = keep;
        else
            high = keep - 1;
    }
    show(low);
    // Centred again at its new size, as Qt centred it at the old.
    QRect outer(QPoint(), box.size() + frame);
    outer.moveCenter(box.parentWidget() ? box.parentWidget()->window()->frameGeometry().center() : area.center());
    Place(box, outer, area);
}

void TMessageBoxFit::KeepOnScreen(QMessageBox& box)
{
    Place(box, QRect(box.frameGeometry().topLeft(), box.size() + FrameShare(box)), Area(box));
}

} // namespace zl
