/*
 * Shows a picture on a scaled page of the current printer, and prints it or copies it to the
 * clipboard. Preview holds the picture in picture_ while its modal loop runs, and PrintBitmap does
 * so for a single print without opening the window. A new zoom, a resize and the page setup each
 * lead to LayoutPage, which sizes the page panel from the printer's caps. The paint box in that
 * panel calls back into PaintPage, which sets the picture inside the margins. Printing uses
 * picture_ itself, while the screen gets a scaled copy cached in shown_.
 */
#include "ui/qt/PrintPreview.h"

#include "display/LangModule.h"
#include "display/qt/QtColor.h"
#include "display/qt/TranslateComponent.h"
#include "platform/Errors.h"
#include "platform/ExceptionGuard.h"
#include "platform/UiServices.h"
#include "ui/ShrinkKeepingLines.h"
#include "ui/qt/GraphAreaPicture.h"
#include "ui/qt/PageSetupForm.h"
#include "ui/qt/Printer.h"
#include "ui/qt/PrinterGlyph.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zl {

TPreviewer* Previewer = nullptr;

namespace {

constexpr TColor kScrollBoxColor = 0x808080;
constexpr TColor kShadowColor = 0x404040; // RGB 64, 64, 64

void Fill(QWidget* widget, TColor color)
{
    // A plain child widget does not paint its palette's window colour unless this is on.
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, ToQColor(color));
    widget->setPalette(p);
}

PreviewKey KeyOf(int qtKey, bool& known)
{
    known = true;
    switch (qtKey) {
    case Qt::Key_PageUp: return PreviewKey::PageUp;
    case Qt::Key_PageDown: return PreviewKey::PageDown;
    case Qt::Key_End: return PreviewKey::End;
    case Qt::Key_Home: return PreviewKey::Home;
    case Qt::Key_Left: return PreviewKey::Left;
    case Qt::Key_Right: return PreviewKey::Right;
    case Qt::Key_Up: return PreviewKey::Up;
    case Qt::Key_Down: return PreviewKey::Down;
    // The key returned here is only a filler: the caller must look at known first.
    default: known = false; return PreviewKey::Home;
    }
}

} // namespace

