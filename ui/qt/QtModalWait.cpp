/*
 * Runs a modal wait box in a nested event loop and returns how it ended. Execute sets the caption,
 * clears the gauge and the result, then blocks in exec; code that runs inside that loop moves the
 * gauge with SetProgress and stops the wait with End, as the cancel keys do. These methods share
 * the running flag and the optional result, so the first ending counts and later ones are ignored.
 */
#include "ui/qt/QtModalWait.h"

#include "display/ViewProperties.h"
#include "display/qt/AsWritten.h"
#include "display/qt/QtColor.h"
#include "display/qt/SoftKeyFont.h"

#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

namespace zl {

namespace {

// Red is in the low byte: 200 * 65536 + 212 * 256 + 216 = 13161688.
constexpr TColor kWindowColor = 13161688;  // RGB 216, 212, 200
constexpr TColor kCaptionColor = 11187384; // RGB 184, 180, 170

void Fill(QWidget* widget, TColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

QtModalWait::QtModalWait(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName("WaitFrm");
    setModal(true);
    Fill(this, kWindowColor);
    bevel_ = new QFrame(this);
    bevel_->setObjectName("Bevel1");
    bevel_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    caption_ = AsWritten(new QLabel(this));
    caption_->setObjectName("pnCaption");
    caption_->setAlignment(Qt::AlignCenter);
    Fill(caption_, kCaptionColor);
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName("ProgressBar");
    gauge_->setTextVisible(false);
    gauge_->setRange(0, 100);
    AdjustLayout();
}

void QtModalWait::AdjustLayout()
{
    QFont font = this->font();
    if (ViewProperties)
        font = SoftKeyFont(ViewProperties->GetButtonFontName(), ViewProperties->GetButtonFontSize());
    setFont(font);
    caption_->setFont(font);
    gauge_->setFont(font);
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(caption_->text()) + metrics.horizontalAdvance("HHHHHHHH");
    const int h = metrics.height();
    // With a text height h of 16 and w of 200 the window is 232 by 82: the caption takes rows 16
    // to 37, the gauge rows 44 to 65, and 16 rows stay free below.
    setFixedSize(w + 2 * h, 4 * h + 18);
    bevel_->setGeometry(h / 2, h / 2, w + h + 1, 3 * h + 19);
    caption_->setGeometry(h, h, w, h + 6);
    gauge_->setGeometry(h, 2 * h + 12, w, h + 6);
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
}

ModalResult QtModalWait::Execute(const std::string& caption)
{
    // Qt refuses the dialog's loop inside itself: the wait that runs keeps
    // its caption and its state, so that it still ends.
    if (running_)
        return ModalResult::Abort;
    caption_->setText(QString::fromStdString(caption));
    gauge_->setValue(0);
    // Must follow setText, since the width is measured from the caption.
    AdjustLayout();
    result_.reset();
    running_ = true;
    exec();
    running_ = false;
    return result_.value_or(ModalResult::Abort);
}

void QtModalWait::End(ModalResult result)
{
    // Outside a run there is no loop to end, and a stored result must not be replaced while exec
    // is still returning.
    if (!running_ || result_)
        return;
    result_ = result;
    done(result == ModalResult::Ok ? QDialog::Accepted : QDialog::Rejected);
}

void QtModalWait::SetProgress(int position, int maximum)
{
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so the maximum is at least 1.
    gauge_->setRange(0, maximum > 0 ? maximum : 1);
    gauge_->setValue(position);
}

void QtModalWait::keyPressEvent(QKeyEvent* event)
{
    const bool ctrlBreak = (event->key() == Qt::Key_Pause || event->key() == Qt::Key_Cancel) &&
                           (event->modifiers() & Qt::ControlModifier);
    if (event->key() == Qt::Key_Escape || ctrlBreak)
        End(ModalResult::Cancel);
    // Nothing reaches the dialog's own handling (Enter, Esc) or the window behind.
    event->accept();
}

void QtModalWait::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

} // namespace zl
