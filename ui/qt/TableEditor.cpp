/*
 * Provides the common part of the table editors: the framed grid, its look, and the routes by
 * which keys and mouse clicks lead to editing a cell. The grid passes the opening keys to a
 * callback that the editor installs along with the model; that callback calls the derived class's
 * OpenEditor, which can use OpenNumberEditor to show a keypad or an in-place edit. The open
 * in-place edit is remembered so that the character that started it can be passed on.
 */
#include "ui/qt/TableEditor.h"

#include "display/KeypadOpener.h"
#include "display/ViewProperties.h"
#include "display/qt/Border.h"
#include "display/qt/KeypadOpening.h"
#include "display/qt/QtColor.h"
#include "display/qt/SoftKeyFont.h"
#include "platform/ExceptionGuard.h"
#include "ui/qt/Cellar.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace zl {

namespace {

constexpr TColor kFixedColor = 13161688;

// Characters that start a number in a cell.
bool StartsNumber(const QString& text)
{
    // Keys such as the arrows carry no text and fail the size test, so they still move the
    // selection.
    return text.size() == 1 && (text[0].isDigit() || text[0] == '-' || text[0] == '.' || text[0] == ',');
}

} // namespace

// --- TSegmentGrid ------------------------------------------------------------

void TSegmentGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Null tells the callback that no character needs passing on. Until a callback is set, these
    // keys go to QTableView like the others.
    if (OnOpenEditor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        RunGuarded([this] { OnOpenEditor(nullptr); });
        return;
    }
    if (OnOpenEditor && StartsNumber(event->text())) {
        // The event belongs to Qt and is lent for this call only; the callback must not keep it.
        RunGuarded([this, event] { OnOpenEditor(event); });
        return;
    }
    QTableView::keyPressEvent(event);
}

// --- TTableEditor ------------------------------------------------------------

TTableEditor::TTableEditor(const QString& name, const QString& gridName, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    auto* outer = new TBorder(this);
    outer->setObjectName("OutterBorder");
    outer->SetColor(kFixedColor);
    auto* inner = new TBorder(outer);
    inner->setObjectName("InnerBorder");
    inner->SetColor(kFixedColor);
    inner->SetBorderDirection(TBorderDirection::bdDown);
    // Each bevel keeps 2 pixels free inside it.
    for (auto [host, child, margin] : {std::tuple<QWidget*, QWidget*, int>{this, outer, 0}, {outer, inner, 2}}) {
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(margin, margin, margin, margin);
        layout->addWidget(child);
    }

    grid_ = new TSegmentGrid(inner);
    grid_->setObjectName(gridName);
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grid_);
}

// Sets up the grid around its model. Key and mouse editing work only after this call, since the
// callback and the connections are made here. It should be called once per editor: a second call
// would connect the clicks twice.
void TTableEditor::SetGridModel(QAbstractItemModel* model)
{
    grid_->setModel(model);
    // Qt's own cell editors stay off; otherwise a double click could open one beside ours.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setShowGrid(true);
    grid_->setWordWrap(false);
    grid_->setCornerButtonEnabled(false);
    for (QHeaderView* header : {grid_->horizontalHeader(), grid_->verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        // Lets a column be as narrow as the derived class asks, below the style's usual minimum.
        header->setMinimumSectionSize(1);
        header->setHighlightSections(false);
        header->setSectionsClickable(false);
    }
    grid_->setStyleSheet(QString("QHeaderView::section, QTableCornerButton::section {"
                                 " background-color: %1; border: none;"
                                 " border-right: 1px solid #a0a0a0; border-bottom: 1px solid #a0a0a0; }")
                             .arg(ToQColor(kFixedColor).name()));

    grid_->OnOpenEditor = [this](QKeyEvent* typed) {
        OpenEditor();
        // With the keypad no in-place edit is made, so editor_ is normally null and the typed
        // character is dropped.
        if (typed && editor_) {
            // The character lands in the fresh editor as its first one.
            QKeyEvent again(typed->type(), typed->key(), typed->modifiers(), typed->text());
            // sendEvent delivers before it returns, so an event on the stack is enough.
            QCoreApplication::sendEvent(editor_, &again);
        }
    };
    connect(grid_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { RunGuarded([this, index] { GridClicked(index); }); });
    // The first click of the pair has already gone through GridClicked by now.
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { OpenEditor(); }); });
}

int TTableEditor::CurrentRow() const
{
    // Row 0 is also the answer when no cell is current, even in an empty table, so callers must
    // check the row count themselves.
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.row() : 0;
}

int TTableEditor::CurrentColumn() const
{
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.column() : 0;
}

void TTableEditor::ShowInStrip(bool shown)
{
    // Inside a TCellar the strip decides how the editor is shown or hidden; under any other parent
    // it is plain visibility.
    if (auto* cellar = qobject_cast<TCellar*>(parentWidget()))
        shown ? cellar->ShowEditor(this) : cellar->HideEditor(this);
    else
        setVisible(shown);
    if (shown)
        FocusGridIfShown();
}

void TTableEditor::FocusGridIfShown()
{
    // False while any parent is still hidden, so showing the editor in a hidden window does not
    // move the focus.
    if (isVisible())
        grid_->setFocus(Qt::OtherFocusReason);
}

QFont TTableEditor::ButtonFont()
{
    const TViewProperties& view = ViewOrDefaults();
    return SoftKeyFont(view.GetButtonFontName(), view.GetButtonFontSize());
}

QFontMetrics TTableEditor::ApplyGridFont(const QFont& font)
{
    grid_->setFont(font);
    grid_->horizontalHeader()->setFont(font);
    grid_->verticalHeader()->setFont(font);
    const QFontMetrics metrics(font);
    // Six pixels over the font's height: a height of 14 gives rows of 20. The header row gets the
    // same.
    const int rowHeight = metrics.height() + 6;
    grid_->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid_->horizontalHeader()->setFixedHeight(rowHeight);
    // Room for about three wide characters of row number.
    grid_->verticalHeader()->setFixedWidth(metrics.horizontalAdvance("HHH") + 6);
    return metrics;
}

void TTableEditor::OpenNumberEditor(const QRect& cell, TInplacedEdit::TNumberEditing editing, const QString& name)
{
    if (KeypadWanted()) {
        // Filled by position, so the order must follow the fields of TValueEditing. The callbacks
        // are moved out, and `editing` must not be used after this.
        const TValueEditing keypad{std::move(editing.OnGetValue), std::move(editing.OnSetValue),
                                   std::move(editing.OnIncrement), std::move(editing.OnGetUnitFactor)};
        OpenKeypadOver(*grid_->viewport(), cell, keypad);
        return;
    }
    // Placed on the viewport, because `cell` is in the viewport's coordinates, not those of the
    // grid with its headers.
    editor_ = TInplacedEdit::ForTableCell(grid_->viewport(), cell, std::move(editing));
    editor_->setObjectName(name);
    editor_->OnClosed = [this](TInplacedEdit* closed) {
        // An earlier edit may report its closing after a new one has opened; the test keeps it
        // from clearing the new pointer.
        if (editor_ == closed)
            editor_ = nullptr;
    };
}

} // namespace zl
