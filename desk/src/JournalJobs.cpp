// The journal page's maintenance: moving to the archive, restoring from it,
// compaction and the backup switch. Each runs on a worker thread so the
// window keeps drawing; its questions and progress reach the operator
// through the journal's prompts, which hand them to the window's thread.
// One job at a time: the page is disabled while it runs.
#include "JournalPage.h"

#include "app/Settings.h"
#include "journal/JournalMaintenance.h"
#include "journal/VoktDataBase.h"
#include "ui/Diapazon.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace desk {

// Busy() shows this text when a second operation is asked for while the first still holds job_.
const char* const JournalBusyText = "Дождитесь окончания операции с журналом.";

namespace {

// "Восстановление из архива": the archive's dates to bring back.
std::vector<std::string> ChooseRestoreDays(const std::vector<std::string>& dates, QWidget* parent) {
    // The dialog is modal and lives on the stack, so its lists and buttons go with it on return.
    // Cancel and OK with no date ticked both give an empty vector, which the caller takes as
    // nothing to do.
    QDialog dialog(parent);
    dialog.setObjectName("frmOfArhive");
    dialog.setWindowTitle("Восстановление из архива");
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName("lbDates");
    list->setAccessibleName("Даты архива");
    for (const std::string& date : dates) {
        // Giving the list as parent already inserts the item and hands over its ownership; no
        // addItem is needed.
        auto* item = new QListWidgetItem(QString::fromStdString(date), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A list item shows its box once it has a check state, so the flag alone would leave the
        // date without one.
        item->setCheckState(Qt::Unchecked);
    }
    auto* all = new QCheckBox("Выбрать все", &dialog);
    all->setObjectName("cbSelectAll");
    // This works one way: the box sets or clears all the dates, also those ticked by hand, but
    // ticking single dates does not move the box.
    QObject::connect(all, &QCheckBox::toggled, list, [list](bool on) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->button(QDialogButtonBox::Cancel)->setText("Отмена");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(list);
    layout->addWidget(all);
    layout->addWidget(buttons);
    dialog.resize(260, 360);
    std::vector<std::string> chosen;
    if (dialog.exec() != QDialog::Accepted)
        return chosen;
    // The item text goes back unchanged as the date, so the text shown must stay the archive's own
    // string.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            chosen.push_back(list->item(i)->text().toStdString());
    return chosen;
}

}  // namespace

void TJournalPage::AddJournalActions(QMenu* service) {
    service->addAction("Перенос в Архив", this, [this] { ToArchive(); })->setObjectName("miToArhive");
    service->addAction("Восстановить из Архива", this, [this] { OfArchive(); })->setObjectName("miOfArhive");
    service->addAction("Сжатие БД", this, [this] {
        if (db_)
            RunJob([db = db_] { journal::CompactJournal(*db); });
    })->setObjectName("miVacuumBD");
    // The connection is to triggered, which the operator's click raises and setChecked does not.
    // The page can therefore correct the tick from code without starting another job.
    miBackUp = service->addAction("Резервное копирование");
    miBackUp->setObjectName("miBackUp");
    miBackUp->setCheckable(true);
    miBackUp->setChecked(settings_ && settings_->BackUp);
    connect(miBackUp, &QAction::triggered, this, [this](bool on) {
        if (!db_)
            return;
        RunJob([this, db = db_, on] {
            // The tick follows the state the switch ended in, not the one asked for. The call is
            // queued because widgets belong to the window's thread, and it is posted before
            // JobDone, so it is delivered first.
            const bool ended = journal::SwitchBackUp(*db, on);
            QMetaObject::invokeMethod(this, [this, ended] { miBackUp->setChecked(ended); }, Qt::QueuedConnection);
        });
    });
}

void TJournalPage::ToArchive() {
    // Asked before the range dialog, so that the operator does not choose dates for a move that
    // cannot start.
    if (!db_ || Busy())
        return;
    ui::TfrmDiapazon range(this);
    range.setWindowTitle("Перенос в архив");
    try {
        range.Prepare(*db_);
    } catch (const std::exception& e) {
        ui::MessageBox(QString::fromUtf8(e.what()), ui::mkError, ui::mbOK);
        return;
    }
    if (range.exec() != QDialog::Accepted)
        return;
    // The job takes the pointer and both ends of the range by value: the dialog is gone as soon as
    // this method returns, while the thread is still working.
    RunJob([db = db_, first = range.Begin(), last = range.End()] { journal::MoveToArchive(*db, first, last); });
}

void TJournalPage::OfArchive() {
    if (!db_ || Busy())
        return;
    const auto dates = journal::ArchiveDates(*db_);
    if (!dates)
        return;
    const std::vector<std::string> days = ChooseRestoreDays(*dates, this);
    if (days.empty())
        return;
    RunJob([db = db_, days] { journal::RestoreFromArchive(*db, days); });
}

// Busy lasts from the start of the thread until JobDone joins it, so it also covers the moment
// when the work has ended but its closing call still waits in the queue. Besides answering, it
// tells the operator.
bool TJournalPage::Busy() {
    if (!job_.joinable())
        return false;
    ui::MessageBox(JournalBusyText, ui::mkWarning, ui::mbOK);
    return true;
}

bool TJournalPage::RunJob(std::function<void()> job) {
    if (Busy())
        return false;
    // Done before the thread starts, so no click can reach the page's lists while the job changes
    // the journal.
    setEnabled(false);
    AllowPrint(false);
    job_ = std::thread([this, job = std::move(job)] {
        try {
            job();
        } catch (const std::exception& e) {
            // The maintenance functions report their own failures; anything
            // else still must not end the program.
            const QString text = QString::fromUtf8(e.what());
            QMetaObject::invokeMethod(this, [text] { ui::MessageBox(text, ui::mkError, ui::mbOK); },
                                      Qt::QueuedConnection);
        }
        // Reached after success and after a caught exception alike; otherwise the page would stay
        // disabled.
        QMetaObject::invokeMethod(this, [this] { JobDone(); }, Qt::QueuedConnection);
    });
    return true;
}

// The join comes first: until then Busy() refuses new work, and assigning to a joinable
// std::thread ends the program. The reload follows because the job may have changed the dates, and
// listeners hear of the end when the page is up to date.
void TJournalPage::JobDone() {
    if (job_.joinable())
        job_.join();
    setEnabled(true);
    ReloadJournal();
    emit JobFinished();
}

}  // namespace desk
