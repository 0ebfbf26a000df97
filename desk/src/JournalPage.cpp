/*
 * Shows the journal as dates, the chosen day's tests, and one test's values, verdicts and curves.
 * Control runs from ShowJournal through ShowJournalRecords to ShowRecord, which hands the record
 * to the info, verdict and chart methods. The day's records are held in records_, while dateIndex_
 * and recordIndex_ remember the selection across refills. While filling_ is set, list signals
 * caused by the code itself are ignored. SetJournal only attaches a database; ShowJournal must
 * follow for its dates to appear.
 */
#include "JournalPage.h"
#include "JournalLegendPanel.h"

#include "accesswin/Comments.h"
#include "app/Settings.h"
#include "cert/Density.h"
#include "cert/FieldRules.h"
#include "cert/Verdict.h"
#include "deskcore/JournalTexts.h"
#include "journal/VU45Proxy.h"
#include "journal/VoktDataBase.h"
#include "reports/PrintModule.h"
#include "ui/GraphControl.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <exception>

namespace desk {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A failed verdict is light red; a passed one keeps the button face.
const QColor FailedColor = QColor::fromRgb(cert::LightRedColor);

// Three palette roles are set because labels and the drop-down paint their faces from different
// ones. The passing colours come from the style's standard palette, not from the control, which
// may still be red from the previous record. The tool tip is replaced each time, so an empty hint
// removes the old one.
void Mark(QWidget* control, bool failed, const QString& hint) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, failed ? FailedColor : control->style()->standardPalette().color(QPalette::Button));
    palette.setColor(QPalette::Base, failed ? FailedColor : control->style()->standardPalette().color(QPalette::Base));
    palette.setColor(QPalette::Button, failed ? FailedColor : control->style()->standardPalette().color(QPalette::Button));
    control->setPalette(palette);
    control->setToolTip(hint);
}

// The order must match the column numbers used in ShowJournalRecords, and the count must match
// ColumnCount. The captions also set the least column widths.
const char* const ColumnCaptions[] = {"Смена", "Начало", "Поезд №", "Осей", "Путь №", "Окончание"};
constexpr int ColumnCount = 6;

}  // namespace

TJournalPage::TJournalPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsJournal");
    setAccessibleName("Журнал");
    BuildControls();
}

// Destroying a std::thread that is still joinable ends the program, so a running job is waited for
// here.
TJournalPage::~TJournalPage() {
    // The window refuses to close while a job runs; this only guards a
    // page torn down some other way.
    if (job_.joinable())
        job_.join();
}

