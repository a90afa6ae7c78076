#pragma once

#include "display/qt/InplacedEdit.h"

#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QWidget>

#include <functional>

class QAbstractItemModel;

namespace zl {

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

// What the table editors of the strip under the channel windows share: the
// grid framed by two bevels, one cell selected at a time, fixed headers,
// and the ways into a cell (Enter, a typed number character and a double
// click open its editor; a click goes to GridClicked).
class TTableEditor : public QWidget {
    Q_OBJECT
public:
    TSegmentGrid* Grid() const { return grid_; }
    int CurrentColumn() const;
    // The number editor open now; null when none.
    TInplacedEdit* Editor() const { return editor_; }
    // Opens the editor of the current cell.
    virtual void OpenEditor() = 0;

protected:
    TTableEditor(const QString& name, const QString& gridName, QWidget* parent);

    void SetGridModel(QAbstractItemModel* model);
    int CurrentRow() const;
    // In the strip when there is one, with the focus on the grid.
    void ShowInStrip(bool shown);
    void FocusGridIfShown();
    // The soft keys' font, from the view properties when there are any.
    static QFont ButtonFont();
    // The font on the grid, the rows and the row numbers sized from it; the
    // metrics for the columns.
    QFontMetrics ApplyGridFont(const QFont& font);
    // The keypad over the cell when the user wants it, else the in-place
    // number editor named `name`.
    void OpenNumberEditor(const QRect& cell, TInplacedEdit::TNumberEditing editing, const QString& name);

    QPointer<TInplacedEdit> editor_;
    int editorSegment_ = 0;

private:
    virtual void GridClicked(const QModelIndex& index) = 0;

    TSegmentGrid* grid_ = nullptr;
};

} // namespace zl
