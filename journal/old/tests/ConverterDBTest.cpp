// Certificates to old rows and back, through a real old-format file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "OldJournalTestSupport.h"
#include "journal/Comments.h"
#include "oldjournal/ConverterDB.h"

namespace oldjournal {
namespace {

using journal::TCurveSample;
using journal::TVU45Proxy;


// The event's record lives only during the call: keep a copy of what it holds.
std::unique_ptr<TVU45Proxy> Copy(const TVU45Proxy& r)
{
    auto c = std::make_unique<TVU45Proxy>(r.ID);
    // Stored values are copied by index, not as shown text, so the display unit plays no part.
    // Deleted and Comments are not carried over: a test that needs them must look at the record
    // inside the event.
    for (int i = 0; i < r.FieldCount(); ++i) c->SetStoredValue(i, r.GetField(i).Value);
    c->SetUnit(r.Unit());
    c->ReplaceTableRows(r.TableRows());
    c->Samples() = r.Samples();
    *c->BlockSeries(0) = *r.BlockSeries(0);
    *c->BlockSeries(1) = *r.BlockSeries(1);
    return c;
}

// Fixture that sends records through a real file. The exporting converter is a member so that a
// test can still read its losses after the round trip; the importing one is local to the call.
class ConverterDBTest : public testing::TempFolderTest {
protected:
    // Exports the records into a new file, reads it back and imports it.
    std::vector<std::unique_ptr<TVU45Proxy>> RoundTrip(const std::vector<const TVU45Proxy*>& records)
    {
        // BeginWrite carries over the rows of a file already at this path, so a second round trip
        // to the same path would also return the first one's records.
        const std::string file = File("journal.mdb");
        TOldVoktDataBase out(file);
        out.BeginWrite();
        m_export.OnConverted = [&](TConvertedItem item, bool isRecord) {
            EXPECT_FALSE(isRecord);
            // InsertRow takes the front value of each field, so the array assigned here must hold
            // a single row.
            out.Fields() = *std::get<const TOldFieldArray*>(item);
            out.InsertRow();
        };
        m_export.ToOldRows(records);
        // InsertRow only hands rows to the writer; the file is saved here, so it can't be read
        // back any earlier.
        out.EndWrite();

        TOldVoktDataBase in(file);
        in.ReadAll();
        // Covers missing and extra columns, values that did not read and a row count that differs
        // from the table's definition.
        EXPECT_TRUE(in.Problems().empty());
        std::vector<std::unique_ptr<TVU45Proxy>> back;
        TConverterDB import;
        import.OnConverted = [&](TConvertedItem item, bool isRecord) {
            EXPECT_TRUE(isRecord);
            back.push_back(Copy(*std::get<TVU45Proxy*>(item)));
        };
        import.ToNewRecords(in.Fields());
        return back;
    }

