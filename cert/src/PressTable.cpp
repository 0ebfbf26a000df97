/*
 * Keeps the table of axle counts per pressing value while it is edited, loaded, totalled and
 * stored. The constructor fixes the rows; later calls change only their count and the two texts
 * derived from it. BeginEdit remembers the count a row had, and SetEditText falls back to it on
 * bad input. Totals works from the numeric counts, while RowsToStore works from the texts.
 */
#include "cert/PressTable.h"

#include "app/Vocabulary.h"
#include "cert/Pressing.h"
#include "journal/VU45Proxy.h"

#include <cstdint>

namespace cert {

namespace {

std::string RowPressing(const TPressRow& row, long long count) {
    return std::to_string(DropFraction(row.PressPerAxle * double(count)));
}

}  // namespace

TPressTable::TPressTable(const std::vector<std::string>& pressAxis) {
    rows_.reserve(pressAxis.size());
    for (const std::string& entry : pressAxis) {
        TPressRow row;
        row.Press = entry;
        // An axis entry that is not a number gets 0, so its row adds axles but no pressing.
        row.PressPerAxle = app::ParseFloat(entry, 0);
        rows_.push_back(std::move(row));
    }
}

// An invalid index yields a shared empty row, so callers can read without checking. The reference
// to a real row points into rows_.
const TPressRow& TPressTable::Row(int row) const {
    static const TPressRow none;
    return Valid(row) ? rows_[size_t(row)] : none;
}

void TPressTable::Reset() {
    for (TPressRow& row : rows_) {
        row.Count = -1;
        row.Axles.clear();
        row.Pressing.clear();
    }
    editRow_ = -1;
    editCount_ = -1;
}

// Call this before the first SetEditText of an edit. The remembered count stays fixed while keys
// arrive, so it is the value from before the edit that can be restored.
void TPressTable::BeginEdit(int row) {
    editRow_ = row;
    editCount_ = Row(row).Count;
}

// Returns true only when the typed count was accepted; restoring the old count or clearing the row
// returns false.
bool TPressTable::SetEditText(int index, std::string_view text) {
    if (!Valid(index))
        return false;
    TPressRow& row = rows_[size_t(index)];
    // During an edit the row's own count already follows each key. If it held 12 and the user
    // types "3" and then "3x", 12 comes back, not 3.
    const int before = editRow_ == index ? editCount_ : row.Count;
    const auto typed = app::TryParseInt(text);
    if (typed && *typed > 0 && *typed <= INT32_MAX) {
        row.Count = int(*typed);
        row.Axles = std::string(text);
        row.Pressing = RowPressing(row, row.Count);
        return true;
    }
    // 0, a text that is not a number or a mistyped key: a row that had a
    // count keeps it; clearing the cell removes it.
    if (before > 0 && !text.empty()) {
        row.Count = before;
        row.Axles = std::to_string(before);
        row.Pressing = RowPressing(row, before);
        return false;
    }
    row.Count = -1;
    row.Axles.clear();
    row.Pressing.clear();
    return false;
}

// Matches rows by the exact press text and skips stored rows that are not on the axis. Rows not
// mentioned keep their content, so this does not replace Reset.
void TPressTable::Load(const std::vector<journal::TVU45TableRow>& stored) {
    for (const journal::TVU45TableRow& s : stored) {
        for (TPressRow& row : rows_) {
            if (row.Press != s.PressOs)
                continue;
            row.Axles = s.EnterOs;
            row.Pressing = s.PressBlock;
            const auto count = app::TryParseInt(s.EnterOs);
            // The stored texts stay as they are even when the count is unreadable; -1 then keeps
            // the row out of the totals.
            row.Count = count && *count >= INT32_MIN && *count <= INT32_MAX ? int(*count) : -1;
            break;
        }
    }
}

std::vector<journal::TVU45TableRow> TPressTable::RowsToStore() const {
    std::vector<journal::TVU45TableRow> out;
    for (const TPressRow& row : rows_)
        if (!app::Trim(row.Axles).empty())
            out.push_back({row.Press, row.Axles, row.Pressing});
    return out;
}

// A total of 0 leaves its text and its flag at their defaults, so the required value is not
// compared at all.
TPressTotals TPressTable::Totals(std::string_view allOs, std::string_view forMultip) const {
    long long axles = 0;
    long long pressing = 0;
    for (const TPressRow& row : rows_) {
        if (row.Count <= 0)
            continue;
        axles += row.Count;
        // Fractions are dropped per row, as in the row texts, so the total equals the sum of what
        // is shown: two rows of 10.5 give 20, not 21.
        pressing += DropFraction(row.PressPerAxle * double(row.Count));
    }
    TPressTotals totals;
    if (axles != 0) {
        totals.AllEnterOs = std::to_string(axles);
        // Axles must match exactly, while the pressing below may exceed what is required. An
        // unreadable requirement counts as 0.
        totals.AxlesOk = axles == IntegerValue(allOs);
    }
    if (pressing != 0) {
        totals.AllPress = std::to_string(pressing);
        totals.PressOk = pressing >= IntegerValue(forMultip);
    }
    return totals;
}

// The returned pointer refers into the given vector and is valid only as long as that vector is
// unchanged; null means no match.
const journal::TVU45TableRow* FindRowByPressText(const std::vector<journal::TVU45TableRow>& rows,
                                                 std::string_view press) {
    for (const journal::TVU45TableRow& row : rows)
        if (row.PressOs == press)
            return &row;
    return nullptr;
}

}  // namespace cert