void TJournalPage::BuildControls() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    lbBegin = new QListWidget(this);
    lbBegin->setObjectName("lbBegin");
    lbBegin->setAccessibleName("Даты опробования");
    lbBegin->setFixedWidth(110);
    layout->addWidget(lbBegin);
    // A click on a date starts at its first test. Whether the journal is read again is left to
    // ShowJournalRecords, which may reuse the held list.
    connect(lbBegin, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (filling_ || !item)
            return;
        dateIndex_ = lbBegin->row(item);
        recordIndex_ = 0;
        ShowJournalRecords(false);
    });

    auto* right = new QWidget(this);
    layout->addWidget(right, 1);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    column->addLayout(top, 2);

    lwForJournal = new QTreeWidget(right);
    lwForJournal->setObjectName("lwForJournal");
    lwForJournal->setAccessibleName("Журнал опробования тормозов");
    lwForJournal->setToolTip("Журнал опробования тормозов");
    lwForJournal->setRootIsDecorated(false);
    lwForJournal->setSelectionBehavior(QAbstractItemView::SelectRows);
    lwForJournal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lwForJournal->setColumnCount(ColumnCount);
    QStringList captions;
    for (const char* caption : ColumnCaptions)
        captions << caption;
    lwForJournal->setHeaderLabels(captions);
    // Without this policy the tree would not emit customContextMenuRequested, and the menu below
    // would not open.
    lwForJournal->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both signals are needed: clicking the row that is already current raises only itemClicked,
    // and moving with the keys raises only currentItemChanged. The second also fires when the
    // table is cleared or refilled, hence its filling_ check.
    connect(lwForJournal, &QTreeWidget::itemClicked, this, [this] { RecordClicked(); });
    connect(lwForJournal, &QTreeWidget::currentItemChanged, this, [this] {
        if (!filling_)
            RecordClicked();
    });
    connect(lwForJournal, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ContextMenu(at); });
    top->addWidget(lwForJournal, 3);

    auto* info = new QWidget(right);
    auto* grid = new QGridLayout(info);
    grid->setContentsMargins(4, 0, 0, 0);
    grid->setVerticalSpacing(1);
    int row = 0;
    BulkJ = AddInfo(grid, row++, "Вес:", "BulkJ");
    WantPressJ = AddInfo(grid, row++, "Треб. наж. колодок:", "WantPressJ");
    FactPressJ = AddInfo(grid, row++, "Факт. наж. колодок:", "FactPressJ");
    WantManJ = AddInfo(grid, row++, "Треб. ручн. торм.:", "WantManJ");
    FactManJ = AddInfo(grid, row++, "Факт. ручн. торм.:", "FactManJ");
    // The row number is not advanced here, because the wagon cell added further down belongs to
    // the same row.
    grid->addWidget(new QLabel("Номер вагона встр.:", info), row, 0);
    auto* wagons = new QWidget(info);
    auto* wagonRow = new QHBoxLayout(wagons);
    wagonRow->setContentsMargins(0, 0, 0, 0);
    wagonRow->setSpacing(1);
    for (int i = 0; i < 6; ++i) {
        MiddleWagonJ[i] = new QLabel(wagons);
        MiddleWagonJ[i]->setObjectName(QString("MiddleWagonJ%1").arg(i + 1));
        MiddleWagonJ[i]->setAccessibleName(QString("Номер вагона встр. %1").arg(i + 1));
        MiddleWagonJ[i]->setFrameShape(QFrame::StyledPanel);
        wagonRow->addWidget(MiddleWagonJ[i], 1);
    }
    // Each button captures its own index by value and passes it on counted from one, as ShowWagon
    // expects.
    for (int i = 0; i < 6; ++i) {
        auto* button = new QPushButton(QString::number(i + 1), wagons);
        button->setObjectName(QString("btnMiddleWagon%1").arg(i + 1));
        button->setFixedWidth(20);
        connect(button, &QPushButton::clicked, this, [this, i] { ShowWagon(i + 1); });
        wagonButtons_[i] = button;
        wagonRow->addWidget(button);
    }
    grid->addWidget(wagons, row++, 1);
    EndWagonJ = AddInfo(grid, row++, "Номер хв. вагона:", "EndWagonJ");
    // The row is advanced on the next line instead, so that the caption just added can be fetched
    // from the grid. It is kept because ShowInfo changes this caption from record to record.
    ExitShtockJ = AddInfo(grid, row, "ТЦПВ:", "ExitShtockJ");
    ExitShtockLabel = qobject_cast<QLabel*>(grid->itemAtPosition(row++, 0)->widget());
    LocoSeriesJ = AddInfo(grid, row++, "Локомотив:", "LocoSeriesJ");
    EndPressureJ = AddInfo(grid, row++, "Давление в хвосте:", "EndPressureJ");
    TimeLeftJ = AddInfo(grid, row++, "Время отп. торм. х.в.:", "TimeLeftJ");
    TMPressureJ = AddInfo(grid, row++, "Давление в ТМ:", "TMPressureJ");
    stTimeFindZO = AddInfo(grid, row++, "Время поиска ЗО:", "stTimeFindZO");
    DensityJ = AddInfo(grid, row++, "Плотность:", "DensityJ");
    grid->addWidget(new QLabel("Диагностика:", info), row, 0);
    cbAchingJ = new QComboBox(info);
    cbAchingJ->setObjectName("cbAchingJ");
    cbAchingJ->setAccessibleName("Диагностика:");
    grid->addWidget(cbAchingJ, row++, 1);
    btnComments = new QPushButton("Комментарии", info);
    btnComments->setObjectName("btnComments");
    btnComments->setAccessibleName("Комментарии");
    connect(btnComments, &QPushButton::clicked, this, [this] { ShowComments(); });
    grid->addWidget(btnComments, row++, 1, Qt::AlignLeft);
    // By now row is one past the last line; this empty row takes the spare height and keeps the
    // values together at the top.
    grid->setRowStretch(row, 1);
    top->addWidget(info, 2);

    auto* chartRow = new QHBoxLayout;
    chartRow->setSpacing(0);
    GraphControl1 = new ui::TGraphControl(right);
    GraphControl1->setObjectName("GraphControl1");
    chartRow->addWidget(GraphControl1, 1);
    legend_ = new TLegendPanel(right);
    chartRow->addWidget(legend_);
    column->addLayout(chartRow, 3);

    pmEditDB = new QMenu(this);
    pmEditDB->setObjectName("pmEditDB");
    pmEditDB->addAction("Удалить запись", this, [this] { DeleteSelectedRecord(); });
    pmEditDB->addAction("Изменить данные поезда", this, [this] { EditSelectedRecord(); });
    // Needs all six labels and buttons in place, as ShowWagon goes through both arrays.
    ShowWagon(1);
}

