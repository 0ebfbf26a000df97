/*
 * Answers text requests about pairs of head and tail radio blocks whose readings come from the
 * simulated stand. Handle moves the stand to the current time, splits the request into fields,
 * counts and logs the command, lets Reply build the answer and passes it through Shape, which
 * applies the chosen fault. Bind fills pairs_, and FindPair and DeviceOf lead from a block address
 * through a pair to a device, so a pair must be bound before its blocks give data, acknowledge a
 * wave or open a valve. Control sets the fault and reports the counters.
 */
#include "sim/RadioServer.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/Ini.h"
#include "sim/SimStand.h"
#include "sim/StationConfig.h"

namespace sim {

namespace {

// A wave runs the length of a 60-wagon train at 280 m/s.
constexpr uint64_t kFallbackWaveMs = 3000;
constexpr int kLogSize = 64;

// The whole text must be a number: empty text and trailing characters give nullopt, while a minus
// sign is accepted.
std::optional<long long> Number(std::string_view text) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "NAME=value#NAME=value#": the fields of a request by name.
std::map<std::string, std::string> RequestFields(const std::string& request) {
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start < request.size()) {
        size_t end = request.find('#', start);
        if (end == std::string::npos) end = request.size();
        const std::string field = request.substr(start, end - start);
        const size_t eq = field.find('=');
        // The name ends at the first =, so PARAMS=HEAD=1 gives the value HEAD=1. A repeated name
        // keeps the last value, and a field without = is skipped.
        if (eq != std::string::npos) fields[field.substr(0, eq)] = field.substr(eq + 1);
        start = end + 1;
    }
    return fields;
}

// Now in Moscow (UTC+3 all year), "YYMMDDhhmmss".
std::string MoscowNow() {
    // The three hours are added to the clock and the result is read as UTC, so the host's own time
    // zone does not matter.
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) + 3 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::string Fixed(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", x);
    return text;
}

// The oldest wave that has reached the block by now.
long long ArrivedWave(const std::deque<uint64_t>& waves, uint64_t nowMs) {
    // Returns -1 for no wave. Waves are queued oldest first, so testing the front one is enough.
    if (waves.empty() || waves.front() > nowMs) return -1;
    return static_cast<long long>(waves.front());
}

// The blocks of a pair read the channel's train where a scenario put one,
// else both ends read the regulator's pipe and a valve wave is timed for a
// 60-wagon train.
double BlockPressure(const TSimDevice& device, bool tail) {
    if (!device.train) return device.Pressure();
    return tail ? device.train->TailPressure() : device.train->HeadPressure();
}

// Without a train the wave times come from the pair's own queues and are held back until nowMs
// reaches them; with a train its own record is used. Either way -1 means none.
long long BlockWave(const TRadioServer::TPair& pair, const TSimDevice& device, bool tail, uint64_t nowMs) {
    if (!device.train) return ArrivedWave(tail ? pair.tailWaves : pair.headWaves, nowMs);
    const std::optional<uint64_t> wave = tail ? device.train->TailWave() : device.train->HeadWave();
    return wave ? static_cast<long long>(*wave) : -1;
}

void AckWave(TRadioServer::TPair& pair, TSimDevice* device, bool tail) {
    if (device && device->train) {
        if (tail) device->train->AckTailWave();
        else device->train->AckHeadWave();
        return;
    }
    auto& waves = tail ? pair.tailWaves : pair.headWaves;
    if (!waves.empty()) waves.pop_front();
}

// Without a train both queues get an entry: a valve opened at 10000 gives a tail wave at 10000 and
// a head wave at 13000.
void OpenValve(TRadioServer::TPair& pair, TSimDevice* device, uint64_t nowMs) {
    if (device && device->train) {
        device->train->OpenTailValve();
        return;
    }
    pair.tailWaves.push_back(nowMs);
    pair.headWaves.push_back(nowMs + kFallbackWaveMs);
}

const std::map<std::string, TRadioFault>& FaultNames() {
    static const std::map<std::string, TRadioFault> names{
        {"none", TRadioFault::None},         {"silence", TRadioFault::Silence}, {"nonet", TRadioFault::NoNet},
        {"malformed", TRadioFault::Malformed}, {"chunks", TRadioFault::Chunks}, {"close", TRadioFault::Close},
        {"refuse", TRadioFault::Refuse},     {"flood", TRadioFault::Flood},     {"forever", TRadioFault::Forever},
        {"absurd", TRadioFault::Absurd},     {"badbytes", TRadioFault::BadBytes},
    };
    return names;
}

}  // namespace

