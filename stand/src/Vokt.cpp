/*
 * Builds the set of controllers from an ini file and answers lookups across them and their
 * channels. Load fills the list that the rest works on. Ports and Directions reduce it to distinct
 * values, which the First and Next pairs step through with a stored cursor. The Find methods share
 * one search that visits controllers and their channels in index order and stops at the first
 * match.
 */
#include "stand/Vokt.h"

#include <algorithm>
#include <string>

#include "app/Vocabulary.h"
#include "platform/Ini.h"
#include "platform/Paths.h"

namespace stand {

namespace {

constexpr int MaxControllers = 10;

void AddDistinct(std::vector<int>& items, int value) {
    if (std::find(items.begin(), items.end(), value) == items.end()) items.push_back(value);
}

// The item after the cursor, moving the cursor; -1 past the end.
int NextOf(const std::vector<int>& items, int& cursor) {
    // The cursor stays put at the end, so further calls keep returning -1.
    if (cursor + 1 >= int(items.size())) return -1;
    return items[size_t(++cursor)];
}

}  // namespace

void TDefParams::Read(const platform::TIniFile& ini) {
    Use = ini.ReadBool(DefaultSettingSection, "Use", false);
    FlowWindow = ini.ReadInteger(DefaultSettingSection, "Flow_WindowFiltr", 1);
    KrtWindow = ini.ReadInteger(DefaultSettingSection, "Krt_WindowFiltr", 1);
    EndMiWindow = ini.ReadInteger(DefaultSettingSection, "EndMi_WindowFiltr", 1);
    HeadMiWindow = ini.ReadInteger(DefaultSettingSection, "HeadMi_WindowFiltr", 1);
    KrtNMWindow = ini.ReadInteger(DefaultSettingSection, "KrtNM_WindowFiltr", 1);
}

// A missing file returns false and leaves the current setup alone. Otherwise the old controllers
// are dropped; if one fails to load, those before it stay, the loop ends and the result is false,
// but the Net settings are still read.
bool TVOKT::Load(const std::string& path) {
    if (!platform::FileExists(path)) return false;
    Controllers.clear();
    ConfigPath = path;
    platform::TIniFile ini(path);
    TimOut = ini.ReadInteger("VOKT", "TimOut", TimOut);
    TimOutRepeat = ini.ReadInteger("VOKT", "TimOutRepeat", TimOutRepeat);
    CountRepeat = ini.ReadInteger("VOKT", "CountRepeat", CountRepeat);
    DefParams.Read(ini);

    bool ok = true;
    for (int n = 0; n < MaxControllers; ++n) {
        const std::string section = "Controler" + std::to_string(n);
        // Section numbers must be continuous: with Controler0, Controler1 and Controler3 only two
        // are loaded.
        if (!ini.SectionExists(section)) break;
        // Held by pointer, since the channel callbacks keep the controller's address and the
        // vector may move its elements while growing.
        auto controller = std::make_unique<TController>();
        if (!controller->Load(ini, section)) {
            ok = false;
            break;
        }
        Controllers.push_back(std::move(controller));
    }
    Net.Load(path, "NetConnect");
    return ok;
}

TController* TVOKT::GetController(int index) const {
    if (index < 0 || index >= ControllerCount()) return nullptr;
    return Controllers[size_t(index)].get();
}

TChannel* TVOKT::GetChannel(int controller, int channel) const {
    const TController* c = GetController(controller);
    return c ? c->GetChannel(channel) : nullptr;
}

void TVOKT::SetStatusText(const std::string& text) {
    StatusText = text;
    if (OnStatusText) OnStatusText(text);
}

// Keeps the order of first appearance: controllers on ports 3, 5, 3 give 3, 5.
std::vector<int> TVOKT::Ports() const {
    std::vector<int> ports;
    for (const auto& c : Controllers) AddDistinct(ports, c->ComPort);
    return ports;
}

std::vector<int> TVOKT::Directions() const {
    std::vector<int> directions;
    for (const auto& c : Controllers) AddDistinct(directions, c->Direction);
    return directions;
}

int TVOKT::FirstPort() {
    portCursor_ = -1;
    return NextPort();
}

// The list is rebuilt on each call, so ports should not change between FirstPort and the last
// NextPort.
int TVOKT::NextPort() { return NextOf(Ports(), portCursor_); }

int TVOKT::FirstDirection() {
    directionCursor_ = -1;
    return NextDirection();
}

int TVOKT::NextDirection() { return NextOf(Directions(), directionCursor_); }

// Controllers can share a port, and one that is not open makes it unready unless VoktEmul is set.
// A port that no controller uses is not ready either.
bool TVOKT::PortReady(int port) const {
    bool used = false;
    for (const auto& c : Controllers) {
        if (c->ComPort != port) continue;
        used = true;
        if (!c->PortOpen && !VoktEmul) return false;
    }
    return used;
}

void TVOKT::SetPortOpen(int port, bool open) {
    for (const auto& c : Controllers) {
        if (c->ComPort != port) continue;
        c->PortOpen = open ? 1 : 0;
        // Every controller on the port gets the new link state, which replaces the result of its
        // last reply.
        c->LinkState = open ? 0 : -6;
    }
}

int TVOKT::ActiveChannel(int controller) const {
    const TController* c = GetController(controller);
    if (!c) return -1;
    for (int i = 0; i < c->ChannelCount(); ++i) {
        if (c->GetChannel(i)->Active) return i;
    }
    return -1;
}

TChannelRef TVOKT::FindChannel(const std::function<bool(const TChannel&)>& pass) const {
    for (int c = 0; c < ControllerCount(); ++c) {
        const TController& controller = *Controllers[size_t(c)];
        for (int ch = 0; ch < controller.ChannelCount(); ++ch) {
            if (pass(*controller.GetChannel(ch))) return {true, c, ch, -1};
        }
    }
    return {};
}

TChannelRef TVOKT::FindChannelByBlock(uint8_t address) const {
    // The search callback sets this only when it accepts a channel, so it stays -1 when nothing
    // matches.
    int block = -1;
    TChannelRef ref = FindChannel([&](const TChannel& ch) {
        // A channel whose blocks are still waiting for release is searched even with UseBlocks
        // off.
        if (!ch.UseBlocks && ch.Blocks.BlockState != bsReleaseRequested) return false;
        // Head is tested first and wins if both blocks have the same address.
        if (ch.Blocks.Head.Address == address) block = 0;
        else if (ch.Blocks.Tail.Address == address) block = 1;
        else return false;
        return true;
    });
    ref.Block = block;
    return ref;
}

TChannelRef TVOKT::FindChannelByBlocks(uint8_t head, uint8_t tail) const {
    return FindChannel([&](const TChannel& ch) {
        // Both addresses must match in their own places; a swapped pair is not found.
        return ch.Blocks.Head.Address == head && ch.Blocks.Tail.Address == tail;
    });
}

TChannelRef TVOKT::FindAssigned() const {
    return FindChannel([](const TChannel& ch) { return ch.Blocks.BlockState == bsBound; });
}

TChannelRef TVOKT::FindUnassigned() const {
    // Channels with a pending bind or release request count as unassigned too.
    return FindChannel([](const TChannel& ch) { return ch.Blocks.BlockState != bsBound; });
}

bool TVOKT::BlockListsKnown() const {
    // A list of blanks alone counts as unknown, and both lists are needed.
    return !app::Trim(HeadBlockList).empty() && !app::Trim(TailBlockList).empty();
}

void TVOKT::ResetRashTests() {
    for (const auto& c : Controllers) {
        for (const auto& ch : c->Channels) ch->RashTest.Reset();
    }
}

}  // namespace stand
