/*
 * Holds the input limits of the certificate fields and the checks on tail pressure. InputRule and
 * MaxLength look a field up in one table, and AcceptsKey applies the rule found to a single key.
 * The tail checks convert axle count and pressures from text to numbers, with -1 for what cannot
 * be read, and leave the decision to app::CheckTailPressure. TailPressureToStore limits the
 * reading that goes into the record.
 */
#include "cert/FieldRules.h"

#include "Numbers.h"
#include "journal/VU45Proxy.h"

namespace cert {

namespace {

struct TFieldRule {
    const char* Name;
    TInputRule Rule;
    int MaxLength;
};

// A field without a row accepts any key and reports a maximum length of 0.
constexpr TFieldRule FieldRules[] = {
    {"MiddleVagon1", TInputRule::Digits, 8}, {"MiddleVagon2", TInputRule::Digits, 8},
    {"MiddleVagon3", TInputRule::Digits, 8}, {"MiddleVagon4", TInputRule::Digits, 8},
    {"MiddleVagon5", TInputRule::Digits, 8}, {"MiddleVagon6", TInputRule::Digits, 8},
    {"EndVagon", TInputRule::Digits, 8},     {"AllOs", TInputRule::Digits, 3},
    {"ManualOs", TInputRule::Digits, 3},     {"Bulk", TInputRule::Digits, 5},
    {"ExitShtok", TInputRule::Digits, 3},    {"ExitShtok2", TInputRule::Digits, 3},
    {"TimeLeft", TInputRule::Digits, 3},     {"Composit", TInputRule::Digits, 3},
    {"TrainNumber", TInputRule::Digits, 4},  {"PressureEnd", TInputRule::Pressure, 3},
    {"LocoSeries", TInputRule::Free, 11},
};

constexpr char32_t Backspace = 8;

// Both names are lowered before comparing, so the case of Latin letters in the field name does not
// matter. The result points into the static table and stays valid.
const TFieldRule* FindRule(std::string_view field) {
    const std::string lower = app::LowerLatin(field);
    for (const TFieldRule& rule : FieldRules)
        if (app::LowerLatin(rule.Name) == lower)
            return &rule;
    return nullptr;
}

// Characters, not bytes: a number typed in any script counts its letters.
size_t CharacterCount(std::string_view text) {
    // In UTF-8 every byte after the first of a character has the form 10xxxxxx. Skipping those
    // counts a two-byte Cyrillic letter once.
    size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

}  // namespace

TInputRule InputRule(std::string_view field) {
    const TFieldRule* rule = FindRule(field);
    return rule ? rule->Rule : TInputRule::Free;
}

bool AcceptsKey(TInputRule rule, char32_t key) {
    switch (rule) {
    case TInputRule::Free:
        return true;
    // A pressure field takes the decimal comma, but not a point, on top of the keys allowed for
    // digits.
    case TInputRule::Pressure:
        if (key == U',')
            return true;
        [[fallthrough]];
    case TInputRule::Digits:
        // Backspace arrives as a character too; refusing it would leave the user unable to correct
        // a typed value.
        return (key >= U'0' && key <= U'9') || key == Backspace;
    }
    return false;
}

// Unit 1 needs one more character for a pressure: "5,3" takes three, the same value as "0,53"
// takes four.
int MaxLength(std::string_view field, int unit) {
    const TFieldRule* rule = FindRule(field);
    if (!rule)
        return 0;
    if (rule->Rule == TInputRule::Pressure && unit == 1)
        return rule->MaxLength + 1;
    return rule->MaxLength;
}

// Complete means at least eight characters after trimming; whether they are digits is not checked
// here.
bool WagonNumberComplete(std::string_view text) { return CharacterCount(app::Trim(text)) > 7; }

app::TTailCheck TailPressureCheck(std::string_view allOs, std::string_view tail, std::string_view charge,
                                  int unit) {
    const auto axles = app::TryParseInt(allOs);
    // An unreadable axle count becomes -1, and an oversized one is clamped rather than wrapped.
    const int count = axles ? ClampToInt(*axles) : -1;
    return app::CheckTailPressure(count, PressureFromText(tail, unit), PressureFromText(charge, unit));
}

app::TTailCheck TailPressureCheck(const journal::TVU45Proxy& record) {
    return TailPressureCheck(record.FieldText("AllOs"), record.FieldText("PressureEnd"),
                             record.FieldText("PressureGo"), record.Unit());
}

// The pressure must already be in atmospheres: only the charging pressure is converted from the
// record's unit.
bool TailPointPasses(const journal::TVU45Proxy& record, double pressure) {
    const auto axles = app::TryParseInt(record.FieldText("AllOs"));
    return app::CheckTailPressure(axles ? ClampToInt(*axles) : -1, pressure, RecordPressure(record, "PressureGo"))
        .Ok;
}

// A tail reading is capped at the charging pressure: 5.2 with a charge of 5.0 is stored as 5.0. -1
// means there is nothing to store.
double TailPressureToStore(double tail, double charge) {
    // Written as a negation so that NaN, for which every comparison is false, also counts as no
    // reading.
    if (!(tail > 0.001))
        return -1;
    // Without a charging pressure there is nothing to cap by: the reading
    // stays rather than being lost.
    if (charge > 0.001 && tail > charge)
        return charge;
    return tail;
}

}  // namespace cert