TRadioServerConfig LoadRadioConfig(const std::string& path, int& port) {
    platform::TIniFile ini(path);
    TRadioServerConfig config;
    port = ini.ReadInteger("NetConnect", "IPVoktPort", 1000);
    // The first channel on each track carries that track's train.
    for (const TSimControllerConfig& c : LoadStationConfig(path).controllers) {
        for (const TSimChannelConfig& ch : c.channels) {
            const std::string section = "Controler" + std::to_string(c.index) + "_Channel" + std::to_string(ch.index);
            const int way = ini.ReadInteger(section, "Way", -1);
            // Way defaults to -1, so a channel without one is skipped. The count test keeps the
            // first channel found for a track.
            if (way >= 0 && !config.tracks.count(way)) config.tracks[way] = ch.address;
        }
    }
    // A head and a tail block for every track, at least five pairs.
    std::string heads, tails;
    // Heads get the odd numbers and tails the even ones after them; five pairs give 1;3;5;7;9 and
    // 2;4;6;8;10.
    for (size_t k = 0; k < std::max<size_t>(5, config.tracks.size()); ++k) {
        heads += (k ? ";" : "") + std::to_string(2 * k + 1);
        tails += (k ? ";" : "") + std::to_string(2 * k + 2);
    }
    config.headList = heads;
    config.tailList = tails;
    return config;
}

TRadioServer::TRadioServer(TSimStand& stand, TRadioServerConfig config)
    : stand_(stand), config_(std::move(config)) {}

// Compares numbers, not text, so 1 does not match inside 11. An empty or non-numeric item gives
// nullopt, which equals no address.
bool TRadioServer::InList(const std::string& list, int address) const {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (Number(list.substr(start, end - start)) == address) return true;
        start = end + 1;
    }
    return false;
}

// tail is written only when a pair is found, so callers set it beforehand. A head of 255 means the
// pair has no head block, so address 255 is not matched as a head.
TRadioServer::TPair* TRadioServer::FindPair(int address, bool& tail) {
    for (TPair& p : pairs_) {
        if (p.tail == address) {
            tail = true;
            return &p;
        }
        if (p.head == address && address != 255) {
            tail = false;
            return &p;
        }
    }
    return nullptr;
}

// Looked up on every call, as a pair holds just the device's address. Controllers are passed over
// by HasChannel; null means no channel has the address.
TSimDevice* TRadioServer::DeviceOf(const TPair& pair) {
    for (TSimDevice* d : stand_.AllDevices())
        if (d->HasChannel() && d->address == pair.device) return d;
    return nullptr;
}

TRadioAnswer TRadioServer::Handle(const std::string& request, uint64_t nowMs) {
    ++requests_;
    // The stand is advanced first so that the answer shows its state at nowMs.
    stand_.Advance(nowMs);
    const auto fields = RequestFields(request);
    const std::string command = fields.count("COMMAND") ? fields.at("COMMAND") : "";
    // Only the part before the first * names the command: TRANSL*37*1*44 is counted and logged as
    // TRANSL.
    const std::string name = command.substr(0, command.find('*'));
    ++counts_[name];
    log_.push_back(name);
    if (log_.size() > kLogSize) log_.pop_front();
    const std::string params = fields.count("PARAMS") ? fields.at("PARAMS") : "";
    // Reply runs before Shape uses up the fault count, so the last request of a counted refuse or
    // absurd fault still sees that fault.
    return Shape(Reply(fields, name, params, nowMs));
}

