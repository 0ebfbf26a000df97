/*
 * Lets the operator complete a certificate record, checks the values as they are typed and writes
 * them back on saving. A control's object name is "c" plus the field name, and that name is how
 * LoadRecord and ShownText find it. LoadRecord fills the controls and locks what the record
 * already holds; later edits run the Recompute methods, which fill derived labels and colour
 * failed checks but never prevent saving. The record keeps its old contents until StoreRecord
 * runs, so comments too are edited in a copy. changed_ governs both the save button and the
 * question on closing.
 */
#include "EditVU45.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include "accesswin/Comments.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "cert/EditorFields.h"
#include "cert/FieldRules.h"
#include "cert/PressTable.h"
#include "cert/Pressing.h"
#include "deskcore/EditorRules.h"
#include "journal/VU45Proxy.h"
#include "ui/MessageBox.h"

namespace desk {
namespace {

// Both directions go through UTF-8, so Cyrillic text survives the round trip.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// A value the journal already holds: light grey, and it cannot be typed over.
const char* const LockedStyle = "background-color: rgb(230, 230, 230)";

// Red text for a failed check; a locked edit keeps its grey.
void Colour(QWidget* w, bool ok) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    // setStyleSheet replaces the whole sheet, so the grey of a locked edit must be put in again
    // each time. For an unlocked edit or a label that passes, the sheet becomes empty and the
    // default look returns.
    const QString locked = edit && edit->isReadOnly() ? QString(LockedStyle) + "; " : QString();
    w->setStyleSheet(locked + (ok ? QString() : QString("color: red")));
}

QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(text, parent); }

// No selection gives nullopt, which the cert functions can tell from an item whose text is empty.
std::optional<std::string> Chosen(const QComboBox* combo) {
    if (combo->currentIndex() < 0)
        return std::nullopt;
    return S(combo->currentText());
}

}  // namespace

TfrmEditor::TfrmEditor(const app::TVoktSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName("frmEditor");
    setWindowTitle(EditorCaption);
    setAccessibleName(EditorCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    // Must come before SetChanged, which uses btnSave.
    BuildControls();
    comments_.SetHandler([this](journal::TComment&, int) { SetChanged(true); });
    SetChanged(false);
}

// The handler captures this, so it is dropped before the members go and no late comment change can
// reach a half-destroyed dialog.
TfrmEditor::~TfrmEditor() { comments_.SetHandler(nullptr); }

void TfrmEditor::BuildControls() {
    auto* grid = new QGridLayout(this);
    grid->addWidget(BuildTrainGroup(), 0, 0);
    grid->addWidget(BuildTable(), 0, 1);
    grid->addWidget(BuildIdentification(), 0, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The button is made after the three groups. Until then SetChanged must not run, which is why
    // the groups fill their controls before connecting them.
    btnSave = new QPushButton("Сохранить", this);
    btnSave->setObjectName("btnSave");
    auto* btnCancel = new QPushButton("Отмена", this);
    btnCancel->setObjectName("btnCancel");
    // Qt makes dialog buttons autoDefault. It is turned off for the other buttons so that Enter
    // means save.
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 1, 0, 1, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    // Goes straight to accept and so never passes through reject, which asks the question.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        StoreRecord();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEditor::reject);
    setMinimumSize(1040, 440);
}

// Makes an input whose limits follow from the field name. Each such edit marks the dialog as
// changed by itself, so callers connect only their own checks.
QLineEdit* TfrmEditor::Edit(const char* field, const char* caption) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString("c") + field);
    edit->setAccessibleName(caption);
    // Pressures take one digit, a comma and decimals: up to two in unit 1, as in 5,25, otherwise
    // one, as in 5,2. A point is refused.
    const cert::TInputRule rule = cert::InputRule(field);
    // A validator refuses a pasted letter as well as a typed one.
    if (rule == cert::TInputRule::Digits)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    else if (rule == cert::TInputRule::Pressure)
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(settings_.PressureUnit == 1 ? "[0-9](,[0-9]{0,2})?" : "[0-9](,[0-9]?)?"), edit));
    // A result of 0 or less means no limit of our own, and Qt's default length stays.
    if (const int max = cert::MaxLength(field, settings_.PressureUnit); max > 0)
        edit->setMaxLength(max);
    // Any new text counts, typed or put in by an assistive tool; loading
    // blocks the signal.
    connect(edit, &QLineEdit::textChanged, this, [this] { SetChanged(true); });
    return edit;
}

