#pragma once
// Algorithm files: a short text that lists steps, each putting the channel
// into a mode and waiting until one of its condition groups holds or its
// time limit runs out.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app { class TVoktSettings; }

namespace algo {

// Conditions: the bit of a group mask and the keyword of the file.
enum TCondition : int {
    cndPreessStab = 0,
    cndFlowStab,
    cndEndMiStab,
    cndHeadStab,
    cndWaintTime,
    cndCurrentPress,
    cndEndPressByTime,
    cndCurrentPressEndMi,
    cndCurrentPressHeadMi,
    cndFlowStandBy,
    cndEndStandBy,
    cndHeadStandBy,
    ConditionCount
};

const char* ConditionName(int condition);
std::optional<int> FindCondition(std::string_view keyword);
bool ConditionNeedsBlocks(int condition);

// A time limit of 0 in a file means "no limit" and is kept as this.
constexpr int32_t NoTimeLimit = 214748;
constexpr int GroupSlots = 5;
// Larger algorithm files are refused unread.
constexpr long long MaxAlgorithmFileSize = 1 << 20;

struct TStep {
    uint64_t StartTick = 0;
    uint8_t Mode = 255;
    int32_t TimeLimit = NoTimeLimit;  // seconds
    std::array<uint16_t, GroupSlots> Groups{};
    int32_t Param = 0;                // seconds, for WaintTime
};

enum TAlgoritmState : uint8_t {
    asIdle = 0,
    asStarted = 1,
    asRunning = 2,
    asStopped = 3,
    asTimedOut = 4,
};

class TChannalAlgoritm {
public:
    // Clears, then reads and parses the file. On failure the algorithm is
    // empty, false is returned and `error` (when given) names the file and
    // says what failed.
    bool LoadFromFile(const std::string& path, const app::TVoktSettings& settings, std::string* error = nullptr);
    // The same from text already in UTF-8 (tests, the service terminal).
    bool LoadFromText(std::string_view text, const app::TVoktSettings& settings, std::string* error = nullptr);

    bool Start();
    void Stop();
    bool NextStep();
    bool IsRunning() const;
    int StepCount() const { return int(Steps.size()); }
    const TStep* GetStep(int index) const;
    TStep* GetStep(int index);
    void Clear();
    bool ClearLoaded();

    std::vector<TStep> Steps;
    int32_t StepIndex = 0;
    uint8_t State = asIdle;
};

// Parses one step line; none when it is not a valid step.
std::optional<TStep> ParseStepLine(std::string_view line, const app::TVoktSettings& settings);

// Fields of a line: split at ';' and, outside double quotes, at runs of
// blanks; a quoted field is taken whole ("" inside stands for one quote).
std::vector<std::string> SplitFields(std::string_view line, char delimiter);

// "<folder>/Rejims/<mode name>[_r].txt"; the "_r" file is the one for work
// with portable blocks (integrity check and sensitive-brake search only).
std::string AlgorithmFilePath(const std::string& programFolder, int mode, bool withBlocks);

}  // namespace algo