// Echoes NSEND, or 0 without one, and for block commands ADRMI, where -1 stands for a missing or
// unreadable address. Of the faults only refuse is looked at here; LastData looks at absurd, and
// Shape handles the rest.
std::string TRadioServer::Reply(const std::map<std::string, std::string>& fields, const std::string& command,
                                const std::string& params, uint64_t nowMs) {
    const bool refuse = fault_ == TRadioFault::Refuse;
    const std::string nsend = "NSEND=" + (fields.count("NSEND") ? fields.at("NSEND") : "0") + "#";
    const int address = fields.count("ADRMI") ? int(Number(fields.at("ADRMI")).value_or(-1)) : -1;
    const std::string adrmi = "ADRMI=" + std::to_string(address) + "#";
    if (command == "OFFALLMI") {
        if (!refuse) pairs_.clear();
        return nsend + "COMMAND=OFFALLMI#PARAMS=" + (refuse ? "false" : "true") + "#";
    }
    if (command == "WAYS")
        return nsend + "COMMAND=WAYS#PARAMS=HEAD=" + config_.headList + "*END=" + config_.tailList + "#";
    if (command == "GET_TRAIN" || command == "CANCEL_TRAIN") {
        const std::string result = refuse ? "false" : Bind(params, command == "GET_TRAIN");
        return nsend + "COMMAND=" + command + "#PARAMS=" + result + "#";
    }
    if (command == "GET_LASTDATA") return nsend + adrmi + "COMMAND=GET_LASTDATA#PARAMS=" + LastData(address, nowMs) + "#";
    bool tail = false;
    TPair* pair = FindPair(address, tail);
    if (command == "WRST") {
        if (pair && !refuse) AckWave(*pair, DeviceOf(*pair), tail);
        return nsend + adrmi + "COMMAND=WRST#PARAMS=" + (refuse || !pair ? "false" : "true") + "#";
    }
    if (command == "VALVE") {
        // Only the tail block opens the valve, so a head address or an unbound one gets false.
        const bool open = pair && tail;
        // The tail vents: its wave starts now and reaches the head later.
        if (open) OpenValve(*pair, DeviceOf(*pair), nowMs);
        return nsend + adrmi + "COMMAND=VALVE#PARAMS=" + (open ? "true" : "false") + "#";
    }
    // Transparent gets the full COMMAND field, since the name passed in as command lost everything
    // after the first *. The field must exist here, because that name was taken from it.
    if (command == "TRANSL") return nsend + adrmi + "COMMAND=TRANSL#PARAMS=" + Transparent(address, fields.at("COMMAND")) + "#";
    return nsend + "COMMAND=" + command + "#PARAMS=false#";
}

std::string TRadioServer::LastData(int address, uint64_t nowMs) {
    bool tail = false;
    TPair* pair = FindPair(address, tail);
    TSimDevice* device = pair ? DeviceOf(*pair) : nullptr;
    // An unbound block, or a pair whose device is not on the stand, gets this answer even under
    // the absurd fault.
    if (!device) return "DATA=MINOTUPDATED";
    if (fault_ == TRadioFault::Absurd)
        return "PRESS=1e308*DATA=991399999999*WAVE=-99999999999999999999*AKB=99999999999999*GPS=-7";
    // In atmospheres; 5.5 goes out as PRESS=0.5500.
    const double atm = BlockPressure(*device, tail);
    const long long wave = BlockWave(*pair, *device, tail, nowMs);
    // The blocks report in tenths of their scale: a tenth of an atmosphere per unit.
    return "PRESS=" + Fixed(atm / 10.0) + "*DATA=" + MoscowNow() + "*WAVE=" + std::to_string(wave) +
           "*AKB=1250*GPS=12";
}

