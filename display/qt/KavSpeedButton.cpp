/*
 * Implements a key widget that keeps its own look and state, and tells its page about changes
 * through callbacks. Setters store a value and request a repaint; paintEvent then turns the fields
 * into TKavPaintParams and lets KavPaintButton draw the face and the separator bands off-screen.
 * The mouse handlers lead through Press to selection and, on release, through Click to OnClick and
 * the linked page. Selection and radio checks are exclusive within a page, which a key enforces by
 * walking its page's Buttons() and calling the same setters on its siblings.
 */
#include "display/qt/KavSpeedButton.h"

#include "display/qt/KavButtonBar.h"
#include "display/qt/KavPaint.h"
#include "display/qt/KeyAccessibility.h"
#include "model/ColorRoutines.h"
#include "platform/ExceptionGuard.h"

#include <QMouseEvent>
#include <QPainter>

namespace zl {

namespace {
constexpr TColor kDefaultFace = 216 + 256 * 212 + 65536 * 200;
} // namespace

TKavSpeedButton::TKavSpeedButton(QWidget* parent)
    : QWidget(parent), breakColor_(MakeColor(112, 128, 192)), color_(kDefaultFace),
      selectColor_(ColorProcent(kDefaultFace, 60))
{
    resize(100, 23);
    setFocusPolicy(Qt::NoFocus);
    InstallKeyAccessibility();
}

// For fields that affect only the painting: the page is not told. Use SetText for texts, which the
// page and assistive tools follow too.
template <typename T>
void TKavSpeedButton::AssignIfChanged(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    update();
}

void TKavSpeedButton::SetText(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    UpdateAccessibleTexts();
    // The field and the accessible texts are already new when the page hears of the change. A
    // handler that sets the same text again stops at the comparison above, so it cannot loop.
    if (OnBarChange)
        OnBarChange(this);
    update();
}

void TKavSpeedButton::UpdateAccessibleTexts()
{
    // Screen readers (and the smoke tests) read a key as its caption and
    // value line, unless it has texts of its own for them.
    setAccessibleName(accessibleName_.isEmpty() ? caption_ : accessibleName_);
    setAccessibleDescription(accessibleDescription_.isEmpty() ? subCaption_ : accessibleDescription_);
}

void TKavSpeedButton::SetAccessibleTexts(const QString& name, const QString& description)
{
    accessibleName_ = name;
    accessibleDescription_ = description;
    UpdateAccessibleTexts();
}

void TKavSpeedButton::SetCaption(const QString& caption) { SetText(caption_, caption); }
void TKavSpeedButton::SetSubCaption(const QString& subCaption) { SetText(subCaption_, subCaption); }
void TKavSpeedButton::SetShortSubCaption(const QString& text) { SetText(shortSubCaption_, text); }
void TKavSpeedButton::SetBreak(TBreakType type) { AssignIfChanged(break_, type); }
void TKavSpeedButton::SetBreakHide(TBreakType type) { AssignIfChanged(breakHide_, type); }
void TKavSpeedButton::SetBreakColor(TColor color) { AssignIfChanged(breakColor_, color); }
void TKavSpeedButton::SetColor(TColor color) { AssignIfChanged(color_, color); }
void TKavSpeedButton::SetSelectColor(TColor color) { AssignIfChanged(selectColor_, color); }
void TKavSpeedButton::SetEnabled(bool enabled)
{
    // AssignIfChanged does not report whether it changed anything, so the test is made here as
    // well; otherwise assistive tools would be notified on every call.
    if (enabled == enabled_)
        return;
    AssignIfChanged(enabled_, enabled);
    NotifyKeyEnabledChanged(this);
}
void TKavSpeedButton::SetExportSubCaption(bool on) { AssignIfChanged(exportSubCaption_, on); }
void TKavSpeedButton::SetNumGlyphs(int count) { AssignIfChanged(numGlyphs_, count); }
void TKavSpeedButton::SetMargin(int margin) { AssignIfChanged(margin_, margin); }
void TKavSpeedButton::SetSpacing(int spacing) { AssignIfChanged(spacing_, spacing); }
void TKavSpeedButton::SetRadioItem(bool on) { AssignIfChanged(radioItem_, on); }
void TKavSpeedButton::SetStyle(TKavButtonStyle style) { AssignIfChanged(style_, style); }
void TKavSpeedButton::SetWordWrap(bool wrap) { AssignIfChanged(wordWrap_, wrap); }

void TKavSpeedButton::SetLink(TKavButtonBar* page)
{
    // Compared by hand because link_ is a QPointer and page a plain pointer, for which
    // AssignIfChanged cannot deduce a single type.
    if (link_ == page)
        return;
    link_ = page;
    update();
}

void TKavSpeedButton::SetGlyph(const QImage& glyph)
{
    glyph_ = glyph;
    // A null picture also resets the count, so a picture set later stays hidden until
    // SetNumGlyphs(1) is called again: KavPaintButton draws a glyph only for a count of 1.
    if (glyph.isNull())
        numGlyphs_ = 0;
    update();
}

void TKavSpeedButton::SetSelectable(bool selectable)
{
    if (selectable_ == selectable)
        return;
    selectable_ = selectable;
    // Cleared directly, because SetSelected returns at once for a key that is not selectable.
    if (!selectable)
        selected_ = false;
    update();
}

void TKavSpeedButton::SetSelected(bool selected)
{
    if (!selectable_)
        return;
    // Selecting scrolls the key into view even when it is selected already.
    if (selected && OnBarSelect)
        OnBarSelect(this);
    if (selected_ == selected)
        return;
    selected_ = selected;
    // Only selecting walks the page, and the calls below pass false, so the keys do not call each
    // other in circles.
    if (selected)
        if (TKavButtonBar* page = Page())
            for (TKavSpeedButton* other : page->Buttons())
                if (other != this)
                    other->SetSelected(false);
    update();
}

void TKavSpeedButton::SetChecked(bool checked)
{
    // Must be read before checkStateSet_ is set, since GetCheckable depends on that flag.
    const bool wasCheckable = GetCheckable();
    checkStateSet_ = true;
    if (checked_ == checked) {
        // The first SetChecked(false) on a plain key changes no mark, yet makes the key checkable,
        // and assistive tools have to learn that.
        if (!wasCheckable)
            NotifyKeyCheckedChanged(this);
        return;
    }
    // Stored before other keys are touched, so a call that comes back to this key with the same
    // state returns early. Unchecking a radio key also unchecks those on its linked page, and so
    // on down the links: if key A leads to a page with a checked key, checking A's sibling B
    // clears A and, through A, that key.
    checked_ = checked;
    if (radioItem_) {
        if (checked) {
            if (TKavButtonBar* page = Page())
                for (TKavSpeedButton* other : page->Buttons())
                    if (other != this && other->GetRadioItem())
                        other->SetChecked(false);
        } else if (link_) {
            // The choice of the page this key leads to goes with it.
            for (TKavSpeedButton* sub : link_->Buttons())
                if (sub->GetRadioItem())
                    sub->SetChecked(false);
        }
    }
    // Keys that lost their check have sent their own notices by now, so the page hears of the
    // newly checked key last.
    NotifyKeyCheckedChanged(this);
    if (OnBarChange)
        OnBarChange(this);
    update();
}

TKavButtonBar* TKavSpeedButton::Page() const { return qobject_cast<TKavButtonBar*>(parentWidget()); }

int TKavSpeedButton::GetOrdinal() const
{
    const TKavButtonBar* page = Page();
    if (!page)
        return 0;
    const auto& keys = page->Buttons();
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == this)
            return static_cast<int>(i);
    // Also reached when the parent page does not list this key, so 0 alone does not prove that it
    // is the first.
    return 0;
}

