/*
 * Lets the user choose the printer, the orientation and four page margins, and gives the margins
 * out through Margins. Printer and orientation belong to the printer object and are read back at
 * each show, while the margins live in the edits, with checked_ holding the text each one falls
 * back on. An edit that ends its editing passes through CheckMargin. A change of orientation or
 * printer checks all four again, since their bounds come from the printer's caps.
 */
#include "ui/qt/PageSetupForm.h"

#include "display/LangModule.h"
#include "display/qt/AsWritten.h"
#include "display/qt/TranslateComponent.h"
#include "platform/ExceptionGuard.h"
#include "ui/qt/Printer.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zl {

TPageSetupFrm* PageSetupFrm = nullptr;

namespace {

// The index is the side, and the order carries meaning: sides below 2 are horizontal, and i ^ 1 is
// the opposite side. These three tables, edits_ and the values in Margins must keep the same
// order.
constexpr const char* kEditNames[] = {"edLeftMargin", "edRightMargin", "edTopMargin", "edBottomMargin"};
constexpr const char* kEditLabels[] = {"Left:", "Right:", "Top:", "Bottom:"};
constexpr const char* kLabelNames[] = {"lbLeftMargin", "lbRightMargin", "lbTopMargin", "lbBottomMargin"};

} // namespace

TPageSetupFrm::TPageSetupFrm(IPrinter& printer, QWidget* parent) : QDialog(parent), printer_(printer)
{
    setObjectName("PageSetupFrm");
    setWindowTitle("Page Setup");
    setWindowFlag(Qt::Tool);
    setModal(true);
    auto* root = new QVBoxLayout(this);

    auto* printerBox = new QGroupBox(" Printer ", this);
    printerBox->setObjectName("gbPrinter");
    auto* printerRow = new QHBoxLayout(printerBox);
    auto* nameLabel = new QLabel("Name:", printerBox);
    nameLabel->setObjectName("lbPrinterName");
    printerRow->addWidget(nameLabel);
    // The name the printer system gives.
    printerName_ = AsWritten(new QLabel(printerBox));
    printerName_->setObjectName("stPrinterName");
    printerName_->setMinimumWidth(220);
    printerRow->addWidget(printerName_, 1);
    auto* setup = new QPushButton("Setup...", printerBox);
    setup->setObjectName("btPrinter");
    printerRow->addWidget(setup);
    root->addWidget(printerBox);

    auto* middle = new QHBoxLayout;
    auto* orientationBox = new QGroupBox(" Orientation ", this);
    orientationBox->setObjectName("gbOrientation");
    auto* orientation = new QVBoxLayout(orientationBox);
    portrait_ = new QRadioButton("Portrait", orientationBox);
    portrait_->setObjectName("rbPortrait");
    portrait_->setChecked(true);
    landscape_ = new QRadioButton("Landscape", orientationBox);
    landscape_->setObjectName("rbLandscape");
    orientation->addWidget(portrait_);
    orientation->addWidget(landscape_);
    middle->addWidget(orientationBox);

    auto* marginBox = new QGroupBox(" Margins (mm)", this);
    marginBox->setObjectName("gbMargins");
    auto* margins = new QGridLayout(marginBox);
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit("10", marginBox);
        edit->setObjectName(kEditNames[i]);
        edit->setMaximumWidth(60);
        auto* label = new QLabel(kEditLabels[i], marginBox);
        label->setObjectName(kLabelNames[i]);
        // Two sides share a row, each with a column for its label and one for its edit: i = 3
        // gives row 1, the label in column 2 and the edit in column 3.
        margins->addWidget(label, i / 2, (i % 2) * 2);
        margins->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        edits_[static_cast<size_t>(i)] = edit;
        // Filled from the start, so the first check already has a text to go back to and an
        // opposite margin to allow for.
        checked_[static_cast<size_t>(i)] = edit->text();
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { CheckMargin(edit); });
    }
    middle->addWidget(marginBox);
    root->addLayout(middle);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* apply = new QPushButton("Apply", this);
    apply->setObjectName("btApply");
    apply->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("btCancel");
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    root->addLayout(buttons);

    // Qt sends clicked for the user's click but not for setChecked, so Update can show the
    // printer's orientation without setting it again.
    connect(portrait_, &QRadioButton::clicked, this, [this] { RunGuarded([this] { OrientationClicked(); }); });
    connect(landscape_, &QRadioButton::clicked, this, [this] { RunGuarded([this] { OrientationClicked(); }); });
    connect(setup, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrinterClicked(); }); });
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (LangModule)
        TranslateComponent(*LangModule, this);
}

