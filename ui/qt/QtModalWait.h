#pragma once

#include "platform/ModalWait.h"

#include <QDialog>

#include <optional>

class QFrame;
class QLabel;
class QProgressBar;

namespace zl {

// The modal progress window: a frameless box in the soft keys' font with
// the procedure's caption and a gauge, centred on its parent, running a
// nested event loop until End, Esc or Ctrl+Break (cancel). Every key is
// swallowed. A loop ended from outside (the program quits) counts as
// aborted.
class QtModalWait final : public QDialog, public ModalWait {
    Q_OBJECT
public:
    explicit QtModalWait(QWidget* parent = nullptr);

    ModalResult Execute(const std::string& caption) override;
    void End(ModalResult result) override;
    void SetProgress(int position, int maximum) override;
    bool Running() const override { return running_; }

    // Sizes the window and its parts to the caption in the soft keys' font.
    void AdjustLayout();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QFrame* bevel_;
    QLabel* caption_;
    QProgressBar* gauge_;
    bool running_ = false;
    std::optional<ModalResult> result_;
};

} // namespace zl
