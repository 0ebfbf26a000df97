/*
 * Adds the export and import of Access journal files to a menu and runs them. A click fetches the
 * current journal, a file dialog supplies the path, and the work runs on a second thread while a
 * modal progress window keeps the interface alive. Progress and the end of the work travel back as
 * queued calls, and the report is read only after the thread has been joined. The result or the
 * error is then shown in a message box.
 */
#include "OldJournalMenu.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

#include "journal/VoktDataBase.h"
#include "oldjournal/OldJournalExport.h"
#include "oldjournal/OldJournalImport.h"
#include "platform/Paths.h"
#include "ui/MessageBox.h"
#include "ui/ProgressData.h"

namespace desk {
namespace {

const QString kFilter = QStringLiteral("Microsoft Office Access (*.mdb)");

QString StartFolder()
{
    const std::string folder = platform::JoinPath(platform::ProgramFolder(), "DataBase");
    std::error_code ignored;
    // The error is ignored on purpose: the folder is just where the dialog starts, and the
    // operator can choose another one.
    std::filesystem::create_directories(folder, ignored);
    return QString::fromStdString(folder);
}

// Runs `work` on a thread of its own behind the modal progress window, so
// the window keeps drawing; the operator cannot touch the journal meanwhile.
// Returns the error text, empty on success.
QString RunWithProgress(QWidget* parent, const std::function<void(const std::function<void(int, int)>&)>& work)
{
    ui::TfrmProgressData progress(parent);
    progress.setModal(true);
    // The calls queued below test this pointer before they touch the window, so one that runs
    // after the window is gone does nothing.
    QPointer<ui::TfrmProgressData> window(&progress);
    // Written by the worker and read here only after join, so it needs no lock.
    QString error;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Starts at -1 so that the first report, 0 percent, differs from it and is sent.
        int shown = -1;
        auto advance = [&](int done, int total) {
            // The product is taken in 64 bits: 30000000 * 100 does not fit into a 32-bit int. The
            // division rounds down, so 1 of 3 gives 33. A total of 0 counts as finished and avoids
            // a division by zero.
            const int percent = total > 0 ? int(int64_t(done) * 100 / total) : 100;
            // Sends a percent only when it changes. For 10000 records counted upwards that is at
            // most 101 queued calls instead of 10000.
            if (percent == shown) return;
            shown = percent;
            // The worker must not touch widgets itself; the queued call makes SetPercent run on
            // the window's own thread.
            QMetaObject::invokeMethod(window, [window, percent] { if (window) window->SetPercent(percent); },
                                      Qt::QueuedConnection);
        };
        // An exception that left the thread function would end the program, so it becomes the
        // error text here.
        try {
            work(advance);
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
        // Set before accept is queued. When accept ends exec, the loop below must already find the
        // flag true, or it would show the window again with nothing left to close it.
        done = true;
        QMetaObject::invokeMethod(window, [window] { if (window) window->accept(); }, Qt::QueuedConnection);
    });
    // Escape closes the window but not the work: it shows again until the work ends.
    do {
        progress.exec();
    } while (!done);
    // Waits until the worker has made its last call on the window. The window and the variables
    // captured by reference live on this stack, so returning earlier would pull them from under
    // the thread.
    worker.join();
    return error;
}

void Export(QWidget* parent, journal::TVoktDataBase& db)
{
    const QString file = QFileDialog::getSaveFileName(parent, QStringLiteral("Экспорт в Acess"), StartFolder(), kFilter);
    // An empty name means the dialog was cancelled.
    if (file.isEmpty()) return;
    oldjournal::TOldExportReport report;
    // The worker fills report through the reference. RunWithProgress returns only after the thread
    // has ended, so reading it below is in order.
    const QString error = RunWithProgress(parent, [&](const std::function<void(int, int)>& advance) {
        report = oldjournal::ExportOldJournal(db, file.toStdString(), {}, advance);
    });
    // After an error no counts are shown, since report may not have been filled.
    if (!error.isEmpty()) {
        ui::ErrorBox(error);
        return;
    }
    QString text = QStringLiteral("Операция выполнена.\nЭкспортировано записей: %1").arg(report.Exported);
    if (report.Losses.DeletedSkipped > 0)
        text += QStringLiteral("\nУдалённые записи не экспортированы: %1").arg(report.Losses.DeletedSkipped);
    // Lists, field by field, how many values did not fit the Access format; the heading is left
    // out when there are none.
    if (!report.Losses.PerField.empty()) {
        text += QStringLiteral("\nНе поместилось в формат Access (значений по полям):");
        for (const auto& [field, count] : report.Losses.PerField)
            text += QStringLiteral("\n  %1: %2").arg(QString::fromStdString(field)).arg(count);
    }
    ui::MessageBox(text, ui::mkInformation, ui::mbOK, QStringLiteral("Экспорт в Acess"));
}

void Import(QWidget* parent, journal::TVoktDataBase& db)
{
    const QString file = QFileDialog::getOpenFileName(parent, QStringLiteral("Импорт из Access"), StartFolder(), kFilter);
    if (file.isEmpty()) return;
    oldjournal::TOldImportReport report;
    const QString error = RunWithProgress(parent, [&](const std::function<void(int, int)>& advance) {
        report = oldjournal::ImportOldJournal(db, file.toStdString(), advance);
    });
    if (!error.isEmpty()) {
        ui::ErrorBox(error);
        return;
    }
    QString text = QStringLiteral("Операция выполнена.\nСтрок в файле: %1\nИмпортировано записей: %2\n"
                                  "Уже были в журнале, пропущено: %3")
                       .arg(report.Rows)
                       .arg(report.Imported)
                       .arg(report.SkippedExisting);
    if (report.SkippedDamaged > 0)
        text += QStringLiteral("\nПовреждённые строки не импортированы: %1").arg(report.SkippedDamaged);
    if (report.NotSaved > 0) text += QStringLiteral("\nНе удалось сохранить: %1").arg(report.NotSaved);
    // The first problems name their row and column; the rest are counted.
    const int shown = std::min<int>(10, int(report.ReadProblems.size()));
    for (int i = 0; i < shown; ++i) {
        const auto& p = report.ReadProblems[std::size_t(i)];
        // Rows are counted from 0 and shown from 1, so Row 4 reads "Строка 5". A negative row
        // means the problem concerns the table as a whole, and an empty column name leaves out the
        // column part.
        text += QStringLiteral("\n%1%2: %3")
                    .arg(p.Row >= 0 ? QStringLiteral("Строка %1").arg(p.Row + 1) : QStringLiteral("Таблица"))
                    .arg(p.Column.empty() ? QString() : QStringLiteral(", столбец ") + QString::fromStdString(p.Column))
                    .arg(QString::fromStdString(p.Text));
    }
    if (int(report.ReadProblems.size()) > shown)
        text += QStringLiteral("\n... и ещё %1").arg(int(report.ReadProblems.size()) - shown);
    // Problems in reading or records that were not saved turn the box into a warning; records
    // skipped because they were already in the journal do not.
    const bool clean = report.ReadProblems.empty() && report.NotSaved == 0;
    ui::MessageBox(text, clean ? ui::mkInformation : ui::mkWarning, ui::mbOK, QStringLiteral("Импорт из Access"));
}

}  // namespace

