/*
 * Shows a range's segments in a grid and lets one cell at a time be edited in place. The model and
 * the editor widget share one TSegmentTable, so a new range goes in through the model's SetRange,
 * whose reset makes the grid read everything again. OpenEditor passes the current cell's callbacks
 * to a number editor, and a later SetRange closes that editor if its cell has gone.
 */
#include "ui/qt/SegmentEdit.h"

#include "model/Range.h"

#include <QHeaderView>

#include <algorithm>
#include <utility>

namespace zl {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// --- TSegmentTableModel ------------------------------------------------------

void TSegmentTableModel::SetRange(TRange* range)
{
    // The swap may change the row and column counts, so it stands inside the reset. The reset also
    // drops the grid's current cell, which TSegmentEdit::SetRange puts back.
    beginResetModel();
    table_.SetRange(range);
    endResetModel();
}

int TSegmentTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : table_.SegmentCount();
}

int TSegmentTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.ColumnCount();
}

QVariant TSegmentTableModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole)
        return Q(table_.Text(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignTop | Qt::AlignHCenter));
    return {};
}

QVariant TSegmentTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignTop | Qt::AlignHCenter));
    if (role != Qt::DisplayRole)
        return {};
    // Rows count from 0 but are labelled from 1.
    return orientation == Qt::Horizontal ? Q(table_.Title(section)) : QString::number(section + 1);
}

// --- TSegmentEdit ------------------------------------------------------------

TSegmentEdit::TSegmentEdit(QWidget* parent) : TTableEditor("SegmentEdit", "sgSegm", parent)
{
    model_ = new TSegmentTableModel(table_, this);
    SetGridModel(model_);
    ApplyFonts();
}

void TSegmentEdit::SetRange(TRange* range)
{
    // This and the current cell must be read before the model takes the new range, which loses
    // both.
    const bool sameRange = range == table_.Range();
    const QModelIndex before = Grid()->currentIndex();
    const int row = before.isValid() ? before.row() : 0;
    const int column = before.isValid() ? before.column() : 0;
    model_->SetRange(range);
    if (ButtonFont() != Grid()->font())
        ApplyFonts();
    if (model_->rowCount() > 0 && model_->columnCount() > 0) {
        // The old cell is kept, or moved to the nearest one left: row 7 becomes row 4 when only 5
        // rows remain.
        const QModelIndex current = model_->index(std::min(row, model_->rowCount() - 1),
                                                  std::min(column, model_->columnCount() - 1));
        Grid()->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    }
    // An editor whose cell left the table would stand over nothing.
    if (editor_ && (!sameRange || editorSegment_ >= table_.SegmentCount()))
        editor_->Close(false);
}

void TSegmentEdit::ApplyFonts()
{
    const QFontMetrics metrics = ApplyGridFont(ButtonFont());
    Grid()->horizontalHeader()->setDefaultSectionSize(metrics.horizontalAdvance("HHHHHHHHHH") + 6);
}

void TSegmentEdit::OpenEditor()
{
    if (editor_)
        return;
    const QModelIndex current = Grid()->currentIndex();
    if (!current.isValid())
        return;
    TSegmentCellEditing cell = table_.Editing(current.row(), current.column());
    // A cell without a setter cannot be changed, so no editor opens over it.
    if (!cell.OnSetValue)
        return;
    // Scrolling comes first, because visualRect below depends on the scroll position.
    Grid()->scrollTo(current);
    TInplacedEdit::TNumberEditing editing;
    editing.OnGetValue = std::move(cell.OnGetValue);
    editing.OnSetValue = std::move(cell.OnSetValue);
    editing.OnIncrement = std::move(cell.OnIncrement);
    editing.OnGetUnitFactor = std::move(cell.OnGetUnitFactor);
    editing.UseSuffixes = false;
    editing.DelayedIncrement = cell.DelayedIncrement;
    editing.BigValue = cell.BigValue;
    // Lets SetRange see whether the edited row still exists after the table has shrunk.
    editorSegment_ = current.row();
    OpenNumberEditor(Grid()->visualRect(current), std::move(editing), "SegmentCellEditor");
}

void TSegmentEdit::GridClicked(const QModelIndex& index)
{
    // Click stands first so that it also counts clicks made while an editor is open; the other
    // order would skip them.
    if (clicks_.Click(index.row(), index.column()) && !editor_)
        OpenEditor();
}

} // namespace zl
