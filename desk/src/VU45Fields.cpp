// The certificate form's fields, the pressure table and the calculations
// that follow the operator's typing.
#include "VU45Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "accesswin/Comments.h"
#include "algo/Diagnostic.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "cert/FieldRules.h"
#include "cert/Pressing.h"
#include "deskcore/ChannelTest.h"
#include "system/System.h"

namespace desk {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The empty style sheet gives the widget back its normal colour; any other style set on it is
// replaced as well.
void Colour(QWidget* w, bool ok) {
    w->setStyleSheet(ok ? QString() : QString("color: red"));
}

// Edits and combos are a light grey (255 × 0.9) until they take the focus.
const QColor FieldGrey(230, 230, 230);

void Shade(QWidget* w, bool focused) {
    QPalette p = w->palette();
    const QColor c = focused ? QColor(Qt::white) : FieldGrey;
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
}

// A caption as a screen reader says it: on one line.
QString Spoken(const char* caption) {
    return QString(caption).replace('\n', ' ');
}

// Adding the first item to an empty combo selects it, so the selection is taken off again. An
// index of -1 then means that the operator has chosen nothing, which the recalculations test for.
void Fill(QComboBox* combo, const std::vector<std::string>& items) {
    for (const std::string& item : items)
        combo->addItem(Q(item));
    combo->setCurrentIndex(-1);
}

}  // namespace

int TfrmVU45::Axles() const {
    return int(cert::IntegerValue(S(EditAllOs->text())));
}

// Returns the chosen charge converted from the display unit. -1 is both the parser's fallback and
// the result for "no charge", so an empty combo is never converted as if it were a pressure.
double TfrmVU45::ChargeAtm() const {
    const double shown = app::ParseFloat(S(ComboPressure->currentText()), -1);
    return shown < 0 ? -1 : app::FromDisplayUnit(record_.Unit(), shown);
}

// Registers a control under its record field index. The same index picks the field's name, and
// through it the input rule and the length limit. controls_ must already have its size, as the
// slot is written without a check.
QWidget* TfrmVU45::AddField(int field, QWidget* control) {
    controls_[size_t(field)] = control;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        const cert::TInputRule rule = cert::InputRule(journal::VU45FieldNames()[size_t(field)]);
        // Validators refuse a pasted letter as well as a typed one.
        if (rule == cert::TInputRule::Digits)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        const int max = cert::MaxLength(journal::VU45FieldNames()[size_t(field)], record_.Unit());
        if (max > 0)
            edit->setMaxLength(max);
        // textEdited comes from the operator's typing only; text set by the program does not mark
        // the certificate as changed.
        connect(edit, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
    }
    return control;
}

