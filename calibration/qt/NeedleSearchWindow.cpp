/*
 * Shows the spur search tool as a fixed-size dialog whose state lives in logic_. User actions go
 * from the controls to logic_, and its OnChange callback leads back to Refresh, which copies the
 * logic's state into the controls. Edited fields are committed when they lose the focus, through
 * eventFilter and CommitField. Showing the window calls the logic's Prepare and closing it calls
 * FormClose, with closing_ holding back commits in between.
 */
#include "calibration/qt/NeedleSearchWindow.h"

#include "platform/ExceptionGuard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace zl {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A rounded frame drawn around a group of controls.
class TEllipseBevel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The right and bottom edges come in by two pixels, so that the white copy shifted by one
        // still fits: in a 300-pixel-wide frame the grey line ends at 298 and the white one at
        // 299.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -2, -2);
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.drawRoundedRect(r, 10, 10);
        p.setPen(QPen(Qt::white, 1));
        p.drawRoundedRect(r.translated(1, 1), 10, 10);
    }
};

// The widths add up to 457 pixels. The grid is 478 wide, which leaves 21 for the frame and the
// vertical scroll bar; wider columns would be cut off, as horizontal scrolling is hidden.
constexpr int kColumnWidths[TNeedleSearch::kColumns] = {21, 75, 75, 75, 75, 46, 46, 44};
constexpr int kPanelWidths[4] = {130, 130, 140, 100};

struct FieldLabel {
    const char* name;
    const char* label;
};
// An entry's position is cast to TNeedleSearch::Field wherever a text is read or committed, so the
// order must follow that enum. The name becomes the edit's object name.
constexpr FieldLabel kFields[TNeedleSearch::FieldCount] = {
    {"FMinMemo", " Минимальная частота, МГц:"},
    {"FMaxMemo", " Максимальная частота, МГц:"},
    {"FilterMemo", " Полоса фильтра, Гц:"},
    {"NPointsMemo", " Точек на росчерк:"},
    {"NeedleNoiseRatioMemo", " Порог Игла / Шум, не менее, дБ:"},
    {"NeedleClearanceMemo", " Группировать иглы в полосе, МГц:"},
    {"MissPointsMemo", " Пропускать первые точки, шт:"},
};

} // namespace