    TConverterDB m_export;
};

// Takes seconds but stores minutes, as the curve does. PressureNM is set 2.5 above Pressure so
// that a mix-up of the two series shows: 4.5 must come back with 7.0.
TCurveSample Sample(double seconds, double pressure, int code, std::string label = {})
{
    TCurveSample s;
    s.Time = seconds / 60.0;
    s.Pressure = pressure;
    s.PressureNM = pressure + 2.5;
    s.Flow = 12;
    s.Code = code;
    s.Label = std::move(label);
    return s;
}

// One record with every kind of content the old table can hold: texts, dates, times, pressures,
// group rows, the curve and both block series. Quotes and Cyrillic letters are among the texts on
// purpose of coverage.
TEST_F(ConverterDBTest, ACertificateSurvivesExportAndImport)
{
    TVU45Proxy record(7);
    record.SetUnit(0);  // the station shows atmospheres; the file still gets МПа
    const std::vector<std::pair<const char*, const char*>> shown = {
        {"MiddleVagon1", "12"}, {"MiddleVagon4", "3"}, {"EndVagon", "40"}, {"TrainNumber", "2'0\"1"},
        {"LocoSeries", "ВЛ80С"}, {"TimePresentTrain", "14:35"}, {"DatePresentTrain", "16.12.2026"},
        {"TimeBeginWork", "08:05"}, {"DateBeginWork", "01.03.1999"}, {"PressureEnd", "5,0"},
        {"PressureGo", "4,8"}, {"StepOfBreak", "1,5"}, {"TMP", "-1"}, {"OperatorName", "Иванов И. И."},
        {"Smena", "2"}, {"ExitShtok2", "110"},
    };
    for (const auto& [name, text] : shown) ASSERT_TRUE(record.SetFieldText(name, text)) << name;
    // The two groups lie in different column blocks: 5,5 goes to Os7 and Press7, 21,0 to Os_25 and
    // Press_25.
    record.AddTableRow("5,5", "12", "66");
    record.AddTableRow("21,0", "4", "20");
    record.AddSample(Sample(0, 5.1, 2));
    record.AddSample(Sample(1, 5.0, 0, "Ступень 1"));
    record.AddSample(Sample(4, 4.5, 27));
    record.BlockSeries(0)->push_back({1.0 / 60, 5.0});
    record.BlockSeries(1)->push_back({2.0, 4.25});

    const auto back = RoundTrip({&record});
    ASSERT_EQ(back.size(), 1u);
    TVU45Proxy& r = *back[0];
    // The texts were entered in unit 0, so they can be compared only after the same unit is set on
    // the imported record.
    r.SetUnit(0);
    for (const auto& [name, text] : shown) EXPECT_EQ(r.FieldText(name), text) << name;
    // A field never set comes back empty, even though its neighbour MiddleVagon4 holds a value.
    EXPECT_EQ(r.FieldText("MiddleVagon2"), "");

    ASSERT_EQ(r.TableRowCount(), 2);
    EXPECT_EQ(r.TableRow(0)->PressOs, "5,5");
    EXPECT_EQ(r.TableRow(0)->EnterOs, "12");
    EXPECT_EQ(r.TableRow(0)->PressBlock, "66");
    EXPECT_EQ(r.TableRow(1)->PressOs, "21,0");

    // Seconds 0, 1 and 4 became five entries, one a second from 1/60 minute.
    ASSERT_EQ(r.SampleCount(), 5);
    // Codes 2 and 27 return as they were; the labelled sample with code 0 and the filled seconds
    // return as -1.
    const int codes[] = {2, -1, -1, -1, 27};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(r.Sample(i).Time, (i + 1) / 60.0);
        EXPECT_EQ(r.Sample(i).Code, codes[i]) << i;
        EXPECT_DOUBLE_EQ(r.Sample(i).Flow, 12);
    }
    // Entry 2 stands for second 2, which had no sample of its own: it repeats the label given at
    // second 1.
    EXPECT_EQ(r.Sample(2).Label, "Ступень 1");
    EXPECT_DOUBLE_EQ(r.Sample(4).Pressure, 4.5);
    EXPECT_DOUBLE_EQ(r.Sample(4).PressureNM, 7.0);
    ASSERT_EQ(r.BlockSeries(1)->size(), 1u);
    EXPECT_DOUBLE_EQ(r.BlockSeries(1)->front().Time, 2.0);
    EXPECT_DOUBLE_EQ(r.BlockSeries(1)->front().Pressure, 4.25);
    // Everything in this record has a place in the old table, so no loss may be counted.
    EXPECT_TRUE(m_export.Losses().PerField.empty());
}

TEST_F(ConverterDBTest, PressuresLeaveInMegapascalsWhateverTheDisplayUnit)
{
    for (int unit : {0, 1, 2}) {
        TVU45Proxy record;
        record.SetUnit(0);
        record.SetFieldText("PressureEnd", "5,0");
        // The unit changes after the value is entered. It affects only what is shown: 5,0 entered
        // in unit 0 must leave as 0,50 each time.
        record.SetUnit(unit);
        TConverterDB converter;
        std::string exported;
        converter.OnConverted = [&](TConvertedItem item, bool) {
            const auto& v = (*std::get<const TOldFieldArray*>(item))[testing::OldColumn("EndPressure")].Values.front();
            exported = std::get<std::string>(v);
        };
        converter.ToOldRows({&record});
        EXPECT_EQ(exported, "0,50") << "unit " << unit;
    }
}

TEST_F(ConverterDBTest, OldRowsImportByTheRules)
{
    TOldFieldArray fields;
    for (const auto& f : FieldConvertTable()) fields.push_back({f.oldName, {}, f.type});
    // Appends an empty value to every column before filling the named ones, so all columns stay
    // the same length and one index means one row.
    auto row = [&](std::vector<std::pair<const char*, TOldValue>> values) {
        for (auto& f : fields) f.Values.emplace_back();
        for (auto& [name, v] : values) fields[testing::OldColumn(name)].Values.back() = v;
    };
    // Os7 and Press7 make one group row, while Press8 has no Os8 beside it. The time sits on
    // 30.12.1899, day zero of Jet dates, so only the time of day counts. bin_length promises three
    // entries but pressureJ has two pressures.
    row({{"Os7", std::string("12")}, {"Press7", std::string("66")}, {"Press8", std::string("70")},
         {"TMP", std::string("1")}, {"EndPressure", std::string("0,50")}, {"TimeGetTrain", JetDateTime(1899, 12, 30, 9, 7, 40)},
         {"bin_length", std::string("3")}, {"pressureJ", std::string("5,1 5,2 flow 1 2 endflow  nm 7 7 endnm")},
         {"modeJ", std::string("0 19*Отпуск 22 ")}, {"HeadJ", std::string("5,00*60 x ")}});
    row({{"TMP", std::string("0")}, {"bin_length", std::string("1000000")}, {"pressureJ", std::string("5 ")}});
    // A row with no values at all still becomes a record, which is why three are expected below.
    row({});

    std::vector<std::unique_ptr<TVU45Proxy>> records;
    TConverterDB converter;
    converter.OnConverted = [&](TConvertedItem item, bool) {
        records.push_back(Copy(*std::get<TVU45Proxy*>(item)));
    };
    converter.ToNewRecords(fields);
    ASSERT_EQ(records.size(), 3u);

    TVU45Proxy& first = *records[0];
    ASSERT_EQ(first.TableRowCount(), 1);  // the pressing without axles is dropped
    EXPECT_EQ(first.TableRow(0)->PressOs, "5,5");
    EXPECT_EQ(first.TableRow(0)->EnterOs, "12");
    EXPECT_EQ(first.TableRow(0)->PressBlock, "66");
    EXPECT_EQ(first.FieldText("TMP"), "-1");
    // The column holds 0,50 MPa; in unit 0 that shows as 5,0.
    first.SetUnit(0);
    EXPECT_EQ(first.FieldText("PressureEnd"), "5,0");
    EXPECT_EQ(first.FieldText("TimePresentTrain"), "09:07");
    // The stated count wins by one over the two pressures present; the third entry gets pressure
    // 0, as checked below.
    ASSERT_EQ(first.SampleCount(), 3);
    EXPECT_EQ(first.Sample(0).Code, 1);
    EXPECT_EQ(first.Sample(1).Code, -1);
    EXPECT_EQ(first.Sample(1).Label, "Отпуск");
    EXPECT_EQ(first.Sample(2).Code, 11);
    EXPECT_DOUBLE_EQ(first.Sample(2).Pressure, 0);
    ASSERT_EQ(first.BlockSeries(0)->size(), 1u);
    // The 60 after the star is in seconds and becomes 1.0 minute; the stray x adds no point.
    EXPECT_DOUBLE_EQ(first.BlockSeries(0)->front().Time, 1.0);

    EXPECT_EQ(records[1]->FieldText("TMP"), "0");
    EXPECT_EQ(records[1]->SampleCount(), 1);  // a count far past the texts is not believed
    EXPECT_EQ(records[2]->FieldText("TMP"), "0");
    EXPECT_EQ(records[2]->TableRowCount(), 0);

    // Matches row and column only, so the wording of a problem can change without breaking the
    // test.
    auto problem = [&](int r, const char* column) {
        for (const auto& p : converter.Problems())
            if (p.Row == r && p.Column == column) return true;
        return false;
    };
    EXPECT_TRUE(problem(0, "Press8"));
    EXPECT_TRUE(problem(1, "bin_length"));
}

// Loads one record with content that has no column, is too long or has no free group, and checks
// that each loss is counted under its own name while the record is still exported. A deleted
// record gives no row and has its own counter.
TEST_F(ConverterDBTest, WhatTheOldTableCannotHoldIsCountedNotDropped)
{
    TVU45Proxy kept;
    kept.SetFieldText("KPress", "1");                  // no column
    kept.SetFieldText("BeginInspector", "Петров");      // no column
    kept.SetFieldText("OperatorName", std::string(60, 'x'));
    kept.AddTableRow("5,5", "12", "66");
    kept.AddTableRow("5,5", "4", "10");                // the group is taken
    kept.AddTableRow("7,25", "2", "10");               // no such group
    kept.Comments.Add(std::make_unique<journal::TComment>());
    kept.AddSample(Sample(0, 5, 2));
    // At one entry a second, this gap would need about a billion repeats, so the curve must be cut
    // at its limit.
    kept.AddSample(Sample(1e9, 5, 2));                 // a broken time
    TVU45Proxy deleted;
    deleted.Deleted = true;

    int rows = 0;
    std::string operatorName;
    m_export.OnConverted = [&](TConvertedItem item, bool) {
        ++rows;
        operatorName = std::get<std::string>((*std::get<const TOldFieldArray*>(item))[testing::OldColumn("OperatorName")].Values.front());
    };
    m_export.ToOldRows({&kept, &deleted});
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(operatorName, std::string(50, 'x'));
    const auto& losses = m_export.Losses();
    EXPECT_EQ(losses.DeletedSkipped, 1);
    // A copy, because the Curve entry is checked loosely and then removed. The rest is compared
    // whole, so an unexpected loss fails the test too.
    auto perField = losses.PerField;
    ASSERT_EQ(perField.count("Curve"), 1u);
    EXPECT_GT(perField["Curve"], 0);  // the repeats past the longest curve
    perField.erase("Curve");
    // Table counts the second 5,5 row and the 7,25 row; OperatorName counts once for being cut
    // from 60 characters to 50.
    const std::map<std::string, int> expected = {{"KPress", 1}, {"BeginInspector", 1}, {"OperatorName", 1},
                                                 {"Table", 2},  {"Comments", 1}};
    EXPECT_EQ(perField, expected);
}

TEST_F(ConverterDBTest, EveryGroupTextFindsItsColumns)
{
    std::vector<std::string> groups;
    for (const auto& f : FieldConvertTable())
        if (f.newName == "Table" && f.oldName.rfind("Os", 0) == 0) groups.push_back(f.pressOs);
    ASSERT_EQ(groups.size(), 25u);
    TVU45Proxy record;
    // Each group gets its own pair of numbers, from 1 and 100 for the first to 25 and 124 for the
    // last, so values landing in another group's columns are noticed.
    for (std::size_t i = 0; i < groups.size(); ++i) record.AddTableRow(groups[i], std::to_string(i + 1), std::to_string(100 + i));
    const auto back = RoundTrip({&record});
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0]->TableRowCount(), 25);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Found by group text, so the test does not depend on the order of the imported rows.
        const auto* row = back[0]->FindTableRowByPress(groups[i]);
        ASSERT_NE(row, nullptr) << groups[i];
        EXPECT_EQ(row->EnterOs, std::to_string(i + 1));
        EXPECT_EQ(row->PressBlock, std::to_string(100 + i));
    }
}

