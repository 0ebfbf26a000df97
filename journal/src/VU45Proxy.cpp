// The certificate's fields: stored and shown forms.
#include "journal/VU45Proxy.h"

#include "journal/DateTexts.h"

#include "app/Vocabulary.h"

#include <cmath>

namespace journal {

namespace {

struct TFieldDef {
    const char* Name;
    int Kind;
};

// The position in this table is the field's index everywhere: in fields_, in VU45FieldNames and in
// the overloads that take a number. The kind decides how FieldText and SetFieldText convert the
// value.
const TFieldDef fieldDefs[VU45FieldCount] = {
    {"MiddleVagon1", fkText}, {"MiddleVagon2", fkText}, {"MiddleVagon3", fkText},
    {"MiddleVagon4", fkText}, {"MiddleVagon5", fkText}, {"MiddleVagon6", fkText},
    {"EndVagon", fkText}, {"AllOs", fkText}, {"WantManualOs", fkText}, {"ManualOs", fkText},
    {"Multip", fkText}, {"ForMultip", fkText}, {"KPress", fkText}, {"Bulk", fkText},
    {"ExitShtok", fkText}, {"ExitShtok2", fkText}, {"TimeLeft", fkText}, {"Composit", fkText},
    {"AllEnterOs", fkText}, {"AllPress", fkText}, {"TimePresentTrain", fkTime},
    {"DatePresentTrain", fkDate}, {"TimeBeginWork", fkTime}, {"DateBeginWork", fkDate},
    {"TimeEndWork", fkTime}, {"DateEndWork", fkDate}, {"LocoSeries", fkText},
    {"TrainNumber", fkText}, {"DensityGo", fkText}, {"DensityBrake", fkText},
    {"PressureGo", fkPressure}, {"PressureEnd", fkPressure}, {"StepOfBreak", fkPressure},
    {"TimeZO", fkText}, {"Way", fkText}, {"TMP", fkText}, {"Aching", fkText},
    {"OperatorName", fkText}, {"Smena", fkText}, {"BeginInspector", fkText},
    {"EndInspector", fkText},
};

// True for empty text as well as for text of spaces, tabs and line breaks only.
bool Blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

// Built on the first call and then shared, so the reference stays good for the whole run.
const std::vector<std::string>& VU45FieldNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const TFieldDef& d : fieldDefs)
            v.emplace_back(d.Name);
        return v;
    }();
    return names;
}

// Every field starts without a value, in the order of fieldDefs, so the indexes match from the
// beginning.
TVU45Proxy::TVU45Proxy(int64_t id) : ID(id) {
    fields_.reserve(VU45FieldCount);
    for (const TFieldDef& d : fieldDefs)
        fields_.push_back(TField{d.Name, std::nullopt, d.Kind, 0, false});
}

// Only the unit for showing and entering changes. Stored pressures stay as they are, so switching
// back and forth loses nothing.
void TVU45Proxy::SetUnit(int unit) {
    unit_ = unit;
    for (TField& f : fields_)
        if (f.Kind == fkPressure)
            f.Unit = unit;
}

// Empties the contents only: the unit, the Modified flags and TableChanged keep their values.
void TVU45Proxy::Clear() {
    ID = -1;
    for (TField& f : fields_)
        f.Value.reset();
    samples_.clear();
    table_.clear();
    storedTableRows_ = 0;
    head_.clear();
    tail_.clear();
    Comments.Clear();
}

int TVU45Proxy::FieldIndex(const std::string& name) const {
    const std::string wanted = app::LowerLatin(name);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (app::LowerLatin(fields_[i].Name) == wanted)
            return int(i);
    return -1;
}

// An unknown name and a field without a value both give empty text.
std::string TVU45Proxy::FieldText(const std::string& name) const {
    const int index = FieldIndex(name);
    if (index < 0 || !fields_[size_t(index)].Value)
        return {};
    const TField& f = fields_[size_t(index)];
    const std::string& stored = *f.Value;
    switch (f.Kind) {
    case fkDate:
        if (auto d = ParseStoredDate(stored))
            return ShownDate(*d);
        // A date that cannot be parsed is shown as stored, so the operator still sees what the
        // journal holds.
        return stored;
    case fkTime:
        if (auto t = ParseTime(stored))
            return ShownTime(*t);
        return stored;
    case fkPressure:
        return app::PressureText(f.Unit, app::ParseFloat(stored, -1));
    default:
        return stored;
    }
}

// Reads the shown text, so a pressure comes in the display unit, not the stored one. -1 stands for
// a missing or unreadable number.
double TVU45Proxy::FieldNumber(const std::string& name) const {
    return app::ParseFloat(FieldText(name), -1);
}

int64_t TVU45Proxy::FieldInteger(const std::string& name) const {
    std::string text = FieldText(name);
    // The first character is dropped when the text holds > and the last when it holds an
    // apostrophe, so the marks are expected at the ends: >12' gives 12.
    if (text.find('>') != std::string::npos && !text.empty())
        text.erase(0, 1);
    if (text.find('\'') != std::string::npos && !text.empty())
        text.pop_back();
    const auto value = app::TryParseInt(text);
    return value ? *value : -1;
}

// An unknown name becomes index -1, which the other overload refuses with false.
bool TVU45Proxy::SetFieldText(const std::string& name, const std::string& text) {
    return SetFieldText(FieldIndex(name), text);
}

