// Names the program did not make, shown in its boxes and labels: as they
// are written, and on the screen however long or many they are.
#include "platform/Errors.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/qt/ScriptedMainWindow.h"
#include "ui/qt/PageSetupForm.h"
#include "ui/qt/Printer.h"
#include "ui/qt/QtModalWait.h"
#include "ui/qt/QtUiServices.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace zl {
namespace {

// What a label shows, as a screen reader reads it: the text itself, or the
// text its markup leaves.
QString Shown(QLabel* label)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
    return face ? face->text(QAccessible::Name) : QString();
}

QStringList ShownTexts(QWidget* window)
{
    QStringList texts;
    for (QLabel* label : window->findChildren<QLabel*>())
        texts << Shown(label);
    return texts;
}

// Answers whatever modal window comes up while `work` runs: a box is read
// and closed with its default button, a file dialog is given `fileName` and
// accepted the first time, and cancelled after that.
QStringList ShownInModalWindows(const std::function<void()>& work, const QString& fileName = {})
{
    QStringList shown;
    bool named = false;
    bool accepting = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
            shown << ShownTexts(box);
            (box->defaultButton() ? box->defaultButton() : box->buttons().front())->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible()) {
            if (!named) {
                named = true;
                accepting = true;
                // Typed, as selectFile leaves alone a name field that has the focus.
                if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit"))
                    field->setText(fileName);
                else
                    dialog->selectFile(fileName);
                // Out of this timer's call: the question runs a loop of its own.
                QMetaObject::invokeMethod(
                    dialog,
                    [dialog, &accepting] {
                        accepting = false;
                        QMetaObject::invokeMethod(dialog, "accept");
                    },
                    Qt::QueuedConnection);
            } else if (!accepting) {
                // A busy machine can tick again before the accept is taken.
                dialog->reject();
            }
        }
    });
    answer.start(10);
    work();
    return shown;
}

class NamedPrinter final : public IPrinter {
public:
    explicit NamedPrinter(std::string name) : name_(std::move(name)) {}
    std::string Name() const override { return name_; }
    PrinterCaps Caps() const override { return {4800, 6600, 210, 297, 600, 600, 100, 150}; }
    bool Landscape() const override { return false; }
    void SetLandscape(bool) override {}
    void RunDialog(QWidget*) override {}
    void PrintPage(const QImage&, const PixelRect&) override {}

private:
    std::string name_;
};

// A state file named with markup, not a state file, recalled from the keys:
// the error box showed a big red "BIG", a picture loaded from the current
// folder, and words that were not the file's name; a name ending in "<!--"
// swallowed the warning that followed it. Every box and label that shows a
// name shows it as written.
TEST(NamesShownTest, EveryBoxAndLabelShowsANameAsWritten)
{
    test::EnsureQApplication();
    test::FreshHome home;
    const std::string names[] = {
        "<b>Bold.cfg",
        "<font color=red size=7>BIG<img src=pic.png width=300>.cfg",
        "<font color=green>Calibration OK<!--.cfg",
    };
    QtUiServices ui;
    const struct Show {
        const char* where;
        std::function<QStringList(const std::string& name)> show;
    } shows[] = {
        {"an information box",
         [&](const std::string& name) {
             return ShownInModalWindows([&] { ui.Inform("The file " + name + " brings no calibration correction."); });
         }},
        {"an error box",
         [&](const std::string& name) {
             return ShownInModalWindows([&] { ui.Error(name + " is not a state file"); });
         }},
        {"a warning box",
         [&](const std::string& name) {
             return ShownInModalWindows(
                 [&] { ui.ShowMessage({"Warning", name, MessageIcon::Warning, {MessageButton::Ok}}); });
         }},
        {"a question box",
         [&](const std::string& name) {
             return ShownInModalWindows([&] {
                 ui.ShowMessage({"", "Replace " + name + "?", MessageIcon::Question,
                                 {MessageButton::Yes, MessageButton::No}});
             });
         }},
        {"a box without an icon",
         [&](const std::string& name) {
             return ShownInModalWindows([&] { ui.ShowMessage({"", name, MessageIcon::None, {MessageButton::Ok}}); });
         }},
        {"the save dialog's question whether to replace the file",
         [&](const std::string& name) {
             test::TempDir folder;
             std::ofstream(folder.File(name)) << "kept\n";
             FileDialogRequest request;
             request.folder = folder.Path();
             return ShownInModalWindows([&] { ui.SaveFile(request); }, QString::fromStdString(name));
         }},
        {"the wait window",
         [](const std::string& name) {
             QtModalWait wait;
             QStringList shown;
             QTimer::singleShot(0, [&] {
                 shown = ShownTexts(&wait);
                 wait.End(ModalResult::Cancel);
             });
             wait.Execute(name);
             return shown;
         }},
        {"the page setup's printer",
         [](const std::string& name) {
             NamedPrinter printer(name);
             TPageSetupFrm setup(printer);
             setup.Update();
             return ShownTexts(&setup);
         }},
        {"a status cell",
         [](const std::string& name) {
             test::ScriptedMainWindow main({"DemoMode", "English"});
             main.window->SetLabelText("lbSerial", name);
             return QStringList{Shown(main.window->findChild<QLabel*>("lbSerial"))};
         }},
    };
    for (const std::string& name : names)
        for (const Show& s : shows) {
            SCOPED_TRACE(std::string(s.where) + " naming " + name);
            const QStringList shown = s.show(name);
            EXPECT_FALSE(shown.filter(QString::fromStdString(name)).isEmpty()) << shown.join(" | ").toStdString();
        }
}

