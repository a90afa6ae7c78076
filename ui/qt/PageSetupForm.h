#pragma once

#include "ui/PageLayout.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace zl {

class IPrinter;

// The page setup dialog: the current printer (chosen with "Setup..."), the
// orientation, which the printer takes as soon as a button is clicked, and
// four margins in whole millimetres, each held when it loses the focus to
// the printer's minimum of its axis and to a maximum that leaves room for
// the picture. It keeps its margins while the program runs; nothing is
// written to a file.
class TPageSetupFrm final : public QDialog {
    Q_OBJECT
public:
    explicit TPageSetupFrm(IPrinter& printer, QWidget* parent = nullptr);

    // The four edits' values, held as the margin check holds them.
    PageMargins Margins() const;
    // Shows the printer's orientation and name, then checks the margins.
    void Update();
    // The margin check of every edit, left, right, top, bottom.
    void CheckMargins();
    // The margin check of one edit (as when it loses the focus).
    void CheckMargin(QLineEdit* edit);

    QLineEdit* MarginEdit(int side) const { return edits_.at(static_cast<size_t>(side)); }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void OrientationClicked();
    void PrinterClicked();

    IPrinter& printer_;
    QLabel* printerName_ = nullptr;
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    std::array<QLineEdit*, 4> edits_{}; // left, right, top, bottom
    std::array<QString, 4> checked_;    // each edit's last good text
};

// The dialog made at start-up; null before and after.
extern TPageSetupFrm* PageSetupFrm;

} // namespace zl
