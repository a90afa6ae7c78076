#pragma once

#include "display/SoftKeyPaging.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace zl {

class TKavButton;
class TKavSpeedButton;

// A soft-key page: the title key at the top (its Link is the parent page),
// under it the page's keys in top-to-bottom order, and up and down keys
// that scroll the keys a page at a time when they do not fit. One page of a
// column is shown at a time (Topmost); the others are hidden. The title key
// holds the focus and drives the page from the keyboard.
//
// A page is built by creating its keys as its children and then calling
// Loaded(), which collects them sorted by their y position (creation order
// for equal positions).
class TKavButtonBar : public QWidget {
    Q_OBJECT
public:
    using TEvent = std::function<void(TKavButtonBar* sender)>;

    static constexpr int kNavigationHeight = 50;

    explicit TKavButtonBar(QWidget* parent = nullptr);

    TKavButton* TopButton() const { return topButton_; }
    TKavSpeedButton* UpButton() const { return upButton_; }
    TKavSpeedButton* DownButton() const { return downButton_; }
    const std::vector<TKavSpeedButton*>& Buttons() const { return buttons_; }
    int GetFirst() const { return paging_.First; }
    int GetPageSize() const { return paging_.PageSize; }

    // Collects the keys once the page's keys exist (when none are collected yet).
    void Loaded();
    void BuildButtonsArray();

    bool GetTopmost() const { return topmost_; }
    // Showing brings the page up with the focus on its title key and hides
    // every other page of the same parent; then OnShow or OnHide.
    void SetTopmost(bool topmost);
    // Shows the parent page, when there is one.
    void Return();
    // Shows the page at the top of the tree.
    void GoHome();

    int GetButtonCount() const { return static_cast<int>(buttons_.size()); }
    // The index must be 0 .. count - 1.
    TKavSpeedButton* GetButton(int index) const { return buttons_[static_cast<size_t>(index)]; }
    // The last key in top-to-bottom order with this Tag, or none.
    TKavSpeedButton* GetButtonByTag(int tag) const;
    // Checks the key with this Tag; false (nothing checked) when the page has none.
    bool CheckButtonByTag(int tag);
    // The row `pos` under the title key, from 1: the up key when shown, the
    // keys shown, the down key when shown; none otherwise.
    TKavSpeedButton* GetButtonAtPos(int pos) const;
    void SelectButton(TKavSpeedButton* key);
    // Index of the selected key, -1 when none.
    int GetSelectedNumber() const;
    // Selects the key `delta` places away, held within the page.
    void SelectNextButton(int delta);
    // Hides the last key and drops it from the page (keys of another mode).
    void RemoveLastButton();

    // Places the keys for the page's height.
    void Resize();
    void ScrollInView(TKavSpeedButton* key);
    void UpNavigationClick();
    void DownNavigationClick();
    // The title key's keyboard: selection, paging, return and home.
    bool TopButtonKeyDown(int key);
    // A key's texts or check state changed: a checked radio key shows its
    // choice on the title key and on the parent page's key that leads here.
    void ButtonChange(TKavSpeedButton* key);
    // A key is being selected: scroll it into view, focus the title key.
    void ButtonSelect(TKavSpeedButton* key);

    TEvent OnShow;
    TEvent OnHide;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int IndexOf(const TKavSpeedButton* key) const;
    void PlaceButtons();
    void FocusTitle();

    TKavButton* topButton_;
    TKavSpeedButton* upButton_;
    TKavSpeedButton* downButton_;
    std::vector<TKavSpeedButton*> buttons_;
    TSoftKeyPaging paging_;
    bool topmost_ = false;
};

} // namespace zl
