#pragma once
// The questions, boxes and progress window that journal operations show.
// The user interface supplies real dialogs; ovitctl answers from its options;
// tests script the answers and read back what was shown.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace journal {

class IJournalPrompts {
public:
    virtual ~IJournalPrompts() = default;
    // A Yes/No confirmation; true only for Yes.
    virtual bool Confirm(const std::string& question) = 0;
    virtual void ShowError(const std::string& text) = 0;
    virtual void ShowInfo(const std::string& text) = 0;
    // The progress window "Обработка данных...": opened with the total,
    // advanced by position, retitled, closed. A dialog may linger a moment
    // after the end so the operator sees it finish.
    virtual void ProgressStart(uint64_t total) = 0;
    virtual void ProgressPosition(uint64_t position) = 0;
    virtual void ProgressText(const std::string& text) = 0;
    virtual void ProgressEnd() = 0;
};

// Answers every question with a fixed answer, or from a script while one is
// left, and keeps what was asked and shown.
class TScriptedPrompts : public IJournalPrompts {
public:
    explicit TScriptedPrompts(bool defaultAnswer = false) : defaultAnswer_(defaultAnswer) {}
    void Script(std::vector<bool> answers) { answers_.assign(answers.begin(), answers.end()); }

    bool Confirm(const std::string& question) override;
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    void ShowInfo(const std::string& text) override { Infos.push_back(text); }
    void ProgressStart(uint64_t total) override;
    void ProgressPosition(uint64_t position) override { LastPosition = position; }
    void ProgressText(const std::string& text) override { ProgressTexts.push_back(text); }
    void ProgressEnd() override { ++ProgressEnds; }

    std::vector<std::string> Questions;
    std::vector<std::string> Errors;
    std::vector<std::string> Infos;
    std::vector<std::string> ProgressTexts;
    std::vector<uint64_t> ProgressTotals;
    uint64_t LastPosition = 0;
    int ProgressEnds = 0;

private:
    bool defaultAnswer_;
    std::deque<bool> answers_;
};

}  // namespace journal
