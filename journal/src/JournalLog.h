#pragma once
// One line into the database log. A log that cannot be written must not
// turn a journal operation into a failure, so this never throws.
#include <string_view>

namespace journal {

void LogBase(std::string_view text);

}  // namespace journal