bool TKavSpeedButton::TopBreakShown() const
{
    return HasTopBreak(break_) && !HasTopBreak(breakHide_);
}

bool TKavSpeedButton::BottomBreakShown() const
{
    return HasBottomBreak(break_) && !HasBottomBreak(breakHide_);
}

TKavPaintParams TKavSpeedButton::FaceParams(const QString& subCaption) const
{
    TKavPaintParams p;
    p.Width = width();
    // Each visible separator takes 2 pixels from the face: a key 23 high with both has a face of
    // 19. Positions from KavLayoutTexts are relative to that face, so callers add FaceTop() to get
    // widget coordinates.
    p.Height = height() - (TopBreakShown() ? 2 : 0) - (BottomBreakShown() ? 2 : 0);
    p.NumGlyphs = numGlyphs_;
    p.Glyph = glyph_;
    p.Pressed = pressed_;
    p.Enabled = enabled_;
    p.WordWrap = wordWrap_;
    p.HasSubPage = link_ != nullptr;
    p.Style = style_;
    // All shades of the face and its frame derive from this one colour, so selecting a key
    // recolours all of them.
    p.Color = selected_ ? selectColor_ : color_;
    p.Font = font();
    p.Caption = caption_;
    p.SubCaption = subCaption;
    p.Margin = margin_;
    p.Spacing = spacing_;
    p.Checked = checked_;
    p.RadioItem = radioItem_;
    return p;
}

QRect TKavSpeedButton::ValueRect() const
{
    const QRect box = KavLayoutTexts(FaceParams(subCaption_)).ValueBox;
    return box.isEmpty() ? QRect() : box.translated(0, FaceTop());
}

