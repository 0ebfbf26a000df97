/*
 * Fills in the closing data of a certificate record: tail pressure, time stamps, crew and place
 * texts, and the table rows. CompleteCertificate overwrites the fields it sets, and an unknown
 * value is written as an empty text so that no earlier one survives. Pressures are compared in
 * atmospheres and written back in the record's unit.
 */
#include "cert/FormRecord.h"

#include "app/Vocabulary.h"
#include "cert/FieldRules.h"
#include "journal/VU45Proxy.h"

namespace cert {

namespace {

void SetStamp(journal::TVU45Proxy& record, const char* timeField, const char* dateField, const TStamp& stamp) {
    record.SetFieldText(timeField, journal::ShownTime(stamp.Time));
    record.SetFieldText(dateField, journal::ShownDate(stamp.Date));
}

// The shown text of a field read as atm; -1 when it is not a number.
double FieldAtm(const journal::TVU45Proxy& record, const char* field) {
    const double shown = app::ParseFloat(record.FieldText(field), -1);
    // Any negative number is folded into -1 before conversion, so callers need to test only the
    // sign.
    return shown < 0 ? -1 : app::FromDisplayUnit(record.Unit(), shown);
}

void StoreTail(journal::TVU45Proxy& record, const TCertificateClose& close) {
    double tail = FieldAtm(record, "PressureEnd");
    // With a radio reading the typed tail value is ignored, even when no highest value is known;
    // the field then ends up empty.
    if (close.Radio)
        tail = close.HighestTail ? *close.HighestTail : -1;
    const double kept = TailPressureToStore(tail, FieldAtm(record, "PressureGo"));
    // The text is rewritten in the display unit, so even an uncapped value may change its
    // formatting.
    record.SetFieldText("PressureEnd", kept < 0 ? std::string() : app::PressureText(record.Unit(), kept));
}

}  // namespace

void CompleteCertificate(journal::TVU45Proxy& record, const TCertificateClose& close) {
    StoreTail(record, close);
    SetStamp(record, "TimePresentTrain", "DatePresentTrain", close.Present);
    SetStamp(record, "TimeBeginWork", "DateBeginWork", close.Begin);
    SetStamp(record, "TimeEndWork", "DateEndWork", close.End);
    record.SetFieldText("TimeZO", close.TimeZO < 0 ? std::string() : std::to_string(close.TimeZO));
    record.SetFieldText("Way", close.Way);
    record.SetFieldText("Aching", close.Aching);
    record.SetFieldText("OperatorName", close.OperatorName);
    record.SetFieldText("Smena", std::string());
    // The Multip choice is kept only together with a Bulk value.
    if (record.FieldText("Bulk").empty())
        record.SetFieldText("Multip", std::string());
    std::vector<journal::TVU45TableRow> rows;
    // Rows whose EnterOs is empty or only spaces are dropped. The rest replace the stored rows as
    // a whole, so closing twice does not double them.
    for (const journal::TVU45TableRow& row : close.Rows)
        if (row.EnterOs.find_first_not_of(' ') != std::string::npos)
            rows.push_back(row);
    record.ReplaceTableRows(std::move(rows));
}

}  // namespace cert