// A read-only field. It bears the same kind of name as an edit, so loading fills it and ShownText
// reads it back when storing.
QLabel* TfrmEditor::Static(const char* field, const char* caption) {
    auto* label = new QLabel(this);
    label->setObjectName(QString("c") + field);
    label->setAccessibleName(caption);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(50);
    return label;
}

QComboBox* TfrmEditor::DropDown(const char* field, const char* caption, const std::vector<std::string>& items) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString("c") + field);
    combo->setAccessibleName(caption);
    for (const std::string& item : items)
        combo->addItem(Q(item));
    // Qt selects the first item added to an empty combo box. Without this reset a field nobody
    // filled in would look chosen.
    combo->setCurrentIndex(-1);
    return combo;
}

QWidget* TfrmEditor::BuildTrainGroup() {
    auto* group = new QGroupBox("Сведения о составе", this);
    auto* grid = new QGridLayout(group);
    int row = 0;
    // Adds one line and moves row on, so the order of the calls is the order on screen. The unit
    // column stays empty when no unit is given.
    auto put = [&](const char* caption, QWidget* w, const char* unit = nullptr) {
        grid->addWidget(Caption(caption, group), row, 0);
        grid->addWidget(w, row, 1);
        if (unit)
            grid->addWidget(Caption(unit, group), row, 2);
        ++row;
    };
    auto* wagons = new QWidget(group);
    auto* wagonRow = new QHBoxLayout(wagons);
    wagonRow->setContentsMargins(0, 0, 0, 0);
    wagonRow->setSpacing(1);
    // The five edits share one line of the form, and ShowWagon shows one of them at a time. Their
    // fields are MiddleVagon1 to MiddleVagon5, while the array index runs from 0.
    for (int i = 0; i < 5; ++i) {
        const std::string field = "MiddleVagon" + std::to_string(i + 1);
        cMiddleVagon[i] = Edit(field.c_str(), "Номер вагона встречи");
        wagonRow->addWidget(cMiddleVagon[i], 1);
    }
    for (int i = 0; i < 5; ++i) {
        wagonButtons_[i] = new QPushButton(QString::number(i + 1), wagons);
        wagonButtons_[i]->setObjectName(QString("btnMiddleWagon%1").arg(i + 1));
        wagonButtons_[i]->setFixedWidth(20);
        wagonButtons_[i]->setAutoDefault(false);
        connect(wagonButtons_[i], &QPushButton::clicked, this, [this, i] { ShowWagon(i + 1); });
        wagonRow->addWidget(wagonButtons_[i]);
    }
    put("Вагон встречи:", wagons);
    auto* endWagon = Edit("EndVagon", "Номер хвостового вагона");
    put("Хвостовой вагон:", endWagon);
    // Each wagon number is checked alone, and is red for as long as WagonNumberComplete rejects
    // it.
    for (QLineEdit* w : {cMiddleVagon[0], cMiddleVagon[1], cMiddleVagon[2], cMiddleVagon[3], cMiddleVagon[4], endWagon})
        connect(w, &QLineEdit::textChanged, this, [w] { Colour(w, cert::WagonNumberComplete(S(w->text()))); });
    cAllOs = Edit("AllOs", "Осей в поезде");
    cAllOs->setToolTip("Введите число осей");
    put("Осей:", cAllOs);
    // The text of the chosen item, not its index, is what RecomputeHandBrake later passes on.
    std::vector<std::string> kpress;
    for (int i = 0; i < settings_.KPress.Count(); ++i)
        kpress.push_back(app::TKPressList::PairText(*settings_.KPress.Get(i)));
    cKPress = DropDown("KPress", "Уклон / K", kpress);
    cKPress->setToolTip("Крутизна уклона / кол-во тормозных осей");
    put("Уклон / K:", cKPress);
    cBulk = Edit("Bulk", "Вес поезда");
    put("Вес:", cBulk, "т");
    cWantManualOs = Static("WantManualOs", "Треб. ручн. тормозов");
    put("Треб. ручн. торм.:", cWantManualOs);
    cManualOs = Edit("ManualOs", "Ручн. тормозов");
    put("Факт. ручн. торм.:", cManualOs);
    cMultip = DropDown("Multip", "Нажатие на 100 тс", settings_.Multips);
    put("Нажатие на 100 тс:", cMultip);
    cForMultip = Static("ForMultip", "Треб. нажатие");
    put("Треб. нажатие:", cForMultip);
    cPressureEnd = Edit("PressureEnd", "Давление в хвосте");
    cPressureEnd->setToolTip("Норматив по Инструкции для СНГ, п. 10.2.8");
    put("Давл. в хвосте:", cPressureEnd, app::UnitName(settings_.PressureUnit).c_str());
    auto* shtok = Edit("ExitShtok", "Выход штока I");
    shtok->setToolTip("Выход штока I тормозного цилиндра");
    put("Выход штока I:", shtok, "мм");
    auto* shtok2 = Edit("ExitShtok2", "Выход штока II");
    shtok2->setToolTip("Выход штока II тормозного цилиндра");
    put("Выход штока II:", shtok2, "мм");
    put("Время отпуска:", Edit("TimeLeft", "Время отпуска"), "сек");
    put("Композиц. колодки:", Edit("Composit", "Композиционные колодки"), "%");
    grid->setRowStretch(row, 1);

    // activated fires only when the user picks an item, not when LoadRecord sets the index, so a
    // loaded record is not marked as changed.
    connect(cKPress, &QComboBox::activated, this, [this] {
        SetChanged(true);
        RecomputeHandBrake();
    });
    connect(cMultip, &QComboBox::activated, this, [this] {
        SetChanged(true);
        RecomputePressing();
    });
    // The weight enters both results, the required hand brakes and the required pressing, so both
    // are worked out again.
    connect(cBulk, &QLineEdit::textChanged, this, [this] {
        RecomputeHandBrake();
        RecomputePressing();
    });
    connect(cAllOs, &QLineEdit::textChanged, this, [this] { RecomputeTotals(); });
    connect(cManualOs, &QLineEdit::textChanged, this, [this] { RecomputeHandBrake(); });
    connect(cPressureEnd, &QLineEdit::textChanged, this, [this] { CheckTail(); });
    // The dialog is not visible yet, so this only hides the other four edits and does not move the
    // focus.
    ShowWagon(1);
    return group;
}

