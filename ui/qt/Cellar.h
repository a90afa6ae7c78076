#pragma once

#include <QWidget>

namespace zl {

// The strip under the channel windows that holds the table editors (the
// segment table, the limit and ripple tables). It shows one editor at a
// time, the one whose soft-key page came to the top, and hides itself, with
// the splitter above it, when no editor shows. Like a panel it keeps its
// height while hidden: the height the user dragged it to, or one set while
// it was away, is the one it comes back with.
class TCellar final : public QWidget {
    Q_OBJECT
public:
    // At start-up and after Set Defaults.
    static constexpr int kDefaultHeight = 150;

    explicit TCellar(QWidget* parent = nullptr);

    // Takes an editor into the strip, hidden.
    void AddEditor(QWidget* editor);
    // Shows the strip with `editor` filling it, in front of the others.
    void ShowEditor(QWidget* editor);
    // Hides `editor`; the strip goes when it was the one on show.
    void HideEditor(QWidget* editor);
    QWidget* CurrentEditor() const { return current_; }
    // The strip's height, now when it shows, else when it shows next.
    void SetStripHeight(int height);

    QSize sizeHint() const override;

private:
    void ApplyHeight();

    QWidget* current_ = nullptr;
    int height_ = kDefaultHeight;
};

} // namespace zl
