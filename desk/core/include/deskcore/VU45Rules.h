#pragma once
// The certificate form's decisions that need no window: the memo's line
// format, the questions at the end of a train, the checks before a test
// mode starts, the algorithm file a mode runs, and what a save's outcome
// means for the train.
#include <cstdint>
#include <string>

namespace desk {

// "nn:ss (hh:nn:ss) text": minutes and seconds since the train was
// presented, then the wall-clock time.
std::string InfoLine(int64_t sincePresentMs, int hour, int minute, int second, const std::string& text);

enum class TEndQuestion {
    None,     // end at once
    Abandon,  // data typed in mode 0: "abandon the train?" Yes/No
    Save,     // a test ran: "save?" Yes/No/Cancel
};
TEndQuestion EndQuestion(int formMode, bool changed, bool askToSave);
extern const char* const EndTitle;
extern const char* const AbandonText;
extern const char* const SaveText;

struct TStartInput {
    int Mode = 0;
    int Axles = 0;
    bool FlowStable = true;
    double Flow = 0;
    bool RadioHead = false;       // radio mode with the head block in use
    bool WaveRegistered = false;  // a brake wave still registered at a block
};

enum class TStartVerdict {
    Go,
    Refuse,       // Text goes to a box (title "Уведомление")
    RefuseNotice, // Text goes to a notice
    AskUnstable,  // ask Text; Yes starts with the density mark
};

struct TStartCheck {
    TStartVerdict Verdict = TStartVerdict::Go;
    std::string Text;
};
TStartCheck CheckStart(const TStartInput& input);

// Modes that run an algorithm file.
bool RunsAlgorithm(int mode);
// <program folder>/Rejims/<mode name>[_r].txt; the "_r" file is the one for
// a train with the head and tail blocks, for integrity and sensitive brake.
std::string AlgorithmFile(const std::string& programFolder, int mode, bool radioHead);

// What the operator is told when the journal did not take the certificate.
extern const char* const SaveFailedText;

}  // namespace desk
