/*
 * Builds the instrument's top-level window and turns calls from the window-independent logic in
 * frm_ into changes of Qt widgets, while key presses, resizes and the close request go back to
 * frm_ inside RunGuarded. Calls about keys, pages and menu items are passed on to keyView_, which
 * works on the pages_ that the constructor fills. The rest is mostly geometry: KeepWithinScreen
 * caps the minimum widths, and PlacedBounds fits an outer place to the screens. Full screen is a
 * frameless window over the whole screen, with the former place kept in placeBeforeFullScreen_
 * until it ends. Changes of fonts or status cells end in KeepWithinScreen, because they change
 * what the window needs.
 */
#include "ui/qt/MainWindow.h"

#include "display/KeypadOpener.h"
#include "display/LangModule.h"
#include "display/qt/AsWritten.h"
#include "display/qt/Border.h"
#include "display/qt/DrawingPlaneWidget.h"
#include "display/qt/FormFont.h"
#include "display/qt/KavButton.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/InplacedEdit.h"
#include "display/qt/KavSpeedButton.h"
#include "display/qt/QtColor.h"
#include "display/qt/QtRect.h"
#include "display/qt/RangeViewFrame.h"
#include "display/qt/SoftKeyFont.h"
#include "display/qt/TranslateComponent.h"
#include "platform/ExceptionGuard.h"
#include "ui/MainFrm.h"
#include "ui/WindowPlacement.h"
#include "ui/dialogs/qt/DigitalPanelFrm.h"
#include "ui/keys/MainMenuTable.h"
#include "ui/keys/SoftKeyTable.h"
#include "ui/keys/qt/MainMenuBar.h"
#include "ui/qt/AboutFrm.h"
#include "ui/qt/GraphAreaPicture.h"
#include "ui/qt/LayoutGlyph.h"
#include "ui/qt/LimitEdit.h"
#include "ui/qt/ModalFocusReturn.h"
#include "ui/qt/SegmentEdit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace zl {

namespace {

// The low byte is red, as in the colours below: 13161688 = 200 * 65536 + 212 * 256 + 216, which is
// RGB 216, 212, 200.
constexpr TColor kFormColor = 13161688;
constexpr TColor kCellColor = 10529196;    // RGB 172, 169, 160
constexpr TColor kWarningColor = 6844336;  // RGB 176, 111, 104
// Less only where the screen leaves less beside the soft keys.
constexpr int kGraphAreaMinWidth = 500;

void Fill(QWidget* widget, TColor color)
{
    // A plain child widget shows its parent's background through, so the palette colour would have
    // no effect without this.
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, ToQColor(color));
    widget->setPalette(p);
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The screens with their work areas, the primary one first.
std::vector<TScreenArea> Screens()
{
    std::vector<TScreenArea> screens;
    // The primary screen goes in by itself to be first, and the loop below skips it so that it is
    // not listed twice. Without a primary screen the list starts with whatever the loop finds.
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        screens.push_back({ToTRect(primary->geometry()), ToTRect(primary->availableGeometry())});
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            screens.push_back({ToTRect(screen->geometry()), ToTRect(screen->availableGeometry())});
    return screens;
}

// The virtual-key code of a function key, 0 for any other key.
int FunctionKeyCode(int qtKey)
{
    // Qt numbers the function keys in a row, so the distance from F1 carries over: Qt::Key_F3
    // gives kKeyF1 + 2. F13 and above count as other keys.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return kKeyF1 + (qtKey - Qt::Key_F1);
    return 0;
}

} // namespace