// params is HEAD*TAIL*TRACK. GET_TRAIN binds; CANCEL_TRAIN passes bind as false and stops once the
// old pair is gone, answering true even when nothing was bound.
std::string TRadioServer::Bind(const std::string& params, bool bind) {
    const std::vector<std::string> parts = [&] {
        std::vector<std::string> out;
        size_t start = 0;
        for (;;) {
            const size_t end = params.find('*', start);
            out.push_back(params.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) return out;
            start = end + 1;
        }
    }();
    if (parts.size() != 3) return "false";
    const auto head = Number(parts[0]), tail = Number(parts[1]), track = Number(parts[2]);
    if (!head || !tail || !track) return "false";
    const std::string addresses = "*ADRMI0=" + parts[0] + "*ADRMI1=" + parts[1];
    // A block belongs to one pair at a time, so pairs that share the tail or the head are dropped
    // first. Head 255 is no block and may repeat.
    std::erase_if(pairs_, [&](const TPair& p) { return p.tail == *tail || (p.head == *head && *head != 255); });
    if (!bind) return "true" + addresses;
    const bool known = (*head == 255 || InList(config_.headList, int(*head))) && InList(config_.tailList, int(*tail));
    if (!known || !config_.tracks.count(int(*track))) return "false";
    TPair pair;
    pair.head = int(*head);
    pair.tail = int(*tail);
    pair.track = int(*track);
    pair.device = config_.tracks.at(pair.track);
    pairs_.push_back(pair);
    return "true" + addresses;
}

// Transparent commands: 35 wave, 36 wave reset, 37 set threshold (two bytes),
// 38 read threshold. Answers are the command and data bytes in hex (the
// threshold read as command, status, length, value); any
// other number gets a text. The command and its data travel to the block as
// bytes, so a field that is no byte makes no command the block knows.
std::string TRadioServer::Transparent(int address, const std::string& command) {
    // "нет команды" in Windows-1251, as the blocks' text answers travel.
    static const std::string kNoCommand = "\xED\xE5\xF2 \xEA\xEE\xEC\xE0\xED\xE4\xFB";
    // Holds the command number and then its data bytes: TRANSL*37*1*44 gives 37, 1 and 44.
    std::vector<int> items;
    size_t start = command.find('*');
    while (start != std::string::npos) {
        const size_t end = command.find('*', start + 1);
        const std::string field =
            command.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        if (field.empty() && end == std::string::npos) break;  // a closing star
        const auto item = Number(field);
        if (!item || *item < 0 || *item > 0xFF) return kNoCommand;
        items.push_back(int(*item));
        start = end;
    }
    if (items.empty()) return "";
    char text[64];
    const int number = items[0];
    bool tail = false;
    TPair* pair = FindPair(address, tail);
    switch (number) {
    case 36:
        if (pair) AckWave(*pair, DeviceOf(*pair), tail);
        break;
    case 37:
        // High byte first: 1 and 44 give 1 * 256 + 44 = 300. Thresholds are kept by block address
        // and not in the pair, so they outlast a rebinding.
        if (items.size() >= 3) thresholds_[address] = items[1] * 256 + items[2];
        break;
    case 38: {
        // A block whose threshold was never set reads as 0. For 300 the answer is 26 00 02 01 2C,
        // where 26 is command 38 in hex.
        const int value = thresholds_.count(address) ? thresholds_[address] : 0;
        // Command, status, data length, then the value high byte first.
        std::snprintf(text, sizeof text, "%02X 00 02 %02X %02X", number, (value >> 8) & 0xFF, value & 0xFF);
        return text;
    }
    case 35:
        break;
    default:
        return kNoCommand;
    }
    std::snprintf(text, sizeof text, "%02X 00", number);
    return text;
}

