#pragma once

#include "calibration/NeedleSearch.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zl {

// The spur search window (Russian only): the result grid, the search
// settings, the source, the two switches, Start/Stop, Pause and Close, and
// the four status panels, over the tool's logic.
class TNeedleSearchWindow final : public QDialog, public INeedleSearchWindow {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 490;
    static constexpr int kClientHeight = 404;
    static constexpr unsigned kBackground = 13161688; // 0x00BBGGRR

    TNeedleSearchWindow(INeedleSearchHost& host, QWidget* parent = nullptr);

    void ShowModal() override;
    TNeedleSearch& Logic() { return logic_; }
    // Everything shown, from the logic.
    void Refresh();
    // The field's text back to its stored value; false when it is not one.
    bool CommitField(int field);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshGrid();
    int FieldOf(QObject* object) const;

    TNeedleSearch logic_;
    QTableWidget* grid_;
    std::array<QLineEdit*, TNeedleSearch::FieldCount> fields_{};
    std::array<QLabel*, 4> panels_{};
    QCheckBox* random_;
    QCheckBox* calibration_;
    QButtonGroup* source_;
    QPushButton* start_;
    QPushButton* pause_;
    QPushButton* close_;
    bool closing_ = false;
};

} // namespace zl