// The order of the steps matters: the soft-key pages exist before the menu that is built from
// them, the widgets before their translation, and the bars and the graph area before
// KeepWithinScreen measures them. The application-wide hooks come last, when the members they
// reach are set.
TMainWindow::TMainWindow(TMainFrm& frm, QWidget* parent) : QWidget(parent), frm_(frm)
{
    setObjectName("MainFrm");
    setWindowTitle("Network Analyzer");
    Fill(this, kFormColor);
    setFont(FormFont());

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* leftFrame = new QWidget(this);
    leftFrame->setObjectName("pnLeftFrame");
    auto* left = new QVBoxLayout(leftFrame);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);

    menuBar_ = new QMenuBar(leftFrame);
    menuBar_->setObjectName("MenuBar");
    // Keeps the bar inside leftFrame on platforms that would otherwise move it to the desktop's
    // own menu bar.
    menuBar_->setNativeMenuBar(false);
    // Menus that do not fit go behind the bar's extension button instead of
    // widening the window.
    menuBar_->setSizePolicy(QSizePolicy::Ignored, menuBar_->sizePolicy().verticalPolicy());
    left->addWidget(menuBar_);

    // The channel windows over the strip of the table editors, which shows
    // (with the splitter's handle) only while an editor's page is on top.
    auto* splitter = new QSplitter(Qt::Vertical, leftFrame);
    splitter->setObjectName("CellarSplitter");
    // Dragging the handle can shrink a part to its minimum but not make it vanish.
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(4);
    left->addWidget(splitter, 1);

    graphArea_ = new QWidget(splitter);
    graphArea_->setObjectName("plGraphArea");
    graphArea_->setMinimumWidth(kGraphAreaMinWidth);
    Fill(graphArea_, kChannelColor);
    graphArea_->installEventFilter(this);
    splitter->addWidget(graphArea_);

    cellar_ = new TCellar(splitter);
    splitter->addWidget(cellar_);
    // Height gained by the window goes to the graph area, and the strip of the editors keeps its
    // own.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    segmentEdit_ = new TSegmentEdit(cellar_);
    cellar_->AddEditor(segmentEdit_);
    limitEdit_ = new TLimitEdit(TLimitTableKind::Limit, cellar_);
    cellar_->AddEditor(limitEdit_);
    rippleEdit_ = new TLimitEdit(TLimitTableKind::Ripple, cellar_);
    cellar_->AddEditor(rippleEdit_);

    auto* bottomBar = new QWidget(leftFrame);
    bottomBar->setObjectName("BottomBar");
    left->addWidget(bottomBar);
    BuildStatusBar(bottomBar);

    softKeyBar_ = new QWidget(this);
    softKeyBar_->setObjectName("SoftKeyBar");
    softKeyBar_->setFixedWidth(kSoftKeyWidth);
    softKeyBar_->installEventFilter(this);

    root->addWidget(leftFrame, 1);
    root->addWidget(softKeyBar_);

    // The pages must be filled before the loop below looks keys up by name and before
    // BuildMainMenu receives them. Layout 0 belongs to the key btChannelLayout1, so the names run
    // one ahead of the index.
    pages_ = BuildSoftKeyPages(softKeyBar_, SoftKeyTable(), frm_.KeyHandlers(), kSoftKeyWidth);
    for (int layout = 0; layout < kChannelLayouts; ++layout)
        if (TKavSpeedButton* key = Key("btChannelLayout" + std::to_string(layout + 1))) {
            key->SetGlyph(LayoutGlyph(layout));
            key->SetNumGlyphs(1);
        }
    BuildMainMenu(menuBar_, MainMenuTable(), pages_, frm_.KeyHandlers());

    if (LangModule)
        TranslateComponent(*LangModule, this);

    // Comes before the resize, because a minimum width still uncapped could hold the window wider
    // than a small screen.
    KeepWithinScreen();
    resize(kClientWidth, kClientHeight);
    // Centres the client area, as the frame is not known before the window is shown. With a work
    // area of 1920 x 1040 at 0, 0 the centres are 959, 519 and 399, 307, so the window goes to
    // 560, 212.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The form sees every key before its controls.
    qApp->installEventFilter(this);
    new TModalFocusReturn(this);

    // The plot and the table editors type numbers on the keypad through it.
    KeypadOpener = [this](const TRect& cell, const TValueEditing& editing) {
        return TDigitalPanelFrm::Run(this, cell, editing);
    };
}

// The body runs while the child widgets still exist, since QWidget deletes them afterwards.
// FormDestroy can therefore still call the view, and the view is detached only after it.
TMainWindow::~TMainWindow()
{
    // The opener holds this window's pointer, so it must be gone before the window is.
    // KeypadOpener is shared by the program and would outlive it.
    KeypadOpener = nullptr;
    qApp->removeEventFilter(this);
    RunGuarded([this] { frm_.FormDestroy(); });
    // Another view may have been attached in the meantime, and that one must stay.
    if (frm_.View() == this)
        frm_.AttachView(nullptr);
}

