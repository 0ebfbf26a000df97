/*
 * Carries work from worker threads to the window's thread. Posted main-thread work is drained
 * through a queued call and the poster goes on at once, whereas journal questions, messages and
 * progress go through a blocking call, so the worker stands still until the box is answered or the
 * window updated. The progress window and its total are handled inside those calls, which is why
 * they have no lock.
 */
#include "desk/QtBridge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <functional>

#include "platform/MainThread.h"
#include "ui/MessageBox.h"
#include "ui/ProgressData.h"

namespace desk {

// Must be called on the window's thread, since the calling thread is the one registered as main.
void AttachMainThread() {
    platform::MainThread().SetMainThreadHere();
    // The hook runs on the posting worker: it only queues a drain, which the
    // event loop then runs between two events of its own.
    platform::MainThread().SetWakeup([] {
        QCoreApplication* app = QCoreApplication::instance();
        if (app)
            QMetaObject::invokeMethod(app, [] { platform::MainThread().Drain(); }, Qt::QueuedConnection);
    });
}

namespace {

// Journal jobs run on workers; their boxes and progress belong to the
// window's thread, and the worker waits for the answer.
void InUiThread(const std::function<void()>& show) {
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to one's own thread would deadlock, so here the function runs
    // directly; it does so too when there is no application object.
    if (!app || QThread::currentThread() == app->thread()) {
        show();
        return;
    }
    // Blocking also keeps the callers' by-reference captures alive until show has finished.
    QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
}

}  // namespace

TQtJournalPrompts::TQtJournalPrompts() = default;
TQtJournalPrompts::~TQtJournalPrompts() = default;

bool TQtJournalPrompts::Confirm(const std::string& question) {
    bool yes = false;
    InUiThread([&] {
        yes = ui::MessageBox(QString::fromStdString(question), ui::mkConfirmation, ui::mbYes | ui::mbNo) == ui::mrYes;
    });
    return yes;
}

void TQtJournalPrompts::ShowError(const std::string& text) {
    InUiThread([&] { ui::MessageBox(QString::fromStdString(text), ui::mkError, ui::mbOK); });
}

void TQtJournalPrompts::ShowInfo(const std::string& text) {
    InUiThread([&] { ui::MessageBox(QString::fromStdString(text), ui::mkInformation, ui::mbOK); });
}

void TQtJournalPrompts::ProgressStart(uint64_t total) {
    InUiThread([&] { StartProgress(total); });
}

void TQtJournalPrompts::ProgressPosition(uint64_t position) {
    InUiThread([&] { ShowPosition(position); });
}

void TQtJournalPrompts::ProgressText(const std::string& text) {
    InUiThread([&] { ShowProgressText(text); });
}

void TQtJournalPrompts::ProgressEnd() {
    InUiThread([&] { EndProgress(); });
}

void TQtJournalPrompts::StartProgress(uint64_t total) {
    total_ = total;
    progress_ = std::make_unique<ui::TfrmProgressData>(ui::MainForm());
    progress_->SetPercent(0);
    progress_->show();
    progress_->repaint();
}

void TQtJournalPrompts::ShowPosition(uint64_t position) {
    if (!progress_ || total_ == 0)
        return;
    // Position 50 of 200 gives 25; a position at or past the total gives 100.
    const uint64_t percent = position >= total_ ? 100 : position * 100 / total_;
    progress_->SetPercent(int(percent));
    // Paints at once instead of waiting for the event loop.
    progress_->repaint();
}

void TQtJournalPrompts::ShowProgressText(const std::string& text) {
    if (!progress_)
        return;
    progress_->SetText(QString::fromStdString(text));
    progress_->repaint();
}

void TQtJournalPrompts::EndProgress() {
    progress_.reset();
    total_ = 0;
}

}  // namespace desk
