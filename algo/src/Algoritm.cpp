/*
 * Turns the text of an algorithm file into a list of steps and keeps the position of a run through
 * them. Both loaders clear the old algorithm first, and the new steps are stored only when each
 * step line has parsed, so a failed load leaves none. One splitter cuts both the lines and the
 * condition lists inside them. Start stamps the first step with the clock and NextStep each later
 * one. Stop drops the steps, as does running past the last one unless the run timed out, so
 * another run needs another load.
 */
#include "algo/Algoritm.h"

#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"

#include <fstream>
#include <sstream>

namespace algo {

namespace {

// The order must follow TCondition, because the index of a keyword becomes its bit in the group
// mask. The spelling is what the files must contain, apart from letter case.
constexpr const char* kConditions[ConditionCount] = {
    "PreessStab", "FlowStab", "EndMiStab", "HeadStab", "WaintTime", "CurrentPress",
    "EndPressByTime", "CurrentPressEndMi", "CurrentPressHeadMi", "FlowStandBy", "EndStandBy", "HeadStandBy",
};

// The rest after a parenthesised group is looked at up to this length.
constexpr size_t kMaxRest = 1000;

// Without the cast, a signed char would make the bytes of Cyrillic letters negative and so count
// them as blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string TrimControl(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && IsBlankOrControl(s[b]))
        ++b;
    while (e > b && IsBlankOrControl(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

// Expects a trimmed line. A leading ';' makes a comment, so a line whose first field is empty is
// skipped and not refused.
bool IsComment(const std::string& line) {
    return line.empty() || line[0] == '#' || line[0] == ';' || line.rfind("//", 0) == 0;
}

// One condition list ("A,B"): the OR of the bits, or none.
std::optional<uint16_t> ParseList(std::string_view list) {
    // Blanks separate conditions just as commas do. "EndMiStab,HeadStab" sets bits 2 and 3, giving
    // 12; one unknown or empty item refuses the whole list.
    const std::vector<std::string> items = SplitFields(list, ',');
    if (items.empty())
        return std::nullopt;
    uint16_t mask = 0;
    for (const std::string& item : items) {
        const auto c = FindCondition(TrimControl(item));
        if (!c)
            return std::nullopt;
        mask |= uint16_t(1u << *c);
    }
    return mask;
}

// Takes either one bare list or groups in parentheses, one slot each: "(FlowStab)(WaintTime)"
// gives masks 2 and 16, and the other slots stay 0. Blanks between groups need the field in
// quotes, or the line splitter moves the later groups into another field.
bool ParseConditions(std::string text, TStep& step) {
    text = TrimControl(text);
    if (text.empty())
        return false;
    int slot = 0;
    while (!text.empty()) {
        const size_t open = text.find('(');
        const size_t close = text.find(')');
        std::string list;
        std::string rest;
        // The parenthesis must open the remaining text, so "(A)B(C)" is refused at "B(C)".
        if (open == 0 && close != std::string::npos && open < close) {
            list = text.substr(1, close - 1);
            rest = TrimControl(text.substr(close + 1, kMaxRest));
        } else if (open == std::string::npos && close == std::string::npos) {
            list = text;
        } else {
            return false;
        }
        const auto mask = ParseList(list);
        if (!mask)
            return false;
        // A sixth group and beyond are accepted and dropped.
        if (slot < GroupSlots)
            step.Groups[size_t(slot++)] = *mask;
        text = rest;
    }
    return true;
}

// Accepts a number or the name of one of three settings. The setting's value is copied into the
// step, so changing it later does not affect an algorithm already loaded.
std::optional<int32_t> ParseParam(const std::string& field, const app::TVoktSettings& settings) {
    if (const auto n = app::TryParseInt(field)) {
        if (*n < 0 || *n > INT32_MAX)
            return std::nullopt;
        return int32_t(*n);
    }
    const std::string key = app::LowerLatin(field);
    int value = 0;
    if (key == "timeafteintegrality")
        value = settings.TimeAfteIntegrality;
    else if (key == "timeaftezo")
        value = settings.TimeAfteZO;
    else if (key == "timebeforezo")
        value = settings.TimeBeforeZO;
    else
        return std::nullopt;
    // A written 0 is accepted above, but a named setting must be positive to be used.
    if (value <= 0)
        return std::nullopt;
    return value;
}

}  // namespace

const char* ConditionName(int condition) {
    return condition >= 0 && condition < ConditionCount ? kConditions[condition] : "";
}

std::optional<int> FindCondition(std::string_view keyword) {
    const std::string want = app::LowerLatin(keyword);
    for (int i = 0; i < ConditionCount; ++i)
        if (app::LowerLatin(kConditions[i]) == want)
            return i;
    return std::nullopt;
}

// A condition not listed here counts as one that works without the blocks, so a new one that needs
// them must be added.
bool ConditionNeedsBlocks(int c) {
    return c == cndEndMiStab || c == cndHeadStab || c == cndEndPressByTime || c == cndCurrentPressEndMi ||
           c == cndCurrentPressHeadMi || c == cndEndStandBy || c == cndHeadStandBy;
}

std::vector<std::string> SplitFields(std::string_view s, char delimiter) {
    std::vector<std::string> out;
    size_t p = 0;
    auto skipBlanks = [&] {
        while (p < s.size() && IsBlankOrControl(s[p]))
            ++p;
    };
    skipBlanks();
    // Each pass consumes a character or a delimiter, so the loop ends. "a ; b" gives two fields,
    // because the blanks and the delimiter act as one break, while "a;;b" gives three with an
    // empty one in the middle.
    while (p < s.size()) {
        std::string field;
        if (s[p] == '"') {
            ++p;
            // A quote that is never closed takes everything up to the end of the text.
            while (p < s.size()) {
                if (s[p] == '"') {
                    if (p + 1 < s.size() && s[p + 1] == '"') {
                        field += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += s[p++];
            }
        } else {
            const size_t start = p;
            while (p < s.size() && !IsBlankOrControl(s[p]) && s[p] != delimiter)
                ++p;
            field.assign(s.substr(start, p - start));
        }
        out.push_back(TrimControl(field));
        skipBlanks();
        if (p < s.size() && s[p] == delimiter) {
            ++p;
            if (p >= s.size())
                out.emplace_back();  // a trailing delimiter leaves an empty field
            skipBlanks();
        }
    }
    return out;
}

std::optional<TStep> ParseStepLine(std::string_view line, const app::TVoktSettings& settings) {
    const std::vector<std::string> fields = SplitFields(line, ';');
    // Fields after the fourth are ignored.
    if (fields.size() < 4)
        return std::nullopt;
    TStep step;
    const auto mode = app::FindModeIdentifier(fields[0]);
    if (!mode)
        return std::nullopt;
    step.Mode = uint8_t(*mode);

    const auto limit = app::TryParseInt(fields[1]);
    if (!limit || *limit < 0 || *limit > INT32_MAX)
        return std::nullopt;
    step.TimeLimit = *limit == 0 ? NoTimeLimit : int32_t(*limit);

    const auto param = ParseParam(fields[2], settings);
    if (!param)
        return std::nullopt;
    step.Param = *param;

    if (!ParseConditions(fields[3], step))
        return std::nullopt;
    return step;
}

bool TChannalAlgoritm::LoadFromText(std::string_view text, const app::TVoktSettings& settings, std::string* error) {
    Clear();
    std::vector<TStep> steps;
    std::istringstream in{std::string(text)};
    std::string raw;
    // Comments and empty lines are counted too, so the number in the error matches the line in the
    // file.
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = TrimControl(raw);
        if (IsComment(line))
            continue;
        const auto step = ParseStepLine(line, settings);
        if (!step) {
            if (error)
                *error = "строка " + std::to_string(lineNo) + ": " + line;
            return false;
        }
        steps.push_back(*step);
    }
    if (steps.empty()) {
        if (error)
            *error = "нет ни одного шага";
        return false;
    }
    Steps = std::move(steps);
    // Loaded but not started: with -1 IsRunning is false until Start sets the index to 0.
    StepIndex = -1;
    State = asIdle;
    return true;
}

bool TChannalAlgoritm::LoadFromFile(const std::string& path, const app::TVoktSettings& settings, std::string* error) {
    Clear();
    const auto fail = [&](const std::string& why) {
        if (error)
            *error = path + ": " + why;
        return false;
    };
    // Binary mode hands over the bytes unchanged for the conversion; the carriage returns are
    // trimmed with each line.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("файл не найден");
    // An algorithm is a few dozen lines; anything this large is not one, and
    // reading it whole could take the memory the stand needs.
    if (platform::FileSize(path) > MaxAlgorithmFileSize)
        return fail("файл слишком большой");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string why;
    // The text loader knows only the line, so its message is passed through fail, which puts the
    // path in front.
    if (!LoadFromText(platform::Cp1251ToUtf8(bytes.str()), settings, &why))
        return fail(why);
    return true;
}

bool TChannalAlgoritm::Start() {
    StepIndex = 0;
    if (Steps.empty()) {
        State = asStopped;
        return false;
    }
    State = asStarted;
    // The step's time counts from this tick.
    Steps[0].StartTick = platform::GetTick64();
    return true;
}

// Unlike Clear, this leaves the state at asStopped, so a stopped run can be told from one that
// never began.
void TChannalAlgoritm::Stop() {
    Steps.clear();
    StepIndex = 0;
    State = asStopped;
}

bool TChannalAlgoritm::NextStep() {
    StepIndex += 1;
    if (IsRunning()) {
        Steps[size_t(StepIndex)].StartTick = platform::GetTick64();
        return true;
    }
    // After the last step everything is cleared and the state is idle again. A timed-out run keeps
    // its steps and state, so the timeout can still be seen.
    if (State != asTimedOut)
        Clear();
    return false;
}

bool TChannalAlgoritm::IsRunning() const {
    return !Steps.empty() && StepIndex >= 0 && StepIndex < StepCount() && State != asStopped && State != asTimedOut;
}

// The pointer leads into Steps, so it must not be kept across a load, Stop or Clear.
const TStep* TChannalAlgoritm::GetStep(int index) const {
    if (index < 0 || index >= StepCount())
        return nullptr;
    return &Steps[size_t(index)];
}

TStep* TChannalAlgoritm::GetStep(int index) {
    if (index < 0 || index >= StepCount())
        return nullptr;
    return &Steps[size_t(index)];
}

void TChannalAlgoritm::Clear() {
    Steps.clear();
    StepIndex = 0;
    State = asIdle;
}

// Tells whether there was anything to clear. With no steps the state is left alone, so asStopped
// survives.
bool TChannalAlgoritm::ClearLoaded() {
    if (Steps.empty())
        return false;
    Clear();
    return true;
}

std::string AlgorithmFilePath(const std::string& programFolder, int mode, bool withBlocks) {
    // For other modes withBlocks has no effect, and the plain file is used.
    const bool blocksFile = withBlocks && (mode == app::modIntegrality || mode == app::modFeeling);
    const std::string name = app::ModeName(mode) + (blocksFile ? "_r" : "") + ".txt";
    return platform::JoinPath(platform::JoinPath(programFolder, "Rejims"), name);
}

}  // namespace algo
