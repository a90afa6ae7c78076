/*
 * Builds the synthesizer's settings dialog in code and moves values between its controls and the
 * synthesizer. The object name of each control is the key that ties everything together: a form of
 * texts and checks is taken from the synthesizer and spread over the controls by name, and on
 * applying, the controls are gathered into such a form and handed back. Two maps support this: one
 * keeps the texts last loaded, for undoing an edit, the other says how an error message names a
 * field. The controls must all exist before the first load.
 */
#include "ui/qt/SynthesizerDialog.h"

#include "acquisition/SynthesizerForm.h"
#include "acquisition/SynthesizerZL2650.h"
#include "display/LangModule.h"
#include "display/qt/FormFont.h"
#include "platform/UiServices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

namespace zl {

namespace {

// One edit to be made: `name` becomes its object name and its key in the form, `caption` the label
// beside it. Both pointers are only borrowed while the box is being built.
struct Labelled {
    const char* name;
    const char* caption;
};

// Widths in pixels: the first for ordinary number edits, the second for the four-character
// register codes.
constexpr int kEditWidth = 56;
constexpr int kCodeWidth = 44;

// A box's grid, tight: the dialog has many rows.
QGridLayout* Grid(QGroupBox* box)
{
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setSpacing(3);
    return grid;
}

// A column of boxes in a cell of the dialog's grid, kept at the top.
QVBoxLayout* Column(QGridLayout* grid, int row, int column)
{
    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(4);
    grid->addLayout(boxes, row, column);
    // The grid can align only a layout it already holds, so this must follow addLayout.
    grid->setAlignment(boxes, Qt::AlignTop);
    return boxes;
}

// How a message names a field: its caption and its box's title, as the dialog shows them.
std::string FieldName(const QString& caption, const QString& group)
{
    // Box titles are padded with spaces for looks, " ЦАП " for one; trimming keeps the padding out
    // of the quotes.
    const std::string c = caption.trimmed().toStdString();
    const std::string g = group.trimmed().toStdString();
    return UseEnglishTexts() ? "the field \"" + c + "\" of \"" + g + "\"" : "поле «" + c + "» группы «" + g + "»";
}

// A box of rows of captioned edits; each edit's name for messages goes to `fields`.
QGroupBox* EditRows(QWidget* parent, const char* title, const std::vector<std::vector<Labelled>>& rows,
                    std::map<std::string, std::string>& fields, int maxLength = 0)
{
    // The edits become children of the box, and the box of `parent`, so findChild on the dialog
    // reaches them all.
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    auto* grid = Grid(box);
    for (size_t row = 0; row < rows.size(); ++row) {
        // Label and edit take turns along a row: a row of two entries, such as "I" and "J", fills
        // columns 0 to 3.
        int column = 0;
        for (const Labelled& e : rows[row]) {
            fields[e.name] = FieldName(QString::fromUtf8(e.caption), box->title());
            grid->addWidget(new QLabel(QString::fromUtf8(e.caption), box), static_cast<int>(row), column++);
            auto* edit = new QLineEdit(box);
            edit->setObjectName(e.name);
            // Zero means no limit of our own; QLineEdit then keeps its default one.
            if (maxLength > 0)
                edit->setMaxLength(maxLength);
            edit->setFixedWidth(kEditWidth);
            grid->addWidget(edit, static_cast<int>(row), column++);
        }
    }
    return box;
}

// A box of captioned edits, one per row.
QGroupBox* EditGroup(QWidget* parent, const char* title, std::initializer_list<Labelled> edits,
                     std::map<std::string, std::string>& fields, int maxLength = 0)
{
    // Each edit becomes a row of its own, so labels fall in column 0 and edits in column 1.
    std::vector<std::vector<Labelled>> rows;
    for (const Labelled& e : edits)
        rows.push_back({e});
    return EditRows(parent, title, rows, fields, maxLength);
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(name);
    return box;
}

// One synthesizer loop: six register edits under their labels and a check box below. `suffix`
// tells the four loops apart in the object names: with "NBS" the first edit is "M31_Edit_NBS".
// These edits are not entered in the map of field names, so an error message about one gives only
// its text.
QGroupBox* LoopGroup(QWidget* parent, const char* title, const char* suffix)
{
    const std::string s = suffix;
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    auto* grid = Grid(box);
    // The label shown, the start of the object name, and the number of characters the edit
    // accepts.
    const struct {
        const char* label;
        const char* prefix;
        int length;
    } fields[] = {{"M3:1", "M31_Edit_", 3}, {"U3", "U3_Edit_", 1},   {"U5", "U5_Edit_", 1},
                  {"CP3:0", "CP30_Edit_", 4}, {"T1", "T1_Edit_", 1}, {"T8:5", "T85_Edit_", 4}};
    int column = 0;
    for (const auto& f : fields) {
        grid->addWidget(new QLabel(f.label, box), 0, column);
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QString::fromStdString(f.prefix + s));
        edit->setMaxLength(f.length);
        // Grows with the length: 22 pixels for one character, 42 for three, 52 for four.
        edit->setFixedWidth(12 + 10 * f.length);
        // M3:1 is for display only, yet Enter still collects its text with the rest.
        edit->setReadOnly(std::string(f.prefix) == "M31_Edit_");
        grid->addWidget(edit, 1, column++);
    }
    // After the loop `column` is 6, so the check box spans all the register edits.
    grid->addWidget(Check(box, ("cbTableCurrent" + s).c_str(), "CPx из таблицы"), 2, 0, 1, column);
    return box;
}

} // namespace

