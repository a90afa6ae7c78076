#pragma once

#include "display/KavButtons.h"
#include "display/qt/TranslateComponent.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zl {

class TKavButtonBar;

// A soft key of a page: a caption, an optional value line (SubCaption) in a
// sunken box, a check mark or bullet, a triangle when it leads to a sub-page
// (Link), and separator bands at its edges. Radio keys of one page check
// each other out, and the checked one's text is shown on the key that leads
// to the page. Keys never take the keyboard focus: the page's title key
// holds it and moves the selection.
class TKavSpeedButton : public QWidget, public ITranslatable {
    Q_OBJECT
public:
    using TEvent = std::function<void(TKavSpeedButton* sender)>;

    explicit TKavSpeedButton(QWidget* parent = nullptr);

    const QString& GetCaption() const { return caption_; }
    void SetCaption(const QString& caption);
    // The value line under the caption ("300 kHz").
    const QString& GetSubCaption() const { return subCaption_; }
    void SetSubCaption(const QString& subCaption);
    // What a checked radio key exports instead of caption and value line.
    const QString& GetShortSubCaption() const { return shortSubCaption_; }
    void SetShortSubCaption(const QString& text);
    // What assistive tools read for a key whose caption and value line do
    // not tell it apart (one that shows a picture); empty texts give the
    // caption and the value line back. Translated with the key's texts.
    void SetAccessibleTexts(const QString& name, const QString& description);

    TBreakType GetBreak() const { return break_; }
    void SetBreak(TBreakType type);
    // Separators suppressed at the edges of the page's shown part.
    TBreakType GetBreakHide() const { return breakHide_; }
    void SetBreakHide(TBreakType type);
    TColor GetBreakColor() const { return breakColor_; }
    void SetBreakColor(TColor color);
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    // The face of the selected key.
    TColor GetSelectColor() const { return selectColor_; }
    void SetSelectColor(TColor color);
    bool GetChecked() const { return checked_; }
    void SetChecked(bool checked);
    // Whether the key shows a check mark or bullet when checked: a radio
    // key, or one whose check state has been set (the refreshes set every
    // such key at start-up). Assistive tools read it as checkable.
    bool GetCheckable() const { return radioItem_ || checkStateSet_; }
    // The key's own flag: greyed text, no mouse clicks; assistive tools
    // read it as the key's enabled state.
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Whether a checked radio key's text goes to the title key and the
    // parent page's key.
    bool GetExportSubCaption() const { return exportSubCaption_; }
    void SetExportSubCaption(bool on);
    const QImage& GetGlyph() const { return glyph_; }
    void SetGlyph(const QImage& glyph); // NumGlyphs unchanged; null empties it and sets 0
    int GetNumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int count);
    TKavButtonBar* GetLink() const { return link_; }
    void SetLink(TKavButtonBar* page);
    int GetMargin() const { return margin_; }
    void SetMargin(int margin);
    int GetSpacing() const { return spacing_; }
    void SetSpacing(int spacing);
    bool GetRadioItem() const { return radioItem_; }
    void SetRadioItem(bool on);
    bool GetSelected() const { return selected_; }
    void SetSelected(bool selected);
    bool GetSelectable() const { return selectable_; }
    void SetSelectable(bool selectable); // false also deselects
    TKavButtonStyle GetStyle() const { return style_; }
    void SetStyle(TKavButtonStyle style);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    // The value a radio key stands for; pages find keys by it.
    int GetTag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    bool Pressed() const { return pressed_; }
    // The page this key belongs to, or none.
    TKavButtonBar* Page() const;
    // Index in the page's keys; 0 outside a page.
    int GetOrdinal() const;
    // The value box in the key's coordinates, as the key paints it now.
    QRect ValueRect() const;
    // The caption as the face shows it: cut to the text width unless WordWrap.
    QString ShownCaption() const;

    // Raises OnClick and shows the linked page.
    virtual void Click();
    // Presses the key from code: its page comes to the top, the key is
    // selected and, when enabled, clicked.
    virtual void Execute();

    TEvent OnClick;
    TEvent OnDblClick;
    TEvent OnMouseEnter;
    TEvent OnMouseExit;
    // Set by the page that collects the key.
    TEvent OnBarChange; // caption, value line or check state changed
    TEvent OnBarSelect; // the key is being selected

    void TranslateTexts(const TLangModule& lang) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // The value box a key without a value line would have: where its editor goes.
    QRect ValueRectForEditing() const;

private:
    template <typename T>
    void AssignIfChanged(T& field, const T& value);
    void SetText(QString& field, const QString& text);
    void UpdateAccessibleTexts();
    void Press();
    // What the face is painted from, with `subCaption` as its value line.
    struct TKavPaintParams FaceParams(const QString& subCaption) const;
    bool TopBreakShown() const;
    bool BottomBreakShown() const;
    int FaceTop() const { return TopBreakShown() ? 2 : 0; }

    QString caption_;
    QString subCaption_;
    QString shortSubCaption_;
    QString accessibleName_;
    QString accessibleDescription_;
    TBreakType break_ = TBreakType::btNone;
    TBreakType breakHide_ = TBreakType::btNone;
    TColor breakColor_;
    TColor color_;
    TColor selectColor_;
    bool checked_ = false;
    bool checkStateSet_ = false;
    bool enabled_ = true;
    bool exportSubCaption_ = true;
    QImage glyph_;
    int numGlyphs_ = 0;
    QPointer<TKavButtonBar> link_;
    int margin_ = 2;
    int spacing_ = 2;
    bool radioItem_ = false;
    bool selected_ = false;
    bool selectable_ = true;
    TKavButtonStyle style_ = TKavButtonStyle::bsNormal;
    bool wordWrap_ = false;
    int tag_ = 0;
    bool pressed_ = false;
    bool doubleClicked_ = false;
};

} // namespace zl