QString TKavSpeedButton::ShownCaption() const { return KavLayoutTexts(FaceParams(subCaption_)).Caption; }

QRect TKavSpeedButton::ValueRectForEditing() const
{
    // A key without a value line gets its editor where that line would be.
    const QString line = subCaption_.isEmpty() ? QStringLiteral(" ") : subCaption_;
    return KavLayoutTexts(FaceParams(line)).ValueBox.translated(0, FaceTop());
}

void TKavSpeedButton::Click()
{
    if (OnClick)
        OnClick(this);
    // Tested after OnClick, so a handler can still change the link, and a page deleted meanwhile
    // reads as null through the QPointer.
    if (link_)
        link_->SetTopmost(true);
}

void TKavSpeedButton::Execute()
{
    if (TKavButtonBar* page = Page())
        page->SetTopmost(true);
    // Selection comes before the enabled test: a greyed key is still brought up and selected, but
    // not clicked.
    SetSelected(true);
    if (enabled_)
        Click();
}

void TKavSpeedButton::TranslateTexts(const TLangModule& lang)
{
    // Going through the setters reports each changed text to the page and keeps the accessible
    // texts in step.
    SetCaption(Translate(lang, caption_));
    SetSubCaption(Translate(lang, subCaption_));
    SetShortSubCaption(Translate(lang, shortSubCaption_));
    SetAccessibleTexts(Translate(lang, accessibleName_), Translate(lang, accessibleDescription_));
    if (!toolTip().isEmpty())
        setToolTip(Translate(lang, toolTip()));
}

void TKavSpeedButton::paintEvent(QPaintEvent*)
{
    RunGuarded([this] {
        const QColor background = ParentBrush(*this);
        QImage image(size(), QImage::Format_RGB32);
        image.fill(background);
        QPainter canvas(&image);

        const TKavPaintParams face = FaceParams(subCaption_);
        // Two separators can use up a very low key completely; an image without height could not
        // be painted on.
        if (face.Height > 0) {
            QImage faceImage(face.Width, face.Height, QImage::Format_RGB32);
            QPainter facePainter(&faceImage);
            KavPaintButton(facePainter, background, face);
            facePainter.end();
            canvas.drawImage(0, FaceTop(), faceImage);
        }
        if (TopBreakShown() || BottomBreakShown()) {
            // A 4-pixel band of which 2 pixels show at each edge.
            TKavPaintParams band;
            band.Width = width();
            band.Height = 4;
            band.Style = style_;
            band.Color = breakColor_;
            band.Font = font();
            QImage bandImage(band.Width, band.Height, QImage::Format_RGB32);
            QPainter bandPainter(&bandImage);
            KavPaintButton(bandPainter, background, band);
            bandPainter.end();
            // At y = -2 only the lower half of the band is visible, at height() - 2 only the upper
            // half. Touching keys with a bottom and a top break of the same colour and style
            // therefore show one whole band between them.
            if (TopBreakShown())
                canvas.drawImage(0, -2, bandImage);
            if (BottomBreakShown())
                canvas.drawImage(0, height() - 2, bandImage);
        }
        canvas.end();
        QPainter(this).drawImage(0, 0, image);
    });
}

void TKavSpeedButton::Press()
{
    pressed_ = true;
    SetSelected(true);
    // Needed on its own, because SetSelected requests no repaint when the key is already selected
    // or not selectable.
    update();
}

void TKavSpeedButton::mousePressEvent(QMouseEvent*)
{
    RunGuarded([this] {
        if (!enabled_)
            return;
        doubleClicked_ = false;
        Press();
    });
}

void TKavSpeedButton::mouseDoubleClickEvent(QMouseEvent*)
{
    // The first click of the pair has clicked already; the second press
    // raises OnDblClick and its release clicks nothing.
    RunGuarded([this] {
        if (!enabled_)
            return;
        doubleClicked_ = true;
        Press();
        if (OnDblClick)
            OnDblClick(this);
    });
}

void TKavSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    RunGuarded([this, event] {
        // Remembered because the flag is cleared before Click runs, so handlers find the key
        // released. Letting go outside the key only restores its face, and a key disabled while
        // held does not click.
        const bool wasPressed = pressed_;
        pressed_ = false;
        update();
        if (wasPressed && !doubleClicked_ && rect().contains(event->position().toPoint()) && enabled_)
            Click();
        doubleClicked_ = false;
    });
}

void TKavSpeedButton::enterEvent(QEnterEvent*)
{
    RunGuarded([this] {
        if (OnMouseEnter)
            OnMouseEnter(this);
        update();
    });
}

void TKavSpeedButton::leaveEvent(QEvent*)
{
    RunGuarded([this] {
        if (OnMouseExit)
            OnMouseExit(this);
        update();
    });
}

} // namespace zl
