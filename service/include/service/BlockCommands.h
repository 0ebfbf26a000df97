#pragma once
// The service terminal's work with portable blocks: binding and releasing a
// pair, the transparent commands (wave, wave reset, set and read the
// threshold) and the texts the terminal logs. A command is queued in the
// block's identity for the radio thread; nothing here waits, the read of a
// threshold is polled from whatever timer the caller has.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stand { class TVOKT; class TMi; }

namespace service {

constexpr int bcWave = 35;           // "Торм. волна"
constexpr int bcWaveReset = 36;      // "Сброс ТВ"
constexpr int bcSetThreshold = 37;   // "Задать порог"
constexpr int bcReadThreshold = 38;  // "Считать порог"
constexpr uint64_t ThresholdWaitMs = 5000;

// The row caption of a pair, "HEAD=5;END=6;", and back.
std::string PairCaption(int head, int tail);
struct TBlockPair {
    int Head = 0;
    int Tail = 0;
};
std::optional<TBlockPair> ParsePairCaption(std::string_view caption);

// Binds the typed pair to the first channel without bound blocks. The error
// is empty on success; Caption is then the new row's caption.
struct TBindOutcome {
    std::string Error;
    std::string Caption;
};
TBindOutcome BindPair(stand::TVOKT& stand, const std::string& head, const std::string& tail,
                      const std::string& track);
// Asks the release of the pair's channel; false when no channel has the pair.
bool ReleasePair(stand::TVOKT& stand, std::string_view caption);
// Empties the status text and every block's note.
void ClearBlockTexts(stand::TVOKT& stand);

// One block of a listed pair, found for a side button.
struct TBlockTarget {
    std::string Error;  // empty when the block may take a command
    int Controller = -1;
    int Channel = -1;
    int Block = -1;     // 0 head, 1 tail
};
TBlockTarget FindPairBlock(const stand::TVOKT& stand, std::string_view caption, bool head);
stand::TMi* BlockOf(const stand::TVOKT& stand, const TBlockTarget& target);

// The threshold typed in "Порог": a whole number that fits 16 bits.
std::optional<int> ParseBlockThreshold(const std::string& text);
// Queues a transparent command for the block; the error text, empty when queued.
std::string QueueBlockCommand(stand::TVOKT& stand, const TBlockTarget& target, int number,
                              const std::string& threshold = {});

// The wait for a block's answer to "Считать порог".
struct TThresholdOutcome {
    bool Answered = false;
    std::optional<int> Value;  // none when the answer carries no threshold
    std::string Text;          // for the answer log
};
class TThresholdRead {
public:
    // Queues command 38; false with Error() set when the block cannot take it.
    bool Start(stand::TVOKT& stand, const TBlockTarget& target, uint64_t now);
    std::optional<TThresholdOutcome> Poll(uint64_t now);
    bool Waiting() const { return stand_ != nullptr; }
    const std::string& Error() const { return error_; }

private:
    stand::TVOKT* stand_ = nullptr;
    TBlockTarget target_;
    uint64_t start_ = 0;
    std::string error_;
};

// "Напр= 1;Путь= 3;Головной датчик :<-:(1)-answer" for a block's answer.
std::string IdentityLogLine(const stand::TVOKT& stand, int controller, int channel, int block);

}  // namespace service
