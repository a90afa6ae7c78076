#pragma once

#include "display/qt/InplacedListBox.h"
#include "ui/keys/LimitTable.h"
#include "ui/keys/LimitTableView.h"
#include "ui/qt/TableEditor.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace zl {

// The model of a limit or ripple grid: cells are read from the trace when
// they are painted.
class TLimitTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TLimitTableModel(TLimitTable& table, QObject* parent = nullptr)
        : QAbstractTableModel(parent), table_(table)
    {
    }
    // Shows the trace (or the same one anew) in one reset.
    void SetMeasurement(TMeasurement* trace);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TLimitTable& table_;
};

// The limit table editor (objectName "LimitEdit", grid "sgLimit") or the
// ripple table editor ("RippleEdit", "sgRipple") of the strip under the
// channel windows: the active trace's table, one row a segment and a blank
// row when it has none, framed by two bevels. A second click on a cell, a
// double click, Enter or a typed digit, '-', '.' or ',' opens the cell's
// editor (on the blank row a segment is appended first): a number editor,
// or the type pick list. What it sets goes through the line's setters, and
// the trace's change event brings the grid back through SetMeasurement.
class TLimitEdit final : public TTableEditor, public ILimitTableView {
    Q_OBJECT
public:
    TLimitEdit(TLimitTableKind kind, QWidget* parent = nullptr);

    // ILimitTableView
    void SetMeasurement(TMeasurement* trace) override;
    int CurrentSegment() override { return CurrentRow(); }
    void SetShown(bool shown) override { ShowInStrip(shown); }
    void FocusGrid() override { FocusGridIfShown(); }

    // The soft-key font for the grid; rows and columns sized from it.
    void ApplyFonts();
    // Opens the editor of the current cell. Every way into a cell comes
    // through here; the number editor is the in-place one whatever the
    // view properties say about the on-screen keypad.
    void OpenEditor() override;

    const TLimitTable& Table() const { return table_; }
    // The pick list open now; null when none.
    TInplacedListBox* PickList() const { return pickList_; }

private:
    void GridClicked(const QModelIndex& index) override;

    TLimitTable table_;
    // The cell clicked last; none at first, so a first click only selects.
    int lastClickRow_ = -1;
    int lastClickColumn_ = -1;
    TLimitTableModel* model_ = nullptr;
    QPointer<TInplacedListBox> pickList_;
};

} // namespace zl