// Adds a caption and a value side by side and returns the value, which the caller keeps for
// filling. The grid must already be set on a widget, since that widget becomes the parent of both
// labels.
QLabel* TJournalPage::AddInfo(QGridLayout* grid, int row, const char* caption, const char* name) {
    auto* label = new QLabel(caption, grid->parentWidget());
    auto* value = new QLabel(grid->parentWidget());
    value->setObjectName(name);
    // The caption describes the value; the value itself is what a screen
    // reader (and a window test) reads as its name.
    value->setAccessibleDescription(caption);
    // A label does not paint its background by itself; without this the red that Mark puts in the
    // palette would not be seen.
    value->setAutoFillBackground(true);
    value->setFrameShape(QFrame::StyledPanel);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setBuddy(value);
    grid->addWidget(label, row, 0);
    grid->addWidget(value, row, 1);
    return value;
}

void TJournalPage::resizeEvent(QResizeEvent* event) {
    // A new size starts the legend closed, so the chart gets the room.
    legend_->SetState(0);
    QWidget::resizeEvent(event);
}

// Either pointer may be null, and the methods that use them check for it. The held records are
// dropped because they came from the former database. The backup action exists only after
// AddJournalActions, so it is tested first.
void TJournalPage::SetJournal(journal::TVoktDataBase* db, app::TVoktSettings* settings) {
    db_ = db;
    settings_ = settings;
    records_.reset();
    LoadPrintMenu();
    if (miBackUp)
        miBackUp->setChecked(settings_ && settings_->BackUp);
}

bool TJournalPage::HasDates() const { return lbBegin->count() > 0; }

// Gives null when no list is held or the index is outside it. The pointer leads into records_, so
// do not keep it across a call that loads the list again.
journal::TVU45Proxy* TJournalPage::SelectedRecord() const {
    if (!records_ || recordIndex_ < 0 || recordIndex_ >= records_->Count())
        return nullptr;
    return records_->Item(recordIndex_);
}

// Rebuilds the date list and then the tests of the remembered date. The keep flag is only passed
// on: true redraws the held records, false allows a new reading.
void TJournalPage::ShowJournal(bool keep) {
    filling_ = true;
    lbBegin->clear();
    filling_ = false;
    if (miPrint)
        miPrint->setEnabled(false);
    if (!db_)
        return;
    const auto dates = db_->ListDates();
    // No result and an empty result are treated alike: the table, the chart and the values are
    // cleared, so nothing of an earlier record stays on the screen.
    if (!dates || dates->empty()) {
        records_.reset();
        lwForJournal->clear();
        GraphControl1->Clear();
        ClearInfo();
        return;
    }
    if (miPrint)
        miPrint->setEnabled(true);
    filling_ = true;
    for (const std::string& date : *dates)
        lbBegin->addItem(Q(date));
    // The list may have become shorter since the index was stored: index 7 with five dates left
    // falls back to 0.
    if (dateIndex_ < 0 || dateIndex_ >= lbBegin->count())
        dateIndex_ = 0;
    lbBegin->setCurrentRow(dateIndex_);
    filling_ = false;
    ShowJournalRecords(keep);
}

