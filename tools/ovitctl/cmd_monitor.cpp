// ovitctl monitor: the stand polled live from the command line. Starts the
// core the way the program does (settings, stand, polling and radio
// threads), switches the given channels on, binds the given block pairs and
// prints one line per channel or block update until the time is up or
// Ctrl+C; then stops it the way the program does, so every enabled channel
// is left at the base pressure and the ports are closed.
#include "Commands.h"

#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/StopSignal.h"
#include "stand/ComTread.h"
#include "stand/Vokt.h"
#include "system/System.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace ovitctl {

namespace {

// Upper limit for a --target pressure in atm. ParseChannel also uses it as the ceiling for the
// rise and fall rates in atm/s, so changing it moves all three limits.
constexpr double MaxPressureAtm = 10.0;

// One parsed --activate or --target argument. For --activate the Request stays at its defaults and
// CmdMonitor never reads it.
struct TChannelTarget {
    int Controller = 0;
    int Channel = 0;
    stand::TTargetRequest Request;
};

// Accepts 0 to 255, so that the block addresses parsed here fit the uint8_t casts made when a pair
// is bound. Whether the controller and channel exist is checked later, against the loaded stand.
int ParseIndex(const std::string& text, const std::string& option) {
    const auto value = app::TryParseInt(text);
    if (!value || *value < 0 || *value > 255)
        throw EUsage("недопустимый номер в --" + option + ": " + text);
    return int(*value);
}

double ParseNumber(const std::string& text, const std::string& option, double low, double high) {
    const auto value = app::TryParseFloat(text);
    // The range test is written as a negated "inside", because NaN fails both comparisons and is
    // refused this way; "below low or above high" would let it through.
    if (!value || !(*value >= low && *value <= high))
        throw EUsage("недопустимое значение в --" + option + ": " + text);
    return *value;
}

// "C:CH" or "C:CH:P[:RISE:FALL]".
TChannelTarget ParseChannel(const std::string& text, const std::string& option, bool withPressure) {
    const std::vector<std::string> parts = app::Split(text, ':');
    // Four parts are refused, so a rise rate can't come without a fall rate: "1:2:3.5" and
    // "1:2:3.5:0.2:0.3" pass, "1:2:3.5:0.2" doesn't. The check also guards the fixed indexes into
    // parts below.
    const bool shapeOk = withPressure ? parts.size() == 3 || parts.size() == 5 : parts.size() == 2;
    if (!shapeOk)
        throw EUsage("ожидается " + std::string(withPressure ? "К:КАН:ДАВЛ[:ПОДЪЁМ:СПАД]" : "К:КАН") +
                     " в --" + option + ": " + text);
    TChannelTarget t;
    t.Controller = ParseIndex(parts[0], option);
    t.Channel = ParseIndex(parts[1], option);
    if (!withPressure)
        return t;
    t.Request.Fast = true;
    t.Request.Keep = false;
    t.Request.NoCorrection = false;
    t.Request.Target = ParseNumber(parts[2], option, 0.0, MaxPressureAtm);
    // Without the two rates the request keeps the RiseRate and FallRate that TTargetRequest starts
    // with.
    if (parts.size() == 5) {
        // The lower bound of 1e-6 keeps zero and negative rates out.
        t.Request.RiseRate = ParseNumber(parts[3], option, 1e-6, MaxPressureAtm);
        t.Request.FallRate = ParseNumber(parts[4], option, 1e-6, MaxPressureAtm);
    }
    return t;
}

// "C:CH:HEAD:TAIL:TRACK": a pair of blocks for a channel's train.
struct TBinding {
    int Controller = 0;
    int Channel = 0;
    int Head = 255;
    int Tail = 255;
    int Track = 0;
};

TBinding ParseBinding(const std::string& text) {
    const std::vector<std::string> parts = app::Split(text, ':');
    if (parts.size() != 5)
        throw EUsage("ожидается К:КАН:ГОЛОВА:ХВОСТ:ПУТЬ в --bind: " + text);
    TBinding b;
    b.Controller = ParseIndex(parts[0], "bind");
    b.Channel = ParseIndex(parts[1], "bind");
    b.Head = ParseIndex(parts[2], "bind");
    b.Tail = ParseIndex(parts[3], "bind");
    b.Track = ParseIndex(parts[4], "bind");
    // Only the tail is held to this rule; a head equal to NoBlockAddress is accepted, which allows
    // a pair with the tail block alone.
    if (b.Tail == stand::NoBlockAddress)
        throw EUsage("у хвостового датчика должен быть адрес в --bind: " + text);
    return b;
}

// Runs DoneSystem however the command ends.
struct TSystemGuard {
    // On a normal finish CmdMonitor has already called DoneSystem itself, so this is a second call
    // on the same system and DoneSystem has to accept that.
    ~TSystemGuard() { ovsys::DoneSystem(System); }
    ovsys::TSystem& System;
};

// Readings marked as having no value are shown as "-", so they can't be mistaken for a measured
// zero.
std::string Value(double x, int decimals) {
    return app::IsNoValue(x) ? "-" : app::FormatFixed(x, decimals);
}

// Right-aligns s in width characters and adds one space after it. Longer text is never cut; it
// pushes the rest of the line to the right.
std::string Column(const std::string& s, size_t width) {
    // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
    // skipped. "КАН" is 6 bytes but 3 characters, so at width 3 it gets no padding; size() would
    // misalign the Cyrillic headings.
    size_t chars = 0;
    for (unsigned char c : s)
        chars += (c & 0xC0) != 0x80;
    return chars >= width ? s + " " : std::string(width - chars, ' ') + s + " ";
}

void PrintHeader() {
    std::cout << Column("время,с", 8) << Column("К", 2) << Column("КАН", 3) << Column("давл,атм", 9)
              << Column("расход", 8) << Column("НМ,атм", 8) << Column("связь", 5) << " результат\n";
}

// Prints one channel line. The channel and controller pointers are used unchecked, so c and ch
// must exist in the stand, and LinkHistory must not be empty because its last entry is the printed
// result. The НМ column comes from the controller, so it is shared by its channels.
void PrintUpdate(const stand::TVOKT& stand, uint64_t start, int c, int ch) {
    const stand::TChannel* channel = stand.GetChannel(c, ch);
    const stand::TController* controller = stand.GetController(c);
    const double seconds = double(platform::GetTick64() - start) / 1000.0;
    std::cout << Column(app::FormatFixed(seconds, 1), 8) << Column(std::to_string(c), 2)
              << Column(std::to_string(ch), 3) << Column(Value(channel->PressDevice.Filtered(), 3), 9)
              << Column(Value(channel->FlowDevice.Filtered(), 1), 8)
              << Column(Value(controller->NmDevice.Filtered(), 3), 8)
              << Column(std::to_string(channel->LinkQuality()) + "/10", 5) << " "
              << app::HdlcResultName(channel->LinkHistory.back()) << "\n"
              << std::flush;
}

// Prints one block line; block 0 is labelled head and any other index tail. A negative WaveTime or
// Battery stands for "not known" and is shown as "-". The widths must stay in step with the block
// heading printed by CmdMonitor.
void PrintBlock(const stand::TVOKT& stand, uint64_t start, int c, int ch, int block) {
    const stand::TMi* mi = stand.GetChannel(c, ch)->Blocks.Block(block);
    const double seconds = double(platform::GetTick64() - start) / 1000.0;
    std::cout << Column(app::FormatFixed(seconds, 1), 8) << Column(std::to_string(c), 2) << Column(std::to_string(ch), 3)
              << Column(block == 0 ? "голова" : "хвост", 6) << Column(std::to_string(mi->Address), 3)
              << Column(Value(mi->Filtered(), 3), 9)
              << Column(mi->StendBy.WaveTime < 0 ? "-" : std::to_string(mi->StendBy.WaveTime), 10)
              << Column(mi->Battery < 0 ? "-" : std::to_string(mi->Battery) + "%", 5) << " " << mi->Note << "\n"
              << std::flush;
}

// The monitor's subscriber: every channel round and every block reading with
// a value is printed, timed from `Start`.
struct TPrinter {
    // Neither owned nor copied: the stand must stay alive for as long as the printer is
    // subscribed.
    const stand::TVOKT* Stand;
    uint64_t Start;