void TfrmVU45::BuildFields() {
    const app::TVoktSettings& settings = *ovsys::System().Settings;
    // Indexes that get no control stay null; FieldText gives an empty string for them.
    controls_.assign(39, nullptr);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(4);
    int row = 0;
    // The longer captions take two lines: at 1366 x 768 three pairs of
    // caption and field share a row beside the pressure table.
    auto put = [&](const char* caption, QWidget* w) {
        // Three pairs share a grid row, each taking two columns. The fifth pair has row == 4 and
        // so lands in grid row 1, columns 2 and 3.
        grid->addWidget(new QLabel(caption, this), row / 3, (row % 3) * 2);
        grid->addWidget(w, row / 3, (row % 3) * 2 + 1);
        ++row;
    };
    // A pressure field with the unit's name after it.
    const QString unitName = Q(app::UnitName(settings.PressureUnit));
    int units = 0;
    auto withUnit = [&](QWidget* w) {
        auto* box = new QWidget(this);
        box->setObjectName("unitBox");
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        w->setParent(box);
        // A pressure needs four characters; the unit must not push the
        // captions beside it out of their room.
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            c->setMinimumContentsLength(4);
        }
        w->setMinimumWidth(40);
        line->addWidget(w, 1);
        auto* unit = new QLabel(unitName, box);
        unit->setObjectName(QString("lbUnit%1").arg(++units));
        line->addWidget(unit);
        return box;
    };
    // A field of -1 puts the edit on the form without tying it to the record: it gets no input
    // rule, does not mark a change, and ResetForNewTrain must set it by name, as it does with
    // edDelta.
    auto edit = [&](int field, const char* name, const char* caption, bool unit = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setAccessibleName(Spoken(caption));
        if (field >= 0)
            AddField(field, e);
        put(caption, unit ? withUnit(e) : e);
        return e;
    };
    auto label = [&](int field, const char* name, const char* caption, bool unit = false) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setAccessibleName(Spoken(caption));
        l->setMinimumWidth(60);
        if (field >= 0)
            AddField(field, l);
        put(caption, unit ? withUnit(l) : l);
        return l;
    };
    auto combo = [&](int field, const char* name, const char* caption, const std::vector<std::string>& items,
                     bool unit = false) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setAccessibleName(Spoken(caption));
        Fill(c, items);
        AddField(field, c);
        put(caption, unit ? withUnit(c) : c);
        // Connected after Fill, so that filling the list does not run ComboChanged while other
        // fields are still missing.
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { ComboChanged(c); });
        return c;
    };
    // Six meeting wagons share one place; the buttons under the fields
    // choose which one is shown.
    stWagons = new QStackedWidget(this);
    // The stack page and the record field have the same index, 0 to 5; only the names and captions
    // count from 1.
    for (int i = 0; i < 6; ++i) {
        auto* w = new QLineEdit(stWagons);
        w->setObjectName(QString("EditMiddleWagon%1").arg(i + 1));
        w->setAccessibleName(i == 0 ? QString("Вагон встречи") : QString("Вагон встречи %1").arg(i + 1));
        AddField(i, w);
        stWagons->addWidget(w);
        // The number is red while it is incomplete. textChanged is used so that text set by the
        // program is coloured too.
        connect(w, &QLineEdit::textChanged, this, [w] { Colour(w, cert::WagonNumberComplete(S(w->text()))); });
    }
    put("Вагон встречи", stWagons);
    auto* endWagon = edit(6, "EditEndWagon", "Хвостовой вагон");
    connect(endWagon, &QLineEdit::textChanged, this,
            [endWagon] { Colour(endWagon, cert::WagonNumberComplete(S(endWagon->text()))); });
    EditAllOs = edit(7, "EditAllOs", "Осей в поезде");
    // An edit holds one validator, so this replaces the one AddField may have set.
    EditAllOs->setValidator(new QIntValidator(1, 9999, EditAllOs));
    StaticWantManualOs = label(8, "StaticWantManualOs", "Треб. ручн.\nтормозов");
    EditManualOs = edit(9, "EditManualOs", "Ручн. тормозов\n(осей)");
    std::vector<std::string> kpress;
    // The list shows each pair as text, and RecomputeHandBrake later passes that same text to the
    // calculation.
    for (int i = 0; i < settings.KPress.Count(); ++i)
        kpress.push_back(app::TKPressList::PairText(*settings.KPress.Get(i)));
    ComboMultip = combo(10, "ComboMultip", "Нажатие\nна 100 тс", settings.Multips);
    StaticForMultip = label(11, "StaticForMultip", "Треб. нажатие");
    cbKPress = combo(12, "cbKPress", "Уклон / коэф.", kpress);
    EditBulk = edit(13, "EditBulk", "Вес поезда, т");
    edit(14, "EditExitShtok", "Выход штока");
    edit(15, "EditExitShtok2", "Выход штока 2");
    edit(16, "EditTimeLeft", "Время отпуска");
    edit(17, "EditComposit", "Композиц.\nколодки");
    // Built apart from the other combos because it takes free text. NoInsert keeps a typed series
    // out of the list, and editTextChanged marks the change for typing and choosing alike, without
    // going through ComboChanged.
    EditSeries = new QComboBox(this);
    EditSeries->setObjectName("EditSeries");
    EditSeries->setAccessibleName("Локомотив");
    EditSeries->setEditable(true);
    EditSeries->setInsertPolicy(QComboBox::NoInsert);
    EditSeries->lineEdit()->setAccessibleName("Серия локомотива");
    Fill(EditSeries, settings.LokoSeries);
    AddField(26, EditSeries);
    put("Локомотив", EditSeries);
    connect(EditSeries, &QComboBox::editTextChanged, this, [this] { MarkChanged(); });
    edit(27, "EditTrainNumber", "Номер поезда");
    StaticDensityGo = label(28, "StaticDensityGo", "Плотность отпуск");
    StaticDensityBreak = label(29, "StaticDensityBreak", "Плотность торм.");
    ComboPressure = combo(30, "ComboPressure", "Зарядное давл.", settings.LoadPressures, true);
    EditEndPressure = edit(31, "EditEndPressure", "Давл. в хвосте", true);
    // One digit, then optionally a comma and decimals: two places for unit 1, one for the others.
    // "5,25" can be typed in the first case, while the second stops at "5,2".
    EditEndPressure->setValidator(
        new QRegularExpressionValidator(QRegularExpression(record_.Unit() == 1 ? "[0-9](,[0-9]{0,2})?" : "[0-9](,[0-9]?)?"),
                                        EditEndPressure));
    ComboStepOfBreak = combo(32, "ComboStepOfBreak", "Ступень торм.", settings.StepsOfBreak, true);
    cbTMP = new QCheckBox("ТМП", this);
    cbTMP->setObjectName("cbTMP");
    AddField(35, cbTMP);
    put("Целостность", cbTMP);
    StaticTime = label(-1, "StaticTime", "Предъявлен");
    StaticDate = label(-1, "StaticDate", "Дата");
    stChannel = label(-1, "stChannel", "Канал");
    StaticTM = label(-1, "StaticTM", "Давление ТМ", true);
    edDelta = edit(-1, "edDelta", "Поправка, с");
    edDelta->setValidator(new QIntValidator(-600, 600, edDelta));
    btnComments = new QPushButton("Комментарии", this);
    btnComments->setObjectName("btnComments");
    btnComments->setToolTip("Комментарии к ремонту");
    connect(btnComments, &QPushButton::clicked, this, [this] { btnCommentsClick(); });
    put("", btnComments);

    // The axle count enters both the tail pressure check and the totals under the table, so both
    // are redone.
    connect(EditAllOs, &QLineEdit::textChanged, this, [this] {
        CheckTail();
        RecomputeTotals();
        // The train's length in wagons: the brake-wave speeds and the
        // place of a sensitive brake are reckoned from it.
        algo::TDiagnosticInfo* all = ovsys::System().Diagnostics.get();
        // Diagnostics may be absent or may not know this channel; the length is then not passed
        // on. Four axles make a wagon and a remainder is dropped: 230 axles give 57 wagons.
        if (algo::TChannelDiagnostic* d = all ? all->FindChannel(test_.Controller(), test_.Channel()) : nullptr)
            d->Way.Wagons = Axles() / 4;
    });
    // The weight decides both the hand brakes and the pressing required.
    connect(EditBulk, &QLineEdit::textChanged, this, [this] {
        RecomputeHandBrake();
        RecomputePressing();
    });
    connect(EditManualOs, &QLineEdit::textChanged, this, [this] { RecomputeHandBrake(); });
    connect(EditEndPressure, &QLineEdit::textChanged, this, [this] { CheckTail(); });
    auto* wagonRow = new QHBoxLayout;
    wagonRow->setSpacing(2);
    wagonRow->addWidget(new QLabel("Вагоны встречи:", this));
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::number(i + 1));
        b->setObjectName(QString("btnMiddleWagon%1").arg(i + 1));
        b->setAccessibleName(QString("Вагон встречи №%1").arg(i + 1));
        connect(b, &QToolButton::clicked, this, [this, i] { btnMiddleWagon1Click(i); });
        btnWagons_.push_back(b);
        wagonRow->addWidget(b);
    }
    wagonRow->addStretch();
    // Rounds up to the first free grid row: 27 pairs fill rows 0 to 8, and (27 + 2) / 3 gives 9.
    const int wagonLine = (row + 2) / 3;
    grid->addLayout(wagonRow, wagonLine, 0, 1, 6);
    // Needs the six buttons to exist already, as it also styles them.
    btnMiddleWagon1Click(0);
    // The search is recursive, so it reaches edits inside the unit boxes and the wagon stack. It
    // has to come after all of them are created, or a later one would miss its grey shade and the
    // focus filter.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w))
            continue;
        // The locomotive's line edit is part of its combo.
        if (qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        Shade(w, false);
        w->installEventFilter(this);
    }
    // The fields keep together at the top; spare height goes below them.
    grid->setRowStretch(wagonLine + 1, 1);
    // The form must already have a QGridLayout, since the cast is unchecked. The fields take cell
    // (0, 0) and the table (0, 1).
    static_cast<QGridLayout*>(layout())->addLayout(grid, 0, 0);
}

