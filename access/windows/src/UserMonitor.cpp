/*
 * A dialog that lists log-in sessions for a chosen span of days and prints them. Prepare reads the
 * sessions from the journal into list_ and copies them as text into the table; Print hands that
 * same list_ to the report. A print-out therefore shows what the last Prepare loaded, even if the
 * dates were changed since without pressing the button. The constructor builds the widgets,
 * connects the buttons and runs Prepare once, so the window opens already filled.
 */
#include "accesswin/UserMonitor.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "journal/Users.h"
#include "journal/VoktDataBase.h"
#include "reports/PrintModule.h"

namespace accesswin {

namespace {

// Both ends of the range start at the current moment, so a new window covers today. The label is
// repeated as the accessible name because the visible QLabel beside the field is a separate widget
// that is not tied to it.
QDateTimeEdit* DateEdit(QWidget* parent, const char* name, const QString& label) {
    auto* edit = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    edit->setDisplayFormat("dd.MM.yyyy HH:mm");
    edit->setCalendarPopup(true);
    return edit;
}

// Drops the time of day: the field lets hours and minutes be typed, but the query gets whole days,
// e.g. 02.03.2026 08:30 becomes "02.03.2026".
QString Day(const QDateTimeEdit* edit) {
    return edit->date().toString("dd.MM.yyyy");
}

}  // namespace

TfrmUserMonitor::TfrmUserMonitor(journal::TVoktDataBase& journal, app::TVoktSettings& settings, QWidget* parent)
    : QDialog(parent), journal_(journal), settings_(settings) {
    setObjectName("frmUserMonitor");
    setWindowTitle("Мониторинг пользователей");
    setMinimumSize(687, 338);

    dtpBegin = DateEdit(this, "dtpBegin", "Начало диапазона:");
    dtpEnd = DateEdit(this, "dtpEnd", "конец диапазона:");
    btnPrepare = new QPushButton("Сформировать", this);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel("Начало диапазона:", this));
    range->addWidget(dtpBegin);
    range->addWidget(new QLabel("конец диапазона:", this));
    range->addWidget(dtpEnd);
    range->addWidget(btnPrepare);
    range->addStretch();

    SG = new QTableWidget(0, 5, this);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"№", "ФИО", "Вход в систему", "Выход из системы", "Время работы"});
    SG->verticalHeader()->hide();
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->horizontalHeader()->setHighlightSections(false);
    SG->setWordWrap(false);
    // "№" keeps 50 pixels; the other four share the rest, scroll bar or not.
    SG->horizontalHeader()->setMinimumSectionSize(50);
    // This call sets the mode of the whole header, so the exception for column 0 has to come after
    // it; the other way round, the number column would stretch too.
    SG->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    SG->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    SG->setColumnWidth(0, 50);
    QFont bold = SG->horizontalHeader()->font();
    bold.setBold(true);
    SG->horizontalHeader()->setFont(bold);

    btnPrint = new QPushButton("Печать", this);
    btnExit = new QPushButton("Выход", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnExit);

    auto* layout = new QGridLayout(this);
    layout->addLayout(range, 0, 0);
    layout->addWidget(SG, 1, 0);
    layout->addLayout(buttons, 2, 0);

    connect(btnPrepare, &QPushButton::clicked, this, &TfrmUserMonitor::Prepare);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmUserMonitor::Print);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 420);
    // Has to come last: Prepare reads the date fields and writes to SG and btnPrint, which must
    // exist by then.
    Prepare();
}

TfrmUserMonitor::~TfrmUserMonitor() = default;

void TfrmUserMonitor::Prepare() {
    list_ = journal_.ListLogins(Day(dtpBegin).toStdString(), Day(dtpEnd).toStdString());
    const int count = list_ ? list_->Count() : 0;
    // Shrinking the row count deletes the surplus rows of an earlier query; in the rows that stay,
    // setItem replaces and deletes the old items. A missing list counts as zero rows and empties
    // the table.
    SG->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const journal::TUserMonitor& m = *list_->Item(i);
        const QString cells[] = {QString::number(i + 1), QString::fromStdString(m.User->ShortName()),
                                 QString::fromStdString(m.LogInText()), QString::fromStdString(m.LogOutText()),
                                 QString::fromStdString(m.WorkTime())};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 0)
                item->setTextAlignment(Qt::AlignCenter);
            SG->setItem(i, c, item);
        }
    }
    btnPrint->setEnabled(count > 0);
}

void TfrmUserMonitor::Print() {
    // Prepare already disables the button for an empty result; this check also covers a call that
    // does not come from the button.
    if (!list_ || list_->Count() == 0)
        return;
    reports::TdmPrint print(settings_);
    print.PrintLogins(*list_);
}

}  // namespace accesswin