// Places all controls at fixed pixel positions and connects them to logic_. The widgets are
// children of the dialog, so Qt deletes them with it.
TNeedleSearchWindow::TNeedleSearchWindow(INeedleSearchHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      logic_(host)
{
    setObjectName("NeedleSearchFrm");
    setWindowTitle(QStringLiteral("Поиск иголок и не синтезированных точек"));
    setFixedSize(kClientWidth, kClientHeight);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The form's small dialog font: six decimals fit the grid's columns.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // The same colour as kBackground, which is 0x00C8D4D8 in blue, green, red order: red 216,
    // green 212, blue 200.
    palette.setColor(QPalette::Window, QColor(216, 212, 200));
    setPalette(palette);

    grid_ = new QTableWidget(this);
    grid_->setObjectName("ResultGrid");
    grid_->setGeometry(6, 6, kClientWidth - 12, 196);
    grid_->setColumnCount(TNeedleSearch::kColumns);
    // Four-digit frequencies with six decimals fill a 75-pixel column.
    QFont gridFont = font();
    gridFont.setPixelSize(10);
    grid_->setFont(gridFont);
    grid_->setTextElideMode(Qt::ElideNone);
    grid_->horizontalHeader()->setFont(gridFont);
    grid_->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(18);
    grid_->horizontalHeader()->setFixedHeight(18);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Shown even for a short list, so that the room for the columns stays the same as results come
    // in.
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QStringList header;
    for (int c = 0; c < TNeedleSearch::kColumns; ++c) {
        grid_->setColumnWidth(c, kColumnWidths[c]);
        header << Q(TNeedleSearch::Header()[static_cast<size_t>(c)]);
    }
    grid_->setHorizontalHeaderLabels(header);
    // Reports rows the user selects; RefreshGrid blocks this signal while it changes the rows. Qt
    // does not support exceptions passing from a slot through its event loop, hence RunGuarded.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        RunGuarded([&] { logic_.SelectRow(row); });
    });

    auto* parameters = new TEllipseBevel(this);
    parameters->setObjectName("EllipseBevel1");
    parameters->setGeometry(6, 208, 300, 172);
    auto* heading = new QLabel(QStringLiteral("Параметры поиска"), this);
    heading->setGeometry(16, 212, 280, 18);
    heading->setAlignment(Qt::AlignCenter);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    for (int f = 0; f < TNeedleSearch::FieldCount; ++f) {
        // Rows are 20 pixels apart: the seventh starts at 352 and ends at 370, inside the frame
        // that ends at 380.
        const int top = 232 + 20 * f;
        auto* label = new QLabel(QString::fromUtf8(kFields[f].label), this);
        label->setGeometry(12, top, 216, 18);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(kFields[f].name);
        edit->setGeometry(230, top, 68, 18);
        edit->setMaxLength(8);
        edit->setAlignment(Qt::AlignRight);
        // Lets eventFilter see the edit gain and lose the focus, which is what commits a field.
        edit->installEventFilter(this);
        fields_[static_cast<size_t>(f)] = edit;
    }

    auto* commands = new TEllipseBevel(this);
    commands->setObjectName("EllipseBevel2");
    commands->setGeometry(312, 208, kClientWidth - 318, 172);
    auto* group = new QGroupBox(QStringLiteral(" Источник "), this);
    group->setObjectName("GroupBox2");
    group->setGeometry(322, 214, 152, 62);
    source_ = new QButtonGroup(this);
    const char* names[4] = {"rbAbsA", "rbAbsB", "rbS11", "rbS21"};
    const char* captions[4] = {"Abs A", "Abs B", "S11", "S21"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(captions[i]), group);
        button->setObjectName(names[i]);
        // Two by two: button 3 goes to the second column and second row, at 80, 36 within the
        // group.
        button->setGeometry(8 + (i % 2) * 72, 16 + (i / 2) * 20, 68, 18);
        // The id is cast straight to TNeedleSearch::Source, so names and captions must follow the
        // order of that enum.
        source_->addButton(button, i);
    }
    // idClicked comes from clicks and not from setChecked, so Refresh does not trigger it.
    connect(source_, &QButtonGroup::idClicked, this,
            [this](int id) { logic_.SearchSource = static_cast<TNeedleSearch::Source>(id); });

    random_ = new QCheckBox(QStringLiteral("Случайный поиск"), this);
    random_->setObjectName("cbRandomSearch");
    random_->setGeometry(324, 280, 150, 18);
    // Unlike idClicked, toggled also fires when Refresh changes the box; it then writes back the
    // value just read from the logic.
    connect(random_, &QCheckBox::toggled, this, [this](bool on) { logic_.RandomSearch = on; });
    calibration_ = new QCheckBox(QStringLiteral("Калибровка (5 мин)"), this);
    calibration_->setObjectName("cbUseTimerToCal");
    calibration_->setGeometry(324, 300, 150, 18);
    connect(calibration_, &QCheckBox::toggled, this, [this](bool on) { logic_.UseTimerToCal = on; });

    auto makeButton = [this](const char* name, const QString& caption, int left, int top) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setGeometry(left, top, 72, 24);
        // Keeps Enter from pressing a button by default, because the window uses that key to move
        // to the next control.
        button->setAutoDefault(false);
        // A mouse click on the button does not take the focus, so the field being edited gets no
        // FocusOut from it.
        button->setFocusPolicy(Qt::TabFocus);
        return button;
    };
    start_ = makeButton("btStart", QStringLiteral("Старт"), 324, 324);
    pause_ = makeButton("btPause", QStringLiteral("Пауза"), 402, 324);
    close_ = makeButton("btClose", QStringLiteral("Закрыть"), 363, 352);
    connect(start_, &QPushButton::clicked, this, [this] { RunGuarded([this] { logic_.StartClick(); }); });
    connect(pause_, &QPushButton::clicked, this, [this] { RunGuarded([this] { logic_.PauseClick(); }); });
    // The logic hears of the click first; close() then goes through closeEvent, which calls
    // FormClose as well.
    connect(close_, &QPushButton::clicked, this, [this] {
        RunGuarded([this] { logic_.CloseClick(); });
        close();
    });

    for (size_t i = 0; i < panels_.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        int left = 0;
        for (size_t k = 0; k < i; ++k)
            left += kPanelWidths[k];
        // The last panel takes whatever width remains: 490 - (130 + 130 + 140) = 90 pixels.
        const int width = i + 1 == panels_.size() ? kClientWidth - left : kPanelWidths[i];
        panel->setGeometry(left, kClientHeight - 20, width, 20);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        QFont panelFont = font();
        panelFont.setPixelSize(10);
        panel->setFont(panelFont);
        if (i + 1 == panels_.size())
            panel->setAlignment(Qt::AlignCenter);
        panels_[i] = panel;
    }
    // Set only now that every control exists, because Refresh uses all of them.
    logic_.OnChange = [this] { Refresh(); };
    Refresh();
}

// exec() runs its own event loop and returns only when the dialog has been closed.
void TNeedleSearchWindow::ShowModal() { exec(); }

void TNeedleSearchWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Reset at each show, so that a window opened again after a close commits its fields as
    // before.
    closing_ = false;
    RunGuarded([this] { logic_.Prepare(); });
}

void TNeedleSearchWindow::closeEvent(QCloseEvent* event)
{
    // Set before anything else: hiding the window takes the focus from the current field, and
    // eventFilter must not commit it or pull the focus back then.
    closing_ = true;
    RunGuarded([this] { logic_.FormClose(); });
    QDialog::closeEvent(event);
}

void TNeedleSearchWindow::Refresh()
{
    for (int f = 0; f < TNeedleSearch::FieldCount; ++f) {
        QLineEdit* edit = fields_[static_cast<size_t>(f)];
        const QString text = Q(logic_.FieldText(static_cast<TNeedleSearch::Field>(f)));
        // Setting the text moves the cursor and drops the selection, so an edit that already shows
        // the right text is left alone.
        if (edit->text() != text)
            edit->setText(text);
    }
    for (size_t i = 0; i < panels_.size(); ++i)
        panels_[i]->setText(Q(logic_.Panels[i]));
    start_->setText(Q(logic_.StartCaption));
    random_->setChecked(logic_.RandomSearch);
    calibration_->setChecked(logic_.UseTimerToCal);
    // button() gives null for an id that is not in the group. Checking one button unchecks the
    // others, as the group is exclusive.
    if (QAbstractButton* button = source_->button(logic_.SearchSource))
        button->setChecked(true);
    RefreshGrid();
}

// Writes only rows that are new, taking those already shown as unchanged. With 3 results shown the
// grid has 4 rows; when 5 have come, wanted is 6 and from is 3, so the formerly empty row and the
// two after it are filled. A shorter or empty list clears the grid and starts from row 0.
void TNeedleSearchWindow::RefreshGrid()
{
    const auto& rows = logic_.Rows;
    // One row more than there are results: the last stays empty.
    const int wanted = static_cast<int>(rows.size()) + 1;
    // Without this, changing the row count could move the current cell and reach logic_.SelectRow
    // as if the user had chosen a row.
    const QSignalBlocker block(grid_);
    if (grid_->rowCount() > wanted || wanted == 1)
        grid_->setRowCount(0);
    const int from = std::max(0, grid_->rowCount() - 1);
    grid_->setRowCount(wanted);
    for (int r = from; r < wanted; ++r)
        for (int c = 0; c < TNeedleSearch::kColumns; ++c) {
            const QString text = r < static_cast<int>(rows.size())
                ? Q(rows[static_cast<size_t>(r)][static_cast<size_t>(c)]) : QString();
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(c == 0 ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignRight | Qt::AlignVCenter));
            // The table takes ownership of the item and deletes the one it replaces.
            grid_->setItem(r, c, item);
        }
}

// Finds a field by its edit's address; -1 for any other object, which callers take as "not a
// field".
int TNeedleSearchWindow::FieldOf(QObject* object) const
{
    for (size_t f = 0; f < fields_.size(); ++f)
        if (fields_[f] == object)
            return static_cast<int>(f);
    return -1;
}

bool TNeedleSearchWindow::CommitField(int field)
{
    QLineEdit* edit = fields_[static_cast<size_t>(field)];
    bool ok = false;
    RunGuarded([&] {
        ok = logic_.CommitField(static_cast<TNeedleSearch::Field>(field), edit->text().toStdString());
    });
    // A refused text is replaced by the value the logic still holds.
    if (!ok)
        edit->setText(Q(logic_.FieldText(static_cast<TNeedleSearch::Field>(field))));
    return ok;
}

bool TNeedleSearchWindow::eventFilter(QObject* watched, QEvent* event)
{
    const int field = FieldOf(watched);
    if (field >= 0) {
        auto* edit = fields_[static_cast<size_t>(field)];
        if (event->type() == QEvent::FocusIn) {
            // Everything is selected on entry, so that typing replaces the old value.
            edit->selectAll();
        } else if (event->type() == QEvent::FocusOut && !closing_) {
            // A text that is no number is undone, and the field keeps the focus.
            if (!CommitField(field) && isVisible())
                edit->setFocus();
        }
    }
    // Focus events are only observed here; passing them to the base class lets the edit handle
    // them too.
    return QDialog::eventFilter(watched, event);
}

void TNeedleSearchWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Moving on commits the field.
        focusNextChild();
        return;
    // QDialog would close on Escape. Here the key only undoes uncommitted typing in the focused
    // field, and the window stays open.
    case Qt::Key_Escape: {
        const int field = FieldOf(focusWidget());
        if (field >= 0)
            fields_[static_cast<size_t>(field)]->setText(
                Q(logic_.FieldText(static_cast<TNeedleSearch::Field>(field))));
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace zl
