#include "ui/qt/LimitEdit.h"

#include "display/FontInstaller.h"
#include "display/KeypadOpener.h"
#include "display/ViewProperties.h"
#include "display/qt/Border.h"
#include "display/qt/KeypadOpening.h"
#include "display/qt/QtColor.h"
#include "platform/ExceptionGuard.h"
#include "ui/qt/Cellar.h"
#include "ui/qt/SegmentEdit.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace zl {

namespace {

constexpr TColor kFixedColor = 13161688;
constexpr TColor kWindowText = 0x000000;
constexpr TColor kWhite = 0xFFFFFF;

QString Q(const std::string& text) { return QString::fromStdString(text); }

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

} // namespace

// --- TLimitTableModel --------------------------------------------------------

void TLimitTableModel::SetMeasurement(TMeasurement* trace)
{
    beginResetModel();
    table_.SetMeasurement(trace);
    endResetModel();
}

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

TLimitEdit::TLimitEdit(TLimitTableKind kind, QWidget* parent) : QWidget(parent), table_(kind)
{
    const bool limit = kind == TLimitTableKind::Limit;
    setObjectName(limit ? "LimitEdit" : "RippleEdit");
    auto* outer = new TBorder(this);
    outer->setObjectName("OutterBorder");
    outer->SetColor(kFixedColor);
    auto* inner = new TBorder(outer);
    inner->setObjectName("InnerBorder");
    inner->SetColor(kFixedColor);
    inner->SetBorderDirection(TBorderDirection::bdDown);
    for (auto [host, child, margin] : {std::tuple<QWidget*, QWidget*, int>{this, outer, 0}, {outer, inner, 2}}) {
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(margin, margin, margin, margin);
        layout->addWidget(child);
    }

    grid_ = new TSegmentGrid(inner);
    grid_->setObjectName(limit ? "sgLimit" : "sgRipple");
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grid_);

    model_ = new TLimitTableModel(table_, this);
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
    grid_->setStyleSheet(QString("QHeaderView::section, QTableCornerButton::section {"
                                 " background-color: %1; border: none;"
                                 " border-right: 1px solid #a0a0a0; border-bottom: 1px solid #a0a0a0; }")
                             .arg(ToQColor(kFixedColor).name()));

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
    SetMeasurement(nullptr);
}

void TLimitEdit::SetMeasurement(TMeasurement* trace)
{
    const bool sameTrace = trace == table_.Measurement();
    const QModelIndex before = grid_->currentIndex();
    const int row = before.isValid() ? before.row() : 0;
    const int column = before.isValid() ? before.column() : 0;
    model_->SetMeasurement(trace);
    if (ButtonFont() != grid_->font())
        ApplyFonts();
    const QModelIndex current =
        model_->index(std::min(row, model_->rowCount() - 1), std::min(column, model_->columnCount() - 1));
    grid_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    // An editor whose segment left the table would write into nothing.
    if (editor_ && (!sameTrace || editorSegment_ >= table_.SegmentCount()))
        editor_->Close(false);
}

int TLimitEdit::CurrentSegment()
{
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.row() : 0;
}

int TLimitEdit::CurrentColumn() const
{
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.column() : 0;
}

void TLimitEdit::SetShown(bool shown)
{
    if (auto* cellar = qobject_cast<TCellar*>(parentWidget()))
        shown ? cellar->ShowEditor(this) : cellar->HideEditor(this);
    else
        setVisible(shown);
    if (shown)
        FocusGrid();
}

void TLimitEdit::FocusGrid()
{
    if (isVisible())
        grid_->setFocus(Qt::OtherFocusReason);
}

void TLimitEdit::ApplyFonts()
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
    const int middle = metrics.horizontalAdvance("HHHHHHHHHHHHHH") + 6;
    grid_->horizontalHeader()->setDefaultSectionSize(middle);
    grid_->horizontalHeader()->resizeSection(table_.TypeColumn(), metrics.horizontalAdvance("HHHHH") + 6);
}

void TLimitEdit::OpenEditor()
{
    if (editor_ || pickList_)
        return;
    const QModelIndex before = grid_->currentIndex();
    if (!before.isValid())
        return;
    const int row = before.row();
    const int column = before.column();
    // The blank row becomes a segment first; the refresh rebuilds the grid.
    const int count = table_.SegmentCount();
    if (!table_.EnsureSegment(row))
        return;
    if (table_.SegmentCount() != count)
        model_->SetMeasurement(table_.Measurement());
    const QModelIndex current = model_->index(row, column);
    grid_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    TLimitCellEditing editing = table_.Editing(row, column);
    grid_->scrollTo(current);
    const QRect cell = grid_->visualRect(current);
    editorSegment_ = row;
    if (editing.IsPickList()) {
        pickList_ = new TInplacedListBox(grid_->viewport(), cell.left(), cell.bottom() + 1, kWhite, kWindowText,
                                         std::move(editing.OnSelect));
        pickList_->setObjectName("LimitTypeList");
        pickList_->setFont(grid_->font());
        for (const std::string& item : editing.Items)
            pickList_->AddString(Q(item));
        if (editing.Selected >= 0 && editing.Selected < pickList_->count())
            pickList_->setCurrentRow(editing.Selected);
        return;
    }
    if (editing.OnSetValue)
        OpenNumberEditor(cell, std::move(editing));
}

void TLimitEdit::OpenNumberEditor(const QRect& cell, TLimitCellEditing editing)
{
    if (KeypadWanted()) {
        const TValueEditing keypad{std::move(editing.OnGetValue), std::move(editing.OnSetValue),
                                   std::move(editing.OnIncrement)};
        OpenKeypadOver(*grid_->viewport(), cell, keypad);
        return;
    }
    TInplacedEdit::TNumberEditing number;
    number.OnGetValue = std::move(editing.OnGetValue);
    number.OnSetValue = std::move(editing.OnSetValue);
    number.OnIncrement = std::move(editing.OnIncrement);
    number.UseSuffixes = false;
    number.DelayedIncrement = false;
    number.BigValue = editing.BigValue;
    editor_ = TInplacedEdit::ForTableCell(grid_->viewport(), cell, std::move(number));
    editor_->setObjectName("LimitCellEditor");
    editor_->OnClosed = [this](TInplacedEdit* closed) {
        if (editor_ == closed)
            editor_ = nullptr;
    };
}

void TLimitEdit::GridClicked(const QModelIndex& index)
{
    const bool again = index.row() == lastClickRow_ && index.column() == lastClickColumn_;
    lastClickRow_ = index.row();
    lastClickColumn_ = index.column();
    if (again && !editor_ && !pickList_)
        OpenEditor();
}

} // namespace zl
