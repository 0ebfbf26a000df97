#pragma once
// The Qt side of the core: the main-thread dispatcher drained from the event
// loop, and the journal's questions on the real message boxes.
#include <memory>

#include "journal/JournalPrompts.h"

class QWidget;

namespace ui { class TfrmProgressData; }

namespace desk {

// Makes the calling thread the dispatcher's main thread and drains posted
// calls from the Qt event loop. Call once, after the application exists.
void AttachMainThread();

class TQtJournalPrompts : public journal::IJournalPrompts {
public:
    TQtJournalPrompts();
    ~TQtJournalPrompts() override;
    bool Confirm(const std::string& question) override;
    void ShowError(const std::string& text) override;
    void ShowInfo(const std::string& text) override;
    void ProgressStart(uint64_t total) override;
    void ProgressPosition(uint64_t position) override;
    void ProgressText(const std::string& text) override;
    void ProgressEnd() override;

private:
    // The same, on the window's thread.
    void StartProgress(uint64_t total);
    void ShowPosition(uint64_t position);
    void ShowProgressText(const std::string& text);
    void EndProgress();

    std::unique_ptr<ui::TfrmProgressData> progress_;
    uint64_t total_ = 0;
};

}  // namespace desk