TEST(ConverterHandmadeTest, BadValuesOfAForeignFileCostOnlyThemselves)
{
    TOldVoktDataBase db(std::string(std::getenv("OVIT_SOURCE_DIR")) + "/journal/old/tests/data/handmade.mdb");
    // Problems are not required to be empty here: a date out of range is reported and its value
    // left empty, while the row is still delivered.
    db.ReadAll();
    std::vector<std::unique_ptr<TVU45Proxy>> records;
    TConverterDB converter;
    converter.OnConverted = [&](TConvertedItem item, bool) {
        records.push_back(Copy(*std::get<TVU45Proxy*>(item)));
    };
    converter.ToNewRecords(db.Fields());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->FieldText("MiddleVagon1"), "Вагон 7");
    EXPECT_EQ(records[0]->FieldText("DatePresentTrain"), "16.12.2025");
    EXPECT_EQ(records[0]->SampleCount(), 3);
    // Only the bad date is lost; the time in the same row is kept. The converter is fed directly
    // here, whereas ImportOldJournal skips a row with such a value.
    EXPECT_EQ(records[1]->FieldText("DatePresentTrain"), "");  // the date out of range
    EXPECT_EQ(records[1]->FieldText("TimePresentTrain"), "12:00");
}

}  // namespace
}  // namespace oldjournal
