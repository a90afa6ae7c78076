/*
 * Draws a modal number keypad and runs it from opening to result. Each click handler changes
 * number_, then ShowNumber copies its text and selection into the read-only edit, so the edit is a
 * view and never the source of the value. ApplyLayout derives the whole geometry from the soft-key
 * font and finds the keys by object name, so it has to run after the constructor has created them.
 * The constructor places the window last, because the choice between below and above the cell
 * needs the final height.
 */
#include "ui/dialogs/qt/DigitalPanelFrm.h"

#include "display/ViewProperties.h"
#include "display/qt/QtColor.h"
#include "display/qt/SoftKeyFont.h"
#include "model/ColorRoutines.h"
#include "platform/ExceptionGuard.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace zl {

namespace {

constexpr TColor kFormColor = 13161688;
constexpr TColor kKeyColor = 11187384;
constexpr TColor kKeyLight = 14477805;
// Same value as kFormColor, so a key under the pointer takes the colour of the form around it.
constexpr TColor kKeyHot = 13161688;

} // namespace

TKeypadKey::TKeypadKey(const QString& caption, const QString& name, QWidget* parent) : QAbstractButton(parent)
{
    setText(caption);
    setObjectName(name);
    // Keys take no focus by default; the constructor gives it back to Enter and Esc alone.
    setFocusPolicy(Qt::NoFocus);
    // Qt then repaints the key when the pointer enters or leaves, which paintEvent relies on for
    // its hot face.
    setAttribute(Qt::WA_Hover);
}

void TKeypadKey::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    const bool hot = underMouse();
    // A pressed key keeps the normal face even under the pointer; the press shows in the bevel
    // alone.
    painter.fillRect(r, ToQColor(isDown() ? kKeyColor : hot ? kKeyHot : kKeyColor));
    // Light top and left edges with dark bottom and right ones look raised; a press swaps the two
    // pens and the key looks sunken.
    painter.setPen(ToQColor(isDown() ? ColorTowardMid(kKeyColor, 4) : kKeyLight));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(ToQColor(isDown() ? kKeyLight : ColorTowardMid(kKeyColor, 4)));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    if (hasFocus()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence -3
        // against 2: on a key 32 pixels wide the dots run from 2 to 29, leaving two pixels free on
        // both sides.
        painter.drawRect(r.adjusted(2, 2, -3, -3));
    }
    painter.setPen(Qt::black);
    painter.setFont(font());
    painter.drawText(r, Qt::AlignCenter, text());
}

