/*
 * Converts between rows of the old table and certificates, with FieldConvertTable as the map for
 * both directions. Cells are matched to columns by position, so a field array must follow that
 * table's order. Import builds one certificate a row, export refills a single row buffer, and each
 * result goes to OnConverted as a pointer that is good only during the call. Import starts a new
 * problem list on every call, while export keeps adding to problems, losses and the record number.
 */
#include "oldjournal/ConverterDB.h"


#include "app/Vocabulary.h"
#include "journal/DateTexts.h"
#include "oldjournal/CurveTexts.h"

namespace oldjournal {
namespace {

constexpr int kMegapascal = 1;  // the old file's pressure unit
// Counted in characters, not bytes; equal to the default maxChars of TJetColumn.
constexpr std::size_t kTextChars = 50;

// Null for a NULL or date-time cell; otherwise it points into `v`, which must outlive it.
const std::string* Text(const TOldValue& v) { return std::get_if<std::string>(&v); }

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// At most `n` characters of a UTF-8 text.
std::string FirstChars(const std::string& s, std::size_t n, bool& cut)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Continuation bytes are skipped, so the cut falls on a lead byte and never splits a
        // character: "абв" with n = 2 stops at byte 4 and gives "аб".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (chars++ == n) {
            cut = true;
            return s.substr(0, i);
        }
    }
    cut = false;
    return s;
}

bool HasColumn(const std::string& field)
{
    for (const auto& f : FieldConvertTable())
        if (f.newName == field) return true;
    return false;
}

}  // namespace

void TConverterDB::ToNewRecords(const TOldFieldArray& fields)
{
    m_problems.clear();
    if (fields.size() != FieldConvertTable().size()) {
        m_problems.push_back({-1, "", "неверный набор столбцов"});
        return;
    }
    // The first column sets the row count; a shorter column reads as NULL in the missing rows.
    const std::size_t rows = fields.front().Values.size();
    for (std::size_t r = 0; r < rows; ++r) ImportRow(fields, int(r));
}

void TConverterDB::ImportRow(const TOldFieldArray& fields, int row)
{
    // A fresh record a row, so nothing of one certificate leaks into the next.
    journal::TVU45Proxy record(-1);
    // Set before the fields, because SetFieldText takes shown forms and the old texts show МПа.
    record.SetUnit(kMegapascal);
    // Collected during the loop and parsed after it, since ParseCurve needs three columns
    // together.
    std::string pressureJ, modeJ, headJ, endJ;
    long long count = 0;
    const auto& table = FieldConvertTable();
    for (std::size_t c = 0; c < table.size(); ++c) {
        const auto& conv = table[c];
        const auto& values = fields[c].Values;
        const TOldValue v = std::size_t(row) < values.size() ? values[std::size_t(row)] : TOldValue{};
        const std::string* text = Text(v);
        const std::string s = text ? *text : std::string();
        if (conv.oldName == "bin_length") {
            count = app::TryParseInt(s).value_or(0);
        } else if (conv.oldName == "pressureJ") {
            pressureJ = s;
        } else if (conv.oldName == "modeJ") {
            modeJ = s;
        } else if (conv.oldName == "HeadJ") {
            headJ = s;
        } else if (conv.oldName == "EndJ") {
            endJ = s;
        } else if (conv.type == TJetType::DateTime) {
            const double* d = std::get_if<double>(&v);
            if (!d) continue;
            const TJetCivil civil = JetCivil(*d);
            // The column name decides which half of the value counts: 0.5 is noon under a name
            // with "Time", else 30 December 1899.
            const std::string shown = Contains(conv.oldName, "Time")
                ? journal::ShownTime({civil.Hour, civil.Minute, civil.Second})
                : journal::ShownDate({civil.Year, civil.Month, civil.Day});
            if (!record.SetFieldText(conv.newName, shown)) m_problems.push_back({row, conv.oldName, "дата не принята"});
        } else if (conv.newName == "TMP") {
            // The old flag "1" becomes "-1"; anything else, NULL included, becomes "0".
            // ExportRecord turns "-1" back.
            record.SetFieldText("TMP", s == "1" ? "-1" : "0");
        } else if (conv.newName == "Table") {
            // The axle column creates the table row and the pressing column only looks it up, so
            // within a group the axle column has to come first.
            if (s.empty()) continue;
            if (Contains(conv.oldName, "Os")) record.AddTableRow(conv.pressOs, s, "");
            else if (auto* found = record.FindTableRowByPress(conv.pressOs)) found->PressBlock = s;
            else m_problems.push_back({row, conv.oldName, "нажатие без числа осей пропущено"});
        } else if (!conv.newName.empty() && text) {
            // A NULL cell leaves the field untouched, while an empty text is still passed on.
            record.SetFieldText(conv.newName, s);
        }
    }
    record.Samples() = ParseCurve(pressureJ, modeJ, count);
    if (count > 0 && record.Samples().size() < std::size_t(count))
        m_problems.push_back({row, "bin_length", "записей кривой меньше, чем указано"});
    *record.BlockSeries(0) = ParseBlockSeries(headJ);
    *record.BlockSeries(1) = ParseBlockSeries(endJ);
    if (OnConverted) OnConverted(&record, true);
}