// Turns the reply into what goes out under the current fault. The fault is copied before the count
// drops, so with *2 two answers are affected and the third is normal.
TRadioAnswer TRadioServer::Shape(std::string reply) {
    TRadioAnswer answer;
    const TRadioFault fault = fault_;
    if (faultCount_ > 0 && --faultCount_ == 0) fault_ = TRadioFault::None;
    // Text replies end in a zero byte; flood sends its run of A without one.
    reply.push_back('\0');
    switch (fault) {
    case TRadioFault::Silence: return answer;
    case TRadioFault::NoNet: answer.text = std::string("ServerNotInNet") + '\0'; return answer;
    case TRadioFault::Malformed: answer.text = std::string("NSEND=x1#ADRMI=#COMMAND=#") + '\0'; return answer;
    case TRadioFault::Close: answer.close = true; return answer;
    case TRadioFault::Flood: answer.text.assign(size_t(faultArg_), 'A'); return answer;
    case TRadioFault::Forever: answer.forever = true; return answer;
    case TRadioFault::BadBytes: {
        // 0x98 has no character in Windows-1251; the rest is a reply shape.
        const std::string bad = "NSEND=1#ADRMI=\x98\x98#COMMAND=GET_LASTDATA\x98#PARAMS=PRESS=\x98#";
        answer.text = bad + '\0';
        return answer;
    }
    case TRadioFault::Chunks:
        // The cut comes after the zero byte was added, so that byte travels in the second half,
        // with faultArg_ as its delay.
        answer.text = reply.substr(0, reply.size() / 2);
        answer.later = reply.substr(reply.size() / 2);
        answer.laterMs = uint64_t(faultArg_);
        return answer;
    default: answer.text = reply; return answer;
    }
}

// words[0] is the verb. A new fault sets kind, argument and count together, so nothing carries
// over from an earlier one. stats prints each bound pair as head:tail:track.
std::string TRadioServer::Control(const std::vector<std::string>& words) {
    if (words.empty()) return "error usage: radio fault|clear|stats|log";
    const std::string& verb = words[0];
    if (verb == "clear") {
        fault_ = TRadioFault::None;
        return "ok";
    }
    if (verb == "log") {
        std::string text = "ok";
        for (const auto& c : log_) text += " " + c;
        return text;
    }
    if (verb == "stats") {
        std::string text = "ok requests=" + std::to_string(requests_);
        for (const auto& [name, n] : counts_) text += " " + name + "=" + std::to_string(n);
        text += " bound=" + std::to_string(pairs_.size());
        for (const TPair& p : pairs_)
            text += " pair=" + std::to_string(p.head) + ":" + std::to_string(p.tail) + ":" + std::to_string(p.track);
        return text;
    }
    if (verb != "fault" || words.size() < 2) return "error usage: radio fault KIND [ARG] [*N]";
    const auto kind = FaultNames().find(words[1]);
    if (kind == FaultNames().end()) return "error unknown radio fault: " + words[1];
    // Without an argument flood sends 1048576 bytes; the other kinds get 200, which chunks uses as
    // its delay in milliseconds.
    int arg = kind->second == TRadioFault::Flood ? 1 << 20 : 200;
    // Shape counts down only values above 0, so with -1 the fault lasts until it is cleared or
    // replaced.
    int count = -1;
    for (size_t i = 2; i < words.size(); ++i) {
        // Argument and count may come in either order. Words must not be empty, because front()
        // reads the first character.
        const bool isCount = words[i].front() == '*';
        const auto n = Number(isCount ? std::string_view(words[i]).substr(1) : std::string_view(words[i]));
        if (!n || *n < 0 || *n > 100000000) return "error bad number: " + words[i];
        (isCount ? count : arg) = int(*n);
    }
    fault_ = kind->second;
    faultArg_ = arg;
    faultCount_ = count;
    return "ok";
}

}  // namespace sim
