#pragma once
// The pressure table of the certificate: one row per pressing-per-axle entry
// of the settings, the operator types the axle count of a row and the
// pressing of the row follows; the totals row sums them. The form and the
// record editor both keep their table here and only paint it.
#include <string>
#include <string_view>
#include <vector>

namespace journal { struct TVU45TableRow; }

namespace cert {

struct TPressRow {
    std::string Press;        // column 0: the settings entry
    double PressPerAxle = 0;  // that entry read as a number, 0 when it is not one
    int Count = -1;           // axles of the row; -1 for none
    std::string Axles;        // column 1 as shown
    std::string Pressing;     // column 2 as shown
};

struct TPressTotals {
    std::string AllEnterOs;  // axle total, empty when 0
    std::string AllPress;    // pressing total, empty when 0
    bool AxlesOk = true;     // the axle total equals the train's axle count
    bool PressOk = true;     // the pressing total reaches the required pressing
};

class TPressTable {
public:
    explicit TPressTable(const std::vector<std::string>& pressAxis);

    int RowCount() const { return int(rows_.size()); }
    // An empty row outside the table.
    const TPressRow& Row(int row) const;

    // Clears columns 1 and 2 and every count (a new train).
    void Reset();
    // Remembers the row's count when its cell editor opens: a text that is
    // not a positive number then puts that count back.
    void BeginEdit(int row);
    // The axle cell of a row got this text. True when the text was a
    // positive number (the certificate counts as changed).
    bool SetEditText(int row, std::string_view text);

    // Shows the rows of a stored certificate: each goes into the first row
    // whose entry text is the same; one without such a row is not shown.
    void Load(const std::vector<journal::TVU45TableRow>& rows);
    // The rows with an axle count typed, for the certificate.
    std::vector<journal::TVU45TableRow> RowsToStore() const;

    // The totals row, checked against the train's axle count and the
    // required pressing (texts as the fields show them).
    TPressTotals Totals(std::string_view allOs, std::string_view forMultip) const;

private:
    bool Valid(int row) const { return row >= 0 && row < RowCount(); }

    std::vector<TPressRow> rows_;
    int editRow_ = -1;
    int editCount_ = -1;
};

// The first stored row whose pressing-per-axle text equals the entry; none
// when there is no such row.
const journal::TVU45TableRow* FindRowByPressText(const std::vector<journal::TVU45TableRow>& rows,
                                                 std::string_view press);

}  // namespace cert