void TMainWindow::BuildStatusBar(QWidget* bottomBar)
{
    // The cells sit on a row of their own that the bar places: the bar asks
    // the window for no more than the screen holds (KeepWithinScreen) and
    // cuts off at its right edge what does not fit.
    bottomBar_ = bottomBar;
    // Ignored takes the bar's size hint out of the layout's reckoning, so its width demand is the
    // minimum that KeepWithinScreen sets.
    bottomBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    bottomBar->installEventFilter(this);
    statusRow_ = new QWidget(bottomBar);
    statusRow_->setObjectName("StatusRow");
    auto* layout = new QHBoxLayout(statusRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Also serves as the width of the progress cell, which makes that cell square: a font 16 high
    // gives 26 by 26.
    const int height = fontMetrics().height() + 10;
    bottomBar->setFixedHeight(height);
    for (int i = 0; i < kStatusCellCount; ++i) {
        const auto cell = static_cast<TStatusCell>(i);
        // The length is passed along so that the name need not end in a zero byte. The cell's two
        // objects get it with a prefix, as in bReady for the border and lbReady for the label.
        const QString name = QString::fromUtf8(StatusCellName(cell).data(), static_cast<int>(StatusCellName(cell).size()));
        auto* border = new TBorder(statusRow_);
        border->setObjectName("b" + name);
        border->SetColor(kCellColor);
        border->SetWarningColor(kWarningColor);
        auto* inner = new QHBoxLayout(border);
        inner->setContentsMargins(2, 2, 2, 2);
        // This cell gets no label, so its entry in labels_ stays null. Code that walks labels_ or
        // calls CellLabel for an arbitrary cell has to check for that.
        if (cell == TStatusCell::Progress) {
            progress_ = new QProgressBar(border);
            progress_->setObjectName("ProgressBar");
            progress_->setRange(0, 10);
            progress_->setValue(0);
            progress_->setTextVisible(false);
            inner->addWidget(progress_);
            border->setFixedWidth(height);
        } else {
            // As written: the serial number and the date come from outside.
            auto* label = AsWritten(new QLabel(border));
            label->setObjectName("lb" + name);
            label->setAlignment(Qt::AlignCenter);
            inner->addWidget(label);
            labels_[static_cast<size_t>(i)] = label;
        }
        cells_[static_cast<size_t>(i)] = border;
        border->SetWarning(IsWarningCell(cell));
        // The reference-offset cell only says the offset is on.
        if (cell == TStatusCell::RefOffset)
            labels_[static_cast<size_t>(i)]->setText("Ref. Offset");
        // Cells that only a warning or a switched-off correction fills show when that happens.
        switch (cell) {
        case TStatusCell::PowerCalFail:
        case TStatusCell::SystemCalFail:
        case TStatusCell::SystemCorrectionOff:
        case TStatusCell::CorrectionOff:
        case TStatusCell::RefOffset:
            border->hide();
            break;
        default:
            break;
        }
        // The stretch goes in just before the first cell of the right-hand group and pushes that
        // group to the right edge when the row has width to spare.
        if (i == kLeftStatusCells)
            layout->addStretch(1);
        layout->addWidget(border);
    }
}

// Needed again after anything that changes the width of the status cells or of the soft-key
// column. It reads bottomBar_, statusRow_, graphArea_ and softKeyBar_, so all four must exist.
void TMainWindow::KeepWithinScreen()
{
    // What the screen leaves beside the soft-key column.
    int room = QWIDGETSIZE_MAX;
    // With no screen at all room keeps its huge start value, and nothing is capped.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        // Only a top-level window has a frame of its own that takes width from the screen.
        const int frameWidth = isWindow() ? frameGeometry().width() - width() : 0;
        // A work area 1024 wide, a frame of 16 and keys of 120 leave 888, so the graph area keeps
        // its 500. A work area of 600 leaves 464, and that becomes the minimum.
        room = std::max(0, screen->availableGeometry().width() - frameWidth - softKeyBar_->width());
    }
    const int graphMinimum = std::min(kGraphAreaMinWidth, room);
    if (graphArea_->minimumWidth() != graphMinimum) {
        graphArea_->setMinimumWidth(graphMinimum);
        // The splitter does not pass a child's new minimum on by itself.
        graphArea_->parentWidget()->updateGeometry();
    }
    // If the cells need 950 and the room is 888, the bar asks for 888. PlaceStatusRow still makes
    // the row 950 wide, and the bar clips the last 62.
    bottomBar_->setMinimumWidth(std::min(statusRow_->layout()->minimumSize().width(), room));
    PlaceStatusRow();
}