// Makes one row per entry of the table model, which is built from the settings. Column 0 is the
// fixed pressing per axle, column 1 the axle count the operator types, column 2 the calculated
// result.
void TfrmVU45::BuildTable() {
    table_ = std::make_unique<cert::TPressTable>(ovsys::System().Settings->PressAxis);
    sgTable = new QTableWidget(table_->RowCount(), 3, this);
    sgTable->setObjectName("sgTable");
    sgTable->setAccessibleName("Таблица нажатий");
    // Headers on two lines keep the table narrow beside the fields.
    const char* headers[3] = {"Нажатие на ось", "Кол-во осей", "Нажатие колодок"};
    const char* shown[3] = {"Нажатие\nна ось", "Кол-во\nосей", "Нажатие\nколодок"};
    for (int c = 0; c < 3; ++c) {
        auto* header = new QTableWidgetItem(shown[c]);
        // A screen reader gets the caption without the line break.
        header->setData(Qt::AccessibleTextRole, QString(headers[c]));
        sgTable->setHorizontalHeaderItem(c, header);
    }
    sgTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    sgTable->verticalHeader()->hide();
    for (int r = 0; r < table_->RowCount(); ++r)
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(c == 0 ? Q(table_->Row(r).Press) : QString());
            if (c != 1)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            sgTable->setItem(r, c, item);
        }
    // Connected after the cells are filled, otherwise each setItem could start a recalculation on
    // a half-built table.
    connect(sgTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 1)
            TableEdited(item->row(), 1);
    });
    // The model is told which row is being edited before any text arrives; TableEdited then hands
    // over the text.
    connect(sgTable, &QTableWidget::currentCellChanged, this, [this](int row, int) { table_->BeginEdit(row); });
    auto* totals = new QHBoxLayout;
    stAll2 = new QLabel(this);
    stAll2->setObjectName("stAll2");
    stAll3 = new QLabel(this);
    stAll3->setObjectName("stAll3");
    // The totals are labels, yet they are registered as record fields, so FieldText can read them
    // and a new train clears them.
    AddField(18, stAll2);
    AddField(19, stAll3);
    totals->addWidget(new QLabel("Всего", this));
    totals->addWidget(stAll2);
    totals->addWidget(stAll3);
    // The table stands beside the fields so that the chart below keeps its
    // height on a small screen.
    sgTable->setMinimumWidth(230);
    sgTable->setMaximumWidth(300);
    auto* column = new QVBoxLayout;
    column->addWidget(sgTable, 1);
    column->addLayout(totals);
    static_cast<QGridLayout*>(layout())->addLayout(column, 0, 1);
}

