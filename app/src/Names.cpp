/*
 * Translates between numeric codes and the words shown or exchanged for them, and holds two small
 * rules on data: reading a value out of hex fields and judging the tail pressure. The name
 * functions share Pick, which gives an empty string for an index outside its table. The Find and
 * Parse functions go the other way by searching the same tables, so a name and its number cannot
 * drift apart.
 */
#include "app/Vocabulary.h"

#include <cctype>

namespace app {

namespace {

// The position is the command index that RadioCommandName takes and FindRadioCommand returns, so
// the order must not change.
const char* const kRadioCommands[RadioCommandCount] = {
    "GET_RADIO_LEVEL", "GET_COUNT", "GET_DATA", "GET_LASTDATA", "CANCEL_TRAIN", "GET_TRAIN", "TRANSL",
    "WAYS", "WRST", "VALVE", "SETPOROG", "SETWINDOW", "GETPOROG", "GETWINDOW", "SETKOEFMUL", "POFFS",
    "PGAIN", "GETKOEFSUM", "OFFALLMI", "SAVE",
};

const char* const kPolicies[] = {
    "Все каналы обрабатывают все пути",
    "Выбирается канал, назначается путь",
    "Выбирается путь, канал из настроек",
};

// N is deduced from the array itself, so the bound follows the table when a name is added.
template <size_t N>
std::string Pick(const char* const (&names)[N], int index) {
    if (index < 0 || size_t(index) >= N)
        return {};
    return names[index];
}

}  // namespace

std::string HdlcResultName(int code) {
    switch (code) {
    case 0: return "HDLC_OK";
    case 1: return "HDLC_DATA";
    case 2: return "HDLC_MOREDATARX";
    case -1: return "HDLC_ERR";
    case -2: return "HDLC_TIMEOUT";
    case -3: return "HDLC_ERRORCRC";
    case -4: return "HDLC_ERRFRAME";
    case -5: return "HDLC_MOREDATATX";
    case -6: return "HDLC_PORTNOOPEN";
    default: return "не известная ошибка";
    }
}

std::string RadioCommandName(int index) { return Pick(kRadioCommands, index); }

std::optional<int> FindRadioCommand(std::string_view text) {
    std::string upper(text);
    // The cast matters: toupper is undefined for negative char values, which bytes above 127 can
    // be.
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // The name may stand anywhere in the text: "get_count 5" gives 1. If several occur, the lowest
    // index wins.
    for (int i = 0; i < RadioCommandCount; ++i)
        if (upper.find(kRadioCommands[i]) != std::string::npos)
            return i;
    return std::nullopt;
}

std::string MessageKindName(int index) {
    static const char* const names[] = {"NSEND", "ADRMI", "COMMAND", "PARAMS"};
    return Pick(names, index);
}

std::string BlockPositionName(int index) {
    static const char* const names[] = {"Head", "End"};
    return Pick(names, index);
}

std::string SensorName(int index) {
    // The trailing space brings the first name to the sixteen characters of the second.
    static const char* const names[] = {"Головной датчик ", "Хвостовой датчик"};
    return Pick(names, index);
}

std::string PolicyName(int index) { return Pick(kPolicies, index); }

// A full policy name inside the text wins, then a bare number from 0 to 2, and anything else gives
// 0. LowerLatin leaves Cyrillic alone, so the case of the names must match.
int ParsePolicy(std::string_view text) {
    const std::string t = LowerLatin(Trim(text));
    for (int i = 0; i <= 2; ++i)
        if (t.find(LowerLatin(kPolicies[i])) != std::string::npos)
            return i;
    if (auto n = TryParseInt(t); n && *n >= 0 && *n <= 2)
        return int(*n);
    return 0;
}

std::optional<long long> HexFieldsValue(std::string_view text, int first, int last) {
    std::vector<std::string> items = Split(text, '_');
    // The field before the first '_' is not data. Split returns at least one item, so the erase is
    // valid even for empty text.
    items.erase(items.begin());
    auto hex = [](const std::string& item) -> std::optional<long long> {
        const std::string t = Trim(item);
        // Eight hex digits at most keep v within 32 bits.
        if (t.empty() || t.size() > 8)
            return std::nullopt;
        long long v = 0;
        for (char c : t) {
            const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'a' && c <= 'f')                      ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F')                      ? c - 'A' + 10
                                                                        : -1;
            if (d < 0)
                return std::nullopt;
            v = v * 16 + d;
        }
        return v;
    };
    // Replies may carry a "64_64" prefix (decimal 100 twice) before the data.
    if (items.size() >= 2 && hex(items[0]) == 0x64 && hex(items[1]) == 0x64)
        items.erase(items.begin(), items.begin() + 2);
    // More than eight bytes cannot be one value.
    if (first < 0 || last >= int(items.size()) || last < first || last - first > 7)
        return std::nullopt;
    long long value = 0;
    for (int c = first; c <= last; ++c) {
        const auto v = hex(items[size_t(c)]);
        if (!v)
            return std::nullopt;
        // The first field is the most significant byte: fields 01 and 2C give 256 + 44 = 300.
        value += *v << (8 * (last - c));
    }
    return value;
}

TTailCheck CheckTailPressure(int axles, double tail, double charge) {
    if (axles <= 0)
        return {false, "Число осей не указано"};
    // Written as a negation so that NaN also counts as not given. Missing pressures pass the check
    // with a note, while a missing axle count fails it.
    if (!(charge > 0))
        return {true, "Зарядное давление не указано"};
    if (!(tail > 0))
        return {true, "Давление хвостового вагона не указано"};
    // The allowed drop steps up with length: 300 axles allow 0.3, 301 allow 0.5 and 401 allow 0.7.
    const double allowed = axles <= 300 ? 0.3 : (axles <= 400 ? 0.5 : 0.7);
    // The margin absorbs binary rounding: 5.4 - 5.1 comes out slightly above 0.3 and must still
    // pass.
    if (charge - tail > allowed + 1e-9)
        return {false, "Давление в хвостовом вагоне недостаточно"};
    return {true, "Давление в хвостовом вагоне в норме"};
}

}  // namespace app