PageMargins TPageSetupFrm::Margins() const
{
    // A text typed but never checked (the dialog cancelled) counts as the
    // check would take it, so the page always keeps room for the picture.
    auto value = [this](int side) {
        const auto i = static_cast<size_t>(side);
        // The typed text counts first, then the last checked one, then 0: "abc" typed over a
        // checked "10" gives 10.
        return ParseMarginText(edits_[i]->text().toStdString())
            .value_or(ParseMarginText(checked_[i].toStdString()).value_or(0));
    };
    return FitMargins(printer_.Caps(), {value(0), value(1), value(2), value(3)});
}

void TPageSetupFrm::Update()
{
    (printer_.Landscape() ? landscape_ : portrait_)->setChecked(true);
    // Kept in a local because the c_str() below points into it.
    const std::string name = printer_.Name();
    printerName_->setText(QString::fromUtf8(name.empty() ? PickText("(none)", "(нет)") : name.c_str()));
    CheckMargins();
}

void TPageSetupFrm::CheckMargins()
{
    // Each side is bounded by the checked text of its opposite, so the order matters: the right
    // margin is checked against the left one just settled, and the bottom against the top.
    for (QLineEdit* edit : edits_)
        CheckMargin(edit);
}

void TPageSetupFrm::CheckMargin(QLineEdit* edit)
{
    for (size_t i = 0; i < edits_.size(); ++i) {
        if (edits_[i] != edit)
            continue;
        // Left and right take the horizontal bounds, top and bottom the
        // vertical ones; the maximum leaves room beside the other side's margin.
        const bool horizontal = i < 2;
        const PrinterCaps caps = printer_.Caps();
        // Flipping the lowest bit pairs 0 with 1 and 2 with 3. The opposite side counts with its
        // last checked text, not with what may be half typed there.
        const int opposite = ParseMarginText(checked_[i ^ 1].toStdString()).value_or(0);
        const std::string typed = edit->text().toStdString();
        const QString text = QString::fromStdString(CheckMarginText(typed, checked_[i].toStdString(),
                                                                    MinimumMarginMm(caps, horizontal),
                                                                    MaximumMarginMm(caps, horizontal, opposite)));
        // Becomes the fallback for the next check and the opposite margin for the other side. The
        // setText below does not send editingFinished, so the check does not start itself again.
        checked_[i] = text;
        if (edit->text() != text)
            edit->setText(text);
        // A text that is no number is undone, and the edit keeps the focus.
        if (!ParseMarginText(typed))
            edit->setFocus(Qt::OtherFocusReason);
    }
}

void TPageSetupFrm::OrientationClicked()
{
    // The two buttons exclude each other, so portrait unchecked means landscape. The printer is
    // told first, because the checks that follow ask it for its caps.
    printer_.SetLandscape(!portrait_->isChecked());
    CheckMargins();
}

void TPageSetupFrm::PrinterClicked()
{
    // The form is refreshed whatever way the printer's dialog ended, as name, orientation and
    // bounds may all differ now.
    printer_.RunDialog(this);
    Update();
}

void TPageSetupFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RunGuarded([this] { Update(); });
}

void TPageSetupFrm::done(int result)
{
    // A cancelled dialog skips this block: typed texts stay in the edits, and an orientation
    // already clicked stays with the printer.
    if (result == QDialog::Accepted) {
        // What a focused edit holds counts, as when it loses the focus.
        CheckMargins();
        printer_.SetLandscape(!portrait_->isChecked());
    }
    QDialog::done(result);
}

} // namespace zl
