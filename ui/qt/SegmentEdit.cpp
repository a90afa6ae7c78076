#include "ui/qt/SegmentEdit.h"

#include "display/FontInstaller.h"
#include "display/KeypadOpener.h"
#include "display/ViewProperties.h"
#include "display/qt/Border.h"
#include "display/qt/InplacedEdit.h"
#include "display/qt/KeypadOpening.h"
#include "display/qt/QtColor.h"
#include "model/Range.h"
#include "platform/ExceptionGuard.h"
#include "ui/qt/Cellar.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace zl {

namespace {

constexpr TColor kFixedColor = 13161688;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The soft keys' font, from the view properties when there are any.
QFont ButtonFont()
{
    QFont font{QString::fromUtf8(kButtonFontFace.data(), static_cast<int>(kButtonFontFace.size()))};
    int points = 8;
    if (ViewProperties) {
        font.setFamily(Q(ViewProperties->GetButtonFontName()));
        points = ViewProperties->GetButtonFontSize();
    }
    font.setPointSize(points);
    return font;
}

// Characters that start a number in a cell.
bool StartsNumber(const QString& text)
{
    return text.size() == 1 && (text[0].isDigit() || text[0] == '-' || text[0] == '.' || text[0] == ',');
}

} // namespace

// --- TSegmentTableModel ------------------------------------------------------

void TSegmentTableModel::SetRange(TRange* range)
{
    beginResetModel();
    table_.SetRange(range);
    endResetModel();
}

int TSegmentTableModel::rowCount(const QModelIndex& parent) const
{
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
    return orientation == Qt::Horizontal ? Q(table_.Title(section)) : QString::number(section + 1);
}

// --- TSegmentGrid ------------------------------------------------------------

void TSegmentGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (OnOpenEditor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        RunGuarded([this] { OnOpenEditor(nullptr); });
        return;
    }
    if (OnOpenEditor && StartsNumber(event->text())) {
        RunGuarded([this, event] { OnOpenEditor(event); });
        return;
    }
    QTableView::keyPressEvent(event);
}

// --- TSegmentEdit ------------------------------------------------------------

TSegmentEdit::TSegmentEdit(QWidget* parent) : QWidget(parent)
{
    setObjectName("SegmentEdit");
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
    grid_->setObjectName("sgSegm");
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grid_);

    model_ = new TSegmentTableModel(table_, this);
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setShowGrid(true);
    grid_->setWordWrap(false);
    grid_->setCornerButtonEnabled(false);
    for (QHeaderView* header : {grid_->horizontalHeader(), grid_->verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setMinimumSectionSize(1);
        header->setHighlightSections(false);
        header->setSectionsClickable(false);
    }
    const QColor fixed = ToQColor(kFixedColor);
    grid_->setStyleSheet(QString("QHeaderView::section, QTableCornerButton::section {"
                                 " background-color: %1; border: none;"
                                 " border-right: 1px solid #a0a0a0; border-bottom: 1px solid #a0a0a0; }")
                             .arg(fixed.name()));

    grid_->OnOpenEditor = [this](QKeyEvent* typed) {
        OpenEditor();
        if (typed && editor_) {
            // The character lands in the fresh editor as its first one.
            QKeyEvent again(typed->type(), typed->key(), typed->modifiers(), typed->text());
            QCoreApplication::sendEvent(editor_, &again);
        }
    };
    connect(grid_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { RunGuarded([this, index] { GridClicked(index); }); });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { OpenEditor(); }); });

    ApplyFonts();
}

void TSegmentEdit::SetRange(TRange* range)
{
    const bool sameRange = range == table_.Range();
    const QModelIndex before = grid_->currentIndex();
    const int row = before.isValid() ? before.row() : 0;
    const int column = before.isValid() ? before.column() : 0;
    model_->SetRange(range);
    if (ButtonFont() != grid_->font())
        ApplyFonts();
    if (model_->rowCount() > 0 && model_->columnCount() > 0) {
        const QModelIndex current = model_->index(std::min(row, model_->rowCount() - 1),
                                                  std::min(column, model_->columnCount() - 1));
        grid_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    }
    // An editor whose cell left the table would stand over nothing.
    if (editor_ && (!sameRange || editorSegment_ >= table_.SegmentCount()))
        editor_->Close(false);
}

int TSegmentEdit::CurrentSegment()
{
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.row() : 0;
}

int TSegmentEdit::CurrentColumn() const
{
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.column() : 0;
}

void TSegmentEdit::SetShown(bool shown)
{
    if (auto* cellar = qobject_cast<TCellar*>(parentWidget()))
        shown ? cellar->ShowEditor(this) : cellar->HideEditor(this);
    else
        setVisible(shown);
    if (shown)
        FocusGrid();
}

void TSegmentEdit::FocusGrid()
{
    if (isVisible())
        grid_->setFocus(Qt::OtherFocusReason);
}

void TSegmentEdit::ApplyFonts()
{
    const QFont font = ButtonFont();
    grid_->setFont(font);
    grid_->horizontalHeader()->setFont(font);
    grid_->verticalHeader()->setFont(font);
    const QFontMetrics metrics(font);
    const int rowHeight = metrics.height() + 6;
    grid_->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid_->horizontalHeader()->setFixedHeight(rowHeight);
    grid_->verticalHeader()->setFixedWidth(metrics.horizontalAdvance("HHH") + 6);
    grid_->horizontalHeader()->setDefaultSectionSize(metrics.horizontalAdvance("HHHHHHHHHH") + 6);
}

void TSegmentEdit::OpenEditor()
{
    if (editor_)
        return;
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return;
    TSegmentCellEditing cell = table_.Editing(current.row(), current.column());
    if (!cell.OnSetValue)
        return;
    grid_->scrollTo(current);
    if (KeypadWanted()) {
        TValueEditing keypad{std::move(cell.OnGetValue), std::move(cell.OnSetValue), std::move(cell.OnIncrement)};
        OpenKeypadOver(*grid_->viewport(), grid_->visualRect(current), keypad);
        return;
    }
    TInplacedEdit::TNumberEditing editing;
    editing.OnGetValue = std::move(cell.OnGetValue);
    editing.OnSetValue = std::move(cell.OnSetValue);
    editing.OnIncrement = std::move(cell.OnIncrement);
    editing.UseSuffixes = false;
    editing.DelayedIncrement = cell.DelayedIncrement;
    editing.BigValue = cell.BigValue;
    editorSegment_ = current.row();
    editor_ = TInplacedEdit::ForTableCell(grid_->viewport(), grid_->visualRect(current), std::move(editing));
    editor_->setObjectName("SegmentCellEditor");
    editor_->OnClosed = [this](TInplacedEdit* closed) {
        if (editor_ == closed)
            editor_ = nullptr;
    };
}

void TSegmentEdit::GridClicked(const QModelIndex& index)
{
    if (clicks_.Click(index.row(), index.column()) && !editor_)
        OpenEditor();
}

} // namespace zl
