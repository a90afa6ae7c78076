#pragma once

#include <QObject>
#include <QString>

class QMessageBox;
class QWidget;

namespace zl {

// Message boxes that show their text as written and lie on their screen
// with every button. A box is as wide as its longest line, which is never
// broken: a line too wide for the screen shows its start and its end around
// "…". A text too tall for the screen shows its first and last lines around
// a line "…". What the box leaves out it holds whole in its details. Only
// the box is fitted: the text given (and standard error's copy) stays whole.
// One object watches any number of boxes.
class TMessageBoxFit final : public QObject {
public:
    using QObject::QObject;

    // Before the box is shown.
    void Watch(QMessageBox* box);
    // The boxes the dialog opens, such as a file dialog's question whether
    // to replace a file, which names it.
    void WatchBoxesOf(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void FitLines(QMessageBox& box);
    static void FitHeight(QMessageBox& box);
    static void KeepOnScreen(QMessageBox& box);
};

} // namespace zl