// table_ holds the rows and does the sums, and sgTable mirrors it. Column 0 is the fixed pressing
// per axle, column 1 the axle count, column 2 the result.
QWidget* TfrmEditor::BuildTable() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    table_ = std::make_unique<cert::TPressTable>(settings_.PressAxis);
    sgTable = new QTableWidget(table_->RowCount(), 3, box);
    sgTable->setObjectName("sgTable");
    sgTable->setAccessibleName("Таблица нажатий");
    // The captions wrap as the narrow columns need.
    sgTable->setHorizontalHeaderLabels({"Нажатие\nна ось", "Кол-во\nосей", "Нажатие\nколодок"});
    sgTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    sgTable->horizontalHeader()->setMinimumHeight(36);
    sgTable->verticalHeader()->hide();
    for (int r = 0; r < table_->RowCount(); ++r)
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(c == 0 ? Q(table_->Row(r).Press) : QString());
            item->setTextAlignment(Qt::AlignCenter);
            // Only the axle count can be typed; the other two columns come from table_.
            if (c != 1)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            else
                item->setBackground(QColor(230, 230, 230));
            sgTable->setItem(r, c, item);
        }
    sgTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Connected after the cells are filled, so filling does not count as an edit. The column test
    // is needed because itemChanged fires for every column.
    connect(sgTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 1)
            TableEdited(item->row());
    });
    // Tells the model which row is entered before any text arrives. TableEdited repeats the call,
    // since the current cell may stay the same after an edit.
    connect(sgTable, &QTableWidget::currentCellChanged, this, [this](int row, int) { table_->BeginEdit(row); });
    column->addWidget(sgTable, 1);
    auto* totals = new QHBoxLayout;
    auto* stAll1 = new QLabel("Всего", box);
    stAll1->setObjectName("stAll1");
    cAllEnterOs = Static("AllEnterOs", "Всего осей");
    cAllPress = Static("AllPress", "Всего нажатие");
    for (QLabel* l : {stAll1, cAllEnterOs, cAllPress}) {
        l->setAlignment(Qt::AlignCenter);
        totals->addWidget(l, 1);
    }
    column->addLayout(totals);
    return box;
}