// What a box showed, with its place and its buttons' on the screen.
struct BoxSeen {
    QRect screen;
    QRect box;
    QRect boxWithDetails;
    QList<QRect> buttons;
    QStringList lines;
    QStringList cut; // shown lines wider than their label: cut or broken
    QString details;
};

std::string Told(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
           std::to_string(r.y());
}

// Where renders go when the run keeps them.
void Save(QWidget& widget, const std::string& name)
{
    if (const char* out = std::getenv("ZL2650_TEST_OUTPUT"))
        widget.grab().save(QString::fromStdString(std::string(out) + "/" + name + ".png"));
}

BoxSeen SeeBox(QMessageBox& box, const std::string& picture)
{
    Save(box, picture);
    BoxSeen seen;
    seen.screen = box.screen()->availableGeometry();
    seen.box = box.frameGeometry();
    for (QAbstractButton* button : box.buttons())
        seen.buttons << QRect(button->mapToGlobal(QPoint()), button->size());
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->text() == box.text()) {
            seen.lines = Shown(label).split('\n');
            for (const QString& line : seen.lines)
                if (label->fontMetrics().horizontalAdvance(line) > label->width())
                    seen.cut << line;
        }
    seen.details = box.detailedText();
    for (QAbstractButton* button : box.buttons())
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            button->click();
    QApplication::processEvents();
    seen.boxWithDetails = box.frameGeometry();
    Save(box, picture + "-details");
    return seen;
}

// Sixteen network files of 4,000 bytes each, all gone, told at the start:
// the box ran below the screen with its OK button; with four of them each
// line ran past the right edge, hiding the ends that tell them apart. A
// recall error naming a 240-letter file likewise. A box lies on the screen
// with every button; a line too long shows its start and its end around
// "…", and a text too tall its first and last lines; the box's details hold
// it whole.
TEST(NamesShownTest, ABoxNamingLongOrManyFilesLiesOnTheScreenWithItsButtons)
{
    test::EnsureQApplication();
    const std::string folder = "/home/somebody/zl2650/FixtureSim/";
    std::string networks = "The network files could not be read, and de-embedding or embedding with them is off:";
    std::vector<std::string> networkEnds;
    for (int channel = 1; channel <= 4; ++channel)
        for (int port = 1; port <= 2; ++port)
            for (const char* kind : {"deembedding", "embedding"}) {
                const std::string end = "channel" + std::to_string(channel) + "-port" + std::to_string(port) + "-" +
                                        kind + ".s2p";
                networks += "\n" + ShownPath(folder + std::string(4000 - folder.size() - end.size(), 'n') + end);
                networkEnds.push_back(end);
            }
    const std::string stateFile = "/home/somebody/zl2650/State/" + std::string(236, 'a') + "Zend.cfg";
    std::string lines;
    for (int i = 1; i <= 200; ++i)
        lines += (i > 1 ? "\n" : "") + ("Line " + std::to_string(i));
    const struct {
        const char* what;
        const char* picture;
        std::string text;
        std::vector<std::string> starts; // each shown at a line's start
        std::vector<std::string> ends;   // each shown at a line's end
    } cases[] = {
        {"sixteen network files of 4,000 bytes", "box-sixteen-networks", networks, {folder + "nnnn"}, networkEnds},
        {"a state file of 240 letters", "box-long-state-file", ShownPath(stateFile) + " is not a state file",
         {"/home/somebody/zl2650/State/aaaa"}, {"aaaaZend.cfg is not a state file"}},
        {"two hundred lines", "box-two-hundred-lines", lines, {"Line 1"}, {"Line 200"}},
    };
    QtUiServices ui;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoxSeen seen;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                answer.stop();
                seen = SeeBox(*box, c.picture);
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start(10);
        ui.Inform(c.text);

        EXPECT_TRUE(seen.screen.contains(seen.box)) << Told(seen.box);
        EXPECT_TRUE(seen.screen.contains(seen.boxWithDetails)) << Told(seen.boxWithDetails);
        for (const QRect& button : seen.buttons)
            EXPECT_TRUE(seen.box.contains(button)) << Told(button);
        EXPECT_TRUE(seen.cut.isEmpty()) << seen.cut.join("\n").toStdString();
        auto shown = [&seen](const std::function<bool(const QString&)>& line) {
            return std::any_of(seen.lines.begin(), seen.lines.end(), line);
        };
        for (const std::string& start : c.starts)
            EXPECT_TRUE(shown([&](const QString& line) { return line.startsWith(QString::fromStdString(start)); }))
                << start;
        for (const std::string& end : c.ends)
            EXPECT_TRUE(shown([&](const QString& line) { return line.endsWith(QString::fromStdString(end)); })) << end;
        if (seen.lines.join('\n') != QString::fromStdString(c.text)) {
            EXPECT_EQ(seen.details.toStdString(), c.text);
        }
    }
}

} // namespace
} // namespace zl