// Builds the boxes column by column, then the needle tests and buttons, and loads the values last.
// `synth` is kept by reference and `ui` by pointer, so both must outlive the dialog.
TSynthesizerDialog::TSynthesizerDialog(TSynthesizerZL2650& synth, UiServices* ui, QWidget* parent)
    : QDialog(parent), synth_(synth), ui_(ui)
{
    setObjectName("SynthesizerZL2650");
    setWindowTitle(QString::fromUtf8("Параметры синтезаторов, модель ZL2650"));
    // The main window's font: the dialog keeps its size whatever the desktop's font.
    setFont(FormFont());
    auto* grid = new QGridLayout(this);
    grid->setSpacing(4);

    // Four columns over the needle tests and the buttons: the dialog fits a 1024 x 768 screen.
    auto* column0 = Column(grid, 0, 0);
    // The units are designed with Latin names; the Russian interface gives them in Russian.
    auto* synthesis = EditGroup(this, " Параметры синтеза ",
                                {{"edIFAccuracy", PickText("Точность ПЧ1, Hz", "Точность ПЧ1, Гц")},
                                 {"edMinStep", PickText("Мин шаг сетки, Hz", "Мин шаг сетки, Гц")},
                                 {"edReferenceFreq", PickText("Опорная част., MHz", "Опорная част., МГц")},
                                 {"edIntermediateFreq", PickText("Значение ПЧ, MHz", "Значение ПЧ, МГц")},
                                 {"edMinFrequency", PickText("Мин.частота, MHz", "Мин.частота, МГц")},
                                 {"edMaxFrequency", PickText("Макс.частота, MHz", "Макс.частота, МГц")}},
                                fields_);
    // These two are shown but cannot be edited. Being disabled does not leave them out of the form
    // that Enter gathers.
    synthesis->findChild<QLineEdit*>("edReferenceFreq")->setEnabled(false);
    synthesis->findChild<QLineEdit*>("edIntermediateFreq")->setEnabled(false);
    column0->addWidget(synthesis);
    column0->addWidget(EditGroup(this, " Задержки ",
                                 {{"edMeasureDelay", "Измерения, мкс"},
                                  {"edBackScanDelay", "Обратный ход, мкс"},
                                  {"edSwitchDelay", "Коммутация, мкс"}},
                                 fields_));

    auto* shifts = new QGroupBox(QString::fromUtf8(" Сдвиг [0.3-:-600], [600-:-1300] МГц "), this);
    auto* shiftGrid = Grid(shifts);
    shiftGrid->addWidget(new QLabel(QString::fromUtf8("Сигнал"), shifts), 0, 0);
    shiftGrid->addWidget(new QLabel(QString::fromUtf8("Гетеродин"), shifts), 0, 1);
    // First index is the band, second the shifted signal: [1][0] is "edSignalShift2", captioned
    // "Сигнал [600-:-1300]". The captions below must keep the same order.
    const char* shiftNames[2][2] = {{"edSignalShift1", "edHeterShift1"}, {"edSignalShift2", "edHeterShift2"}};
    // The columns say what is shifted, the rows in which band.
    const char* shiftCaptions[2][2] = {{"Сигнал [0.3-:-600]", "Гетеродин [0.3-:-600]"},
                                       {"Сигнал [600-:-1300]", "Гетеродин [600-:-1300]"}};
    // Row 0 of the grid holds the column headings, hence row + 1 below.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            auto* edit = new QLineEdit(shifts);
            edit->setObjectName(shiftNames[row][column]);
            edit->setMinimumWidth(kEditWidth);
            // These edits have no label of their own, so the message needs the longer caption with
            // the band in it.
            fields_[shiftNames[row][column]] =
                FieldName(QString::fromUtf8(shiftCaptions[row][column]), shifts->title());
            shiftGrid->addWidget(edit, row + 1, column);
        }
    column0->addWidget(shifts);

    auto* column1 = Column(grid, 0, 1);
    column1->addWidget(EditGroup(this, " ЦАП ",
                                 {{"EditConstantCode", " Конст"}, {"EditUpCode", " Макс"}, {"EditDownCode", " Мин"}},
                                 fields_, 5));
    auto* dac = new QGroupBox(QString::fromUtf8(" Управление ЦАП-ом "), this);
    auto* dacColumn = Grid(dac);
    // Paired by index with the names from DacModeRadioNames, so the order must match and that list
    // must not grow beyond these six captions.
    const char* dacCaptions[] = {"Стандартная калибровка", "Константа",           "Меандр ЦАП-ом",
                                 "Пила ЦАП-ом",            "Меандр Аттенюатором", "Пила Аттенюатором"};
    const auto& radios = DacModeRadioNames();
    for (size_t i = 0; i < radios.size(); ++i) {
        // Radio buttons with the same parent exclude one another, so all the modes must be
        // children of this one box.
        auto* radio = new QRadioButton(QString::fromUtf8(dacCaptions[i]), dac);
        radio->setObjectName(QString::fromStdString(radios[i]));
        dacColumn->addWidget(radio, static_cast<int>(i), 0);
    }
    column1->addWidget(dac);
    auto* attenuator = new QGroupBox(QString::fromUtf8(" Аттенюатор "), this);
    auto* attColumn = Grid(attenuator);
    attColumn->addWidget(Check(attenuator, "cbA1", "A1 (16dB) "), 0, 0);
    attColumn->addWidget(Check(attenuator, "cbA2", "A2 (32dB) "), 1, 0);
    attColumn->addWidget(Check(attenuator, "cbA3", "A3 (  8dB) "), 2, 0);
    column1->addWidget(attenuator);

    auto* column2 = Column(grid, 0, 2);
    column2->addWidget(LoopGroup(this, " ADF4154 NBS (Low) ", "NBS"));
    column2->addWidget(LoopGroup(this, " ADF4154 WBS (High) ", "WBS"));
    column2->addWidget(LoopGroup(this, " ADF4154 NBH (Low) ", "NBH"));
    column2->addWidget(LoopGroup(this, " ADF4154 WBH (High) ", "WBH"));

    auto* column3 = Column(grid, 0, 3);
    auto* currents = new QGroupBox(QString::fromUtf8(" Регистры CP3:0 от частоты "), this);
    auto* currentGrid = Grid(currents);
    currentGrid->addWidget(new QLabel("(Low)", currents), 0, 1);
    currentGrid->addWidget(new QLabel("(High)", currents), 0, 3);
    // The low band's nine registers in the first column, the high band's six in the second.
    for (int i = 0; i < 15; ++i) {
        // `from` is the lower edge in tenths of a GHz. For i = 0 it is 14: label "1.4 - 1.5ГГц",
        // row 1, edit "Curent1415". For i = 9 it is 23: the second pair of columns begins, again
        // at row 1, since 9 - 8 = 1.
        const int from = 14 + i;
        const int row = i < 9 ? i + 1 : i - 8;
        const int column = i < 9 ? 0 : 2;
        currentGrid->addWidget(
            new QLabel(QString::fromUtf8("%1.%2 - %3.%4ГГц  ").arg(from / 10).arg(from % 10).arg((from + 1) / 10).arg(
                           (from + 1) % 10),
                       currents),
            row, column);
        auto* edit = new QLineEdit(currents);
        edit->setObjectName(QString("Curent%1%2").arg(from).arg(from + 1));
        edit->setMaxLength(4);
        edit->setFixedWidth(kCodeWidth);
        currentGrid->addWidget(edit, row, column + 1);
    }
    column3->addWidget(currents);
    column3->addWidget(Check(this, "cbMirrorIF2", "Зеркальная ПЧ2"));
    column3->addWidget(Check(this, "cbLowerLO", "Нижний гетеродин"));

    // The needle tests side by side under the columns, their short fields in pairs.
    auto* needles = new QHBoxLayout;
    needles->setSpacing(4);
    // Makes one needle test box and adds its off switch. The number goes into both the title and
    // the check box's name, "cbOff1" to "cbOff4".
    auto needleGroup = [this, needles](int number, const std::vector<std::vector<Labelled>>& rows) {
        const std::string suffix = std::to_string(number);
        auto* box = EditRows(this, (" Алгоритм обнаружения игл №" + suffix + " ").c_str(), rows, fields_);
        // The cast relies on EditRows giving its box a QGridLayout, through Grid.
        auto* layout = static_cast<QGridLayout*>(box->layout());
        layout->setHorizontalSpacing(6);
        // rowCount() is read before the check box goes in, so it lands in the first free row: row
        // 2 for the first test, which has two rows of edits.
        layout->addWidget(Check(box, ("cbOff" + suffix).c_str(), "Отключить"), layout->rowCount(), 0, 1, 4);
        // Column 4 stays empty and takes the spare width, which keeps the short fields together at
        // the left.
        layout->setColumnStretch(4, 1);
        needles->addWidget(box, 1, Qt::AlignTop);
    };
    needleGroup(1, {{{"edClr1", "Допуск, МГц"}}, {{"edI1", "I"}, {"edJ1", "J"}}});
    needleGroup(2, {{{"edClr21", "Доп. 1, МГц"}},
                    {{"edClr22", "Доп. 2, МГц"}},
                    {{"edClr23", "Доп. 3, МГц"}},
                    {{"edI2", "I"}, {"edJ2", "J"}}});
    needleGroup(3, {{{"edClr3", "Допуск, МГц"}}, {{"edA3", "A"}}, {{"edN3", "N"}, {"edM3", "M"}}});
    needleGroup(4, {{{"edClr4", "Допуск, МГц"}},
                    {{"edB4", "B, МГц"}},
                    {{"edN4", "N"}, {"edM4", "M"}},
                    {{"edNN4", "NN"}, {"edMM4", "MM"}},
                    {{"edMN1", "MN1"}, {"edMN2", "MN2"}}});
    grid->addLayout(needles, 1, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(name);
        // Otherwise Enter on a focused button would click it before the dialog's keyPressEvent
        // could move the focus on.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    connect(button("btInit", "Начальные"), &QPushButton::clicked, this, [this] { Defaults(); });
    connect(button("btEnter", "Применить"), &QPushButton::clicked, this, [this] { Enter(); });
    // Closes without gathering the form, so edits made in the controls are dropped.
    connect(button("btAbort", "Отменить"), &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    grid->addLayout(buttons, 2, 0, 1, 4);

    // Must come after all the boxes: a control made later would not be found and would stay blank.
    LoadControls();
    if (auto* first = findChild<QLineEdit*>("edIFAccuracy"))
        first->setFocus();
}

// Names in the form that have no control here are passed over. Used on opening and again after the
// defaults are set.
void TSynthesizerDialog::LoadControls()
{
    const TSynthesizerForm form = SynthesizerFormOf(synth_);
    // Taken whole, so Escape goes back to the text of the latest load, not to the previous
    // keystroke.
    shown_ = form.Texts;
    for (const auto& [name, text] : form.Texts)
        if (auto* edit = findChild<QLineEdit*>(QString::fromStdString(name)))
            edit->setText(QString::fromStdString(text));
    // Check boxes and radio buttons alike. A radio button that is on ignores `false` until another
    // of its box is turned on, so the order does not matter as long as one mode is true.
    for (const auto& [name, on] : form.Checks)
        if (auto* button = findChild<QAbstractButton*>(QString::fromStdString(name)))
            button->setChecked(on);
}

// Gathers the whole form, whatever was changed, and closes only if the synthesizer accepts it. On
// a refusal the texts stay as typed, so the user can correct them.
void TSynthesizerDialog::Enter()
{
    TSynthesizerForm form;
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        form.Texts[edit->objectName().toStdString()] = edit->text().toStdString();
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        if (button->isCheckable())
            form.Checks[button->objectName().toStdString()] = button->isChecked();
    // The result is the name of the refused field, or empty when all went well.
    const std::string bad = ApplySynthesizerForm(form, synth_);
    if (bad.empty()) {
        done(QDialog::Accepted);
        return;
    }
    if (ui_) {
        // Adds the place when it is known. With "abc" refused in "edI1", the English text is:
        // "abc" is not a valid number in the field "I" of "Алгоритм обнаружения игл №1".
        const auto field = fields_.find(bad);
        const bool english = UseEnglishTexts();
        std::string text = english ? "\"" + form.Texts[bad] + "\" is not a valid number"
                                   : "«" + form.Texts[bad] + "» — недопустимое число";
        if (field != fields_.end())
            text += (english ? " in " : " в ") + field->second;
        ui_->ShowMessage(
            MessageBoxRequest{PickText("Error!", "Ошибка!"), text, MessageIcon::Error, {MessageButton::Ok}});
    }
    // Done even without `ui_`: the focus is then the only sign of which field was refused.
    if (auto* edit = findChild<QLineEdit*>(QString::fromStdString(bad)))
        edit->setFocus();
}

void TSynthesizerDialog::Defaults()
{
    // The defaults are the settings at once, even when the dialog is then cancelled.
    synth_.SetSynthDefaults();
    // Refreshes the undo texts as well, so Escape now returns to the defaults.
    LoadControls();
}

void TSynthesizerDialog::UndoFocusedEdit()
{
    // Null when the focus is on a button or a check box, or nowhere; Escape then does nothing.
    auto* edit = qobject_cast<QLineEdit*>(focusWidget());
    if (!edit || edit->isReadOnly())
        return;
    auto it = shown_.find(edit->objectName().toStdString());
    if (it != shown_.end())
        edit->setText(QString::fromStdString(it->second));
}

// Gets the keys that the focused control did not use itself.
void TSynthesizerDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        UndoFocusedEdit();
        // Returning here keeps the key from QDialog, which would reject the dialog on Escape.
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Follows the tab order, and also keeps QDialog from pressing a default button.
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace zl
