#pragma once

#include "ui/keys/SegmentTable.h"
#include "ui/keys/SegmentTableView.h"
#include "ui/qt/TableEditor.h"

#include <QAbstractTableModel>

namespace zl {

// The segment grid's model: every cell is read from the range when it is
// painted, so a table of 10001 segments costs only the rows on screen.
class TSegmentTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TSegmentTableModel(TSegmentTable& table, QObject* parent = nullptr)
        : QAbstractTableModel(parent), table_(table)
    {
    }
    // Swaps the range (or shows the same one anew) in one reset.
    void SetRange(TRange* range);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TSegmentTable& table_;
};

// The segment table editor of the strip under the channel windows: the
// active range's segments as a grid (objectName "SegmentEdit", its grid
// "sgSegm"), one row a segment, framed by two bevels. A second click on a
// cell, a double click, Enter or a typed digit opens an in-place editor
// over the cell; what it sets goes through the range's setters, and the
// range's change event brings the grid back here through SetRange.
class TSegmentEdit final : public TTableEditor, public ISegmentTableView {
    Q_OBJECT
public:
    explicit TSegmentEdit(QWidget* parent = nullptr);

    // ISegmentTableView
    void SetRange(TRange* range) override;
    int CurrentSegment() override { return CurrentRow(); }
    void SetShown(bool shown) override { ShowInStrip(shown); }
    void FocusGrid() override { FocusGridIfShown(); }

    // The soft-key font for the grid; rows and columns sized from it.
    void ApplyFonts();
    // Opens the editor of the current cell (a double click does).
    void OpenEditor() override;

    const TSegmentTable& Table() const { return table_; }

private:
    void GridClicked(const QModelIndex& index) override;

    TSegmentTable table_;
    TSecondClick clicks_;
    TSegmentTableModel* model_ = nullptr;
};

} // namespace zl