QWidget* TfrmEditor::BuildIdentification() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    int row = 0;
    // row is shared by both grids in this method, so it must go back to 0 before the second one is
    // filled.
    auto put = [&](QGridLayout* g, const char* caption, QWidget* w, const char* unit = nullptr) {
        g->addWidget(Caption(caption, box), row, 0);
        g->addWidget(w, row, 1);
        if (unit)
            g->addWidget(Caption(unit, box), row, 2);
        ++row;
    };
    put(grid, "Время предъявления:", Static("TimePresentTrain", "Время предъявления"));
    put(grid, "Дата предъявления:", Static("DatePresentTrain", "Дата предъявления"));
    btnComments = new QPushButton("Комментарии", box);
    btnComments->setObjectName("btnComments");
    btnComments->setAutoDefault(false);
    // The comments window works on comments_, the dialog's own copy, so cancelling the dialog
    // leaves the record's comments as they were.
    connect(btnComments, &QPushButton::clicked, this, [this] {
        if (accesswin::ShowComments(this, comments_, settings_.CommentCount, true))
            SetChanged(true);
    });
    grid->addWidget(btnComments, row++, 0, 1, 2);
    cLocoSeries = new QComboBox(box);
    cLocoSeries->setObjectName("cLocoSeries");
    cLocoSeries->setAccessibleName("Локомотив");
    cLocoSeries->setEditable(true);
    // A typed series is accepted as text but is not added to the drop-down list.
    cLocoSeries->setInsertPolicy(QComboBox::NoInsert);
    cLocoSeries->lineEdit()->setMaxLength(11);
    cLocoSeries->lineEdit()->setAccessibleName("Серия локомотива");
    for (const std::string& item : settings_.LokoSeries)
        cLocoSeries->addItem(Q(item));
    cLocoSeries->setCurrentIndex(-1);
    // setText fires this signal again, but by then the text equals its upper case and the second
    // pass stops. setText also moves the cursor to the end, so its place is kept and put back;
    // otherwise typing in the middle would jump.
    connect(cLocoSeries, &QComboBox::editTextChanged, this, [this](const QString& text) {
        SetChanged(true);
        if (text != text.toUpper()) {
            const int at = cLocoSeries->lineEdit()->cursorPosition();
            cLocoSeries->lineEdit()->setText(text.toUpper());
            cLocoSeries->lineEdit()->setCursorPosition(at);
        }
    });
    // Stands in for the combo box when the series is locked. Both sit in one layout and LoadRecord
    // shows exactly one of them.
    stLoco = new QLabel(box);
    stLoco->setObjectName("stLoco");
    stLoco->setAccessibleName("Локомотив");
    stLoco->setFrameShape(QFrame::StyledPanel);
    stLoco->setStyleSheet(LockedStyle);
    stLoco->hide();
    auto* loco = new QWidget(box);
    auto* locoRow = new QHBoxLayout(loco);
    locoRow->setContentsMargins(0, 0, 0, 0);
    locoRow->addWidget(cLocoSeries);
    locoRow->addWidget(stLoco);
    put(grid, "Локомотив:", loco);
    put(grid, "Поезд №:", Edit("TrainNumber", "Номер поезда"));
    column->addLayout(grid);

    auto* group = new QGroupBox("Данные опробования", box);
    auto* test = new QGridLayout(group);
    row = 0;
    const std::string unitName = app::UnitName(settings_.PressureUnit);
    // Points into unitName, which must therefore outlive the put calls below.
    const char* unit = unitName.c_str();
    put(test, "Плотность на отпуске:", Static("DensityGo", "Плотность на отпуске"), "сек");
    put(test, "Плотность при торможении:", Static("DensityBrake", "Плотность при торможении"), "сек");
    // Kept in a member because CheckTail compares the tail pressure with it.
    cPressureGo = Static("PressureGo", "Зарядное давление");
    put(test, "Зарядное давление:", cPressureGo, unit);
    put(test, "Ступень торможения:", Static("StepOfBreak", "Ступень торможения"), unit);
    put(test, "Путь:", Static("Way", "Путь"));
    column->addWidget(group);
    column->addStretch(1);
    return box;
}