void TMainWindow::PlaceStatusRow()
{
    // No layout manages statusRow_, so it must be placed here whenever the bar or the cells change
    // size. A bar wider than the cells need gives the row its full width, which the stretch then
    // takes up.
    const int rowWidth = std::max(bottomBar_->width(), statusRow_->layout()->minimumSize().width());
    statusRow_->setGeometry(0, 0, rowWidth, bottomBar_->height());
}

TKavButtonBar* TMainWindow::Page(std::string_view name) const
{
    return pages_.Page(name);
}

TKavSpeedButton* TMainWindow::Key(std::string_view name) const
{
    return pages_.Key(name);
}

// --- ISoftKeyView ----------------------------------------------------------

void TMainWindow::SetKeyCaption(const std::string& key, const std::string& text) { keyView_.SetKeyCaption(key, text); }
void TMainWindow::SetKeySubCaption(const std::string& key, const std::string& text)
{
    keyView_.SetKeySubCaption(key, text);
}
void TMainWindow::SetKeyShortSubCaption(const std::string& key, const std::string& text)
{
    keyView_.SetKeyShortSubCaption(key, text);
}
void TMainWindow::SetKeyChecked(const std::string& key, bool checked) { keyView_.SetKeyChecked(key, checked); }
void TMainWindow::SetKeyEnabled(const std::string& key, bool enabled) { keyView_.SetKeyEnabled(key, enabled); }
void TMainWindow::PressKey(const std::string& key) { keyView_.PressKey(key); }
void TMainWindow::CheckKeyByTag(const std::string& page, int tag) { keyView_.CheckKeyByTag(page, tag); }
void TMainWindow::CheckKeyAt(const std::string& page, int position) { keyView_.CheckKeyAt(page, position); }
void TMainWindow::CheckNoKey(const std::string& page) { keyView_.CheckNoKey(page); }
void TMainWindow::SetTitleSubCaption(const std::string& page, const std::string& text)
{
    keyView_.SetTitleSubCaption(page, text);
}
void TMainWindow::ShowPage(const std::string& page) { keyView_.ShowPage(page); }
void TMainWindow::ReturnFromPage(const std::string& page) { keyView_.ReturnFromPage(page); }
bool TMainWindow::IsPageShown(const std::string& page) const { return keyView_.IsPageShown(page); }
void TMainWindow::SetMenuChecked(const std::string& item, bool checked) { keyView_.SetMenuChecked(item, checked); }
void TMainWindow::SetMenuEnabled(const std::string& item, bool enabled) { keyView_.SetMenuEnabled(item, enabled); }
void TMainWindow::SetLabelText(const std::string& label, const std::string& text) { keyView_.SetLabelText(label, text); }
void TMainWindow::SetPanelVisible(const std::string& panel, bool visible) { keyView_.SetPanelVisible(panel, visible); }

// --- IMainFrmView ----------------------------------------------------------

void TMainWindow::SetCaption(const std::string& caption) { setWindowTitle(Q(caption)); }

void TMainWindow::SetCellText(TStatusCell cell, const std::string& text)
{
    // The progress cell has no label, so text for it is dropped. The cell's width does not follow
    // the new text until ArrangeStatusBar runs.
    if (QLabel* label = CellLabel(cell))
        label->setText(Q(text));
}

void TMainWindow::SetCellWarning(TStatusCell cell, bool warning) { Cell(cell)->SetWarning(warning); }

void TMainWindow::SetCellVisible(TStatusCell cell, bool visible)
{
    Cell(cell)->setVisible(visible);
    // A hidden cell no longer counts in the row's minimum width, so the bar's minimum has to be
    // worked out again.
    KeepWithinScreen();
}

