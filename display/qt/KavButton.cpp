/*
 * Draws a key with a caption, a value line and a glyph, and turns mouse, focus and key events into
 * callbacks. The setters store a value and ask for a repaint; paintEvent then gathers the whole
 * state through FaceParams and hands it to KavPaintButton. A mouse press only marks the key as
 * pressed, and the release inside it calls Click, which code can also call directly. Callbacks run
 * from event handlers go through RunGuarded.
 */
#include "display/qt/KavButton.h"

#include "display/qt/KavButtonBar.h"
#include "display/qt/KavPaint.h"
#include "display/qt/KeyAccessibility.h"
#include "model/ColorRoutines.h"
#include "platform/ExceptionGuard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zl {

TKavButton::TKavButton(QWidget* parent)
    : QWidget(parent), color_(MakeColor(130, 127, 120)), focusColor_(MakeColor(96, 112, 160))
{
    resize(100, 23);
    setFocusPolicy(Qt::StrongFocus);
    InstallKeyAccessibility();
}

// Repaints even when the value is the same; AssignIfChanged is the one that skips it.
template <typename T>
void TKavButton::Assign(T& field, const T& value)
{
    field = value;
    update();
}

template <typename T>
void TKavButton::AssignIfChanged(T& field, const T& value)
{
    if (field != value)
        Assign(field, value);
}

// Screen readers (and the smoke tests) read the title key as its caption and value line.
void TKavButton::SetCaption(const QString& caption)
{
    Assign(caption_, caption);
    setAccessibleName(caption_);
}

void TKavButton::SetSubCaption(const QString& subCaption)
{
    Assign(subCaption_, subCaption);
    setAccessibleDescription(subCaption_);
}
void TKavButton::SetColor(TColor color) { Assign(color_, color); }
void TKavButton::SetFocusColor(TColor color) { Assign(focusColor_, color); }
void TKavButton::SetChecked(bool checked) { AssignIfChanged(checked_, checked); }
void TKavButton::SetEnabled(bool enabled)
{
    // Compared before Assign overwrites enabled_. The flag is the key's own and QWidget's enabled
    // state is not changed here, so mousePressEvent and Click have to test it themselves.
    const bool changed = enabled != enabled_;
    Assign(enabled_, enabled);
    if (changed)
        NotifyKeyEnabledChanged(this);
}
void TKavButton::SetNumGlyphs(int count) { Assign(numGlyphs_, count); }
void TKavButton::SetLink(TKavButtonBar* page)
{
    link_ = page;
    update();
}
void TKavButton::SetSpacing(int spacing) { AssignIfChanged(spacing_, spacing); }
void TKavButton::SetStyle(TKavButtonStyle style) { Assign(style_, style); }
void TKavButton::SetWordWrap(bool wrap) { Assign(wordWrap_, wrap); }

void TKavButton::SetGlyph(const QImage& glyph)
{
    glyph_ = glyph;
    // Takes the image as a row of square glyphs: 64 by 16 gives 4. An empty image gives 0 instead
    // of dividing by zero. A different count must be set with SetNumGlyphs afterwards, since this
    // line overwrites it.
    numGlyphs_ = glyph.height() > 0 ? glyph.width() / glyph.height() : 0;
    update();
}

void TKavButton::Click()
{
    // A hidden or disabled key ignores the call, also when it comes from code.
    if (!isVisible() || !enabled_)
        return;
    // The callback must leave the key alive, because its members are used right after.
    if (OnClick)
        OnClick(this);
    pressed_ = false;
    if (link_)
        link_->SetTopmost(true);
    update();
}

void TKavButton::TranslateTexts(const TLangModule& lang)
{
    // Translates the text held now and stores the result in its place, so a second call starts
    // from the translated text. Going through the setters keeps the accessible name and
    // description in step.
    SetCaption(Translate(lang, caption_));
    SetSubCaption(Translate(lang, subCaption_));
    if (!toolTip().isEmpty())
        setToolTip(Translate(lang, toolTip()));
}

bool TKavButton::event(QEvent* event)
{
    // Tab must reach the key handler instead of moving the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            // keyPressEvent has set the accepted flag, so Qt still offers a Tab that OnKeyDown did
            // not handle to the parent.
            return true;
        }
    }
    return QWidget::event(event);
}

// Snapshot of the state for both painting and ShownCaption, so the two work from the same layout
// input.
TKavPaintParams TKavButton::FaceParams() const
{
    TKavPaintParams p;
    p.Width = width();
    p.Height = height();
    p.NumGlyphs = numGlyphs_;
    p.Glyph = glyph_;
    p.Pressed = pressed_;
    p.Enabled = enabled_;
    p.WordWrap = wordWrap_;
    p.HasParentLink = link_ != nullptr;
    p.Style = style_;
    // The colour depends on the focus, which is why focusInEvent and focusOutEvent ask for a
    // repaint.
    p.Color = hasFocus() ? focusColor_ : color_;
    p.Font = font();
    p.Caption = caption_;
    p.SubCaption = subCaption_;
    p.Margin = Margin;
    p.Spacing = spacing_;
    p.Checked = checked_;
    return p;
}

QString TKavButton::ShownCaption() const { return KavLayoutTexts(FaceParams()).Caption; }

void TKavButton::paintEvent(QPaintEvent*)
{
    RunGuarded([this] {
        // A new QImage has undefined pixels, so KavPaintButton has to cover the whole face, with
        // the parent's brush for what lies around it.
        QImage image(size(), QImage::Format_RGB32);
        QPainter canvas(&image);
        KavPaintButton(canvas, ParentBrush(*this), FaceParams());
        // The painter must let go of the image before the image is drawn on the widget.
        canvas.end();
        QPainter(this).drawImage(0, 0, image);
    });
}

void TKavButton::mousePressEvent(QMouseEvent*)
{
    RunGuarded([this] {
        if (!enabled_)
            return;
        pressed_ = true;
        setFocus(Qt::MouseFocusReason);
        update();
    });
}

void TKavButton::mouseReleaseEvent(QMouseEvent* event)
{
    RunGuarded([this, event] {
        // The release goes to the pressed key wherever the mouse is; it
        // clicks only inside.
        const bool inside = rect().contains(event->position().toPoint());
        if (pressed_ && inside)
            Click();
        // Also clears the mark when the release was outside or Click refused.
        pressed_ = false;
        update();
    });
}

void TKavButton::enterEvent(QEnterEvent*)
{
    RunGuarded([this] {
        mouseInside_ = true;
        if (OnMouseEnter)
            OnMouseEnter(this);
    });
}

void TKavButton::leaveEvent(QEvent*)
{
    RunGuarded([this] {
        mouseInside_ = false;
        if (OnMouseExit)
            OnMouseExit(this);
    });
}

void TKavButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    RunGuarded([this] {
        update();
        if (OnEnter)
            OnEnter(this);
    });
}

void TKavButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    RunGuarded([this] {
        update();
        if (OnExit)
            OnExit(this);
    });
}

void TKavButton::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    // Without a callback `handled` stays false and the event is ignored, which lets Qt pass the
    // key on to the parent widget.
    RunGuarded([&] { handled = OnKeyDown && OnKeyDown(this, event->key(), event->modifiers()); });
    event->setAccepted(handled);
}

void TKavButton::keyReleaseEvent(QKeyEvent* event)
{
    bool handled = false;
    RunGuarded([&] { handled = OnKeyUp && OnKeyUp(this, event->key(), event->modifiers()); });
    // Same rule as for a press: a release that is not handled goes on to the parent.
    event->setAccepted(handled);
}

} // namespace zl
