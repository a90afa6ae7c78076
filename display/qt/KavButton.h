#pragma once

#include "display/KavButtons.h"
#include "display/qt/TranslateComponent.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zl {

class TKavButtonBar;

// The title key at the top of a soft-key page: names the page, shows the
// page's current choice on its second line and leads back to the parent
// page (Link). It holds the keyboard focus of the soft-key column and hands
// every key, Tab, arrows, Enter and Escape included, to OnKeyDown.
class TKavButton : public QWidget, public ITranslatable {
    Q_OBJECT
public:
    // Returns true when it handled the key; unhandled keys go on to the parent.
    using TKeyEvent = std::function<bool(TKavButton* sender, int key, Qt::KeyboardModifiers modifiers)>;
    using TEvent = std::function<void(TKavButton* sender)>;

    explicit TKavButton(QWidget* parent = nullptr);

    const QString& GetCaption() const { return caption_; }
    void SetCaption(const QString& caption);
    const QString& GetSubCaption() const { return subCaption_; }
    void SetSubCaption(const QString& subCaption);
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    // The face while the key holds the focus.
    TColor GetFocusColor() const { return focusColor_; }
    void SetFocusColor(TColor color);
    bool GetChecked() const { return checked_; }
    void SetChecked(bool checked);
    // The key's own flag: greyed text, no clicks. The widget itself stays
    // enabled for Qt so that it keeps the focus and the keys; assistive
    // tools read the flag as the key's enabled state.
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Sets NumGlyphs to width / height; a null picture empties it.
    const QImage& GetGlyph() const { return glyph_; }
    void SetGlyph(const QImage& glyph);
    int GetNumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int count);
    // The parent page, shown by a click.
    TKavButtonBar* GetLink() const { return link_; }
    void SetLink(TKavButtonBar* page);
    int GetSpacing() const { return spacing_; }
    void SetSpacing(int spacing);
    TKavButtonStyle GetStyle() const { return style_; }
    void SetStyle(TKavButtonStyle style);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);

    bool Pressed() const { return pressed_; }         // a mouse button is held on it
    bool MouseInside() const { return mouseInside_; } // the mouse is over it
    int Margin = 0;

    // The caption as the face shows it: cut to the text width unless WordWrap.
    QString ShownCaption() const;

    // Raises OnClick and shows the linked page; nothing while hidden or disabled.
    void Click();

    TEvent OnClick;
    TEvent OnEnter; // focus in
    TEvent OnExit;  // focus out
    TEvent OnMouseEnter;
    TEvent OnMouseExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;

    void TranslateTexts(const TLangModule& lang) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // What the face is painted from.
    struct TKavPaintParams FaceParams() const;
    template <typename T>
    void Assign(T& field, const T& value);
    template <typename T>
    void AssignIfChanged(T& field, const T& value);

    QString caption_;
    QString subCaption_;
    TColor color_;
    TColor focusColor_;
    bool checked_ = false;
    bool enabled_ = true;
    QImage glyph_;
    int numGlyphs_ = 0;
    QPointer<TKavButtonBar> link_;
    int spacing_ = 2;
    TKavButtonStyle style_ = TKavButtonStyle::bsNormal;
    bool wordWrap_ = false;
    bool pressed_ = false;
    bool mouseInside_ = false;
};

} // namespace zl
