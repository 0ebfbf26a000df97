/*
 * Ties the process-wide core to the lifetime of one object: the constructor starts it, the
 * destructor stops it. In between, the command's thread acts as the main thread, so the command
 * has to wait through Run for the polling thread's synchronised calls to be carried out.
 */
#include "StandSession.h"

#include "app/Vocabulary.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/StopSignal.h"
#include "stand/ComTread.h"
#include "stand/Vokt.h"
#include "system/System.h"

#include <chrono>
#include <stdexcept>

namespace ovitctl {

TStandSession::TStandSession(const Station& station) {
    if (!platform::FileExists(station.ConfigPath))
        throw std::runtime_error("нет файла настроек " + station.ConfigPath);
    platform::MainThread().SetMainThreadHere();
    platform::InstallStopSignals();
    ovsys::TSystem& system = ovsys::System();
    // A false result is kept, not thrown: the stand object exists even after a failed start, and
    // RequirePolling turns the flag into an error for commands that need live readings.
    ready_ = ovsys::InitSystem(system);
    stand_ = system.Stand.get();
    if (stand_) return;
    ovsys::DoneSystem(system);
    throw std::runtime_error("в " + station.ConfigPath + " нет описания стенда");
}

stand::TChannel& TStandSession::Channel(int controller, int channel) const {
    stand::TChannel* found = stand_->GetChannel(controller, channel);
    if (!found) throw EUsage("нет канала " + std::to_string(controller) + ":" + std::to_string(channel));
    return *found;
}

void TStandSession::RequirePolling(const char* command) const {
    const ovsys::TSystem& system = ovsys::System();
    // InitSystem can succeed with a polling thread that has already ended, as it does when no port
    // opens, so ready_ alone is not enough.
    if (ready_ && system.ComThread && !system.ComThread->Ended()) return;
    throw std::runtime_error(std::string("ovitctl ") + command + ": опрос контроллеров не начался (OVIT_COM_DIR)");
}

TStandSession::~TStandSession() { ovsys::DoneSystem(ovsys::System()); }

bool TStandSession::Run(int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Waiting in slices of 20 ms lets a stop signal end a long wait early; with ms = 0 nothing is
    // drained and just the signal is checked.
    while (std::chrono::steady_clock::now() < end) {
        if (platform::StopSignalled()) return false;
        platform::MainThread().DrainFor(std::chrono::milliseconds(20));
    }
    return !platform::StopSignalled();
}

std::pair<int, int> ParseChannelRef(const std::string& text) {
    const std::vector<std::string> parts = app::Split(text, ':');
    const auto c = parts.size() == 2 ? app::TryParseInt(parts[0]) : std::nullopt;
    const auto ch = parts.size() == 2 ? app::TryParseInt(parts[1]) : std::nullopt;
    // "0:1" gives {0, 1}, while "0" and "0:1:2" fail on the number of parts. Whether the channel
    // exists is left to TStandSession::Channel.
    if (!c || !ch || *c < 0 || *ch < 0 || *c > 255 || *ch > 255) throw EUsage("ожидается К:КАН: " + text);
    return {int(*c), int(*ch)};
}

}  // namespace ovitctl
