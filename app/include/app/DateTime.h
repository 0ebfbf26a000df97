#pragma once
// Date-times as the site's files and peers count them: days since
// 30.12.1899, the fraction being the time of day (0.5 = noon).
#include "platform/Clock.h"

#include <string>

namespace app {

using TDateTime = double;

TDateTime EncodeDateTime(const platform::TCivilTime& t);
platform::TCivilTime DecodeDateTime(TDateTime value);
TDateTime Now();  // local wall-clock time

std::string DateText(TDateTime value);      // "DD.MM.YYYY"
std::string DateTimeText(TDateTime value);  // "DD.MM.YYYY HH:MM:SS"

}  // namespace app