void TJournalPage::ShowJournalRecords(bool keep) {
    if (lbBegin->count() == 0)
        return;
    if (!keep) {
        const QString date = lbBegin->item(dateIndex_)->text().trimmed();
        if (date.isEmpty())
            return;
        const std::string shown = date.toStdString();
        // Today's list can still grow, so it is read again on each call without keep. The format
        // must be the one ListDates gives, or today would be taken for a past day.
        const bool today = date == QDate::currentDate().toString("dd.MM.yyyy");
        // A past day is recognised by the date of its first held record. An empty held list has
        // none and is therefore read again.
        const bool held = records_ && records_->Count() > 0 &&
                          records_->Item(0)->FieldText("DatePresentTrain") == shown;
        // The selection returns to the first test only with a new list; a reused one keeps its
        // selected record.
        if (!held || today) {
            records_ = db_->ListRecords(shown);
            recordIndex_ = 0;
        }
    }
    // Clearing changes the current item, which would otherwise call RecordClicked in the middle of
    // the refill.
    filling_ = true;
    lwForJournal->clear();
    filling_ = false;
    if (!records_ || records_->Count() == 0) {
        GraphControl1->Clear();
        ClearInfo();
        return;
    }
    filling_ = true;
    for (int i = 0; i < records_->Count(); ++i) {
        const journal::TVU45Proxy& r = *records_->Item(i);
        // Items are appended in record order, and RecordClicked takes the row number as the record
        // index. Turning on sorting in this table would break that link.
        auto* item = new QTreeWidgetItem(lwForJournal);
        item->setText(0, Q(SmenaColumnText(r.FieldText("Smena"), r.FieldText("OperatorName"))));
        item->setText(1, Q(r.FieldText("TimeBeginWork")));
        item->setText(2, Q(r.FieldText("TrainNumber")));
        item->setText(3, Q(r.FieldText("AllOs")));
        item->setText(4, Q(r.FieldText("Way")));
        item->setText(5, Q(EndColumnText(r.FieldText("TimeEndWork"), r.TestMinutes())));
    }
    if (recordIndex_ < 0 || recordIndex_ >= records_->Count())
        recordIndex_ = 0;
    // Still under filling_, so selecting the row does not show the record; the direct call at the
    // end does it once, with the right keep flag.
    lwForJournal->setCurrentItem(lwForJournal->topLevelItem(recordIndex_));
    filling_ = false;
    FitJournalColumns();
    ShowRecord(keep);
}

// Without a current row the remembered one is selected again. That raises currentItemChanged and
// enters this method once more, where a current item is now found, so it goes no deeper.
void TJournalPage::RecordClicked() {
    QTreeWidgetItem* item = lwForJournal->currentItem();
    if (item)
        recordIndex_ = lwForJournal->indexOfTopLevelItem(item);
    else if (QTreeWidgetItem* remembered = lwForJournal->topLevelItem(recordIndex_))
        lwForJournal->setCurrentItem(remembered);
    ShowRecord(false);
}

// With keep the record is drawn from what is already in memory. Otherwise its details are read
// first if they are not loaded yet, and a failure there does not stop the drawing that follows.
void TJournalPage::ShowRecord(bool keep) {
    journal::TVU45Proxy* record = SelectedRecord();
    if (!record)
        return;
    if (!keep && !record->DetailsLoaded) {
        try {
            db_->LoadDetails(*record);
        } catch (const std::exception& e) {
            // What the list holds is still shown; the curves and the table stay out.
            ui::MessageBox(QString("Не удалось прочитать запись полностью: %1").arg(Q(e.what())), ui::mkError,
                           ui::mbOK);
        }
    }
    btnComments->setEnabled(true);
    ShowInfo(*record);
    ShowVerdicts(*record);
    ShowChart(*record);
    // Each record opens on its first wagon, whichever was chosen for the one before.
    ShowWagon(1);
}

