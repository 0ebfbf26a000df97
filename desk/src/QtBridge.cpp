#include "desk/QtBridge.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/MainThread.h"
#include "ui/MessageBox.h"
#include "ui/ProgressData.h"

namespace desk {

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

TQtJournalPrompts::TQtJournalPrompts() = default;
TQtJournalPrompts::~TQtJournalPrompts() = default;

bool TQtJournalPrompts::Confirm(const std::string& question) {
    return ui::MessageBox(QString::fromStdString(question), ui::mkConfirmation, ui::mbYes | ui::mbNo) ==
           ui::mrYes;
}

void TQtJournalPrompts::ShowError(const std::string& text) {
    ui::MessageBox(QString::fromStdString(text), ui::mkError, ui::mbOK);
}

void TQtJournalPrompts::ShowInfo(const std::string& text) {
    ui::MessageBox(QString::fromStdString(text), ui::mkInformation, ui::mbOK);
}

void TQtJournalPrompts::ProgressStart(uint64_t total) {
    total_ = total;
    progress_ = std::make_unique<ui::TfrmProgressData>(ui::MainForm());
    progress_->SetPercent(0);
    progress_->show();
    progress_->repaint();
}

void TQtJournalPrompts::ProgressPosition(uint64_t position) {
    if (!progress_ || total_ == 0)
        return;
    const uint64_t percent = position >= total_ ? 100 : position * 100 / total_;
    progress_->SetPercent(int(percent));
    progress_->repaint();
}

void TQtJournalPrompts::ProgressText(const std::string& text) {
    if (!progress_)
        return;
    progress_->SetText(QString::fromStdString(text));
    progress_->repaint();
}

void TQtJournalPrompts::ProgressEnd() {
    progress_.reset();
    total_ = 0;
}

}  // namespace desk
