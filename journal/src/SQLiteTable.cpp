// Reading the eager result table.
#include "journal/SQLiteDatabase.h"

#include "app/Vocabulary.h"

#include <cmath>

namespace journal {

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return app::LowerLatin(a) == app::LowerLatin(b);
}

}  // namespace

// On an empty result the cursor is still set to 0, which equals the row count and so already means
// the end.
bool TSQLiteTable::First() {
    cursor_ = 0;
    return !rows_.empty();
}

// The cursor stops one past the last row. With two rows it goes from 0 to 1 (true), then to 2
// (false), and further calls leave it at 2.
bool TSQLiteTable::Next() {
    if (cursor_ < rows_.size())
        ++cursor_;
    return cursor_ < rows_.size();
}

// When a query returns the same name twice, the first column wins. A missing name throws, so the
// result can be used as an index without a check.
int TSQLiteTable::ColumnIndex(const std::string& name) const {
    if (names_.empty())
        throw ESQLiteException("Field " + name + " Not found. Empty dataset");
    for (size_t i = 0; i < names_.size(); ++i)
        if (SameNameIgnoringCase(names_[i], name))
            return int(i);
    throw ESQLiteException("Field not found in dataset: " + name);
}

std::string TSQLiteTable::ColumnName(int index) const {
    if (index < 0 || index >= ColumnCount())
        throw ESQLiteException("Field not found in dataset: " + std::to_string(index));
    return names_[size_t(index)];
}

// Needs no current row, unlike Cell: only the index is checked.
TSQLiteType TSQLiteTable::ColumnType(int index) const {
    if (index < 0 || index >= ColumnCount())
        throw ESQLiteException("Field not found in dataset: " + std::to_string(index));
    return types_[size_t(index)];
}

// The row is checked before the column, so on an empty result even a bad index reports the end of
// the table. The reference points into rows_ and must not outlive it.
const TSQLiteTable::TValue& TSQLiteTable::Cell(int index) const {
    if (AtEnd())
        throw ESQLiteException("Table is at End of File");
    if (index < 0 || index >= ColumnCount())
        throw ESQLiteException("Field not found in dataset: " + std::to_string(index));
    return rows_[cursor_][size_t(index)];
}

bool TSQLiteTable::IsNull(int index) const {
    return std::holds_alternative<std::monostate>(Cell(index));
}

// NULL comes back as empty text, so a caller that must tell the two apart asks IsNull first. Blob
// bytes are copied unchanged, zero bytes included.
std::string TSQLiteTable::AsText(int index) const {
    const TValue& v = Cell(index);
    if (auto* i = std::get_if<int64_t>(&v))
        return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v))
        return app::FormatFloat(*d);
    if (auto* s = std::get_if<std::string>(&v))
        return *s;
    if (auto* b = std::get_if<TBlob>(&v))
        return std::string(b->begin(), b->end());
    return {};
}

// NULL gives 0 before the column type is looked at, so a NULL in a text column does not throw.
int64_t TSQLiteTable::AsInteger(int index) const {
    const TValue& v = Cell(index);
    const TSQLiteType type = types_[size_t(index)];
    if (std::holds_alternative<std::monostate>(v))
        return 0;
    if (type != TSQLiteType::Integer && type != TSQLiteType::Float)
        throw ESQLiteException("Not an integer or numeric field");
    if (auto* i = std::get_if<int64_t>(&v))
        return *i;
    // Truncation goes towards zero: 2.7 gives 2 and -2.7 gives -2.
    if (auto* d = std::get_if<double>(&v))
        return int64_t(std::trunc(*d));
    // Reached when the column counts as numeric but this cell holds text or a blob, which SQLite
    // permits.
    throw ESQLiteException("Not an integer or numeric field");
}

// Judges by the cell alone, where AsInteger also demands a numeric column type.
double TSQLiteTable::AsFloat(int index) const {
    const TValue& v = Cell(index);
    if (std::holds_alternative<std::monostate>(v))
        return 0;
    if (auto* i = std::get_if<int64_t>(&v))
        return double(*i);
    if (auto* d = std::get_if<double>(&v))
        return *d;
    throw ESQLiteException("Not an integer or numeric field");
}

// The column type is checked before the value, so a NULL in a column of another type throws. In a
// blob column, NULL and a zero-length blob both give nullopt.
std::optional<TBlob> TSQLiteTable::AsBlob(int index) const {
    const TValue& v = Cell(index);
    if (types_[size_t(index)] != TSQLiteType::Blob)
        throw ESQLiteException("Not a Blob field");
    if (auto* b = std::get_if<TBlob>(&v); b && !b->empty())
        return *b;
    return std::nullopt;
}

}  // namespace journal
