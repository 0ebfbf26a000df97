#pragma once
// The range of days the archive transfer takes.
#include <string>

#include "app/Errors.h"
#include "journal/DateTexts.h"

namespace journal { class TVoktDataBase; }

namespace dialogcore {

class EDialogError : public app::EVoktError {
public:
    using app::EVoktError::EVoktError;
};

// The journal's first and last presentation day; raises EDialogError
// "Ошибка чтения диапазона дат." when they cannot be read.
journal::TDateRange ReadDateRange(journal::TVoktDataBase& journal);

// Empty when the range holds, otherwise the operator's message.
std::string RangeError(const journal::TDate& begin, const journal::TDate& end);

}  // namespace dialogcore