// The page itself: white, with the picture inside the margins.
class TPreviewer::PagePaintBox final : public QWidget {
public:
    PagePaintBox(TPreviewer& owner, QWidget* parent) : QWidget(parent), owner_(owner) { setObjectName("pbPage"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        RunGuarded([this] { owner_.PaintPage(*this); });
    }

private:
    TPreviewer& owner_;
};

TPreviewer::TPreviewer(IPrinter& printer, TPageSetupFrm& pageSetup, UiServices* ui, QWidget* parent)
    : QDialog(parent), printer_(printer), pageSetup_(pageSetup), ui_(ui)
{
    setObjectName("Previewer");
    setWindowTitle("Print Preview");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setSizeGripEnabled(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* toolBar = new QWidget(this);
    toolBar->setObjectName("ToolBar");
    auto* tools = new QHBoxLayout(toolBar);
    tools->setContentsMargins(4, 2, 4, 2);
    auto button = [&](const char* name, const char* text, const QIcon& icon) {
        auto* b = new QPushButton(icon, "", toolBar);
        b->setObjectName(name);
        b->setToolTip(text);
        // Only a glyph shows: assistive tools read the hint as its name.
        b->setAccessibleName(text);
        // No control here takes the focus, so the arrow and page keys reach the dialog's
        // keyPressEvent and scroll the page.
        b->setFocusPolicy(Qt::NoFocus);
        tools->addWidget(b);
        return b;
    };
    QPushButton* print = button("btPrint", "Print", QIcon(QPixmap::fromImage(PrinterGlyph())));
    QPushButton* setup = button("btPageSetup", "Page Setup", style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    QPushButton* copy =
        button("btCopy", "Copy to Clipboard", style()->standardIcon(QStyle::SP_FileDialogContentsView));
    scale_ = new QComboBox(toolBar);
    scale_->setObjectName("cbScale");
    scale_->setFocusPolicy(Qt::NoFocus);
    // An item's place in the list is the zoom index used by SelectZoom and LayoutPage, so the
    // factors come first and the two named zooms after them.
    for (const int factor : kZoomFactors)
        scale_->addItem(QString("%1%").arg(factor));
    // The two named zooms in the interface language, as the form's texts.
    for (const char* item : {"Page Width", "Full Page"})
        scale_->addItem(LangModule ? Translate(*LangModule, item) : QString(item));
    scale_->setCurrentIndex(zoomIndex_);
    tools->addWidget(scale_);
    auto* close = new QPushButton("Close", toolBar);
    close->setObjectName("btClose");
    close->setFocusPolicy(Qt::NoFocus);
    tools->addWidget(close);
    tools->addStretch(1);
    root->addWidget(toolBar);

    scrollBox_ = new QScrollArea(this);
    scrollBox_->setObjectName("sbxMain");
    scrollBox_->setWidgetResizable(false);
    scrollBox_->setFocusPolicy(Qt::NoFocus);
    // Made without a parent, as setWidget hands it to the scroll area, which then owns it.
    content_ = new QWidget;
    Fill(content_, kScrollBoxColor);
    scrollBox_->setWidget(content_);
    Fill(scrollBox_->viewport(), kScrollBoxColor);
    panel_ = new QWidget(content_);
    panel_->setObjectName("pnlShadow");
    Fill(panel_, kShadowColor);
    panel_->setEnabled(false);
    panel_->hide();
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(new PagePaintBox(*this, panel_));
    root->addWidget(scrollBox_, 1);

    connect(print, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintAction(); }); });
    connect(setup, &QPushButton::clicked, this, [this] { RunGuarded([this] { PageSetupAction(); }); });
    connect(copy, &QPushButton::clicked, this, [this] { RunGuarded([this] { CopyAction(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(scale_, &QComboBox::activated, this, [this](int index) { RunGuarded([this, index] { SelectZoom(index); }); });
    if (LangModule)
        TranslateComponent(*LangModule, this);
    resize(800, 600);
}

void TPreviewer::Preview(const QImage& picture, const QRect& frame)
{
    picture_ = picture;
    PlaceFrame(frame);
    LayoutPage();
    // Returns only when the window closes. Both images are then dropped, so the preview holds no
    // picture between calls.
    exec();
    picture_ = QImage();
    shown_ = QImage();
}

void TPreviewer::PlaceFrame(const QRect& frame)
{
    // A window's position is its frame's, its size the inside's. The frame
    // takes what it took when this window was last on screen; before that,
    // what the main window's frame takes on this desktop.
    QSize share = frameGeometry().size() - size();
    if (share.isNull() && parentWidget()) {
        const QWidget* main = parentWidget()->window();
        share = main->frameGeometry().size() - main->size();
    }
    move(frame.topLeft());
    // The size given is the outer one, so the frame's share comes off: 800 by 600 with a share of
    // 8 by 30 leaves 792 by 570 inside. The floor of 1 covers a frame smaller than its own share.
    resize(std::max(1, frame.width() - share.width()), std::max(1, frame.height() - share.height()));
}

void TPreviewer::PrintBitmap(const QImage& picture)
{
    picture_ = picture;
    // Empties picture_ on every way out, including the exceptions PrintAction throws.
    struct Drop {
        QImage& picture;
        ~Drop() { picture = QImage(); }
    } drop{picture_};
    PrintAction();
}

void TPreviewer::SelectZoom(int index)
{
    if (index < 0 || index >= kZoomCount)
        return;
    zoomIndex_ = index;
    // setCurrentIndex does not send activated, the signal connected to this method, so there is no
    // second round. The test matters when the call did not come from the list.
    if (scale_->currentIndex() != index)
        scale_->setCurrentIndex(index);
    LayoutPage();
}

void TPreviewer::LayoutPage()
{
    // Hidden and scrolled back to the origin before anything moves, so each layout, a resize
    // included, starts at the page's top left corner.
    panel_->hide();
    scrollBox_->horizontalScrollBar()->setValue(0);
    scrollBox_->verticalScrollBar()->setValue(0);
    // The viewport's size as if no scroll bars were shown. The result thus does not depend on the
    // bars left by the previous layout.
    const QSize client = scrollBox_->maximumViewportSize();
    PreviewBox box;
    box.clientWidth = client.width();
    box.clientHeight = client.height();
    box.outerWidth = scrollBox_->width();
    box.scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    box.formDpi = logicalDpiX();
    const PreviewPage page = LayoutPreviewPage(printer_.Caps(), zoomIndex_, box);
    // Without a range the content is the visible client; with one it holds the page.
    const int width = page.hRange ? std::max(page.hRange, page.panel.left + page.panel.width) : box.clientWidth;
    const int height = page.vRange ? std::max(page.vRange, page.panel.top + page.panel.height) : box.clientHeight;
    content_->resize(width, height);
    panel_->setGeometry(page.panel.left, page.panel.top, page.panel.width, page.panel.height);
    // A page without an area stays hidden.
    panel_->setVisible(page.panel.width > 0 && page.panel.height > 0);
}

void TPreviewer::PaintPage(QWidget& box)
{
    QPainter painter(&box);
    painter.fillRect(box.rect(), Qt::white);
    if (picture_.isNull())
        return;
    // Caps and margins are asked for at each paint, so a margin changed in the page setup shows at
    // the next one. Without a place for the picture the page stays white.
    const auto place = PreviewPicturePlace(printer_.Caps(), pageSetup_.Margins(), box.width(), box.height(),
                                           logicalDpiX(), box.logicalDpiX(), box.logicalDpiY(), picture_.width(),
                                           picture_.height());
    if (!place)
        return;
    // The place is in logical units, the picture in device pixels: a width of 300 at a ratio of
    // 1.5 asks for 450 pixels, so the scaled lines meet the screen's pixels one to one.
    const qreal ratio = box.devicePixelRatioF();
    const QSize pixels(std::max(1, qRound(place->width * ratio)), std::max(1, qRound(place->height * ratio)));
    painter.drawImage(QPoint(place->left, place->top), ShownPicture(pixels, ratio));
}

const QImage& TPreviewer::ShownPicture(QSize pixels, qreal ratio)
{
    // A smoothing scale would fade the grid's 1-pixel lines away where the
    // page is smaller than the picture; the printer's stretch keeps them.
    if (shown_.isNull() || shownFrom_ != picture_.cacheKey() || shown_.size() != pixels ||
        shown_.devicePixelRatio() != ratio) {
        // Reached only when the picture, the pixel size or the ratio has changed. Other paints,
        // such as those from scrolling, reuse shown_.
        const TBitmap shown = ShrinkKeepingLines(BitmapOf(picture_), pixels.width(), pixels.height());
        // The copy has pixels of its own, because the local bitmap is gone at the end of this
        // block.
        shown_ = ImageOf(shown).copy();
        // Makes drawImage cover the logical size again: 450 pixels at 1.5 fill 300 units.
        // QImage::size() still counts pixels, so the comparison above holds.
        shown_.setDevicePixelRatio(ratio);
        shownFrom_ = picture_.cacheKey();
    }
    return shown_;
}

void TPreviewer::PrintAction()
{
    // These errors go to the guard around the button's click, or to the caller of PrintBitmap.
    // Nothing is sent to the printer before both checks have passed.
    if (picture_.isNull() || picture_.width() <= 0 || picture_.height() <= 0)
        throw BilingualError("There is no picture to print", "Нет изображения для печати");
    const auto place = PrintPicturePlace(printer_.Caps(), pageSetup_.Margins(), picture_.width(), picture_.height());
    if (!place)
        throw BilingualError("The margins leave no room on the page for the picture",
                             "Поля не оставляют на странице места для изображения");
    printer_.PrintPage(picture_, *place);
}

void TPreviewer::PageSetupAction()
{
    pageSetup_.exec();
    // Done even after a cancel, since the dialog hands printer and orientation over while it is
    // still open.
    LayoutPage();
}

void TPreviewer::CopyAction()
{
    if (!ui_ || picture_.isNull())
        return;
    // One pixel is now 32 bits, which the width * 4 bytes copied for each row rely on.
    const QImage image = picture_.convertToFormat(QImage::Format_RGB32);
    ClipboardImage copy;
    copy.width = image.width();
    copy.height = image.height();
    copy.pixels.resize(static_cast<size_t>(copy.width) * static_cast<size_t>(copy.height));
    // Row by row, as each source row is found through constScanLine while the target rows lie end
    // to end: row 2 of a picture 100 wide starts at element 200.
    for (int y = 0; y < copy.height; ++y)
        std::memcpy(copy.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(copy.width),
                    image.constScanLine(y), static_cast<size_t>(copy.width) * 4);
    ui_->CopyImage(copy);
}

void TPreviewer::keyPressEvent(QKeyEvent* event)
{
    bool known = false;
    const PreviewKey key = KeyOf(event->key(), known);
    if (!known) {
        QDialog::keyPressEvent(event);
        return;
    }
    QScrollBar* h = scrollBox_->horizontalScrollBar();
    QScrollBar* v = scrollBox_->verticalScrollBar();
    ScrollState state;
    state.hPos = h->value();
    state.vPos = v->value();
    state.hPage = h->pageStep();
    state.vPage = v->pageStep();
    // Qt's maximum is the last scroll position, while the range here is the whole length: a
    // maximum of 400 with a page of 600 gives 1000.
    state.hRange = h->maximum() + state.hPage;
    state.vRange = v->maximum() + state.vPage;
    state.hStep = h->singleStep();
    state.vStep = v->singleStep();
    const ScrollState after = ScrollPreview(state, key, (event->modifiers() & Qt::ControlModifier) != 0);
    // The bars hold a value to their own limits, so a position past either end stops there.
    h->setValue(after.hPos);
    v->setValue(after.vPos);
}

void TPreviewer::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The page depends on the client's size, so each resize lays it out anew, after the base class
    // has handled the event.
    RunGuarded([this] { LayoutPage(); });
}

} // namespace zl
