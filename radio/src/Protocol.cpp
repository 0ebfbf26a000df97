/*
 * Turns request structures into the server's wire text, and the server's replies into checked
 * structures. A reply passes first through SplitReply, which cuts it into records of fields; each
 * record then goes to ParseReply, which finds values by field name and looks up keys inside the
 * PARAMS text. A record that breaks a rule comes back as nullopt, so the caller decides what a bad
 * reply means. Nothing is kept between calls.
 */
#include "radio/Protocol.h"

#include <cctype>

namespace radio {

namespace {

constexpr size_t kMaxItem = 255;

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool ContainsNoCase(std::string_view text, std::string_view what) {
    return Upper(text).find(Upper(what)) != std::string::npos;
}

// The value of a named field: the last field containing the name followed,
// after blanks, by '='.
std::optional<std::string> FieldValue(const std::vector<std::string>& fields, std::string_view name,
                                      const std::string** whole = nullptr) {
    std::optional<std::string> value;
    const std::string upperName = Upper(name);
    for (const std::string& f : fields) {
        // Upper changes bytes one for one, so a position found in the upper-case copy is valid in
        // the original field too.
        const size_t pos = Upper(f).find(upperName);
        if (pos == std::string::npos)
            continue;
        const std::string rest = app::Trim(std::string_view(f).substr(pos + name.size()));
        if (rest.empty() || rest.front() != '=')
            continue;
        value = app::Trim(std::string_view(rest).substr(1));
        if (whole)
            *whole = &f;
    }
    return value;
}

// A key's value inside the parameter text: from one character after the key
// up to the next '*' (or '|' inside a buffer entry) or the end.
std::optional<std::string> KeyValue(std::string_view params, std::string_view key, std::string_view stops = "*") {
    // The search is case-sensitive and takes the first occurrence, so a block's own DATA and PRESS
    // must stand before those in BUF. In "PARAMS=AKB=372*GPS=40" the key AKB is at 7, the value
    // starts at 7+3+1=11 and ends before the '*' at 14.
    const size_t pos = params.find(key);
    if (pos == std::string_view::npos)
        return std::nullopt;
    const size_t start = pos + key.size() + 1;
    // A key that ends the text puts start one past the size, where substr would throw. The result
    // is an empty value, not a missing one.
    if (start > params.size())
        return std::string();
    const size_t end = params.find_first_of(stops, start);
    return std::string(params.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// Absent and unreadable differ: a missing GPS becomes the default 65535, while a GPS that does not
// parse becomes -1.
long long IntOr(const std::optional<std::string>& text, long long def) {
    if (!text)
        return def;
    const auto v = app::TryParseInt(*text);
    return v ? *v : -1;
}

double PressOf(const std::optional<std::string>& text) {
    if (!text)
        return app::NoValue;
    return app::TryParseFloat(*text).value_or(app::NoValue);
}

// "BUF=DATA=...|PRESS=...|DATA=...|PRESS=...|": earlier samples of the block.
std::vector<TBufferSample> ParseBuffer(std::string_view params) {
    std::vector<TBufferSample> out;
    const size_t pos = params.find("BUF");
    if (pos == std::string_view::npos)
        return out;
    std::string_view rest = params.substr(pos + 3);
    for (;;) {
        const size_t d = rest.find("DATA=");
        if (d == std::string_view::npos)
            break;
        const size_t dEnd = rest.find('|', d);
        if (dEnd == std::string_view::npos)
            break;
        const std::string_view dataText = rest.substr(d + 5, dEnd - d - 5);
        const size_t p = rest.find("PRESS=", dEnd);
        if (p == std::string_view::npos)
            break;
        const size_t pEnd = rest.find('|', p);
        const std::string_view pressText =
            rest.substr(p + 6, pEnd == std::string_view::npos ? std::string_view::npos : pEnd - p - 6);
        TBufferSample s;
        // A time or pressure that cannot be read is stored as NoValue and the sample still counts,
        // so ParseLastData does not see an empty buffer.
        s.Time = MoscowToLocal(dataText).value_or(app::NoValue);
        s.Press = app::TryParseFloat(pressText).value_or(app::NoValue);
        out.push_back(s);
        if (pEnd == std::string_view::npos)
            break;
        rest = rest.substr(pEnd + 1);
    }
    return out;
}

bool ParseLastData(TRadioReply& r, bool voktEmul) {
    const std::string& p = r.Params;
    r.Akb = int(IntOr(KeyValue(p, "AKB"), -1));
    r.Gps = IntOr(KeyValue(p, "GPS"), 65535);
    r.Press = PressOf(KeyValue(p, "PRESS"));
    const auto data = KeyValue(p, "DATA");
    r.Time = data ? MoscowToLocal(*data).value_or(app::NoValue) : app::NoValue;
    r.Wave = IntOr(KeyValue(p, "WAVE"), -1);
    r.Buffer = ParseBuffer(p);
    // With neither a pressure nor buffered samples, the record is good only if DATA carries the
    // MINOTUPDATED mark.
    if (app::IsNoValue(r.Press) && r.Buffer.empty())
        return data && data->find("MINOTUPDATED") != std::string::npos;
    // Only the block's current pressure is replaced, not the buffered ones: address 60 gives
    // 60/30+0.03=2.03.
    if (voktEmul && r.Press >= -0.3)
        r.Press = r.Address / 30.0 + 0.03;
    return true;
}

bool ParseBinding(TRadioReply& r) {
    const bool success = ContainsNoCase(r.Params, "true");
    if (r.Command == rcGetTrain)
        r.BindResult = success ? 1 : 2;
    else
        r.BindResult = success ? 0 : 3;
    // A refusal is still a valid reply; Address keeps what ADRMI gave, which may be -1.
    if (!success)
        return true;
    long long head = IntOr(KeyValue(r.Params, "ADRMI0"), -1);
    const long long tail = IntOr(KeyValue(r.Params, "ADRMI1"), -1);
    // A head of 255 is replaced by the tail, so ADRMI0=255 with ADRMI1=12 yields Address 12. Both
    // keys must be there, though only the head is stored.
    if (head == 255)
        head = tail;
    if (head < 0 || tail < 0)
        return false;
    r.Address = int(head);
    return true;
}

}  // namespace

bool IsStandCommand(int command) {
    return command == rcCancelTrain || command == rcGetTrain || command == rcWays || command == rcOffAllMi;
}

std::string BuildRequest(const TRadioRequest& q) {
    std::string out = "NSEND=" + std::to_string(q.Counter) + "#";
    if (!IsStandCommand(q.Command))
        out += "ADRMI=" + std::to_string(q.Address) + "#";
    out += "COMMAND=" + app::RadioCommandName(q.Command);
    if (q.Command == rcGetTrain || q.Command == rcCancelTrain)
        out += "#PARAMS=" + std::to_string(q.Head) + "*" + std::to_string(q.Tail) + "*" + std::to_string(q.Track);
    // Identity follows the command name directly, so it must bring any '#' and PARAMS of its own;
    // only the final '#' is added here.
    if (q.Command == rcTransl)
        out += q.Identity;
    return out + "#";
}

std::vector<std::vector<std::string>> SplitReply(std::string_view reply) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
    std::string field;
    auto endField = [&] {
        if (!field.empty())
            fields.push_back(field.substr(0, kMaxItem));
        field.clear();
    };
    auto endRecord = [&] {
        endField();
        if (!fields.empty())
            records.push_back(std::move(fields));
        fields.clear();
    };
    // Characters of the current record, separators included: the rest of a
    // record past kMaxItem is dropped up to the next "!".
    size_t recordLength = 0;
    for (char c : reply) {
        const auto u = static_cast<unsigned char>(c);
        // '!' is tested before the length limit, so an overlong record cannot swallow the one
        // after it.
        if (c == '!') {
            endRecord();
            recordLength = 0;
            continue;
        }
        if (recordLength++ >= kMaxItem)
            continue;
        // The unsigned copy matters: bytes from 0x80 up can be negative as plain char and would be
        // taken for control characters.
        if (c == '#' || u < 0x20)
            endField();
        else
            field += c == ' ' ? '_' : c;
    }
    endRecord();
    return records;
}

std::optional<TRadioReply> ParseReply(const std::vector<std::string>& fields, bool voktEmul) {
    TRadioReply r;
    const auto counter = FieldValue(fields, "NSEND");
    const auto counterValue = counter ? app::TryParseInt(*counter) : std::nullopt;
    // Without a readable count the record is refused, because the caller carries on its own count
    // from this one.
    if (!counterValue)
        return std::nullopt;
    r.Counter = long(*counterValue);

    const auto address = FieldValue(fields, "ADRMI");
    r.Address = address ? int(IntOr(address, -1)) : -1;

    const auto command = FieldValue(fields, "COMMAND");
    if (!command)
        return std::nullopt;
    const auto code = app::FindRadioCommand(*command);
    if (!code)
        return std::nullopt;
    r.Command = *code;

    const std::string* paramsField = nullptr;
    // Params keeps its "PARAMS=" prefix. Stand commands may omit the field; a binding reply then
    // reads as not yet done, having no "true".
    if (FieldValue(fields, "PARAMS", &paramsField))
        r.Params = *paramsField;
    else if (!IsStandCommand(r.Command))
        return std::nullopt;
    if (r.Address < 0 && !IsStandCommand(r.Command))
        return std::nullopt;

    switch (r.Command) {
    case rcWays:
        r.HeadList = KeyValue(r.Params, "HEAD").value_or("");
        r.TailList = KeyValue(r.Params, "END").value_or("");
        return r;
    case rcGetLastData:
        return ParseLastData(r, voktEmul) ? std::optional<TRadioReply>(r) : std::nullopt;
    case rcGetTrain:
    case rcCancelTrain:
        return ParseBinding(r) ? std::optional<TRadioReply>(r) : std::nullopt;
    case rcOffAllMi:
        r.Done = ContainsNoCase(r.Params, "true");
        return r;
    // rcWrst is returned only when "true" confirms it; otherwise it becomes rcGetCount, so the
    // result's Command may differ from the one received.
    case rcWrst:
        if (!ContainsNoCase(r.Params, "true"))
            r.Command = rcGetCount;
        return r;
    case rcTransl:
        r.Answer = r.Params;
        return r;
    default:
        return r;
    }
}

std::optional<app::TDateTime> MoscowToLocal(std::string_view text) {
    if (text.size() != 12)
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    auto two = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    // The digit check above keeps each pair within 0 to 99. "250314013000" is 14 March 2025, 01:30
    // in Moscow, which is 22:30 UTC on the 13th.
    const platform::TCivilTime moscow{2000 + two(0), two(2), two(4), two(6), two(8), two(10)};
    if (!platform::IsValidCivil(moscow))
        return std::nullopt;
    // Moscow keeps UTC+3 all year; the computer's own zone rules (daylight
    // saving, zones west of UTC) then give the local wall-clock time.
    const platform::TCivilTime utc = app::DecodeDateTime(app::EncodeDateTime(moscow) - 3.0 / 24.0);
    const auto local = platform::UtcToLocal(utc);
    if (!local)
        return std::nullopt;
    return app::EncodeDateTime(*local);
}

}  // namespace radio