// The flag and the save button change only together, here.
void TfrmEditor::SetChanged(bool changed) {
    changed_ = changed;
    btnSave->setEnabled(changed);
}

// number runs from 1 to 5. The hidden edits keep their text and are still stored; the black digit
// marks the one on show, the others are grey.
void TfrmEditor::ShowWagon(int number) {
    for (int i = 0; i < 5; ++i) {
        cMiddleVagon[i]->setVisible(i + 1 == number);
        QPalette palette = wagonButtons_[i]->palette();
        palette.setColor(QPalette::ButtonText, i + 1 == number ? Qt::black : Qt::gray);
        wagonButtons_[i]->setPalette(palette);
    }
    // The focus is moved only when the user clicks, not during the build.
    if (isVisible())
        cMiddleVagon[number - 1]->setFocus();
}

// A null record is ignored. Otherwise the pointer is kept, not a copy, so the record must live
// until StoreRecord has run.
void TfrmEditor::LoadRecord(journal::TVU45Proxy* record) {
    if (!record)
        return;
    record_ = record;
    comments_.CopyFrom(record->Comments);
    for (const std::string& field : cert::EditorFieldNames()) {
        QWidget* control = findChild<QWidget*>(Q("c" + field));
        if (!control)
            continue;
        // With signals blocked, loading neither marks the dialog as changed nor recomputes
        // anything: derived labels show what the record holds.
        const QSignalBlocker block(control);
        const std::string text = record->FieldText(field);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            label->setText(Q(text));
            continue;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            const cert::TEditorValue value = cert::LoadValue(cert::TEditorControl::Edit, text, {});
            edit->setText(Q(value.Text));
            edit->setReadOnly(value.Locked);
            if (value.Locked)
                edit->setStyleSheet(LockedStyle);
            continue;
        }
        auto* combo = qobject_cast<QComboBox*>(control);
        if (!combo)
            continue;
        if (combo == cLocoSeries) {
            const cert::TEditorValue value = cert::LoadValue(cert::TEditorControl::Loco, text, {});
            // The combo gets the text even when the label is shown instead, because ShownText
            // reads the field from the combo.
            cLocoSeries->setEditText(Q(value.Text));
            cLocoSeries->setVisible(!value.AsLabel);
            stLoco->setVisible(value.AsLabel);
            stLoco->setText(Q(value.Text));
            continue;
        }
        // LoadValue needs the item texts to turn the stored text into an index.
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(S(combo->itemText(i)));
        const cert::TEditorValue value = cert::LoadValue(cert::TEditorControl::DropDown, text, items);
        combo->setCurrentIndex(value.Selection);
        combo->setEnabled(!value.Locked);
    }
    // Remembered for StoreRecord, which must tell StoreEditedTable whether the rows came from the
    // record.
    recordHadRows_ = record->TableRowCount() > 0;
    if (recordHadRows_) {
        table_->Load(record->TableRows());
        // Without the block every cell written here would run TableEdited.
        const QSignalBlocker block(sgTable);
        for (int r = 0; r < table_->RowCount(); ++r) {
            sgTable->item(r, 1)->setText(Q(table_->Row(r).Axles));
            sgTable->item(r, 2)->setText(Q(table_->Row(r).Pressing));
        }
        // The stored table is what the train had: it is not typed over.
        sgTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // The blocked signals kept this check from running. It comes after the loop because it needs
    // the axles and both pressures loaded. An empty field is left uncoloured.
    if (!cPressureEnd->text().isEmpty())
        CheckTail();
    // Comes last, as copying the comments may have called the change handler.
    SetChanged(false);
}