// number_ is initialised from editing_, not from the moved-from parameter, so editing_ must stay
// declared before number_ in the class. Without a getter the keypad starts at 0.
TDigitalPanelFrm::TDigitalPanelFrm(QWidget* owner, const TRect& cell, TValueEditing editing)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), editing_(std::move(editing)),
      number_(editing_.OnGetValue ? editing_.OnGetValue() : 0.0)
{
    setObjectName("DigitalPanelFrm");
    setModal(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(kFormColor));
    setPalette(p);

    testEdit_ = new QLineEdit(this);
    testEdit_->setObjectName("TestEdit");
    testEdit_->setReadOnly(true);
    testEdit_->setFrame(false);
    testEdit_->setFocusPolicy(Qt::NoFocus);
    QPalette white = testEdit_->palette();
    white.setColor(QPalette::Base, Qt::white);
    testEdit_->setPalette(white);

    for (char d = '0'; d <= '9'; ++d) {
        // The object names bt0 to bt9 are what ApplyLayout looks up, so a renamed key needs the
        // same change in its grid.
        auto* key = new TKeypadKey(QString(QChar(d)), QString("bt") + QChar(d), this);
        connect(key, &QAbstractButton::clicked, this, [this, d] { RunGuarded([&] { AnyButtonClick(d); }); });
    }
    // Creates a key whose click calls a member function without arguments, and returns it so that
    // the caller can adjust it. The dialog is the parent and owns the key.
    auto add = [this](const QString& caption, const char* name, auto handler) {
        auto* key = new TKeypadKey(caption, name, this);
        connect(key, &QAbstractButton::clicked, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
        return key;
    };
    add(".", "btPoint", &TDigitalPanelFrm::PointClick);
    add(QString::fromUtf8("\u00B1"), "btMinus", &TDigitalPanelFrm::MinusClick);
    add("C", "btClear", &TDigitalPanelFrm::ClearClick);
    add("Enter", "btApply", &TDigitalPanelFrm::ApplyClick)->setFocusPolicy(Qt::StrongFocus);
    add("Esc", "btEsc", &TDigitalPanelFrm::EscClick)->setFocusPolicy(Qt::StrongFocus);
    auto* up = new TKeypadKey(QString::fromUtf8("\u25B4"), "UpButton", this);
    auto* down = new TKeypadKey(QString::fromUtf8("\u25BE"), "DownButton", this);
    connect(up, &QAbstractButton::clicked, this, [this] { RunGuarded([&] { UpDownClick(true); }); });
    connect(down, &QAbstractButton::clicked, this, [this] { RunGuarded([&] { UpDownClick(false); }); });

    ShowNumber();
    ApplyLayout();

    // Below the cell; above it where the screen ends.
    QScreen* screen = QGuiApplication::screenAt(QPoint(cell.Left, cell.Top));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // QRect::bottom() is the last row inside the screen, hence the + 1. With no screen at all the
    // limit equals the keypad's own bottom, so it stays below the cell.
    const int screenBottom = screen ? screen->geometry().bottom() + 1 : cell.Bottom + height();
    // On a screen ending at 1080, a keypad 196 high under a cell from 1000 to 1020 would reach
    // 1216, so its top goes to 1000 - 196 = 804.
    const int top = cell.Bottom + height() > screenBottom ? cell.Top - height() : cell.Bottom;
    move(cell.Left, top);
}

// Null for an unknown name; ApplyLayout and AnyButtonClick use the result untested, so the names
// they pass must exist.
TKeypadKey* TDigitalPanelFrm::Key(const char* name) const { return findChild<TKeypadKey*>(name); }

// Sizes the window and places the children on a grid with gaps of 4 pixels. For h = 20 a key is 32
// by 28, the columns start at 4, 40, 76 and 112, the rows at 36, 68, 100, 132 and 164, and the
// window is 148 by 196.
void TDigitalPanelFrm::ApplyLayout()
{
    const TViewProperties& view = ViewOrDefaults();
    const QFont font = SoftKeyFont(view.GetButtonFontName(), view.GetButtonFontSize());
    setFont(font);
    // The keys paint their captions with their own font(), so the font is set on every child as
    // well as on the dialog.
    for (QWidget* child : findChildren<QWidget*>())
        child->setFont(font);
    h_ = QFontMetrics(font).height();
    const int h = h_;
    const int a = h + 12; // key width
    const int b = h + 8;  // key height
    const int width = 4 * a + 20;
    setFixedSize(width, 6 * b + 28);

    const int columns[4] = {4, h + 20, 2 * b + 20, 3 * b + 28};
    const int rows[5] = {h + 16, 2 * b + 12, 3 * b + 16, 4 * h + 52, 5 * b + 24};
    testEdit_->setGeometry(columns[0], 6, 3 * b + 28, h + 4);
    // The two arrows share the up/down control's place.
    Key("UpButton")->setGeometry(width - b, 4, h + 4, b / 2);
    // Takes b - b / 2 rather than b / 2, so that an odd key height loses no pixel between the
    // arrows.
    Key("DownButton")->setGeometry(width - b, 4 + b / 2, h + 4, b - b / 2);
    const char* grid[4][3] = {{"bt1", "bt2", "bt3"}, {"bt4", "bt5", "bt6"}, {"bt7", "bt8", "bt9"},
                              {"bt0", "btPoint", "btMinus"}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            Key(grid[row][column])->setGeometry(columns[column], rows[row], a, b);
    Key("btClear")->setGeometry(columns[3], rows[0], a, b);
    // Esc and Enter each span two columns and the gap between them: 2 * b + 12 equals 2 * a + 4.
    Key("btEsc")->setGeometry(columns[0], rows[4], 2 * b + 12, b);
    Key("btApply")->setGeometry(columns[2], rows[4], 2 * b + 12, b);
}

void TDigitalPanelFrm::ShowNumber()
{
    // setText drops the selection and moves the cursor, so both are restored from number_
    // afterwards.
    testEdit_->setText(QString::fromStdString(number_.Text()));
    if (number_.SelectionLength() > 0)
        testEdit_->setSelection(number_.SelectionStart(), number_.SelectionLength());
    else
        testEdit_->setCursorPosition(number_.Caret());
}

void TDigitalPanelFrm::AnyButtonClick(char digit)
{
    number_.Digit(digit);
    ShowNumber();
    // With the focus on the Enter key, the space bar applies the number just typed.
    Key("btApply")->setFocus(Qt::OtherFocusReason);
}

void TDigitalPanelFrm::PointClick()
{
    number_.Point();
    ShowNumber();
}

void TDigitalPanelFrm::MinusClick()
{
    number_.Negate();
    ShowNumber();
}

void TDigitalPanelFrm::ClearClick()
{
    number_.Clear();
    ShowNumber();
}

void TDigitalPanelFrm::UpDownClick(bool up)
{
    number_.Step(up);
    ShowNumber();
}

void TDigitalPanelFrm::ApplyClick()
{
    const std::optional<double> value = number_.Value();
    if (!value)
        return;
    // The setter runs before accept(), so a setter that throws leaves the dialog unaccepted.
    // Without a setter the dialog is still accepted.
    if (editing_.OnSetValue)
        editing_.OnSetValue(*value);
    accept();
}

void TDigitalPanelFrm::EscClick() { reject(); }

// Return and Enter apply from wherever the focus is. Other keys, digits included, go on to QDialog
// and leave number_ alone.
void TDigitalPanelFrm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: RunGuarded([this] { ApplyClick(); }); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

bool TDigitalPanelFrm::Run(QWidget* owner, const TRect& cell, const TValueEditing& editing)
{
    // Lives on the stack: exec() blocks in its own event loop until accept() or reject(), and the
    // keypad is destroyed on return.
    TDigitalPanelFrm keypad(owner, cell, editing);
    return keypad.exec() == QDialog::Accepted;
}

} // namespace zl
