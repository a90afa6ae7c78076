#pragma once

#include <QObject>

class QWidget;

namespace zl {

// Gives the keyboard back when a modal window (a message box, a file
// dialog, the print preview, the keypad) closes: to the modal window still
// open under it, else to the main window, whose focus widget (an open
// editor, a soft key) then has it again. Without a window manager nobody
// else does, and the keys went to the desktop until the window was clicked.
class TModalFocusReturn final : public QObject {
    Q_OBJECT
public:
    explicit TModalFocusReturn(QWidget* mainWindow);
    ~TModalFocusReturn() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReturnFocus();

    QWidget* mainWindow_;
};

} // namespace zl