void TfrmVU45::FormShow() {
    // Once the layout has placed the edit.
    QTimer::singleShot(0, this, [this] {
        // The form may have been hidden again by then, and the pointer should not jump for it.
        if (!EditAllOs->isVisible())
            return;
        QCursor::setPos(EditAllOs->mapToGlobal(EditAllOs->rect().center()));
        EditAllOs->setFocus(Qt::OtherFocusReason);
    });
}

bool TfrmVU45::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        if (auto* w = qobject_cast<QWidget*>(watched))
            Shade(w, event->type() == QEvent::FocusIn);
    // The event is only observed: the base class's answer lets it go on to the widget.
    return QWidget::eventFilter(watched, event);
}

// The dialog works on record_.Comments directly; the certificate counts as changed only when it
// returns true.
void TfrmVU45::btnCommentsClick() {
    // The record's own list: storing the certificate takes it as it is.
    if (accesswin::ShowComments(this, record_.Comments, ovsys::System().Settings->CommentCount, true))
        MarkChanged();
}

void TfrmVU45::btnMiddleWagon1Click(int index) {
    stWagons->setCurrentIndex(index);
    for (size_t i = 0; i < btnWagons_.size(); ++i)
        btnWagons_[i]->setStyleSheet(int(i) == index ? QString("color: black; font-weight: bold")
                                                     : QString("color: gray"));
}