    // Static, with the printer passed as self, because a subscription is a plain function plus a
    // pointer. The pointer registered with it must be a TPrinter, since the cast isn't checked.
    static bool Channel(void* self, int c, int ch) {
        const auto* p = static_cast<TPrinter*>(self);
        PrintUpdate(*p->Stand, p->Start, c, ch);
        return true;
    }
    static void Block(void* self, int c, int ch, bool, bool hasValue, int block) {
        const auto* p = static_cast<TPrinter*>(self);
        if (hasValue) PrintBlock(*p->Stand, p->Start, c, ch, block);
    }
};

// Link-status texts of the bound blocks, printed when they change.
void PrintNotes(const stand::TVOKT& stand, const std::vector<TBinding>& bindings, std::vector<std::string>& shown) {
    // Two slots per binding: binding i keeps its head text at i*2 and its tail text at i*2+1, so
    // binding 1 uses slots 2 and 3. New slots are empty, so a block whose note is still empty
    // prints nothing.
    shown.resize(bindings.size() * 2);
    for (size_t i = 0; i < bindings.size(); ++i) {
        for (int k = 0; k < 2; ++k) {
            const stand::TMi* mi = stand.GetChannel(bindings[i].Controller, bindings[i].Channel)->Blocks.Block(k);
            if (mi->Note == shown[i * 2 + k]) continue;
            shown[i * 2 + k] = mi->Note;
            // The cast makes the address print as a number; a byte-sized type would go to the
            // stream as a character.
            std::cout << "Датчик " << int(mi->Address) << ": " << mi->Note << "\n" << std::flush;
        }
    }
}

// The stand itself holds the position of this walk, as NextPort takes no argument, which is why it
// is passed as non-const. A negative port number ends the walk.
void PrintPorts(stand::TVOKT& stand) {
    for (int port = stand.FirstPort(); port >= 0; port = stand.NextPort()) {
        std::cout << "COM" << port << " (" << platform::ComDevicePath(port) << "): "
                  << (stand.PortReady(port) ? (stand.VoktEmul ? "эмуляция" : "открыт") : "не открыт") << "\n";
    }
}

}  // namespace