// `journal` is called afresh at each use, because the menu is built before the journal is opened.
// `parent` is the context of every connection, so the handlers end with that window.
void AddOldJournalItems(QMenu* menu, QWidget* parent, std::function<journal::TVoktDataBase*()> journal,
                        std::function<void()> imported)
{
    QAction* exportItem = menu->addAction(QStringLiteral("Экспорт в Acess"));
    QAction* importItem = menu->addAction(QStringLiteral("Импорт из Access"));
    QObject::connect(exportItem, &QAction::triggered, parent, [parent, journal] {
        if (journal::TVoktDataBase* db = journal()) Export(parent, *db);
    });
    QObject::connect(importItem, &QAction::triggered, parent, [parent, journal, imported] {
        journal::TVoktDataBase* db = journal();
        // The enabled state is refreshed only when the menu opens, so the click tests the journal
        // once more.
        if (!db) return;
        Import(parent, *db);
        // New dates may have come, and the held date may have new tests.
        if (imported) imported();
    });
    // Without an open journal there is nothing to export or import into.
    QObject::connect(menu, &QMenu::aboutToShow, parent, [exportItem, importItem, journal] {
        exportItem->setEnabled(journal() != nullptr);
        importItem->setEnabled(journal() != nullptr);
    });
}

}  // namespace desk