void TMainWindow::SetCellHint(TStatusCell cell, const std::string& text) { Cell(cell)->setToolTip(Q(text)); }

// Call it after the texts or the status font have changed: it fixes each labelled cell's width to
// its present text. Cells without a label keep the width they have.
void TMainWindow::ArrangeStatusBar()
{
    const QFontMetrics metrics = CellLabel(TStatusCell::DataTime)->fontMetrics();
    // Two spaces of air, plus 4 for the margins of 2 on either side inside the border. If two
    // spaces measure 8, a text of 60 gets a cell of 72.
    const int extra = metrics.horizontalAdvance("  ") + 4;
    for (int i = 0; i < kStatusCellCount; ++i)
        if (QLabel* label = labels_[static_cast<size_t>(i)])
            cells_[static_cast<size_t>(i)]->setFixedWidth(metrics.horizontalAdvance(label->text()) + extra);
    KeepWithinScreen();
}

// The bar's range is 0 to 10, and QProgressBar ignores a value outside it.
void TMainWindow::SetProgress(int position) { progress_->setValue(position); }

std::string TMainWindow::FormatDateTime(const LocalTime& t)
{
    const QDateTime time(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute));
    const QLocale locale = QLocale::system();
    // The date follows the system's short format, but the time is in 24-hour form with leading
    // zeros whatever the locale: 9:05 gives "09:05".
    return (locale.toString(time.date(), QLocale::ShortFormat) + " " + time.time().toString("hh:mm")).toStdString();
}

void TMainWindow::RemoveLastKeys(const std::string& page, int count)
{
    // An unknown page is ignored, and a count larger than the number of keys just empties the
    // page.
    if (TKavButtonBar* bar = Page(page))
        for (int i = 0; i < count && bar->GetButtonCount() > 0; ++i)
            bar->RemoveLastButton();
}

void TMainWindow::DeleteMenuItems(const std::vector<std::string>& names)
{
    // A name is first looked up as a whole menu, and only if there is none as an entry inside the
    // menus. A name that matches neither is ignored.
    for (const std::string& name : names) {
        const QString objectName = Q(name);
        if (auto* menu = menuBar_->findChild<QMenu*>(objectName)) {
            // The menu's action is taken off the bar while the menu still exists, because the menu
            // owns it.
            menuBar_->removeAction(menu->menuAction());
            delete menu;
            continue;
        }
        for (QMenu* menu : menuBar_->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->objectName() == objectName) {
                    // actions() gives a list of its own, so the loop can go on after a removal. It
                    // does go on, and further entries of the same name are deleted too.
                    menu->removeAction(action);
                    delete action;
                }
    }
}

void TMainWindow::FocusSoftKeys()
{
    // childAt gives the innermost visible widget at the top left corner, so the focus lands on the
    // page now shown. If nothing is visible there, the focus stays where it is.
    if (QWidget* target = softKeyBar_->childAt(0, 0))
        target->setFocus(Qt::OtherFocusReason);
}

void TMainWindow::PressSoftKey(int position)
{
    // The pages share one column and several may exist on top of each other, so the one meant is
    // found by what covers the middle. The loop does not stop at the first match: the last child
    // is the topmost in Qt's stacking order.
    const QPoint centre(softKeyBar_->width() / 2, softKeyBar_->height() / 2);
    TKavButtonBar* page = nullptr;
    for (QObject* child : softKeyBar_->children())
        if (auto* bar = qobject_cast<TKavButtonBar*>(child);
            bar && bar->isVisible() && bar->isEnabled() && bar->geometry().contains(centre))
            page = bar;
    if (!page)
        return;
    // Position 0 is the page's title key, which is not among those GetButtonAtPos is asked for. A
    // position without a key does nothing.
    if (position == 0) {
        page->TopButton()->Click();
        return;
    }
    if (TKavSpeedButton* key = page->GetButtonAtPos(position))
        key->Execute();
}

TRect TMainWindow::GraphClientRect() { return {0, 0, graphArea_->width(), graphArea_->height()}; }

