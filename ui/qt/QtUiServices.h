#pragma once

#include "platform/UiServices.h"
#include "ui/qt/MessageBoxFit.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>

class QWidget;

namespace zl {

// Dialogs of the desktop: message boxes, file and colour dialogs, opening a
// file with its application, and the clipboard. Main thread only.
class QtUiServices final : public UiServices {
public:
    // Boxes and dialogs are centred on the parent's window while it is set.
    void SetParent(QWidget* parent) { parent_ = parent; }
    // The main window, once it is shown. When it has gone again (the
    // shutdown), nobody is there to press a box's button, and the box would
    // hold the end of the program: an error is then one line on standard
    // error.
    void SetMainWindow(QWidget* window);
    bool MainWindowGone() const;

    void Inform(const std::string& text) override;
    void Error(const std::string& text) override;
    MessageButton ShowMessage(const MessageBoxRequest& request) override;
    std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFile(const FileDialogRequest& request) override;
    std::optional<TColor> ChooseColor(TColor initial) override;
    bool OpenWithApplication(const std::string& path) override;
    void CopyImage(const ClipboardImage& image) override;

    // The dialog's filter line: "State files (*.cfg);;All files (*)", each
    // name in the interface's language.
    static QString NameFilters(const std::vector<FileFilter>& filters);

private:
    // Every box of the program: its text as written, on the screen. Returns the button pressed.
    int RunBox(const QString& caption, const QString& text, QMessageBox::Icon icon,
               QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);
    std::optional<std::string> RunFileDialog(const FileDialogRequest& request, bool save);

    QWidget* parent_ = nullptr;
    QPointer<QWidget> mainWindow_;
    bool mainWindowShown_ = false;
    TMessageBoxFit fit_;
};

} // namespace zl
