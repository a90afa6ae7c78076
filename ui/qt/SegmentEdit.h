#pragma once

#include "display/qt/InplacedEdit.h"
#include "ui/keys/SegmentTable.h"
#include "ui/keys/SegmentTableView.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <functional>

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

// The grid itself: Enter, or a digit, '-', '.' or ',' typed on a cell,
// opens the cell's editor, the typed character becoming its first one.
class TSegmentGrid final : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    std::function<void(QKeyEvent* typed)> OnOpenEditor;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The segment table editor of the strip under the channel windows: the
// active range's segments as a grid (objectName "SegmentEdit", its grid
// "sgSegm"), one row a segment, framed by two bevels. A second click on a
// cell, a double click, Enter or a typed digit opens an in-place editor
// over the cell; what it sets goes through the range's setters, and the
// range's change event brings the grid back here through SetRange.
class TSegmentEdit final : public QWidget, public ISegmentTableView {
    Q_OBJECT
public:
    explicit TSegmentEdit(QWidget* parent = nullptr);

    // ISegmentTableView
    void SetRange(TRange* range) override;
    int CurrentSegment() override;
    void SetShown(bool shown) override;
    void FocusGrid() override;

    int CurrentColumn() const;
    // The soft-key font for the grid; rows and columns sized from it.
    void ApplyFonts();
    // Opens the editor of the current cell (a double click does).
    void OpenEditor();

    TSegmentGrid* Grid() const { return grid_; }
    const TSegmentTable& Table() const { return table_; }
    // The editor open now; null when none.
    TInplacedEdit* Editor() const { return editor_; }

private:
    void GridClicked(const QModelIndex& index);

    TSegmentTable table_;
    TSecondClick clicks_;
    TSegmentTableModel* model_ = nullptr;
    TSegmentGrid* grid_ = nullptr;
    QPointer<TInplacedEdit> editor_;
    int editorSegment_ = 0;
};

} // namespace zl