void TJournalPage::ClearInfo() {
    for (QLabel* l : {BulkJ, WantPressJ, FactPressJ, WantManJ, FactManJ, EndWagonJ, ExitShtockJ, LocoSeriesJ,
                      EndPressureJ, TimeLeftJ, TMPressureJ, stTimeFindZO, DensityJ})
        l->clear();
    for (QLabel* l : MiddleWagonJ)
        l->clear();
    cbAchingJ->clear();
    btnComments->setEnabled(false);
    // The list type is spelled out because labels and a drop-down share no deduced type. Marking
    // them as passed takes away the last record's red and its hint.
    for (QWidget* verdict : std::initializer_list<QWidget*>{EndPressureJ, DensityJ, cbAchingJ})
        Mark(verdict, false, QString());
}

// Copies stored field texts into the labels, most with a leading space as a margin from the frame.
// The required pressing is shown as its two factors, not multiplied out.
void TJournalPage::ShowInfo(journal::TVU45Proxy& r) {
    auto shown = [&](const char* field) { return " " + Q(r.FieldText(field)); };
    BulkJ->setText(shown("Bulk"));
    WantPressJ->setText(" " + Q(r.FieldText("ForMultip")) + " x " + Q(r.FieldText("Multip")));
    FactPressJ->setText(shown("AllPress"));
    WantManJ->setText(shown("WantManualOs"));
    FactManJ->setText(shown("ManualOs"));
    // The fields are numbered from one and the labels from zero, so label 0 shows MiddleVagon1 and
    // label 5 shows MiddleVagon6.
    for (int i = 0; i < 6; ++i)
        MiddleWagonJ[i]->setText(shown(("MiddleVagon" + std::to_string(i + 1)).c_str()));
    EndWagonJ->setText(shown("EndVagon"));
    const TExitShtockText shtock = ExitShtockText(r.FieldText("ExitShtok"), r.FieldText("ExitShtok2"));
    ExitShtockLabel->setText(Q(shtock.Label));
    ExitShtockJ->setText(Q(shtock.Text));
    LocoSeriesJ->setText(shown("LocoSeries"));
    EndPressureJ->setText(shown("PressureEnd"));
    TimeLeftJ->setText(shown("TimeLeft"));
    TMPressureJ->setText(shown("PressureGo"));
    // An empty field is passed as -1, so that a search time which was not recorded is not mistaken
    // for one of zero.
    const std::string zo = r.FieldText("TimeZO");
    stTimeFindZO->setText(Q(TimeFindZOText(zo.empty() ? -1 : r.FieldInteger("TimeZO"))));
    DensityJ->setText(" " + Q(r.FieldText("DensityGo")) + " / " + Q(r.FieldText("DensityBrake")));
}

// The verdicts are worked out from the record each time it is shown. Each one sets both the colour
// and the hint that explains it.
void TJournalPage::ShowVerdicts(journal::TVU45Proxy& r) {
    const app::TTailCheck tail = cert::TailPressureCheck(r);
    Mark(EndPressureJ, !tail.Ok, Q(tail.Message));

    const cert::TDensityVerdict density = cert::DensityVerdict(r);
    Mark(DensityJ, !density.Passed(), Q(density.Hint()));

    cbAchingJ->clear();
    const std::vector<std::string> faults = SplitAching(r.FieldText("Aching"));
    for (const std::string& fault : faults)
        cbAchingJ->addItem(Q(fault));
    // Here the red depends on whether there is at least one fault; an empty list gets the normal
    // colours and its own hint.
    Mark(cbAchingJ, !faults.empty(), faults.empty() ? NoFaultsHint : FaultsHint);
    if (!faults.empty())
        cbAchingJ->setCurrentIndex(0);
}

void TJournalPage::ShowChart(const journal::TVU45Proxy& r) {
    // Drawing is held while the points go in and released after the time axis is fitted, so the
    // chart is not redrawn for each point.
    GraphControl1->HoldDrawing(true);
    GraphControl1->Clear();
    const auto& samples = r.Samples();
    const journal::TMiDataList* head = r.BlockSeries(0);
    const journal::TMiDataList* tail = r.BlockSeries(1);
    // One loop feeds three series of different lengths, so it runs to the longest and each series
    // checks its own end. With 100 samples, 40 head and 60 tail points it makes 100 turns, and the
    // head stops after 40.
    const size_t count = std::max({samples.size(), head->size(), tail->size()});
    for (size_t i = 0; i < count; ++i) {
        if (i < samples.size()) {
            const journal::TCurveSample& s = samples[i];
            GraphControl1->AddPoint(s.Code, Q(s.Label), s.PressureNM, s.Flow, s.Pressure, s.Time);
        }
        if (i < head->size())
            GraphControl1->AddBlockPoint(0, -1, (*head)[i].Pressure, (*head)[i].Time);
        if (i < tail->size()) {
            const journal::TMiPoint& p = (*tail)[i];
            // Each tail point is judged by itself, so one curve can change colour along its way. A
            // point that does not pass gets -1, as the head points do.
            const int colour = cert::TailPointPasses(r, p.Pressure) ? int(cert::TailPassedColor) : -1;
            GraphControl1->AddBlockPoint(1, colour, p.Pressure, p.Time);
        }
    }
    GraphControl1->FitTimeAxis();
    GraphControl1->HoldDrawing(false);
}

