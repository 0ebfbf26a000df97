// Closing a certificate: what every ending of a train must store.
#include "cert/FormRecord.h"

#include "journal/VU45Proxy.h"

#include <gtest/gtest.h>

namespace {

// Closes a certificate from a filled TCertificateClose and checks which record fields are written,
// replaced or emptied. Closing supplies the common times, track, findings and operator; a case
// then changes only what it is about and passes the result to CompleteCertificate. Fields set in
// the record beforehand stand for leftovers or typed values, which closing must keep, correct or
// clear.
cert::TCertificateClose Closing() {
    cert::TCertificateClose close;
    close.Present = {{2026, 12, 16}, {9, 5, 0}};
    close.Begin = {{2026, 12, 16}, {9, 7, 30}};
    close.End = {{2026, 12, 17}, {0, 2, 0}};
    close.Way = "3";
    close.Aching = "ЧТ12;";
    close.OperatorName = "Иванов";
    return close;
}

TEST(FormRecordTest, TimesTrackFindingsAndOperator) {
    journal::TVU45Proxy record;
    // This earlier value must not survive: Closing gives no shift, and the last check expects the
    // field empty.
    record.SetFieldText("Smena", "2");
    cert::TCertificateClose close = Closing();
    close.TimeZO = 95000;
    cert::CompleteCertificate(record, close);
    EXPECT_EQ(record.FieldText("TimePresentTrain"), "09:05");
    EXPECT_EQ(record.FieldText("DatePresentTrain"), "16.12.2026");
    // Seconds are cut, not rounded: 09:07:30 becomes 09:07.
    EXPECT_EQ(record.FieldText("TimeBeginWork"), "09:07");
    // The work runs past midnight, so the end needs its own date; reusing the begin date would put
    // 00:02 before 09:07.
    EXPECT_EQ(record.FieldText("DateEndWork"), "17.12.2026");
    EXPECT_EQ(record.FieldText("TimeEndWork"), "00:02");
    EXPECT_EQ(record.FieldText("TimeZO"), "95000");
    EXPECT_EQ(record.FieldText("Way"), "3");
    EXPECT_EQ(record.FieldText("Aching"), "ЧТ12;");
    // The operator's name reaches the record with shifts off as well.
    EXPECT_EQ(record.FieldText("OperatorName"), "Иванов");
    EXPECT_EQ(record.FieldText("Smena"), "");
}

TEST(FormRecordTest, NoSlowReleaseAndNoBulkClearTheirFields) {
    journal::TVU45Proxy record;
    record.SetFieldText("TimeZO", "1");
    record.SetFieldText("Multip", "0,33");
    // Closing leaves TimeZO unset and the record has no Bulk, so the old "1" and "0,33" have to go
    // rather than stay from an earlier state.
    cert::CompleteCertificate(record, Closing());
    EXPECT_EQ(record.FieldText("TimeZO"), "");
    EXPECT_EQ(record.FieldText("Multip"), "");
}

TEST(FormRecordTest, TailPressureOnEveryPath) {
    struct Case {
        const char* name;
        const char* typed;  // the tail field as typed, atm
        bool radio;
        std::optional<double> highest;
        const char* stored;
    };
    const Case cases[] = {
        {"typed within charge", "4,8", false, std::nullopt, "4,8"},
        {"typed above charge is capped", "5,6", false, std::nullopt, "5,2"},
        {"typed zero is cleared", "0", false, std::nullopt, ""},
        // Radio mode keeps the highest tail pressure, not what the field
        // showed when the blocks were turned off.
        {"radio takes the highest", "", true, 4.9, "4,9"},
        {"radio highest above charge", "3,0", true, 5.5, "5,2"},
        {"radio without a record clears", "4,0", true, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        journal::TVU45Proxy record;
        record.SetFieldText("PressureGo", "5,2");
        // The typed text is put in for radio cases too, which proves that closing replaces "3,0"
        // and clears "4,0" when no highest value exists.
        record.SetFieldText("PressureEnd", c.typed);
        cert::TCertificateClose close = Closing();
        close.Radio = c.radio;
        close.HighestTail = c.highest;
        // Both sources end in the same cap by PressureGo: a typed 5,6 and a radio 5.5 are each
        // stored as "5,2".
        cert::CompleteCertificate(record, close);
        EXPECT_EQ(record.FieldText("PressureEnd"), c.stored) << c.name;
    }
}

TEST(FormRecordTest, OnlyTableRowsWithAxlesAreStored) {
    journal::TVU45Proxy record;
    cert::TCertificateClose close = Closing();
    close.Rows = {{"3,5", "12", "42"}, {"5,0", "", ""}, {"7,0", " ", ""}, {"6,0", "4", "24"}};
    cert::CompleteCertificate(record, close);
    // A blank axle cell counts as empty, so "5,0" and "7,0" drop out and "6,0" moves from the
    // fourth place to index 1. The assertion stops here before a missing row is dereferenced.
    ASSERT_EQ(record.TableRowCount(), 2);
    EXPECT_EQ(record.TableRow(0)->PressOs, "3,5");
    EXPECT_EQ(record.TableRow(1)->PressBlock, "24");
}

}  // namespace
