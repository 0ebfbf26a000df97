/*
 * Answers confirmations from a queue of prepared replies, falling back to a default once it is
 * empty, and records what was asked.
 */
#include "journal/JournalPrompts.h"

namespace journal {

bool TScriptedPrompts::Confirm(const std::string& question) {
    Questions.push_back(question);
    if (answers_.empty())
        return defaultAnswer_;
    const bool answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void TScriptedPrompts::ProgressStart(uint64_t total) {
    ProgressTotals.push_back(total);
    LastPosition = 0;
}

}  // namespace journal
