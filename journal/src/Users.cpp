/*
 * Gives users and their login records the texts shown to the operator, and gives the lists access
 * by index. Stored date and time texts are parsed on each call, and what cannot be parsed is shown
 * as stored or, for a duration, left empty. A user without a stored id gets a temporary negative
 * one.
 */
#include "journal/Users.h"

#include "journal/DateTexts.h"

#include <atomic>
#include <cmath>

namespace journal {

namespace {

// Counts down from -1, so temporary ids never meet those of AUTOINCREMENT, which start at 1.
std::atomic<int64_t> nextTemporaryUserId{-1};

// First character of UTF-8 text (one letter, whatever its byte count).
std::string FirstLetter(const std::string& text) {
    if (text.empty())
        return {};
    size_t length = 1;
    // The lead byte tells the length: a Cyrillic letter such as И is D0 98, and D0 falls in the
    // two-byte range.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    return text.substr(0, length);
}

std::string ShownDateTime(const std::string& stored) {
    // The first ten characters are the date; the time is found in the whole text.
    const auto date = ParseStoredDate(stored.substr(0, 10));
    const auto time = ParseDateTimeTime(stored);
    if (!date || !time)
        return stored;
    return ShownDate(*date) + " " + ShownTime(*time);
}

}  // namespace

// fetch_sub returns the value before the subtraction, so the first user gets -1 and the next -2.
TUser::TUser() : UserID(nextTemporaryUserId.fetch_sub(1)) {}

TUser::~TUser() {
    if (OnDestroy) {
        // An exception leaving a destructor would end the program.
        try {
            OnDestroy(*this);
        } catch (...) {
            // closing a login record is logged by the journal itself
        }
    }
}

std::string TUser::ShortName() const {
    if (IsAdmin)
        return "Администратор";
    std::string out = Surname;
    if (!Name.empty())
        out += " " + FirstLetter(Name) + ".";
    if (!MiddleName.empty())
        out += FirstLetter(MiddleName) + ".";
    return out;
}

// The list keeps ownership; the pointer is good only while the item stays in it.
TUser* TUserList::Item(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[size_t(index)].get();
}

std::string TUserMonitor::LogInText() const {
    return LogIn.empty() ? std::string() : ShownDateTime(LogIn);
}

std::string TUserMonitor::LogOutText() const {
    return LogOut.empty() ? std::string() : ShownDateTime(LogOut);
}

std::string TUserMonitor::WorkTime() const {
    if (LogIn.empty() || LogOut.empty())
        return {};
    // From the shown times, to the minute, as the operator reads them.
    const auto d1 = ParseStoredDate(LogIn.substr(0, 10));
    const auto t1 = ParseDateTimeTime(LogIn);
    const auto d2 = ParseStoredDate(LogOut.substr(0, 10));
    const auto t2 = ParseDateTimeTime(LogOut);
    if (!d1 || !t1 || !d2 || !t2)
        return {};
    // Seconds are dropped before subtracting: 08:00:59 to 09:05:01 on one day counts as 65
    // minutes, shown as 1 ч 5 мин, though just over 64 have passed.
    const TTimeOfDay s1{t1->Hour, t1->Minute, 0};
    const TTimeOfDay s2{t2->Hour, t2->Minute, 0};
    const int minutes = int(std::nearbyint(MinutesBetween(*d1, s1, *d2, s2)));
    if (minutes < 60)
        return std::to_string(minutes) + " мин";
    return std::to_string(minutes / 60) + " ч " + std::to_string(minutes % 60) + " мин";
}

TUserMonitor* TMonitorList::Item(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[size_t(index)].get();
}

}  // namespace journal