// Passes the typed count to the model and then shows what the model kept, so the cells and table_
// agree whatever was typed.
void TfrmEditor::TableEdited(int row) {
    if (table_->SetEditText(row, S(sgTable->item(row, 1)->text())))
        SetChanged(true);
    const cert::TPressRow& r = table_->Row(row);
    // Writing the cells fires itemChanged, which would call this method again from inside itself.
    const QSignalBlocker block(sgTable);
    sgTable->item(row, 1)->setText(Q(r.Axles));
    sgTable->item(row, 2)->setText(Q(r.Pressing));
    table_->BeginEdit(row);
    RecomputeTotals();
}

// The required number is set first, because the check of the actual number reads it from the
// label. When WantManualOs gives nothing, the earlier requirement stays on show.
void TfrmEditor::RecomputeHandBrake() {
    if (const std::optional<std::string> want = cert::WantManualOs(S(cBulk->text()), Chosen(cKPress)))
        cWantManualOs->setText(Q(*want));
    Colour(cBulk, cert::BulkOk(S(cBulk->text())));
    Colour(cManualOs, cert::ManualOsOk(S(cManualOs->text()), S(cWantManualOs->text())));
}

// The required pressing must be in its label before RecomputeTotals, which reads it there to judge
// the sum.
void TfrmEditor::RecomputePressing() {
    cForMultip->setText(Q(cert::ForMultip(S(cBulk->text()), Chosen(cMultip))));
    RecomputeTotals();
}

// Sums come from table_, not from the cells, so a table edit has to reach the model first. The
// axle sum and the pressing sum are coloured separately.
void TfrmEditor::RecomputeTotals() {
    const cert::TPressTotals totals = table_->Totals(S(cAllOs->text()), S(cForMultip->text()));
    cAllEnterOs->setText(Q(totals.AllEnterOs));
    cAllPress->setText(Q(totals.AllPress));
    Colour(cAllEnterOs, totals.AxlesOk);
    Colour(cAllPress, totals.PressOk);
}

void TfrmEditor::CheckTail() {
    const app::TTailCheck check = cert::TailPressureCheck(S(cAllOs->text()), S(cPressureEnd->text()),
                                                          S(cPressureGo->text()), settings_.PressureUnit);
    Colour(cPressureEnd, check.Ok);
}

// An editable combo gives its typed text even when no list item is selected. A field without a
// control gives an empty string.
QString TfrmEditor::ShownText(const std::string& field) const {
    QWidget* control = findChild<QWidget*>(Q("c" + field));
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->isEditable() || combo->currentIndex() >= 0 ? combo->currentText() : QString();
    return {};
}

// Clears changed_ first, even when there is no record, so the save button goes grey and closing
// has nothing left to ask.
void TfrmEditor::StoreRecord() {
    SetChanged(false);
    if (!record_)
        return;
    // Every editor field is handed over, including locked ones and labels; what to write is left
    // to StoreEditedFields.
    std::vector<std::pair<std::string, std::string>> shown;
    for (const std::string& field : cert::EditorFieldNames())
        shown.emplace_back(field, S(ShownText(field)));
    cert::StoreEditedFields(*record_, shown);
    cert::StoreEditedTable(*record_, recordHadRows_, *table_);
    record_->Comments.CopyFrom(comments_);
}

// "Отмена", Esc and the window's close button all come here; the question
// is asked once.
void TfrmEditor::reject() {
    // The message appears only when the close action is Ask. Yes stores and ends as accepted, so
    // the caller sees the same result as from the save button; any other answer drops the edits.
    if (EditorCloseAction(changed_, decided_) == TEditorClose::Ask &&
        ui::MessageBox(EditorSaveQuestion, ui::mkConfirmation, ui::mbYes | ui::mbNo, EditorSaveTitle) == ui::mrYes) {
        StoreRecord();
        decided_ = true;
        accept();
        return;
    }
    // Set before the base call, so that a close arriving again does not repeat the question.
    decided_ = true;
    QDialog::reject();
}

}  // namespace desk
