// The radio thread's life: the cycle, the pass over the blocks, one
// exchange with the server, and the made-up server of the emulated link.
#include "radio/UdpThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cctype>
#include <exception>
#include <stdexcept>

#include "app/DateTime.h"
#include "app/Errors.h"
#include "app/Log.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/MainThread.h"
#include "platform/Socket.h"
#include "radio/TcpClient.h"
#include "stand/Vokt.h"

namespace radio {

namespace {

constexpr long CounterLimit = 2147483644;
constexpr int WaveCommand = 35;

const char* const NoReplyText = "Нет ответа от Радиосервера";
const char* const NoNetworkText = "Ошибка. На сервере нет сети";
const char* const BadReplyText = "Не корректный ответ от Радиосервера";
const char* const FinishedText = "Работа с сетью завершена!";

bool ContainsNoCase(const std::string& text, const std::string& upperWhat) {
    std::string upper = text;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper.find(upperWhat) != std::string::npos;
}

// A text with a dot third or fourth is an address already; anything else is
// a name the resolver turns into one.
std::string ResolveServer(const std::string& host) {
    if ((host.size() > 2 && host[2] == '.') || (host.size() > 3 && host[3] == '.')) return host;
    return platform::DottedIPv4(platform::LookupHostIPv4(host));
}

// The raw block reading that the block's conversion turns into `press`.
double PressToRaw(const stand::TMi& mi, double press) {
    double raw = press / 10.0;
    // The correction curve is near the identity: a few fixed-point steps invert it.
    for (int i = 0; i < 5 && mi.Correlator.Enabled; ++i) raw -= (mi.Correlator.Apply(raw * 10.0) - press) / 10.0;
    return raw;
}

// Values no block sends (a reading beyond a hundred atmospheres, a wave time
// before the epoch): the record is as bad as a malformed one.
bool Plausible(const TRadioReply& r) {
    const auto pressOk = [](double p) { return app::IsNoValue(p) || (std::isfinite(p) && p > -1.0 && p < 10.0); };
    if (!pressOk(r.Press)) return false;
    for (const TBufferSample& sample : r.Buffer)
        if (!pressOk(sample.Press)) return false;
    return r.Wave >= -1 && r.Akb >= -1 && r.Gps >= -1;
}

}  // namespace

TUdpThread::TUdpThread(stand::TVOKT& stand, const TUdpThreadOptions& options)
    : stand_(stand), options_(options), client_(std::make_unique<TTCPSockClient>()), worker_("Радиосервер") {
    // Written whatever SaveLog says: a thread that will not end is not
    // network traffic.
    worker_.OnReport = [](const std::string& text) {
        try {
            app::WriteLog(app::logNetwork, text);
        } catch (...) {
        }
    };
}

// The body uses every member: it must have ended before they go.
TUdpThread::~TUdpThread() { Stop(); }

void TUdpThread::Start() {
    if (worker_.Started()) return;
    // The address is read here, on the main thread, once; a name is looked
    // up by the thread.
    saveLog_ = stand_.Net.SaveLog;
    host_ = stand_.Net.Host;
    port_ = stand_.Net.Port;
    client_->OnMessage = [this](const std::string& text) { ReportLinkMessage(text, false); };
    worker_.Start([this] { Execute(); });
}

void TUdpThread::Terminate() { worker_.Terminate(); }

void TUdpThread::Stop() { worker_.Stop(StopDeadline); }

void TUdpThread::Sync(const std::function<void()>& fn) { platform::MainThread().Synchronize(fn); }

void TUdpThread::Execute() {
    if (!options_.EnableRadio) return;
    client_->Host = ResolveServer(host_);
    client_->SetPort(port_);
    RadioCounter = 0;
    uint64_t passCost = 0;
    for (;;) {
        const uint64_t wait = FastNext ? FastCycleMs : std::max(FastCycleMs, CycleMs - std::min(CycleMs, passCost));
        FastNext = false;
        if (!worker_.Pause(std::chrono::milliseconds(wait))) break;
        const uint64_t start = platform::GetTick64();
        PollPass();
        passCost = platform::GetTick64() - start;
        lastPassMs_ = passCost;
        ++passes_;
    }
    ReportLinkMessage(FinishedText, false);
    client_->Disconnect();
}

int TUdpThread::CountControllers() {
    int n = 0;
    Sync([&] { n = stand_.ControllerCount(); });
    return n;
}

int TUdpThread::CountChannels(int controller) {
    int n = 0;
    Sync([&] {
        const stand::TController* c = stand_.GetController(controller);
        n = c ? int(c->Channels.size()) : 0;
    });
    return n;
}

void TUdpThread::PollPass() {
    const int controllers = CountControllers();
    for (int c = 0; c < controllers; ++c) {
        const int channels = CountChannels(c);
        for (int ch = 0; ch < channels; ++ch) {
            for (int k = 0; k < 2; ++k) {
                if (worker_.Terminated()) return;
                ServeBlock(c, ch, k);
            }
        }
    }
}

void TUdpThread::ServeBlock(int controller, int channel, int block) {
    CurController = controller;
    CurChannel = channel;
    CurBlock = block;
    TBlockPlan plan;
    try {
        Sync([&] { plan = ChooseCommand(stand_, controller, channel, block); });
        if (!plan.Serve) return;
        if (++RadioCounter > CounterLimit) RadioCounter = 0;
        plan.Request.Counter = RadioCounter;
        ++requests_;
        if (options_.RadioEmul) {
            Emulate(plan);
            return;
        }
        if (plan.Command != rcGetLastData) FastNext = true;
        Exchange(plan);
    } catch (const app::EVoktError& e) {
        // The client's own failures are the block's; the server's word is the stand's.
        ReportLinkMessage(e.what(), dynamic_cast<const ENetConnect*>(&e) == nullptr);
        FastNext = true;
    } catch (const std::exception& e) {
        ReportLinkMessage(e.what(), false);
        FastNext = true;
    }
}

void TUdpThread::Exchange(const TBlockPlan& plan) {
    client_->DiscardPending();
    if (!client_->Connected() && !client_->Connect()) return;
    const std::string request = BuildRequest(plan.Request);
    if (client_->SendText(platform::Utf8ToCp1251(request)) <= 0) return;
    Log("->:" + request);
    const std::string wire = client_->ReceiveText();
    if (client_->Overflowed()) throw app::EVoktError(BadReplyText);
    if (wire.empty()) {
        // A reply that comes after we gave up must not pass for the next one's.
        client_->Disconnect();
        throw std::runtime_error(NoReplyText);
    }
    const std::string reply = platform::Cp1251ToUtf8(wire);
    if (ContainsNoCase(reply, "SERVERNOTINNET")) throw app::EVoktError(NoNetworkText);
    for (const auto& fields : SplitReply(reply)) {
        std::string text;
        for (const auto& f : fields) text += f + "#";
        Log("<-:" + text);
        const auto parsed = ParseReply(fields, options_.VoktEmul);
        if (!parsed || !Plausible(*parsed)) throw app::EVoktError(BadReplyText);
        // The server's count is the one both sides go on from.
        RadioCounter = parsed->Counter;
        if (!parsed->Buffer.empty()) FastNext = true;
        Sync([&] { ApplyReply(stand_, *parsed, plan.Command, CurController, CurChannel, CurBlock); });
    }
}

void TUdpThread::Emulate(const TBlockPlan& plan) {
    Sync([&] {
        stand::TChannel* ch = stand_.GetChannel(CurController, CurChannel);
        stand::TMi* mi = ch ? ch->Blocks.Block(CurBlock) : nullptr;
        if (!mi) return;
        // The made-up server knows its lists and agrees at once.
        stand_.OffAllMiPending = 0;
        if (!stand_.BlockListsKnown()) {
            stand_.HeadBlockList = "1;3;5";
            stand_.TailBlockList = "2;4;6";
        }
        if (ch->Blocks.BlockState == stand::bsReleaseRequested) ch->Blocks.BlockState = stand::bsNone;
        if (ch->Blocks.BlockState == stand::bsBindRequested) ch->Blocks.BlockState = stand::bsBound;

        double press = plan.ChannelPress;
        if (!app::IsNoValue(plan.BlockPress) && !app::IsNoValue(plan.ChannelPress))
            press = plan.BlockPress + (plan.ChannelPress - plan.BlockPress) * (CurBlock == 0 ? 0.05 : 0.10);
        if (app::IsNoValue(press)) return;

        // Transparent command 35 asks a block for its wave: the made-up block
        // has it at once and keeps it until asked again.
        int64_t wave = mi->LastNumber == WaveCommand ? mi->StendBy.WaveTime : -1;
        if (mi->IdentityFresh && mi->LastNumber == WaveCommand) wave = int64_t(platform::GetTick64());
        stand_.UpdateBlock(CurController, CurChannel, CurBlock, stand::TMiValues(), wave, app::Now(),
                           PressToRaw(*mi, press), 65535, 0);
        if (wave != -1) mi->IdentityFresh = false;
    });
}

void TUdpThread::ReportLinkMessage(const std::string& text, bool standError) {
    Log("->:" + text);
    try {
        Sync([&] {
            if (standError) {
                stand_.SetStatusText(text);
                return;
            }
            stand::TChannel* ch = stand_.GetChannel(CurController, CurChannel);
            stand::TMi* mi = ch ? ch->Blocks.Block(CurBlock) : nullptr;
            if (mi) mi->SetNote(text);
        });
    } catch (const std::exception& e) {
        // A failing status handler must not end the link.
        Log(std::string("->:") + e.what());
    }
}

void TUdpThread::Log(const std::string& text) const {
    if (!saveLog_) return;
    try {
        app::WriteLog(app::logNetwork, text);
    } catch (...) {
        // A full disk must not stop the blocks being read.
    }
}

}  // namespace radio