bool TVU45Proxy::SetFieldText(int index, const std::string& text) {
    if (index < 0 || index >= FieldCount())
        return false;
    TField& f = fields_[size_t(index)];
    std::optional<std::string> stored;
    // Blank input skips the conversion and clears the field to no value, which counts as a
    // successful change.
    if (!Blank(text)) {
        switch (f.Kind) {
        case fkDate: {
            const auto date = ParseShownDate(text);
            // Returns before anything is assigned, so a refused date leaves the old value and the
            // Modified flag alone.
            if (!date)
                return false;
            stored = StoredDate(*date);
            break;
        }
        case fkPressure: {
            // A text that is not a number reads as -1 and so stores empty.
            const double atm = app::FromDisplayUnit(f.Unit, app::ParseFloat(text, -1));
            // Unit 0 is the form every pressure is stored in, whatever unit it was typed in.
            stored = app::PressureText(0, atm);
            break;
        }
        default:
            // Times come here too: they are stored as typed and parsed only when shown.
            stored = text;
        }
    }
    f.Value = std::move(stored);
    f.Modified = true;
    return true;
}

void TVU45Proxy::SetStoredValue(const std::string& name, std::optional<std::string> value) {
    SetStoredValue(FieldIndex(name), std::move(value));
}

// Takes a value already in stored form: nothing is converted or checked, and Modified stays as it
// was. A bad index is ignored.
void TVU45Proxy::SetStoredValue(int index, std::optional<std::string> value) {
    if (index < 0 || index >= FieldCount())
        return;
    fields_[size_t(index)].Value = std::move(value);
}

// Returns a copy, so changing it does not change the certificate.
TField TVU45Proxy::GetField(int index) const {
    if (index < 0 || index >= FieldCount())
        return TField{};
    return fields_[size_t(index)];
}

void TVU45Proxy::ClearModified() {
    for (TField& f : fields_)
        f.Modified = false;
}

// storedTableRows_ is left alone, so the rows from that index on are the ones not yet stored.
void TVU45Proxy::AddTableRow(std::string pressOs, std::string enterOs, std::string pressBlock) {
    table_.push_back({std::move(pressOs), std::move(enterOs), std::move(pressBlock)});
    TableChanged = true;
}

// Counts the whole table as stored, so rows must be loaded before any are added; otherwise the
// added ones would pass for stored.
void TVU45Proxy::LoadTableRow(TVU45TableRow row) {
    table_.push_back(std::move(row));
    storedTableRows_ = TableRowCount();
}

void TVU45Proxy::ReplaceTableRows(std::vector<TVU45TableRow> rows) {
    table_ = std::move(rows);
    storedTableRows_ = TableRowCount();
}

// Meant for after the rows have been written: it moves the stored count to the end and clears the
// change flag.
void TVU45Proxy::MarkTableStored() {
    storedTableRows_ = TableRowCount();
    TableChanged = false;
}

// The pointer is lost when a row is added or the table is replaced, as the vector may move its
// rows.
const TVU45TableRow* TVU45Proxy::TableRow(int index) const {
    if (index < 0 || index >= TableRowCount())
        return nullptr;
    return &table_[size_t(index)];
}

TVU45TableRow* TVU45Proxy::FindTableRowByPress(const std::string& pressOs) {
    const auto wanted = app::TryParseFloat(pressOs);
    if (!wanted)
        return nullptr;
    for (TVU45TableRow& row : table_) {
        const auto value = app::TryParseFloat(row.PressOs);
        // Compares numbers, not texts, so 3.5 and 3.50 match; the tolerance absorbs rounding. The
        // first match is returned, and rows that are not numbers are passed over.
        if (value && std::fabs(*value - *wanted) < 0.000001)
            return &row;
    }
    return nullptr;
}

// Side 0 is head_ and side 1 is tail_; any other number gives null, which the caller must check.
TMiDataList* TVU45Proxy::BlockSeries(int side) {
    return side == 0 ? &head_ : side == 1 ? &tail_ : nullptr;
}

const TMiDataList* TVU45Proxy::BlockSeries(int side) const {
    return side == 0 ? &head_ : side == 1 ? &tail_ : nullptr;
}

int TVU45Proxy::TestMinutes() const {
    auto stored = [this](const char* name) -> std::string {
        const int i = FieldIndex(name);
        // The index is not checked because the four names below are in fieldDefs; renaming one
        // there means renaming it here.
        return fields_[size_t(i)].Value.value_or("");
    };
    const auto d1 = ParseStoredDate(stored("DateBeginWork"));
    const auto t1 = ParseTime(stored("TimeBeginWork"));
    const auto d2 = ParseStoredDate(stored("DateEndWork"));
    const auto t2 = ParseTime(stored("TimeEndWork"));
    if (!d1 || !t1 || !d2 || !t2)
        return 0;
    // Uses the stored values, seconds included, and rounds to the nearest minute, with halves
    // going to the even one by default: 2.5 gives 2 and 3.5 gives 4. A result of 0 can also mean a
    // missing or unreadable time.
    return int(std::nearbyint(MinutesBetween(*d1, *t1, *d2, *t2)));
}

// Returns null outside the range; the list still owns the certificate.
TVU45Proxy* TVU45ProxyList::Item(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[size_t(index)].get();
}

}  // namespace journal
