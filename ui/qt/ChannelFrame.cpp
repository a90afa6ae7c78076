#include "ui/qt/ChannelFrame.h"

#include "display/ViewProperties.h"
#include "display/qt/QtColor.h"
#include "platform/ExceptionGuard.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace zl {

namespace {

constexpr int kBorderWidth = 2; // space between a bevel and what it holds

QVBoxLayout* FillWith(QWidget* outer, QWidget* inner, int margin)
{
    auto* layout = new QVBoxLayout(outer);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    layout->addWidget(inner);
    return layout;
}

} // namespace

TChannelFrame::TChannelFrame(QWidget* parent) : TBorder(parent)
{
    SetBorderWidthNew(1);
    inner_ = new TBorder(this);
    inner_->setObjectName("Border2");
    inner_->SetBorderWidthNew(1);
    inner_->SetBorderDirection(TBorderDirection::bdDown);
    // Bevel lines (n + 1 of them) plus the free band inside.
    FillWith(this, inner_, 2 + kBorderWidth);
    client_ = new QWidget(inner_);
    client_->setObjectName("BasePanel");
    client_->setAutoFillBackground(true);
    QPalette p = client_->palette();
    p.setColor(QPalette::Window,
               ToQColor(ViewProperties ? ViewProperties->GetBackgroundColor() : TColor{0x0F0F0F}));
    client_->setPalette(p);
    client_->installEventFilter(this);
    FillWith(inner_, client_, 2 + kBorderWidth);
    SetFrameColor(7896962);
}

void TChannelFrame::SetFrameColor(TColor color)
{
    SetColor(color);
    inner_->SetColor(color);
}

void TChannelFrame::mousePressEvent(QMouseEvent* event)
{
    TBorder::mousePressEvent(event);
    if (OnMouseDown)
        RunGuarded(OnMouseDown);
}

bool TChannelFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && OnMouseDown)
        RunGuarded(OnMouseDown);
    return TBorder::eventFilter(watched, event);
}

} // namespace zl
