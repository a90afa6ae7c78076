/*
 * Turns the program's requests for boxes, file and colour dialogs, the clipboard and other
 * applications into Qt calls, and the answers back into the program's own types. Message boxes run
 * through RunBox; opening and saving share RunFileDialog, which gets its filter line from
 * NameFilters. The boxes and dialogs take the same parent, while the main window is remembered
 * apart from it, so that Error can choose between a box and standard error.
 */
#include "ui/qt/QtUiServices.h"

#include "display/LangModule.h"
#include "display/qt/QtColor.h"
#include "platform/ExceptionGuard.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QUrl>

namespace zl {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Title() { return QApplication::applicationName(); }

} // namespace

void QtUiServices::Inform(const std::string& text)
{
    RunBox(Title(), Q(text), QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok);
}

void QtUiServices::SetMainWindow(QWidget* window)
{
    mainWindow_ = window;
    // The flag stays set once a window was given, even if null is passed later; this tells a
    // window that has gone from one that has not come yet.
    mainWindowShown_ = mainWindowShown_ || window;
}

// False before the first main window, so an error during start-up still gets a box. The QPointer
// turns null when the window is destroyed, so a deleted window counts as gone like a hidden one.
bool QtUiServices::MainWindowGone() const { return mainWindowShown_ && (!mainWindow_ || !mainWindow_->isVisible()); }

void QtUiServices::Error(const std::string& text)
{
    if (MainWindowGone())
        WriteToStandardError(text);
    else
        RunBox(Title(), Q(text), QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
}

int QtUiServices::RunBox(const QString& caption, const QString& text, QMessageBox::Icon icon,
                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // The text stays empty until the box is watched, so the helper is already in place when the
    // text is set.
    QMessageBox box(icon, caption, QString(), buttons, parent_);
    fit_.Watch(&box);
    box.setText(text);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return box.exec();
}

MessageButton QtUiServices::ShowMessage(const MessageBoxRequest& request)
{
    // Read in both directions: from the request to Qt's buttons, and from the pressed button back.
    static constexpr std::pair<MessageButton, QMessageBox::StandardButton> kButtons[] = {
        {MessageButton::Ok, QMessageBox::Ok},
        {MessageButton::Cancel, QMessageBox::Cancel},
        {MessageButton::Yes, QMessageBox::Yes},
        {MessageButton::No, QMessageBox::No},
    };
    static constexpr std::pair<MessageIcon, QMessageBox::Icon> kIcons[] = {
        {MessageIcon::None, QMessageBox::NoIcon},
        {MessageIcon::Information, QMessageBox::Information},
        {MessageIcon::Warning, QMessageBox::Warning},
        {MessageIcon::Error, QMessageBox::Critical},
        {MessageIcon::Question, QMessageBox::Question},
    };
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    for (auto [icon, qt] : kIcons)
        if (icon == request.icon)
            qtIcon = qt;
    // The buttons are joined as flags, so one listed twice appears once and the request's order
    // does not place them on screen.
    QMessageBox::StandardButtons shown;
    for (MessageButton button : request.buttons)
        for (auto [ours, qt] : kButtons)
            if (ours == button)
                shown |= qt;
    // The order does choose the default, which is the first button: Yes for a request of Yes, No,
    // Cancel.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    if (!request.buttons.empty())
        for (auto [ours, qt] : kButtons)
            if (ours == request.buttons.front())
                defaultButton = qt;
    // A request without buttons gets Ok, so that the box can be closed.
    const auto pressed = static_cast<QMessageBox::StandardButton>(
        RunBox(Q(request.caption), Q(request.text), qtIcon, shown ? shown : QMessageBox::Ok, defaultButton));
    for (auto [ours, qt] : kButtons)
        if (qt == pressed)
            return ours;
    // Reached when exec returns something outside the table, as when the box is ended without a
    // button. The answer is then No unless Cancel was offered, even for a request with Ok alone.
    const bool hasCancel =
        std::find(request.buttons.begin(), request.buttons.end(), MessageButton::Cancel) != request.buttons.end();
    return hasCancel ? MessageButton::Cancel : MessageButton::No;
}

QString QtUiServices::NameFilters(const std::vector<FileFilter>& filters)
{
    QStringList lines;
    for (const FileFilter& filter : filters) {
        // Qt reads the patterns from the parentheses; a description without
        // them gets the pattern appended.
        // The names are written in English; the interface's table translates them.
        QString line = Q(LangModule ? LangModule->Translate(filter.description) : filter.description);
        // Qt separates patterns with spaces: "*.cfg;*.bak" becomes "*.cfg *.bak". The pattern is
        // used only if the translated description has no parenthesis of its own.
        const QString pattern = Q(filter.pattern).replace(';', ' ');
        if (!line.contains('('))
            line += " (" + pattern + ")";
        lines << line;
    }
    return lines.join(";;");
}

std::optional<std::string> QtUiServices::RunFileDialog(const FileDialogRequest& request, bool save)
{
    QFileDialog dialog(parent_, Q(request.title), Q(request.folder));
    // Its question whether to replace a file names the file.
    fit_.WatchBoxesOf(&dialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet; opening must not.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.filters.empty())
        dialog.setNameFilter(NameFilters(request.filters));
    // Both ".cfg" and "cfg" end as "cfg", which Qt adds to a name typed without an extension.
    QString suffix = Q(request.defaultExtension);
    if (suffix.startsWith('.'))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!request.fileName.empty())
        dialog.selectFile(Q(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> QtUiServices::OpenFile(const FileDialogRequest& request) { return RunFileDialog(request, false); }

std::optional<std::string> QtUiServices::SaveFile(const FileDialogRequest& request) { return RunFileDialog(request, true); }

std::optional<TColor> QtUiServices::ChooseColor(TColor initial)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(initial), parent_);
    // A cancelled colour dialog returns an invalid colour.
    if (!chosen.isValid())
        return std::nullopt;
    return FromQColor(chosen);
}

bool QtUiServices::OpenWithApplication(const std::string& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

void QtUiServices::CopyImage(const ClipboardImage& image)
{
    // An empty picture or too short a buffer leaves the clipboard as it was. Both factors are
    // widened first, so the product cannot overflow int.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return;
    QImage picture(image.width, image.height, QImage::Format_RGB32);
    // The source rows follow each other without gaps: at width 100, row 3 starts at pixel 300.
    // scanLine finds the target row whatever the QImage's own line length.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width),
                    image.width, reinterpret_cast<uint32_t*>(picture.scanLine(y)));
    QApplication::clipboard()->setImage(picture);
}

} // namespace zl