void TMainWindow::CreateChannelWindow(int index, TRangeView& channel)
{
    // Frees the slot's former window first, so a slot holds one at most. An index out of range
    // throws here, before a new frame has been made.
    FreeChannelWindow(index);
    auto* frame = new TRangeViewFrame(channel, graphArea_);
    frame->setObjectName(QString("View%1").arg(index));
    // The soft keys keep the keyboard, as after a click into the channel.
    frame->OnFocusTaken = [this] { FocusSoftKeys(); };
    frame->Plot().OnShowSegmentTable = [this] { ShowPage("bbSegmEdit"); };
    // The page is left only while the strip is showing, so the plot's signal does no harm to
    // another page when the table is already gone.
    frame->Plot().OnLeaveSegmentTable = [this] {
        if (cellar_->isVisible())
            ReturnFromPage("bbSegmEdit");
    };
    // The frame stays hidden until SetChannelVisible, which gives the caller time to set its
    // bounds and colour.
    frame->hide();
    channels_.at(static_cast<size_t>(index)) = frame;
}

void TMainWindow::FreeChannelWindow(int index)
{
    // An empty slot is fine, as deleting null does nothing. The slot is cleared afterwards because
    // the other channel methods take a non-null entry for a live window.
    delete channels_.at(static_cast<size_t>(index));
    channels_[static_cast<size_t>(index)] = nullptr;
}

void TMainWindow::SetChannelVisible(int index, bool visible)
{
    if (QWidget* channel = ChannelWindow(index))
        channel->setVisible(visible);
}

// The slots are declared as plain widgets but are filled by CreateChannelWindow alone, and the
// cast to TBorder relies on that. Another kind of widget in channels_ would break it.
void TMainWindow::SetChannelColor(int index, TColor color)
{
    // Both bevelled borders of the window take the frame colour.
    if (auto* channel = static_cast<TBorder*>(ChannelWindow(index))) {
        channel->SetColor(color);
        if (auto* inner = channel->findChild<TBorder*>("Border2"))
            inner->SetColor(color);
    }
}

void TMainWindow::SetChannelBounds(int index, const TRect& bounds)
{
    if (QWidget* channel = ChannelWindow(index))
        channel->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
}

TRect TMainWindow::WindowBounds() { return ToTRect(frameGeometry()); }

// The bounds are those of the outer window, frame included. move takes the outer corner but resize
// takes the client size, hence the subtraction: an outer 816 x 655 with a frame of 16 x 39 is
// resized to 800 x 616.
void TMainWindow::SetWindowBounds(const TRect& bounds)
{
    if (placeBeforeFullScreen_) {
        // Full screen stays on; the place is the one its end gives back,
        // with the frame it will have then.
        const QMargins& m = placeBeforeFullScreen_->frame;
        placeBeforeFullScreen_->outer = ToQRect(PlacedBounds(bounds, m.left() + m.right(), m.top() + m.bottom()));
        return;
    }
    // The frame's own share of the outer size stays what it is now.
    const QRect frame = frameGeometry();
    const int frameWidth = frame.width() - width();
    const int frameHeight = frame.height() - height();
    const TRect placed = PlacedBounds(bounds, frameWidth, frameHeight);
    move(placed.Left, placed.Top);
    resize(std::max(1, placed.Width() - frameWidth), std::max(1, placed.Height() - frameHeight));
}

TRect TMainWindow::NormalBounds()
{
    // During full screen the window's own geometry is the whole screen, so a caller that saves the
    // place gets the one to come back to.
    return placeBeforeFullScreen_ ? ToTRect(placeBeforeFullScreen_->outer) : WindowBounds();
}

TRect TMainWindow::PlacedBounds(const TRect& bounds, int frameWidth, int frameHeight)
{
    // A place saved on a larger screen would leave the window where no
    // one can reach it. It is placed at the size the window will take: no
    // less than the minimum of the fonts now in force.
    if (layout())
        layout()->activate();
    // The minimum is that of the client area, so the frame's share is added to compare it with
    // outer bounds. Activating the layout first brings a minimum still pending from a font change
    // up to date.
    return PlaceOnScreens(bounds, Screens(), minimumWidth() + frameWidth, minimumHeight() + frameHeight);
}

