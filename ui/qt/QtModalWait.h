#pragma once

#include "platform/ModalWait.h"

#include <QDialog>

#include <optional>

class QLabel;
class QProgressBar;

namespace zl {

// The modal progress window: a frameless box with the procedure's caption
// and a gauge, running a nested event loop until End, or Esc (cancel). A
// loop ended from outside (the program quits) counts as aborted.
class QtModalWait final : public QDialog, public ModalWait {
    Q_OBJECT
public:
    explicit QtModalWait(QWidget* parent = nullptr);

    ModalResult Execute(const std::string& caption) override;
    void End(ModalResult result) override;
    void SetProgress(int position, int maximum) override;
    bool Running() const override { return running_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* caption_;
    QProgressBar* gauge_;
    bool running_ = false;
    std::optional<ModalResult> result_;
};

} // namespace zl
