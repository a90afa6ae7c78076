#pragma once

#include <QDialog>

#include <map>
#include <string>

class QLineEdit;

namespace zl {

class TSynthesizerZL2650;
class UiServices;

// The synthesizer's service dialog. Controls carry their form names as
// object names. OK reads everything back at once (a non-number is named by
// its caption and box, and the dialog stays open); Cancel changes nothing;
// Escape undoes the focused edit instead of closing; Enter moves to the
// next control.
class TSynthesizerDialog final : public QDialog {
    Q_OBJECT
public:
    // `ui` (may be null) reports a bad number.
    TSynthesizerDialog(TSynthesizerZL2650& synth, UiServices* ui, QWidget* parent = nullptr);

    // Every setting into its control.
    void LoadControls();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Enter();
    void Defaults();
    void UndoFocusedEdit();

    TSynthesizerZL2650& synth_;
    UiServices* ui_;
    // The texts last shown, for Escape.
    std::map<std::string, std::string> shown_;
    // How a message names each numeric edit: by its caption and box.
    std::map<std::string, std::string> fields_;
};

} // namespace zl