// Runs for each combo built by the combo helper. It passes on the brake-step rule, notes that
// targets are out of date, redoes the dependent figures and, when the running mode uses the
// changed value, applies it at once.
void TfrmVU45::ComboChanged(QComboBox* combo) {
    ApplyStepOfBreakRule();
    // A charge chosen before the first mode must reach that mode too.
    if (combo == ComboPressure || combo == ComboStepOfBreak)
        targetsDirty_ = true;
    // A choice made in the presented mode is neither marked as a change nor remembered, but the
    // figures below still follow it.
    if (mode_ != app::modPresented) {
        MarkChanged();
        RememberCombo(combo);
    }
    RecomputeHandBrake();
    RecomputePressing();
    if (!targetsDirty_ || !app::IsBusyMode(mode_) || mode_ == app::modPresented)
        return;
    // The charge matters in the six modes listed, the brake step only in the two braking ones. A
    // new step chosen during modLoad therefore leaves targetsDirty_ set and reapplies nothing now.
    const bool charge = combo == ComboPressure &&
                        (mode_ == app::modFastLoad || mode_ == app::modLoad || mode_ == app::modFurLough ||
                         mode_ == app::modBraking || mode_ == app::modFastFurLough || mode_ == app::modSlowBraking);
    const bool step = combo == ComboStepOfBreak && (mode_ == app::modBraking || mode_ == app::modSlowBraking);
    if (charge || step) {
        // The targets go first, so that the mode requested again meets the new values.
        ApplyTargets();
        if (OnReapplyMode)
            OnReapplyMode();
    }
}

// Passes the typed axle count to the model and writes the model's row back, so the cell shows what
// the model holds and not necessarily what was typed.
void TfrmVU45::TableEdited(int row, int) {
    if (table_->SetEditText(row, S(sgTable->item(row, 1)->text())))
        MarkChanged();
    const cert::TPressRow& r = table_->Row(row);
    // Without the blocker each setText below would raise itemChanged and call this method again.
    const QSignalBlocker block(sgTable);
    sgTable->item(row, 1)->setText(Q(r.Axles));
    sgTable->item(row, 2)->setText(Q(r.Pressing));
    // The current cell has not moved, so currentCellChanged will not reopen the row for another
    // edit.
    table_->BeginEdit(row);
    RecomputeTotals();
}

// Works out the required hand brakes from the weight and the chosen slope entry. When the
// calculation gives nothing, the earlier requirement stays in the label, and the last check
// compares the operator's count with that label.
void TfrmVU45::RecomputeHandBrake() {
    const std::optional<std::string> entry =
        cbKPress->currentIndex() < 0 ? std::nullopt : std::optional<std::string>(S(cbKPress->currentText()));
    if (const std::optional<std::string> want = cert::WantManualOs(S(EditBulk->text()), entry))
        StaticWantManualOs->setText(Q(*want));
    Colour(EditBulk, cert::BulkOk(S(EditBulk->text())));
    Colour(EditManualOs, cert::ManualOsOk(S(EditManualOs->text()), S(StaticWantManualOs->text())));
}

