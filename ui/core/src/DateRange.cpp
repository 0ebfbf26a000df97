/*
 * Fetches the journal's range of days, turning a failed read into an exception, and checks a
 * chosen range by day number.
 */
#include "dialogcore/DateRange.h"

#include "journal/VoktDataBase.h"

namespace dialogcore {

journal::TDateRange ReadDateRange(journal::TVoktDataBase& journal)
{
    journal::TDateRange range;
    if (!journal.DateRange(range))
        throw EDialogError("Ошибка чтения диапазона дат.");
    return range;
}

std::string RangeError(const journal::TDate& begin, const journal::TDate& end)
{
    // Equal days pass, so a single day is a valid range.
    if (journal::DayNumber(begin) > journal::DayNumber(end))
        return "Не корректный диапазон дат.";
    return {};
}

}  // namespace dialogcore
