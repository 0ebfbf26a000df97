/*
 * Turns the typed or captioned addresses of a head and tail block pair into actions on the stand's
 * channels. Binding takes an unassigned channel and produces the pair's caption; later calls parse
 * that caption back to find the same channel, so the caption is the only key passed between them.
 * Commands for one block go through a target that is either an error text or a controller, channel
 * and block index. A threshold read queues a command, then is polled until the block's identity
 * changes or the wait runs out.
 */
#include "service/BlockCommands.h"

#include <cmath>

#include "app/Vocabulary.h"
#include "stand/Vokt.h"

namespace service {

namespace {

constexpr const char* BadInput = "Не корректные данные";

std::optional<int> ParseAddress(const std::string& text) {
    const std::optional<long long> v = app::TryParseInt(text);
    // 255 is "no block" on the stand.
    if (!v || *v < 0 || *v >= stand::NoBlockAddress) return std::nullopt;
    return int(*v);
}

// Needs both the key and a closing ';' after the value. In "HEAD=12;END=34;" the key "HEAD=" ends
// at offset 5 and the next ';' is at 7, so "12" is parsed. A missing part, a non-number or a value
// outside 0 ... 255 gives nullopt.
std::optional<int> FieldAfter(std::string_view text, std::string_view key) {
    const size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const size_t start = at + key.size();
    const size_t end = text.find(';', start);
    if (end == std::string_view::npos) return std::nullopt;
    const std::optional<long long> v = app::TryParseInt(text.substr(start, end - start));
    if (!v || *v < 0 || *v > 255) return std::nullopt;
    return int(*v);
}

}  // namespace

std::string PairCaption(int head, int tail) {
    return "HEAD=" + std::to_string(head) + ";END=" + std::to_string(tail) + ";";
}

std::optional<TBlockPair> ParsePairCaption(std::string_view caption) {
    const std::optional<int> head = FieldAfter(caption, "HEAD=");
    const std::optional<int> tail = FieldAfter(caption, "END=");
    if (!head || !tail) return std::nullopt;
    return TBlockPair{*head, *tail};
}

// All three texts are checked before a channel is looked for, so bad input leaves the stand
// untouched. The track must fit 16 bits.
TBindOutcome BindPair(stand::TVOKT& stand, const std::string& head, const std::string& tail,
                      const std::string& track) {
    const std::optional<int> h = ParseAddress(head);
    const std::optional<int> t = ParseAddress(tail);
    const std::optional<long long> way = app::TryParseInt(track);
    if (!h || !t || !way || *way < 0 || *way > 0xFFFF) return {BadInput, {}};
    const stand::TChannelRef ref = stand.FindUnassigned();
    stand::TChannel* ch = ref.Found ? stand.GetChannel(ref.Controller, ref.Channel) : nullptr;
    if (!ch) return {"Нет канала без мобильных датчиков", {}};
    // The addresses and the track are stored first, so AssignBlocks is called on a channel that
    // already holds the new pair.
    ch->UseBlocks = 1;
    ch->Blocks.Head.Address = uint8_t(*h);
    ch->Blocks.Tail.Address = uint8_t(*t);
    ch->Way = int(*way);
    ch->Blocks.AssignBlocks();
    return {{}, PairCaption(*h, *t)};
}

// False means the caption did not parse or no channel holds the pair. UseBlocks and Way are not
// touched here.
bool ReleasePair(stand::TVOKT& stand, std::string_view caption) {
    const std::optional<TBlockPair> pair = ParsePairCaption(caption);
    if (!pair) return false;
    // The casts lose nothing: ParsePairCaption lets through only 0 ... 255.
    const stand::TChannelRef ref = stand.FindChannelByBlocks(uint8_t(pair->Head), uint8_t(pair->Tail));
    stand::TChannel* ch = ref.Found ? stand.GetChannel(ref.Controller, ref.Channel) : nullptr;
    if (!ch) return false;
    ch->Blocks.ReleaseBlocks();
    return true;
}

void ClearBlockTexts(stand::TVOKT& stand) {
    stand.SetStatusText("");
    for (const auto& c : stand.Controllers) {
        for (const auto& ch : c->Channels) {
            ch->Blocks.Head.SetNote("");
            ch->Blocks.Tail.SetNote("");
        }
    }
}

// On failure only Error is filled, and QueueBlockCommand hands that text on instead of sending
// anything.
TBlockTarget FindPairBlock(const stand::TVOKT& stand, std::string_view caption, bool head) {
    TBlockTarget target;
    const std::optional<TBlockPair> pair = ParsePairCaption(caption);
    if (!pair) {
        target.Error = "Не выбраны мобильные датчики";
        return target;
    }
    const stand::TChannelRef ref = stand.FindChannelByBlocks(uint8_t(pair->Head), uint8_t(pair->Tail));
    const stand::TChannel* ch = ref.Found ? stand.GetChannel(ref.Controller, ref.Channel) : nullptr;
    // The radio thread serves only a bound pair: a command queued before the
    // server agreed would wait unseen, so the engineer is told instead.
    if (!ch || !ch->UseBlocks || ch->Blocks.BlockState != stand::bsBound) {
        target.Error = "Мобильные датчики " + std::string(caption) + " не привязаны к каналу";
        return target;
    }
    target.Controller = ref.Controller;
    target.Channel = ref.Channel;
    target.Block = head ? 0 : 1;
    return target;
}

stand::TMi* BlockOf(const stand::TVOKT& stand, const TBlockTarget& target) {
    stand::TChannel* ch = stand.GetChannel(target.Controller, target.Channel);
    return ch ? ch->Blocks.Block(target.Block) : nullptr;
}

std::optional<int> ParseBlockThreshold(const std::string& text) {
    const std::optional<long long> v = app::TryParseInt(text);
    if (!v || *v < 0 || *v > 0xFFFF) return std::nullopt;
    return int(*v);
}

// The threshold text matters only for bcSetThreshold; any other command goes out with an empty
// payload and ignores it. An error text is returned before SetIdentity, so a refused command
// queues nothing.
std::string QueueBlockCommand(stand::TVOKT& stand, const TBlockTarget& target, int number,
                              const std::string& threshold) {
    if (!target.Error.empty()) return target.Error;
    stand::TMi* mi = BlockOf(stand, target);
    if (!mi) return "Не выбраны мобильные датчики";
    if (number != bcSetThreshold) {
        mi->SetIdentity(number, {});
        return {};
    }
    const std::optional<int> value = ParseBlockThreshold(threshold);
    if (!value) return "Не задан порог";
    // High byte first: 300 goes out as 1, 44.
    mi->SetIdentity(number, {uint8_t(*value >> 8), uint8_t(*value & 0xFF)});
    return {};
}

// stand_ doubles as the "waiting" flag. It is cleared first, so a refused start also drops an
// earlier wait and Poll stays idle. The stand must outlive the wait, because only its address is
// kept.
bool TThresholdRead::Start(stand::TVOKT& stand, const TBlockTarget& target, uint64_t now) {
    stand_ = nullptr;
    error_ = QueueBlockCommand(stand, target, bcReadThreshold);
    if (!error_.empty()) return false;
    stand_ = &stand;
    target_ = target;
    start_ = now;
    return true;
}

// Gives nullopt both when idle and while still waiting; an outcome is delivered once, after which
// the read is idle.
std::optional<TThresholdOutcome> TThresholdRead::Poll(uint64_t now) {
    if (!stand_) return std::nullopt;
    const stand::TMi* mi = BlockOf(*stand_, target_);
    // The queued identity has Number -10 until the block's answer replaces it.
    if (mi && mi->Number != -10) {
        stand_ = nullptr;
        TThresholdOutcome out{true, std::nullopt, {}};
        // An answer without a readable value still counts as an answer: Value stays empty and the
        // text shows the raw identity.
        if (const std::optional<long long> v = mi->IdentityValue(2, 3)) out.Value = int(*v);
        out.Text = out.Value ? "Порог = " + std::to_string(*out.Value) : "Блок не сообщил порог: " + mi->Identity;
        return out;
    }
    // A block that has disappeared ends the wait at once, with the same text as a time-out. The
    // subtraction is unsigned, so now must not lie before start_.
    if (mi && now - start_ <= ThresholdWaitMs) return std::nullopt;
    stand_ = nullptr;
    return TThresholdOutcome{false, std::nullopt, "Блок не ответил за 5 с"};
}

// Empty when the controller, the channel or the block does not exist.
std::string IdentityLogLine(const stand::TVOKT& stand, int controller, int channel, int block) {
    const stand::TController* c = stand.GetController(controller);
    const stand::TChannel* ch = stand.GetChannel(controller, channel);
    const stand::TMi* mi = ch ? ch->Blocks.Block(block) : nullptr;
    if (!c || !mi) return {};
    return "Напр= " + std::to_string(c->Direction) + ";Путь= " + std::to_string(ch->Way) + ";" +
           app::SensorName(block) + ":" + "<-:(" + std::to_string(mi->Number) + ")-" + mi->Identity;
}

}  // namespace service