// The number counts from one. One label is visible at a time and its button has black text, the
// others gray; a number outside 1 to 6 would hide all the labels.
void TJournalPage::ShowWagon(int number) {
    for (int i = 0; i < 6; ++i) {
        MiddleWagonJ[i]->setVisible(i + 1 == number);
        QPalette palette = wagonButtons_[i]->palette();
        palette.setColor(QPalette::ButtonText, i + 1 == number ? Qt::black : Qt::gray);
        wagonButtons_[i]->setPalette(palette);
    }
}

void TJournalPage::FitJournalColumns() {
    const QFontMetrics metrics(lwForJournal->font());
    // An equal share of the visible width less 2 pixels, but no column gets narrower than its
    // caption plus 15. At 600 pixels the share is 98, so a caption of 90 gets 105.
    const int share = lwForJournal->viewport()->width() / ColumnCount - 2;
    for (int c = 0; c < ColumnCount; ++c)
        lwForJournal->setColumnWidth(c, std::max(share, metrics.horizontalAdvance(ColumnCaptions[c]) + 15));
    // Replaces the width the loop gave the last column: its caption plus 65, so 60 pixels of text
    // make 125.
    lwForJournal->setColumnWidth(ColumnCount - 1, metrics.horizontalAdvance(ColumnCaptions[ColumnCount - 1]) + 15 + 50);
    // The shift column is hidden rather than left out, so the other columns keep their numbers.
    // Without settings it is hidden too.
    const bool smena = settings_ && settings_->RegSmena;
    lwForJournal->setColumnHidden(0, !smena);
}

void TJournalPage::ShowComments() {
    journal::TVU45Proxy* record = SelectedRecord();
    if (!record || !settings_)
        return;
    // Read-only: the page only shows what the inspectors wrote.
    accesswin::ShowComments(window(), record->Comments, settings_->CommentCount, false);
}

void TJournalPage::ContextMenu(const QPoint& at) {
    if (!lwForJournal->itemAt(at) || !SelectedRecord())
        return;
    // The click position is relative to the viewport, not to the whole tree with its header, so it
    // is the viewport that maps it to the screen.
    pmEditDB->popup(lwForJournal->viewport()->mapToGlobal(at));
}

void TJournalPage::DeleteSelectedRecord() {
    journal::TVU45Proxy* record = SelectedRecord();
    if (!record || !db_)
        return;
    // Any answer but Yes leaves the journal untouched.
    if (ui::MessageBox(DeleteRecordQuestion, ui::mkConfirmation, ui::mbYes | ui::mbNo) != ui::mrYes)
        return;
    try {
        db_->MarkDeleted(*record);
    } catch (const std::exception& e) {
        // The list stays as the journal holds it.
        ui::MessageBox(QString("Не удалось удалить запись: %1").arg(Q(e.what())), ui::mkError, ui::mbOK);
        return;
    }
    // Read the dates and the tests again: the deleted record never stays
    // selectable, whatever the held list was.
    ReloadJournal();
}

// Dropping the held list forces a reading even for a past day, which would otherwise be reused.
// The date index stays, so the operator remains at the same place in the list; if that date has
// gone, the one now in its place is shown. Pointers from SelectedRecord must not be used after
// this call.
void TJournalPage::ReloadJournal() {
    records_.reset();
    recordIndex_ = 0;
    ShowJournal(false);
}

}  // namespace desk