// The required pressing must be in its label before RecomputeTotals, which reads it from there.
void TfrmVU45::RecomputePressing() {
    const std::optional<std::string> multip =
        ComboMultip->currentIndex() < 0 ? std::nullopt : std::optional<std::string>(S(ComboMultip->currentText()));
    StaticForMultip->setText(Q(cert::ForMultip(S(EditBulk->text()), multip)));
    RecomputeTotals();
}

// Compares the table's sums with the train's axle count and the required pressing; each sum turns
// red on its own.
void TfrmVU45::RecomputeTotals() {
    const cert::TPressTotals totals = table_->Totals(S(EditAllOs->text()), S(StaticForMultip->text()));
    stAll2->setText(Q(totals.AllEnterOs));
    stAll3->setText(Q(totals.AllPress));
    Colour(stAll2, totals.AxlesOk);
    Colour(stAll3, totals.PressOk);
}

// Only colours the tail pressure; nothing is refused or corrected here.
void TfrmVU45::CheckTail() {
    const app::TTailCheck check = cert::TailPressureCheck(S(EditAllOs->text()), S(EditEndPressure->text()),
                                                          S(ComboPressure->currentText()), record_.Unit());
    Colour(EditEndPressure, check.Ok);
}

void TfrmVU45::ApplyStepOfBreakRule() {
    // The smallest brake step is only made after blowing the pipe.
    if (OnBlowDone)
        OnBlowDone(ComboStepOfBreak->currentText() == "0,05");
}

// Gives a field's text as shown, whatever its control. A check box reads "-1" when ticked and "0"
// when not; a field without a control gives an empty string.
QString TfrmVU45::FieldText(int field) const {
    QWidget* w = controls_[size_t(field)];
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return b->isChecked() ? "-1" : "0";
    return {};
}

// Clears the sheet for the next train. Combos keep their choices, apart from the locomotive's
// text, while the colour marks go from every control.
void TfrmVU45::ResetForNewTrain() {
    for (QWidget* w : controls_) {
        // Blocked so that clearing does not start recalculations on half-cleared fields. A null
        // slot does no harm: the blocker accepts null and the casts give null.
        const QSignalBlocker block(w);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->clear();
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            b->setChecked(false);
        if (w)
            w->setStyleSheet(QString());
    }
    // This still raises editTextChanged and marks a change, so changed_ has to be reset after it.
    EditSeries->setEditText(QString());
    table_->Reset();
    {
        const QSignalBlocker block(sgTable);
        for (int r = 0; r < table_->RowCount(); ++r) {
            sgTable->item(r, 1)->setText(QString());
            sgTable->item(r, 2)->setText(QString());
        }
    }
    record_.Clear();
    // Set after Clear, so that the emptied record carries the unit now in the settings.
    record_.SetUnit(ovsys::System().Settings->PressureUnit);
    changed_ = densityMark_ = feelingShown_ = radioUsed_ = Saved = false;
    // -1 is also the starting value of these members in the class, so a new train begins as on a
    // fresh form.
    beginMs_ = chartStartTick_ = slowReleaseTick_ = timeZO_ = -1;
    lastDiagMode_ = -1;
    aching_.clear();
    // Read once, so that the stored time, the labels and the memo agree even across a minute or
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    presentMs_ = now.toMSecsSinceEpoch();
    StaticTime->setText(now.toString("hh:mm"));
    StaticDate->setText(now.toString("dd.MM.yyyy"));
    btnMiddleWagon1Click(0);
    Memo->clear();
    Memo->appendPlainText("Начало работы:  " + now.toString("hh:mm") + "  " + now.toString("dd.MM.yyyy"));
    Memo->appendPlainText(QString(64, QChar(0x2014)));
    // Channels are numbered from 0 inside and from 1 on screen.
    stChannel->setText(QString::number(test_.Channel() + 1));
    edDelta->setText("0");
    // The brake step kept its choice without a signal, so the blow-done flag is sent again for the
    // new train.
    ApplyStepOfBreakRule();
}

}  // namespace desk