void TMainWindow::Close() { close(); }

// The application's own event loop is level 1, and a dialog run with exec, such as the one in
// ShowAbout, makes it 2.
bool TMainWindow::InNestedLoop() { return QThread::currentThread()->loopLevel() > 1; }

ISegmentTableView* TMainWindow::SegmentTable() { return segmentEdit_; }

// --- Display settings -------------------------------------------------------

void TMainWindow::SetStatusFont(int points)
{
    for (QLabel* label : labels_)
        if (label) {
            QFont font = label->font();
            font.setPointSize(points);
            label->setFont(font);
        }
    // Measured after the labels have their new font. The progress cell gets the same number as its
    // width and stays square, while the text cells keep their widths until ArrangeStatusBar.
    const int height = CellLabel(TStatusCell::DataTime)->fontMetrics().height() + 8;
    bottomBar_->setFixedHeight(height);
    Cell(TStatusCell::Progress)->setFixedWidth(height);
    KeepWithinScreen();
}

void TMainWindow::SetMenuBarFont(int points)
{
    QFont font = menuBar_->font();
    font.setPointSize(points);
    menuBar_->setFont(font);
}

void TMainWindow::SetMenuBarVisible(bool visible) { menuBar_->setVisible(visible); }

void TMainWindow::SetSoftKeyFont(const std::string& name, int points)
{
    const QFont font = SoftKeyFont(name, points);
    // The column's width and the titles' height follow the status font, not the font given here. A
    // new status font must therefore be set before this call to count.
    const QFontMetrics metrics = CellLabel(TStatusCell::DataTime)->fontMetrics();
    // Room for two lines and some air: a font 16 high gives a title of 56.
    const int titleHeight = 2 * metrics.height() + 24;
    softKeyBar_->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("HHHHHHHHHHHHHHH")) + 16);
    for (auto& [pageName, page] : pages_.pages) {
        // Setting a font makes Qt lay out and repaint the page, so an equal one is skipped.
        if (page->font() != font)
            page->setFont(font);
        page->TopButton()->resize(page->width(), titleHeight);
        page->Resize();
    }
    // The column's width has changed, and with it the room left for the graph area and the status
    // bar.
    KeepWithinScreen();
}

void TMainWindow::SetFullScreen(bool on)
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frameless flag itself tells whether full screen is on, so a repeated call with the same
    // value neither stores the place again nor changes the flags.
    const bool frameless = windowFlags().testFlag(Qt::FramelessWindowHint);
    if (on && !frameless) {
        // Taken before the flags change, while the frame can still be measured. With the outer
        // left edge at 100 and the inner one at 108, the left margin is 8.
        const QRect outer = frameGeometry();
        const QRect inner = geometry();
        placeBeforeFullScreen_ = TFramedPlace{outer, {inner.left() - outer.left(), inner.top() - outer.top(),
                                                      outer.right() - inner.right(), outer.bottom() - inner.bottom()}};
    }
    if (frameless != on) {
        // Changing the flags takes the window off the screen.
        const bool shown = isVisible();
        setWindowFlag(Qt::FramelessWindowHint, on);
        if (shown)
            show();
    }
    if (on) {
        if (geometry() != screen->geometry())
            setGeometry(screen->geometry());
        return;
    }
    if (frameless && placeBeforeFullScreen_) {
        // The place the user had comes back, by the place rule. The frame
        // just put back is not known yet: it is the one the window had.
        const TFramedPlace before = *placeBeforeFullScreen_;
        // Cleared before the window is placed, so that NormalBounds and SetWindowBounds work on
        // the real window again.
        placeBeforeFullScreen_.reset();
        const QMargins& m = before.frame;
        const int frameWidth = m.left() + m.right();
        const int frameHeight = m.top() + m.bottom();
        const TRect placed = PlacedBounds(ToTRect(before.outer), frameWidth, frameHeight);
        // setGeometry takes the client area, so the stored margins are added to the outer corner:
        // an outer place at 100, 50 with margins of 8 and 31 puts the client area at 108, 81.
        setGeometry(placed.Left + m.left(), placed.Top + m.top(), std::max(1, placed.Width() - frameWidth),
                    std::max(1, placed.Height() - frameHeight));
        return;
    }
    // A window larger than its screen's work area is fitted only where the
    // place rule would move it: a place whole on the screens' work areas,
    // across two of them, stays as the user chose it.
    const QRect work = screen->availableGeometry();
    const QRect frame = frameGeometry();
    if (frame.width() > work.width() || frame.height() > work.height())
        SetWindowBounds(ToTRect(frame));
}

