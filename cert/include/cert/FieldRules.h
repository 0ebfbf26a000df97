#pragma once
// What the certificate's typed fields accept and how they are checked as the
// operator types: the form and the record editor apply the same rules.
#include "app/Vocabulary.h"

#include <string_view>

namespace journal { class TVU45Proxy; }

namespace cert {

enum class TInputRule {
    Free,      // any key (the locomotive, fields nobody types)
    Digits,    // digits and backspace
    Pressure,  // digits, backspace and the decimal comma
};

// The rule of a certificate field, by its name (case does not matter).
TInputRule InputRule(std::string_view field);
bool AcceptsKey(TInputRule rule, char32_t key);
// Longest text the field takes; 0 for no limit. The tail pressure takes one
// more digit in MPa ("0,45").
int MaxLength(std::string_view field, int unit);

// A wagon number is complete with more than 7 characters.
bool WagonNumberComplete(std::string_view text);

// The tail-pressure check on the texts the fields show, pressures in the
// given unit.
app::TTailCheck TailPressureCheck(std::string_view allOs, std::string_view tail, std::string_view charge,
                                  int unit);
// The same on a stored certificate (its own unit).
app::TTailCheck TailPressureCheck(const journal::TVU45Proxy& record);
// Whether a tail-block reading (atm) passes against the certificate's
// charging pressure and axle count.
bool TailPointPasses(const journal::TVU45Proxy& record, double pressure);

// The tail pressure (atm) a finished certificate keeps: -1 (none) at or
// below 0.001, and never above a known charging pressure.
double TailPressureToStore(double tail, double charge);

}  // namespace cert
