/*
 * Turns scenario text into simulated trains, one per section, and couples them to the stand's
 * channels. LoadScenario reads a file and passes its text to ParseScenario, whose parser collects
 * sections with range-checked values and merges them once the text has ended. Until then values
 * stay apart from the trains, so [All] may come anywhere in the file and still be the base for the
 * other sections. ApplyScenario looks up the channels for each entry, then replaces their trains
 * in list order, so a later entry wins. Mistakes in the text leave as EScenarioError.
 */
#include "sim/Scenario.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "Numbers.h"
#include "sim/SimStand.h"

namespace sim {

namespace {

// A scenario is a few dozen lines; anything much bigger is the wrong file.
constexpr size_t kMaxScenarioBytes = 1 << 20;
// Bounds the wagon count and the wagon positions in the key table. It stays below the 1000 wagons
// TTrain clamps to, so a count from a scenario reaches the train unchanged.
constexpr int kMaxWagons = 400;

// One row of the key table: the accepted range, both ends included, and the setter for a checked
// value. Whole numbers travel as double too, so a row whose setter casts to an integer needs the
// whole flag, or a fraction would be cut off silently.
struct TKey {
    const char* name;
    double low;
    double high;
    bool whole;
    std::function<void(TScenarioTrain&, double)> set;
};

// The table is static and const because parsed sections keep pointers to its rows and compare them
// to spot a repeated key. The setters cast without checks of their own and rely on SetKey having
// held the value to the range. Position 0 means no such fault to TTrain, except for
// IntensiveLeakWagon, where 0 picks the middle: (60 + 1) / 2 = wagon 30 of 60.
const std::vector<TKey>& Keys() {
    static const std::vector<TKey> keys = {
        {"Wagons", 1, kMaxWagons, true, [](TScenarioTrain& t, double v) { t.config.wagons = static_cast<int>(v); }},
        {"Leak", 0, 2000, false, [](TScenarioTrain& t, double v) { t.config.leak = v; }},
        {"Charged", 0, 9, false, [](TScenarioTrain& t, double v) { t.charged = v; }},
        {"WaveSpeed", 1, 5000, false, [](TScenarioTrain& t, double v) { t.config.waveSpeed = v; }},
        {"WaveSpeedUp", 1, 5000, false, [](TScenarioTrain& t, double v) { t.config.waveSpeedUp = v; }},
        {"SensitiveBrake", 0, kMaxWagons, true,
         [](TScenarioTrain& t, double v) { t.config.sensitiveWagon = static_cast<int>(v); }},
        {"SensitiveDrop", 0.01, 2, false, [](TScenarioTrain& t, double v) { t.config.sensitiveDrop = v; }},
        {"Narrowing", 0, kMaxWagons, true,
         [](TScenarioTrain& t, double v) { t.config.narrowingWagon = static_cast<int>(v); }},
        {"NarrowingFactor", 1, 1e6, false, [](TScenarioTrain& t, double v) { t.config.narrowingFactor = v; }},
        {"NarrowingWaveDelay", 0, 600, false,
         [](TScenarioTrain& t, double v) { t.config.narrowingWaveDelay = v; }},
        {"ClosedCock", 0, kMaxWagons, true,
         [](TScenarioTrain& t, double v) { t.config.closedCockWagon = static_cast<int>(v); }},
        {"IntensiveLeak", 0, 5000, false, [](TScenarioTrain& t, double v) { t.config.intensiveLeak = v; }},
        {"IntensiveLeakWagon", 0, kMaxWagons, true,
         [](TScenarioTrain& t, double v) { t.config.intensiveLeakWagon = static_cast<int>(v); }},
        {"IntensiveLeakStart", 0, 86400, false,
         [](TScenarioTrain& t, double v) { t.config.intensiveLeakStart = v; }},
        {"FlowNoise", 0, 200, false, [](TScenarioTrain& t, double v) { t.config.flowNoise = v; }},
        {"Seed", 0, 4294967295.0, true, [](TScenarioTrain& t, double v) { t.config.seed = static_cast<uint32_t>(v); }},
    };
    return keys;
}

// The carriage return is in the set so that files with Windows line ends parse the same; getline
// has already taken the newline. Text of blanks alone gives an empty string.
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// The cast to unsigned char is needed because tolower is undefined for the negative values that
// bytes above 127 become where char is signed. The length does not change, so a position found in
// the lowered text also holds in the original, which ParseSection relies on.
std::string Lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// Cut long or odd text before it goes into a message.
std::string Quote(const std::string& text) {
    std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
    return "\"" + shown + "\"";
}

// "All", "Channel 11", "Channel 2:11", "Controler1_Channel2".
bool ParseSection(const std::string& name, TScenarioTrain& train) {
    std::string lower = Lower(name);
    if (lower == "all") {
        train.all = true;
        return true;
    }
    if (lower.rfind("channel ", 0) == 0) {
        std::string target = Trim(name.substr(8));
        // "Channel 2:11" gives port 2 and address 11. Without a colon the port is left alone, and
        // DevicesOf takes port 0 as a match on any port.
        size_t colon = target.find(':');
        if (colon != std::string::npos) {
            auto port = ParseWhole(Trim(target.substr(0, colon)), 1, 255);
            if (!port) return false;
            train.port = *port;
            target = Trim(target.substr(colon + 1));
        }
        auto address = ParseWhole(target, 0, 255);
        if (!address) return false;
        train.address = *address;
        return true;
    }
    const std::string prefix = "controler";
    size_t middle = lower.find("_channel");
    // The prefix has no underscore, so once it is found at position 0 the marker cannot start
    // before character 9 and the length below cannot go negative. In "Controler1_Channel2" the
    // marker is at 10, which leaves one character for the controller and starts the channel number
    // at 10 + 8 = 18.
    if (lower.rfind(prefix, 0) != 0 || middle == std::string::npos) return false;
    auto controller = ParseWhole(name.substr(prefix.size(), middle - prefix.size()), 0, 1000);
    auto channel = ParseWhole(name.substr(middle + 8), 0, 1000);
    if (!controller || !channel) return false;
    train.controller = *controller;
    train.channel = *channel;
    return true;
}

// What the keys together must make sense as; a message, or empty.
std::string CheckTrain(const TScenarioTrain& train) {
    const TTrainConfig& c = train.config;
    if (c.sensitiveWagon > c.wagons) return "SensitiveBrake is beyond the last wagon";
    if (c.intensiveLeakWagon > c.wagons) return "IntensiveLeakWagon is beyond the last wagon";
    // A narrowing or closed cock sits on the link between wagon k and k + 1, so in a train of 60
    // the last such place is 59. TTrain would quietly drop a position outside the train; here it
    // can still be reported.
    if (c.narrowingWagon >= c.wagons && c.narrowingWagon > 0) return "Narrowing must lie before the last wagon";
    if (c.closedCockWagon >= c.wagons && c.closedCockWagon > 0) return "ClosedCock must lie before the last wagon";
    return {};
}

// A section as written: its target in train, and its values still unapplied, since the [All]
// values must go on before them and may not have been read yet.
struct TSection {
    TScenarioTrain train;
    std::vector<std::pair<const TKey*, double>> values;
};

// Good for one text: sections_ and seen_ fill up during Parse and are not cleared, so
// ParseScenario makes a new parser for each call.
class TParser {
public:
    explicit TParser(const std::string& name) : name_(name) {}

