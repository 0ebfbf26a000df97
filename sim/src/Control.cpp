/*
 * Turns typed control lines into changes of the simulated stand or into reports about it.
 * SplitWords cuts a line into words and ExecuteControl picks a handler by the first word. A
 * handler that takes a TARGET has it parsed into a TTarget, looks up the matching devices and
 * answers with text that starts with "ok" or "error". The handlers finish their checks before they
 * change a device, so a refused line leaves the stand as it was.
 */
#include "sim/Control.h"

#include <cstdio>
#include <sstream>

#include "Numbers.h"
#include "sim/Conversions.h"
#include "sim/SimStand.h"

namespace sim {

namespace {

// Which devices a command means: all of them, or one address, optionally limited to one port. When
// all is set, the other two fields are not read.
struct TTarget {
    bool all = false;
    int port = 0;  // 0: any port
    uint8_t address = 0;
};

// Accepts "all", "ADDRESS" or "PORT:ADDRESS", in decimal or 0x hex. "2:0x11" gives port 2 and
// address 17, while "17" leaves port at 0 and so matches the address on any port.
std::optional<TTarget> ParseTarget(const std::string& text) {
    TTarget target;
    if (text == "all") {
        target.all = true;
        return target;
    }
    std::string addressText = text;
    size_t colon = text.find(':');
    if (colon != std::string::npos) {
        auto port = ParseWhole(text.substr(0, colon), 0, 255);
        // Port 0 means any port inside TTarget, so a typed 0 is refused; to reach any port the
        // prefix is left out.
        if (!port || *port == 0) return std::nullopt;
        target.port = *port;
        addressText = text.substr(colon + 1);
    }
    auto address = ParseWhole(addressText, 0, 255);
    if (!address) return std::nullopt;
    target.address = static_cast<uint8_t>(*address);
    return target;
}

std::vector<TSimDevice*> Devices(TSimStand& stand, const TTarget& target) {
    if (target.all) return stand.AllDevices();
    return stand.FindDevices(target.port, target.address);
}

std::string Fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

std::string Hex2(int v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", v & 0xFF);
    return text;
}

// Builds the report as name=value words. Setpoints, output, channel and train words appear only
// when the device has them, so a reader of the line must look words up by name and not by
// position.
std::string StatsLine(TSimStand& stand, const TSimDevice& d) {
    std::ostringstream out;
    int requests = 0;
    for (const auto& [command, count] : d.commands) requests += count;
    out << "ok addr=" << int(d.address) << " port=" << d.port
        << " controller=" << stand.ControllerOf(d).config.index << " channel=" << d.channel
        << " requests=" << requests << " replies=" << d.replies;
    // The command set first, always present, then anything else received.
    const int known[] = {0x25, 0x20, 0x21, 0xA9, 0xAA};
    for (int command : known) {
        // A command not received yet prints as 0, for example cmd25=0, so these five words are in
        // every report.
        auto it = d.commands.find(command);
        out << " cmd" << Hex2(command) << "=" << (it == d.commands.end() ? 0 : it->second);
    }
    for (const auto& [command, count] : d.commands) {
        bool isKnown = false;
        for (int k : known) isKnown = isKnown || k == command;
        if (!isKnown) out << " cmd" << Hex2(command) << "=" << count;
    }
    if (d.hasSetpoints) {
        out << " target=" << Fixed(DecodeValueCode(d.setpointCodes[0])) << " rise=" << Fixed(d.pipe.RiseRate())
            << " fall=" << Fixed(d.pipe.FallRate()) << " codes=" << d.setpointCodes[0] << ","
            << d.setpointCodes[1] << "," << d.setpointCodes[2];
    }
    if (d.hasOutput) out << " output=" << Fixed(d.output);
    if (d.HasChannel()) {
        out << " pressure=" << Fixed(d.pipe.Pressure()) << " flow=" << Fixed(d.Flow());
        if (d.sensorGain != 1.0 || d.sensorOffset != 0.0)
            out << " sensor=" << Fixed(d.sensorGain) << "," << Fixed(d.sensorOffset);
    }
    if (d.train) {
        out << " wagons=" << d.train->Config().wagons << " head=" << Fixed(d.train->HeadPressure())
            << " tail=" << Fixed(d.train->TailPressure());
    }
    out << " feed=" << Fixed(stand.ControllerOf(d).feed.Pressure());
    out << " fault=" << FaultText(d.fault);
    return out.str();
}

// Serves both "fault" and "clear". kindAt is the index where the fault's own words begin; when it
// lies past the end, faultWords keeps its "none" and the fault is removed. For "fault 5 noise 7
// *3" ParseFault gets noise, 7 and *3.
std::string CmdFault(TSimStand& stand, const std::vector<std::string>& words, size_t kindAt) {
    if (words.size() < 2) return "error target missing";
    auto target = ParseTarget(words[1]);
    if (!target) return "error bad target: " + words[1];
    std::string error;
    std::vector<std::string> faultWords{"none"};
    if (kindAt < words.size()) faultWords.assign(words.begin() + static_cast<long>(kindAt), words.end());
    auto fault = ParseFault(faultWords, error);
    if (!fault) return "error " + error;
    auto devices = Devices(stand, *target);
    if (devices.empty()) return "error no device at " + words[1];
    for (TSimDevice* d : devices) d->fault = *fault;
    return "ok";
}

// The report covers one device, so "all" is refused. A bare address found on several ports reports
// the first match; PORT:ADDRESS picks another.
std::string CmdStats(TSimStand& stand, const std::vector<std::string>& words) {
    if (words.size() != 2) return "error usage: stats TARGET";
    auto target = ParseTarget(words[1]);
    if (!target || target->all) return "error bad target: " + words[1];
    auto devices = Devices(stand, *target);
    if (devices.empty()) return "error no device at " + words[1];
    return StatsLine(stand, *devices.front());
}

// "all" reaches the controllers' own addresses too; those carry no train.
bool AllHaveTrains(std::vector<TSimDevice*>& devices) {
    // Changes the caller's list: devices without a channel are removed, so once this returns true
    // a loop over the list meets only devices with a train.
    std::erase_if(devices, [](const TSimDevice* d) { return !d->HasChannel(); });
    // An empty list must fail, or the loop below would accept a target made up of controller
    // addresses alone.
    if (devices.empty()) return false;
    for (const TSimDevice* d : devices) {
        if (!d->train) return false;
    }
    return true;
}

// "set TARGET sensor GAIN OFFSET": the channel's pressure sensor drifts.
std::string CmdSetSensor(TSimStand& stand, const std::vector<std::string>& words) {
    if (words.size() != 5) return "error usage: set TARGET sensor GAIN OFFSET";
    auto target = ParseTarget(words[1]);
    if (!target) return "error bad target: " + words[1];
    auto gain = ParseDecimal(words[3]);
    if (!gain || *gain <= 0 || *gain > 10) return "error bad value: " + words[3];
    auto offset = ParseDecimal(words[4]);
    if (!offset || *offset < -10 || *offset > 10) return "error bad value: " + words[4];
    auto devices = Devices(stand, *target);
    if (devices.empty()) return "error no device at " + words[1];
    // A separate pass before the writes: one target without a channel refuses the whole line, with
    // no sensor changed.
    for (TSimDevice* d : devices) {
        if (!d->HasChannel()) return "error no channel at " + words[1];
    }
    for (TSimDevice* d : devices) {
        d->sensorGain = *gain;
        d->sensorOffset = *offset;
    }
    return "ok";
}

// "set TARGET flowfail N" (flowmeter 1 ... 5 fails its check, 0 mends all) and
// "set TARGET threshold 0|1" (the controller ignores or takes command 0x21).
std::string CmdSetController(TSimStand& stand, const std::vector<std::string>& words) {
    auto target = ParseTarget(words[1]);
    if (!target) return "error bad target: " + words[1];
    auto value = ParseDecimal(words[3]);
    const bool flow = words[2] == "flowfail";
    const double most = flow ? 5 : 1;
    // Fractions are refused: 2.5 differs from its int 2. The upper limit is 5 for flowfail and 1
    // for threshold.
    if (!value || *value != double(int(*value)) || *value > most) return "error bad value: " + words[3];
    auto devices = Devices(stand, *target);
    if (devices.empty()) return "error no device at " + words[1];
    for (TSimDevice* d : devices) {
        TSimController& controller = stand.ControllerOf(*d);
        const int n = int(*value);
        if (!flow) controller.answersThreshold = n == 1;
        if (flow && n == 0) controller.failedFlowmeters.fill(false);
        // Flowmeter N sits at index N - 1. Failures add up: flowfail 3 and then flowfail 5 leave
        // both failed until flowfail 0.
        if (flow && n > 0) controller.failedFlowmeters[n - 1] = true;
    }
    return "ok";
}

// Passes on the settings that have a handler of their own first; the sensor form has five words,
// so it must leave before the four-word check. The rest share one numeric VALUE from 0 to 100000.
std::string CmdSet(TSimStand& stand, const std::vector<std::string>& words) {
    if (words.size() >= 3 && words[2] == "sensor") return CmdSetSensor(stand, words);
    if (words.size() == 4 && (words[2] == "flowfail" || words[2] == "threshold")) return CmdSetController(stand, words);
    if (words.size() != 4) return "error usage: set TARGET pressure|leak|feed|status|intensiveleak VALUE";
    auto target = ParseTarget(words[1]);
    if (!target) return "error bad target: " + words[1];
    auto value = ParseDecimal(words[3]);
    if (!value || *value < 0 || *value > 100000) return "error bad value: " + words[3];
    const std::string& what = words[2];
    if (what != "pressure" && what != "leak" && what != "feed" && what != "status" && what != "intensiveleak") {
        return "error unknown setting: " + what;
    }
    // status is stored in a uint8_t, so its limit is tighter than for the other settings. A
    // fraction is cut off: 12.7 becomes 12.
    if (what == "status" && *value > 255) return "error bad value: " + words[3];
    auto devices = Devices(stand, *target);
    if (devices.empty()) return "error no device at " + words[1];
    // Called only for intensiveleak, because AllHaveTrains shortens the list. It is also what
    // allows d->train to be used below without a null test.
    if (what == "intensiveleak" && !AllHaveTrains(devices)) return "error no train at " + words[1];
    for (TSimDevice* d : devices) {
        if (what == "pressure") d->pipe.SetPressure(*value);
        if (what == "pressure" && d->train) d->train->Fill(*value);
        if (what == "leak") d->pipe.SetLeak(*value);
        if (what == "leak" && d->train) d->train->SetLeak(*value);
        if (what == "intensiveleak") d->train->SetIntensiveLeak(*value);
        // Feed and status belong to the controller, so naming one channel changes them for every
        // channel of that controller.
        if (what == "feed") stand.ControllerOf(*d).feed.SetBase(*value);
        if (what == "status") stand.ControllerOf(*d).status = static_cast<uint8_t>(*value);
    }
    return "ok";
}

// The tail block's valve, as the radio command VALVE opens it.
std::string CmdValve(TSimStand& stand, const std::vector<std::string>& words) {
    if (words.size() != 2) return "error usage: valve TARGET";
    auto target = ParseTarget(words[1]);
    if (!target) return "error bad target: " + words[1];
    auto devices = Devices(stand, *target);
    if (devices.empty()) return "error no device at " + words[1];
    if (!AllHaveTrains(devices)) return "error no train at " + words[1];
    for (TSimDevice* d : devices) d->train->OpenTailValve();
    return "ok";
}

// Zeroes the request and reply counters that stats reports and nothing else: faults, setpoints and
// pressures stay.
std::string CmdReset(TSimStand& stand, const std::vector<std::string>& words) {
    if (words.size() != 2) return "error usage: reset TARGET";
    auto target = ParseTarget(words[1]);
    if (!target) return "error bad target: " + words[1];
    auto devices = Devices(stand, *target);
    if (devices.empty()) return "error no device at " + words[1];
    for (TSimDevice* d : devices) {
        d->commands.clear();
        d->replies = 0;
    }
    return "ok";
}

// N is a plain port number, not a TARGET. ParseWhole takes hex as well, so "portstats 0x10" asks
// for port 16.
std::string CmdPortStats(TSimStand& stand, const std::vector<std::string>& words) {
    if (words.size() != 2) return "error usage: portstats N";
    auto port = ParseWhole(words[1], 0, 255);
    if (!port) return "error bad port: " + words[1];
    TPortStats s = stand.PortStats(*port);
    std::ostringstream out;
    out << "ok port=" << *port << " frames=" << s.frames << " badfcs=" << s.badFcs
        << " short=" << s.tooShort << " overflow=" << s.overflow << " unknown=" << s.unknownAddress;
    return out.str();
}

}  // namespace

// Splits at blanks and line ends. Runs of them give no empty words, so callers may read a word's
// first character without a check.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : line) {
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            continue;
        }
        word += ch;
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Returns nullopt for an empty line and for a verb not handled here, which lets the caller tell
// those from a command that was tried and answered with an error.
std::optional<std::string> ExecuteControl(TSimStand& stand, const std::vector<std::string>& words) {
    if (words.empty()) return std::nullopt;
    const std::string& verb = words[0];
    if (verb == "ping") return std::string("ok");
    if (verb == "fault") return words.size() >= 3 ? CmdFault(stand, words, 2) : "error usage: fault TARGET KIND [ARG] [*N]";
    // Exactly two words are required, so index 2 is past the end and CmdFault falls back to
    // "none".
    if (verb == "clear") return words.size() == 2 ? CmdFault(stand, words, 2) : "error usage: clear TARGET";
    if (verb == "stats") return CmdStats(stand, words);
    if (verb == "set") return CmdSet(stand, words);
    if (verb == "reset") return CmdReset(stand, words);
    if (verb == "valve") return CmdValve(stand, words);
    if (verb == "portstats") return CmdPortStats(stand, words);
    return std::nullopt;
}

}  // namespace sim
