#include "oldjournal/OldJournalImport.h"

#include <set>

#include "journal/DateTexts.h"
#include "journal/VoktDataBase.h"

namespace oldjournal {

std::string CertificateKey(const journal::TVU45Proxy& record)
{
    // A unit separator keeps "1"+"23" apart from "12"+"3".
    return record.FieldText("TrainNumber") + '\x1F' + record.FieldText("DatePresentTrain") + '\x1F' +
           record.FieldText("TimeBeginWork");
}

TOldImportReport ImportOldJournal(journal::TVoktDataBase& db, const std::string& file,
                                  const std::function<void(int done, int total)>& progress)
{
    TOldVoktDataBase old(file);
    TOldImportReport report;

    // The journal's certificates of each date met in the file, listed once.
    std::set<std::string> known;
    std::set<std::string> listedDates;
    auto rememberDate = [&](const std::string& shownDate) {
        if (shownDate.empty() || !listedDates.insert(shownDate).second) return;
        if (auto list = db.ListRecords(shownDate))
            for (int i = 0; i < list->Count(); ++i) known.insert(CertificateKey(*list->Item(i)));
    };
    const std::size_t dateColumn = [] {
        const auto& table = FieldConvertTable();
        for (std::size_t c = 0; c < table.size(); ++c)
            if (table[c].oldName == "DateGetTrain") return c;
        return table.size();
    }();

    TConverterDB converter;
    converter.OnConverted = [&](TConvertedItem item, bool) {
        journal::TVU45Proxy& record = *std::get<journal::TVU45Proxy*>(item);
        const std::string key = CertificateKey(record);
        if (known.count(key)) ++report.SkippedExisting;
        else if (db.SaveRecord(record, false)) { ++report.Imported; known.insert(key); }
        else ++report.NotSaved;
    };
    // Row by row: a file of years of long tests never sits in memory whole.
    auto onRow = [&](const TOldFieldArray& row, int index, int total, bool damaged) {
        report.Rows = index + 1;
        if (damaged) {
            // A value that did not read would make half a certificate.
            ++report.SkippedDamaged;
        } else {
            if (dateColumn < row.size())
                if (const double* d = std::get_if<double>(&row[dateColumn].Values.front())) {
                    const TJetCivil c = JetCivil(*d);
                    rememberDate(journal::ShownDate({c.Year, c.Month, c.Day}));
                }
            converter.ToNewRecords(row);
            for (TConvertProblem p : converter.Problems()) {
                if (p.Row >= 0) p.Row = index;
                report.ConvertProblems.push_back(std::move(p));
            }
        }
        if (progress) progress(index + 1, total);
    };
    db.BeginBatch();
    try {
        old.ReadRows(onRow);
    } catch (...) {
        // Every record saved so far is whole: keep them, then report the fault.
        db.EndBatch();
        throw;
    }
    db.EndBatch();
    report.ReadProblems = old.Problems();
    return report;
}

}  // namespace oldjournal