    TScenario Parse(const std::string& text) {
        if (text.size() > kMaxScenarioBytes) Fail(0, "is too large for a scenario");
        if (text.find('\0') != std::string::npos) Fail(0, "is not a text file");
        // A UTF-8 byte order mark is dropped, or the first line would begin with those three bytes
        // instead of its bracket or comment sign.
        std::istringstream in(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
        std::string raw;
        int line = 0;
        while (std::getline(in, raw)) {
            // Counted before blank lines and remarks are skipped, so a message gives the line
            // number an editor shows.
            ++line;
            std::string content = Trim(raw);
            if (content.empty() || content[0] == '#' || content[0] == ';') continue;
            if (content[0] == '[') {
                OpenSection(line, content);
                continue;
            }
            SetKey(line, content);
        }
        return Finish();
    }

private:
    [[noreturn]] void Fail(int line, const std::string& what) const {
        std::string where = line > 0 ? name_ + ":" + std::to_string(line) + ": " : name_ + ": ";
        throw EScenarioError(where + what);
    }

    void OpenSection(int line, const std::string& content) {
        // A lone "[" is refused here as well, so the content has at least two characters when
        // size() - 2 is taken.
        if (content.back() != ']') Fail(line, "a section needs a closing \"]\"");
        std::string name = Trim(content.substr(1, content.size() - 2));
        TSection section;
        section.train.section = name;
        section.train.line = line;
        if (!ParseSection(name, section.train)) {
            Fail(line, "unknown section " + Quote(name) +
                           " (use [All], [Channel ADDR], [Channel PORT:ADDR] or [Controler<n>_Channel<m>])");
        }
        // The same channel written two ways is still the same channel.
        const TScenarioTrain& t = section.train;
        // Built from the parsed numbers, not the text, so "[Channel 2:11]" and "[channel 2 : 11]"
        // give one key.
        std::string key = std::to_string(t.all) + "/" + std::to_string(t.port) + ":" + std::to_string(t.address) + "/" +
                          std::to_string(t.controller) + "_" + std::to_string(t.channel);
        if (!seen_.insert(key).second) Fail(line, "section [" + name + "] appears twice");
        sections_.push_back(section);
    }

    void SetKey(int line, const std::string& content) {
        // Split at the first equals sign; a further one stays in the value and has to get past
        // ParseDecimal.
        size_t equals = content.find('=');
        if (equals == std::string::npos) Fail(line, "expected Key = Value, got " + Quote(content));
        if (sections_.empty()) Fail(line, "a key before the first section");
        std::string key = Trim(content.substr(0, equals));
        std::string text = Trim(content.substr(equals + 1));
        const TKey* found = nullptr;
        for (const TKey& k : Keys()) {
            if (Lower(k.name) == Lower(key)) found = &k;
        }
        if (!found) Fail(line, "unknown key " + Quote(key));
        TSection& section = sections_.back();
        for (const auto& [k, v] : section.values) {
            if (k == found) Fail(line, std::string(found->name) + " is given twice in [" + section.train.section + "]");
        }
        auto value = ParseDecimal(text);
        if (!value) Fail(line, std::string(found->name) + ": " + Quote(text) + " is not a number");
        // This must come before the value is stored, because the setters cast it to int or
        // uint32_t later, and a cast of a double that does not fit is undefined.
        if (*value < found->low || *value > found->high) {
            std::ostringstream range;
            range << found->name << ": " << text << " is outside " << found->low << " ... " << found->high;
            Fail(line, range.str());
        }
        if (found->whole && *value != std::floor(*value)) Fail(line, std::string(found->name) + " must be a whole number");
        section.values.emplace_back(found, *value);
    }

    TScenario Finish() {
        TScenario scenario;
        scenario.name = name_;
        // There is at most one [All], as seen_ refuses a second. The pointer holds because
        // sections_ no longer grows at this point.
        const TSection* all = nullptr;
        for (const TSection& s : sections_) {
            if (s.train.all) all = &s;
        }
        for (const TSection& s : sections_) {
            TScenarioTrain train = s.train;
            if (all && !s.train.all) {
                // The base goes on first and the section's own values overwrite it. With Wagons =
                // 60 and Leak = 20 in [All] and Wagons = 40 in a channel section, that channel
                // gets 40 wagons and a leak of 20.
                for (const auto& [key, value] : all->values) key->set(train, value);
            }
            for (const auto& [key, value] : s.values) key->set(train, value);
            // The check needs the merged train: SensitiveBrake = 50 from [All] is fine with 60
            // wagons but not in a section that sets 40, and the message then points to that
            // section.
            std::string problem = CheckTrain(train);
            if (!problem.empty()) Fail(s.train.line, "[" + s.train.section + "]: " + problem);
            scenario.trains.push_back(train);
        }
        // [All] first, so that a channel's own section is put on last.
        std::stable_partition(scenario.trains.begin(), scenario.trains.end(),
                              [](const TScenarioTrain& t) { return t.all; });
        return scenario;
    }

    std::string name_;
    std::vector<TSection> sections_;
    std::set<std::string> seen_;
};

// Lists the channels an entry is meant for; an empty list means the station has none, which
// ApplyScenario reports. An address without a port can match on several ports. Devices without a
// channel are passed over first, since the channel number is used as an index below.
std::vector<TSimDevice*> DevicesOf(TSimStand& stand, const TScenarioTrain& train) {
    std::vector<TSimDevice*> found;
    for (TSimDevice* d : stand.AllDevices()) {
        if (!d->HasChannel()) continue;
        const TSimControllerConfig& controller = stand.ControllerOf(*d).config;
        bool match = train.all;
        if (train.address >= 0) match = d->address == train.address && (train.port == 0 || d->port == train.port);
        if (train.controller >= 0) {
            match = controller.index == train.controller &&
                    controller.channels[static_cast<size_t>(d->channel)].index == train.channel;
        }
        if (match) found.push_back(d);
    }
    return found;
}

}  // namespace

TScenario ParseScenario(const std::string& text, const std::string& name) {
    return TParser(name).Parse(text);
}

TScenario LoadScenario(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EScenarioError(path + ": cannot be read");
    std::string text;
    // One byte more than allowed is enough to refuse the file.
    text.resize(kMaxScenarioBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer is the normal case and sets just the end and fail flags. So
    // gcount gives the real size, and bad() is what tells a read error.
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) throw EScenarioError(path + ": cannot be read");
    return ParseScenario(text, path);
}

void ApplyScenario(TSimStand& stand, const TScenario& scenario) {
    // Check every section before changing anything, so a bad file leaves the stand as it was.
    std::vector<std::vector<TSimDevice*>> targets;
    for (const TScenarioTrain& train : scenario.trains) {
        targets.push_back(DevicesOf(stand, train));
        if (targets.back().empty()) {
            throw EScenarioError(scenario.name + ":" + std::to_string(train.line) + ": [" + train.section +
                                 "] names no channel of the station");
        }
    }
    for (size_t i = 0; i < scenario.trains.size(); ++i) {
        const TScenarioTrain& train = scenario.trains[i];
        for (TSimDevice* d : targets[i]) {
            // Replaces any train already there, its waves and pressures included. It starts at the
            // stand's present time with empty wagons, so the next Advance covers just the time
            // from here on.
            d->train.emplace(train.config, stand.Now());
            if (train.charged <= 0) continue;
            // Pipe and train get the same pressure, so the head sees no jump on the next step that
            // would look like charging or braking.
            d->pipe.SetPressure(train.charged);
            d->pipe.SetSetpoints(train.charged, 1.0, 1.0);
            d->train->Fill(train.charged);
        }
    }
}

}  // namespace sim
