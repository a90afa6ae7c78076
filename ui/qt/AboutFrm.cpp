/*
 * Builds a borderless dialog that shows what AboutLines returns for the current device and
 * scanner. The constructor creates the labels, fills in the texts once and hands over to
 * ArrangeLines, which derives the positions and the fixed size from the font. Key presses, presses
 * on the form and presses on a label end in the same reject().
 */
#include "ui/qt/AboutFrm.h"

#include "acquisition/Device.h"
#include "acquisition/ScannerModule.h"
#include "display/ViewProperties.h"
#include "display/qt/QtColor.h"
#include "display/qt/SoftKeyFont.h"
#include "ui/AboutText.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

namespace zl {

namespace {

constexpr TColor kFormColor = 13161688;

} // namespace

TAboutFrm::TAboutFrm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName("AboutFrm");
    setWindowTitle("About");
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(kFormColor));
    setPalette(palette);
    for (size_t i = 0; i < lines_.size(); ++i) {
        lines_[i] = new QLabel(this);
        lines_[i]->setObjectName(QString("stStr%1").arg(i + 1));
        lines_[i]->installEventFilter(this);
    }
    bevel_ = new QFrame(this);
    bevel_->setObjectName("Bevel1");
    bevel_->setFrameShape(QFrame::HLine);
    bevel_->setFrameShadow(QFrame::Sunken);
    // ScannerModule may be null; AboutLines then gets a null scanner.
    const TScanner* scanner = ScannerModule ? ScannerModule->Scanner : nullptr;
    const std::array<std::string, 4> texts = AboutLines(Device, scanner);
    for (size_t i = 0; i < lines_.size(); ++i)
        lines_[i]->setText(QString::fromStdString(texts[i]));
    ArrangeLines();
}

void TAboutFrm::ArrangeLines()
{
    QFont font = lines_[0]->font();
    if (ViewProperties)
        font = SoftKeyFont(ViewProperties->GetButtonFontName(), ViewProperties->GetButtonFontSize());
    for (QLabel* line : lines_)
        line->setFont(font);
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(QStringLiteral("HHHHHHHHHHHHHHHHHHHHHHHH"));
    const int h = metrics.height();
    // With h = 20 the lines start at 20, 42, 64 and 86, so the last ends at 106; the bevel follows
    // at 108 and the form is 192 high.
    for (size_t i = 0; i < lines_.size(); ++i)
        lines_[i]->setGeometry(h, static_cast<int>(i + 1) * h + 2 * static_cast<int>(i), w, h);
    bevel_->setGeometry(h, 5 * h + 8, w, (h + 1) / 2);
    setFixedSize(w + 2 * h, 9 * h + 12);
}

void TAboutFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // rect() is relative to the window, so subtracting its centre from the owner's gives the top
    // left corner. Without an owner the position is left alone.
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
}

void TAboutFrm::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own handler is bypassed, so Enter closes the form just as Escape does.
    event->accept();
    reject();
}

void TAboutFrm::mousePressEvent(QMouseEvent*) { reject(); }

bool TAboutFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zl
