/*
 * Connects a TLimitTable to a grid and opens in-place editors on its cells. The model passes rows,
 * columns and texts through from the table, which it shares with the editor by reference.
 * SetMeasurement is the refresh path: it resets the model, restores the current cell and closes a
 * number editor that no longer fits. OpenEditor makes sure the row has a segment, then asks the
 * table whether the cell takes a pick list or a number.
 */
#include "ui/qt/LimitEdit.h"

#include <QHeaderView>

#include <algorithm>
#include <utility>

namespace zl {

namespace {

constexpr TColor kWindowText = 0x000000;
constexpr TColor kWhite = 0xFFFFFF;

QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// --- TLimitTableModel --------------------------------------------------------

void TLimitTableModel::SetMeasurement(TMeasurement* trace)
{
    // The table changes between begin and end, so that the grid drops its old indexes before it
    // asks for the new row and column counts.
    beginResetModel();
    table_.SetMeasurement(trace);
    endResetModel();
}

// The table is flat: a valid parent is a cell, and cells have no children.
int TLimitTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.RowCount(); }

int TLimitTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.ColumnCount();
}

QVariant TLimitTableModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole)
        return Q(table_.Text(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignTop | Qt::AlignHCenter));
    return {};
}

QVariant TLimitTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignTop | Qt::AlignHCenter));
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return Q(table_.Title(section));
    // The blank row of an empty table has no number.
    return section < table_.SegmentCount() ? QString::number(section + 1) : QString();
}

// --- TLimitEdit --------------------------------------------------------------

TLimitEdit::TLimitEdit(TLimitTableKind kind, QWidget* parent)
    : TTableEditor(kind == TLimitTableKind::Limit ? "LimitEdit" : "RippleEdit",
                   kind == TLimitTableKind::Limit ? "sgLimit" : "sgRipple", parent),
      table_(kind)
{
    // The grid needs its model before ApplyFonts, which resizes a single column by its section
    // number.
    model_ = new TLimitTableModel(table_, this);
    SetGridModel(model_);
    ApplyFonts();
    SetMeasurement(nullptr);
}

void TLimitEdit::SetMeasurement(TMeasurement* trace)
{
    // Compared before the model call below, which replaces the table's trace.
    const bool sameTrace = trace == table_.Measurement();
    // The reset invalidates the current index, so its row and column are saved as numbers first.
    const QModelIndex before = Grid()->currentIndex();
    const int row = before.isValid() ? before.row() : 0;
    const int column = before.isValid() ? before.column() : 0;
    model_->SetMeasurement(trace);
    if (ButtonFont() != Grid()->font())
        ApplyFonts();
    // Clamps the old position to the new table: row 4 of a table that now has 3 rows becomes row
    // 2.
    const QModelIndex current =
        model_->index(std::min(row, model_->rowCount() - 1), std::min(column, model_->columnCount() - 1));
    Grid()->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    // An editor whose segment left the table would write into nothing.
    if (editor_ && (!sameTrace || editorSegment_ >= table_.SegmentCount()))
        editor_->Close(false);
}

void TLimitEdit::ApplyFonts()
{
    const QFontMetrics metrics = ApplyGridFont(ButtonFont());
    const int middle = metrics.horizontalAdvance("HHHHHHHHHHHHHH") + 6;
    Grid()->horizontalHeader()->setDefaultSectionSize(middle);
    Grid()->horizontalHeader()->resizeSection(table_.TypeColumn(), metrics.horizontalAdvance("HHHHH") + 6);
}

void TLimitEdit::OpenEditor()
{
    // One editor at a time. pickList_ is a QPointer and turns null when the list is destroyed,
    // which lets the next one open.
    if (editor_ || pickList_)
        return;
    const QModelIndex before = Grid()->currentIndex();
    if (!before.isValid())
        return;
    const int row = before.row();
    const int column = before.column();
    // The blank row becomes a segment first; the refresh rebuilds the grid.
    const int count = table_.SegmentCount();
    // A row that cannot be given a segment opens nothing.
    if (!table_.EnsureSegment(row))
        return;
    // A segment was added, so the same trace is set again to make the grid count its rows anew.
    // That reset makes `before` stale, which is why the index is built again from row and column.
    if (table_.SegmentCount() != count)
        model_->SetMeasurement(table_.Measurement());
    const QModelIndex current = model_->index(row, column);
    Grid()->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    TLimitCellEditing editing = table_.Editing(row, column);
    // Scrolling comes before visualRect because the rectangle is in viewport coordinates and would
    // be out of place after a scroll.
    Grid()->scrollTo(current);
    const QRect cell = Grid()->visualRect(current);
    // Remembered so that SetMeasurement can close the number editor once this segment is gone: an
    // editor on row 2 closes when only 2 segments remain.
    editorSegment_ = row;
    if (editing.IsPickList()) {
        // QRect::bottom() is the last row inside the cell, so + 1 puts the list directly below: a
        // cell at top 40, 20 high, has bottom 59 and the list starts at 60.
        pickList_ = new TInplacedListBox(Grid()->viewport(), cell.left(), cell.bottom() + 1, kWhite, kWindowText,
                                         std::move(editing.OnSelect));
        pickList_->setObjectName("LimitTypeList");
        pickList_->setFont(Grid()->font());
        for (const std::string& item : editing.Items)
            pickList_->AddString(Q(item));
        // An index outside the list leaves the list's current row as it is.
        if (editing.Selected >= 0 && editing.Selected < pickList_->count())
            pickList_->setCurrentRow(editing.Selected);
        return;
    }
    // A cell with neither a pick list nor a setter cannot be edited, so no editor opens.
    if (!editing.OnSetValue)
        return;
    TInplacedEdit::TNumberEditing number;
    number.OnGetValue = std::move(editing.OnGetValue);
    number.OnSetValue = std::move(editing.OnSetValue);
    number.OnIncrement = std::move(editing.OnIncrement);
    number.OnGetUnitFactor = std::move(editing.OnGetUnitFactor);
    number.UseSuffixes = false;
    number.DelayedIncrement = false;
    number.BigValue = editing.BigValue;
    OpenNumberEditor(cell, std::move(number), "LimitCellEditor");
}

void TLimitEdit::GridClicked(const QModelIndex& index)
{
    // Compares with the previous click only, however long ago it was. Clicks on (0,1), (0,2) and
    // (0,2) open the editor at the third.
    const bool again = index.row() == lastClickRow_ && index.column() == lastClickColumn_;
    lastClickRow_ = index.row();
    lastClickColumn_ = index.column();
    if (again && !editor_ && !pickList_)
        OpenEditor();
}

} // namespace zl