void TConverterDB::Lose(const std::string& field, int count)
{
    // A zero count adds no entry, so PerField names only fields that lost something.
    if (count > 0) m_losses.PerField[field] += count;
}

void TConverterDB::ToOldRows(const std::vector<const journal::TVU45Proxy*>& records)
{
    // Called page by page: problems and losses add up over the whole export.
    TOldFieldArray out;
    for (const auto& f : FieldConvertTable()) out.push_back({f.oldName, {TOldValue{}}, f.type});
    for (const auto* record : records) {
        if (!record) continue;
        if (record->Deleted) {
            ++m_losses.DeletedSkipped;
            continue;
        }
        // Null and deleted records use up no number: a page of 100 with 2 deleted takes 0 to 97,
        // and the next page starts at 98.
        ExportRecord(*record, m_exported++, out);
        if (OnConverted) OnConverted(&out, false);
    }
}

void TConverterDB::ExportRecord(const journal::TVU45Proxy& record, int index, TOldFieldArray& out)
{
    const auto& table = FieldConvertTable();
    for (std::size_t c = 0; c < table.size(); ++c) {
        const auto& conv = table[c];
        TOldValue& v = out[c].Values.front();
        // Clears what the previous record left in the shared row, even in columns that are skipped
        // below.
        v = TOldValue{};
        if (conv.newName.empty() || conv.newName == "Table") continue;
        const int at = record.FieldIndex(conv.newName);
        if (at < 0) continue;
        const journal::TField field = record.GetField(at);
        if (!field.Value || field.Value->empty()) continue;
        std::string t = record.FieldText(conv.newName);
        // FieldText follows the record's own unit, so pressures are formatted again from the
        // stored value.
        if (field.Kind == journal::fkPressure) t = app::PressureText(kMegapascal, app::ParseFloat(*field.Value, -1));
        if (conv.type == TJetType::DateTime) {
            if (field.Kind == journal::fkTime) {
                // 30.12.1899 is day zero, which leaves only the fraction: 06:00:00 is stored as
                // 0.25.
                const auto time = journal::ParseTime(t);
                if (time) v = JetDateTime(1899, 12, 30, time->Hour, time->Minute, time->Second);
            } else if (const auto date = journal::ParseStoredDate(*field.Value)) {
                v = JetDateTime(date->Year, date->Month, date->Day);
            }
            // Still NULL here means the text did not parse; the cell stays NULL and the value
            // counts as lost.
            if (std::holds_alternative<std::monostate>(v)) {
                m_problems.push_back({index, conv.oldName, "дата не прочитана: " + t});
                Lose(conv.newName);
            }
            continue;
        }
        if (conv.newName == "TMP" && t == "-1") t = "1";
        bool cut = false;
        v = FirstChars(t, kTextChars, cut);
        if (cut) Lose(conv.newName);
    }

    // Fields the old table has no column for.
    for (int f = 0; f < record.FieldCount(); ++f) {
        const journal::TField field = record.GetField(f);
        if (field.Value && !field.Value->empty() && !HasColumn(field.Name)) Lose(field.Name);
    }
    // Counts one loss a certificate, however many comments it has.
    if (record.Comments.Count() > 0) Lose("Comments");

    auto set = [&](const std::string& column, TOldValue value) {
        for (std::size_t c = 0; c < table.size(); ++c)
            if (table[c].oldName == column) out[c].Values.front() = std::move(value);
    };
    // Entries includes the filled gaps: samples at seconds 1 and 4 give 4 entries, so bin_length
    // can exceed the sample count.
    const TOldCurveTexts curve = FormatCurve(record.Samples());
    set("pressureJ", curve.PressureJ);
    set("modeJ", curve.ModeJ);
    set("bin_length", std::to_string(curve.Entries));
    Lose("Curve", curve.GapEntriesDropped);

    // Each pressure-table row goes to the group of its pressing per axle.
    std::vector<bool> groupUsed(table.size(), false);
    for (const auto& row : record.TableRows()) {
        bool placed = false;
        for (std::size_t c = 0; c < table.size() && !placed; ++c) {
            if (table[c].newName != "Table" || table[c].pressOs != row.PressOs || !Contains(table[c].oldName, "Os")) continue;
            // Each group holds one row; a second row with the same pressing, like one whose
            // pressing has no group, counts as lost.
            if (groupUsed[c]) break;
            groupUsed[c] = true;
            placed = true;
            const std::string suffix = table[c].oldName.substr(2);  // "2_5", "_13"...
            bool cut = false;
            if (!row.EnterOs.empty()) set(table[c].oldName, FirstChars(row.EnterOs, kTextChars, cut));
            if (!row.PressBlock.empty()) set("Press" + suffix, FirstChars(row.PressBlock, kTextChars, cut));
        }
        if (!placed) Lose("Table");
    }

    // An empty series leaves its cell NULL rather than an empty text.
    if (!record.BlockSeries(0)->empty()) set("HeadJ", FormatBlockSeries(*record.BlockSeries(0)));
    if (!record.BlockSeries(1)->empty()) set("EndJ", FormatBlockSeries(*record.BlockSeries(1)));
}

}  // namespace oldjournal
