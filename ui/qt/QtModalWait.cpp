#include "ui/qt/QtModalWait.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zl {

QtModalWait::QtModalWait(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName("WaitFrm");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    caption_ = new QLabel(this);
    caption_->setObjectName("lbCaption");
    caption_->setAlignment(Qt::AlignCenter);
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName("ProgressBar");
    gauge_->setTextVisible(false);
    gauge_->setRange(0, 100);
    layout->addWidget(caption_);
    layout->addWidget(gauge_);
    setMinimumWidth(300);
}

ModalResult QtModalWait::Execute(const std::string& caption)
{
    caption_->setText(QString::fromStdString(caption));
    gauge_->setValue(0);
    result_.reset();
    running_ = true;
    exec();
    running_ = false;
    return result_.value_or(ModalResult::Abort);
}

void QtModalWait::End(ModalResult result)
{
    if (!running_ || result_)
        return;
    result_ = result;
    done(result == ModalResult::Ok ? QDialog::Accepted : QDialog::Rejected);
}

void QtModalWait::SetProgress(int position, int maximum)
{
    gauge_->setRange(0, maximum > 0 ? maximum : 1);
    gauge_->setValue(position);
}

void QtModalWait::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        End(ModalResult::Cancel);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zl