void TMainWindow::RestoreDefaultPlacement()
{
    // A maximized window has to return to its normal state first, or the size and place set below
    // would not be what is seen.
    if (isMaximized() || isFullScreen())
        showNormal();
    // The default fonts' smaller minimum first, or it would hold the window
    // at the size of the fonts just left.
    if (layout())
        layout()->activate();
    resize(kClientWidth, kClientHeight);
    // Unlike in the constructor, the whole outer size is centred here, frame included.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QRect(QPoint(), frameGeometry().size()).center());
    cellar_->SetStripHeight(TCellar::kDefaultHeight);
}

void TMainWindow::MoveOntoScreen()
{
    // Moved only: the size is the one the fonts asked for.
    const TRect frame = WindowBounds();
    // Passing the window's own size as the minimum keeps the place rule from asking for a smaller
    // one, and only the corner of its answer is used.
    const TRect placed = PlaceOnScreens(frame, Screens(), frame.Width(), frame.Height());
    if (placed.Left != frame.Left || placed.Top != frame.Top)
        move(placed.Left, placed.Top);
}

void TMainWindow::ShowAbout()
{
    TAboutFrm about(this);
    about.exec();
}

void TMainWindow::PaintGraphArea(TBitmap& into, int x, int y) { RenderGraphArea(*graphArea_, into, QPoint(x, y)); }

std::string TMainWindow::EncodePicture(const TBitmap& bitmap, TPictureFormat format)
{
    // The namespace is spelled out because the plain name would find this member instead of the
    // free function. The bytes go over by length, so zero bytes inside the picture data survive.
    const QByteArray bytes = zl::EncodePicture(ImageOf(bitmap), format);
    return bytes.toStdString();
}

ILimitTableView* TMainWindow::LimitTable(bool ripple)
{
    return ripple ? static_cast<ILimitTableView*>(rippleEdit_) : limitEdit_;
}

// --- Events ----------------------------------------------------------------

bool TMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // This filter sits on the application, so key presses for other windows come by as well. The
    // test of window() leaves those of dialogs alone.
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            int key = FunctionKeyCode(static_cast<QKeyEvent*>(event)->key());
            if (key) {
                RunGuarded([this, &key] { frm_.FormKeyDown(key); });
                // The key ends here whatever FormKeyDown made of it, so a focused editor or button
                // does not act on it too.
                return true;
            }
        }
    } else if (event->type() == QEvent::Resize) {
        // The frame's layout sizes these three widgets, but what is inside them is placed by hand.
        // Every soft-key page gets the new size, hidden ones included, so that it fits when it is
        // shown later.
        if (watched == graphArea_)
            RunGuarded([this] { frm_.GraphAreaResize(); });
        else if (watched == softKeyBar_)
            for (auto& [name, page] : pages_.pages)
                page->setGeometry(0, 0, softKeyBar_->width(), softKeyBar_->height());
        else if (watched == bottomBar_)
            PlaceStatusRow();
    }
    return QWidget::eventFilter(watched, event);
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    // Starts as true, so the window can still close if the query ends without giving an answer.
    bool canClose = true;
    RunGuarded([this, &canClose] { canClose = frm_.FormCloseQuery(); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TMainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Grown to a minimum that larger fonts raised: what went past the
    // screen's edge comes back onto it. A size the user chose stays put.
    const QSize old = event->oldSize();
    // The first resize has no valid old size and is left out. Growing from 800 to 860 with a
    // minimum of 860 counts as forced by the fonts, while dragging on to 900 does not.
    if (old.isValid() && ((width() > old.width() && width() == minimumWidth()) ||
                          (height() > old.height() && height() == minimumHeight())))
        MoveOntoScreen();
    RunGuarded([this] { frm_.FormResize(); });
}

} // namespace zl