int CmdMonitor(const Station& station, const std::vector<std::string>& args) {
    // All arguments are parsed before the core is touched, so a mistyped option ends the command
    // without starting any polling.
    const CommandLine cl(args, {"emulate"});
    if (!cl.Positional().empty())
        throw EUsage("лишний параметр: " + cl.Positional().front());
    // Left empty, the monitor runs until a stop signal. Zero is a valid time and ends the loop at
    // its first check.
    std::optional<double> seconds;
    if (const auto text = cl.Value("seconds"))
        seconds = ParseNumber(*text, "seconds", 0.0, 1e7);
    std::vector<TChannelTarget> active;
    for (const std::string& text : cl.Values("activate"))
        active.push_back(ParseChannel(text, "activate", false));
    std::vector<TChannelTarget> targets;
    for (const std::string& text : cl.Values("target"))
        targets.push_back(ParseChannel(text, "target", true));
    std::vector<TBinding> bindings;
    for (const std::string& text : cl.Values("bind"))
        bindings.push_back(ParseBinding(text));

    if (!platform::FileExists(station.ConfigPath))
        throw std::runtime_error("нет файла настроек " + station.ConfigPath);

    platform::MainThread().SetMainThreadHere();
    platform::InstallStopSignals();
    ovsys::TSystem& system = ovsys::System();
    // Set before InitSystem, so that the choice is already in place when the stand starts.
    system.ForceEmulation = cl.Has("emulate");
    // Created before InitSystem, so each throw or early return below still stops whatever was
    // started.
    TSystemGuard guard{system};
    const bool ready = ovsys::InitSystem(system);
    stand::TVOKT* stand = system.Stand.get();
    // Separates a configuration with nothing to poll from polling that merely didn't become ready;
    // the second case goes on to the channel checks and is reported after them.
    if (!ready && (!stand || stand->PortCount() == 0 || !system.ComThread))
        throw std::runtime_error("в " + station.ConfigPath + " нет описания контроллеров стенда");
    // All three lists are checked before any channel is changed, so one wrong number leaves none
    // of them switched on. The later code relies on this and uses GetChannel results unchecked.
    for (const auto& t : active)
        if (!stand->GetChannel(t.Controller, t.Channel))
            throw EUsage("нет канала " + std::to_string(t.Controller) + ":" + std::to_string(t.Channel));
    for (const auto& t : targets)
        if (!stand->GetChannel(t.Controller, t.Channel))
            throw EUsage("нет канала " + std::to_string(t.Controller) + ":" + std::to_string(t.Channel));
    for (const auto& b : bindings)
        if (!stand->GetChannel(b.Controller, b.Channel))
            throw EUsage("нет канала " + std::to_string(b.Controller) + ":" + std::to_string(b.Channel));
    if (!ready) {
        std::cerr << "ovitctl monitor: опрос контроллеров не начался за " << ovsys::ReadyWaitMs / 1000 << " с\n";
        return 1;
    }
    PrintPorts(*stand);
    if (system.ComThread->Ended()) {
        std::cerr << "ovitctl monitor: ни один COM-порт не открыт (OVIT_COM_DIR, --emulate)\n";
        return 1;
    }

    const uint64_t start = platform::GetTick64();
    TPrinter printer{stand, start};
    // Subscribed before the channels are switched on, so their first rounds are printed too.
    stand->AddChannelSubscriber(&TPrinter::Channel, &printer);
    stand->AddBlockSubscriber(&TPrinter::Block, &printer);
    stand->SetOnStatusText([](const std::string& text) { std::cout << "Радиосвязь: " << text << "\n" << std::flush; });

    // A channel given a target is polled too: only polled channels get their set-points.
    for (const auto& t : active)
        stand->GetChannel(t.Controller, t.Channel)->Active = 1;
    for (const auto& t : targets) {
        stand::TChannel* channel = stand->GetChannel(t.Controller, t.Channel);
        // The target goes in before Active, so a channel not also given to --activate doesn't
        // begin polling without its set-point.
        channel->SetTarget(t.Request);
        channel->Active = 1;
        std::cout << "Канал " << t.Controller << ":" << t.Channel << ": уставка "
                  << app::FormatFixed(t.Request.Target, 3) << " атм, темп " << app::FormatFloat(t.Request.RiseRate)
                  << " / " << app::FormatFloat(t.Request.FallRate) << " атм/с\n";
    }
    // As the terminal binds a train's pair: the blocks, the track, the request.
    for (const auto& b : bindings) {
        stand::TChannel* channel = stand->GetChannel(b.Controller, b.Channel);
        channel->UseBlocks = 1;
        channel->Blocks.Head.Address = uint8_t(b.Head);
        channel->Blocks.Tail.Address = uint8_t(b.Tail);
        channel->Way = b.Track;
        // Called after both addresses and the track are set, so it works with the complete pair.
        channel->Blocks.AssignBlocks();
        std::cout << "Канал " << b.Controller << ":" << b.Channel << ": датчики " << b.Head << " (голова) и " << b.Tail
                  << " (хвост), путь " << b.Track << (system.RadioThread ? "" : " — радиосвязь выключена (EnableRadio)")
                  << "\n";
    }
    PrintHeader();
    if (!bindings.empty())
        std::cout << Column("время,с", 8) << Column("К", 2) << Column("КАН", 3) << Column("датчик", 6)
                  << Column("адр", 3) << Column("давл,атм", 9) << Column("волна,мс", 10) << Column("АКБ", 5)
                  << " связь\n";
    std::cout << std::flush;

    std::vector<std::string> notes;
    while (!platform::StopSignalled()) {
        // Compared in milliseconds: 2.5 seconds ends the loop at 2500. The check comes between 50
        // ms drains, so the run can last slightly longer.
        if (seconds && double(platform::GetTick64() - start) >= *seconds * 1000.0)
            break;
        platform::MainThread().DrainFor(std::chrono::milliseconds(50));
        PrintNotes(*stand, bindings, notes);
    }
    // Both values are read while the system is still up, because the closing message needs them
    // after DoneSystem.
    const bool emulated = stand->VoktEmul;
    const double closePressure =
        system.Settings->BasePressure ? system.Settings->BasePressure->PressAfterCloseTrain() : 0.0;
    // The printer is a local object, so it is unsubscribed before it goes away; doing it before
    // DoneSystem also keeps shutdown rounds out of the output.
    stand->RemoveChannelSubscriber(&TPrinter::Channel, &printer);
    stand->RemoveBlockSubscriber(&TPrinter::Block, &printer);
    stand->SetOnStatusText(nullptr);
    // Stopped here and not left to the guard, so that the closing message appears only after the
    // shutdown has returned.
    ovsys::DoneSystem(system);
    if (emulated)
        std::cout << "Опрос остановлен (эмуляция)\n";
    else
        std::cout << "Опрос остановлен; каналы переведены на " << app::FormatFixed(closePressure, 3)
                  << " атм, порты закрыты\n";
    return 0;
}

}  // namespace ovitctl
