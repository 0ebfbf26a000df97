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
    old.ReadAll();
    TOldImportReport report;
    report.Rows = old.RowCount();
    report.ReadProblems = old.Problems();

    std::set<int> damaged;
    for (const auto& p : report.ReadProblems)
        if (p.Row >= 0) damaged.insert(p.Row);

    std::set<std::string> known;
    std::set<std::string> listedDates;
    auto rememberDate = [&](const std::string& shownDate) {
        if (shownDate.empty() || !listedDates.insert(shownDate).second) return;
        if (auto list = db.ListRecords(shownDate))
            for (int i = 0; i < list->Count(); ++i) known.insert(CertificateKey(*list->Item(i)));
    };

    TConverterDB converter;
    int done = 0;
    converter.OnConverted = [&](TConvertedItem item, bool) {
        journal::TVU45Proxy& record = *std::get<journal::TVU45Proxy*>(item);
        const std::string key = CertificateKey(record);
        if (damaged.count(done)) ++report.SkippedDamaged;
        else if (known.count(key)) ++report.SkippedExisting;
        else if (db.SaveRecord(record, false)) { ++report.Imported; known.insert(key); }
        else ++report.NotSaved;
        if (progress) progress(++done, report.Rows);
    };
    // The journal's certificates of every date in the file, listed before the batch.
    for (const auto& f : old.Fields())
        if (f.Name == "DateGetTrain")
            for (const auto& v : f.Values)
                if (const double* d = std::get_if<double>(&v)) {
                    const TJetCivil c = JetCivil(*d);
                    rememberDate(journal::ShownDate({c.Year, c.Month, c.Day}));
                }
    db.BeginBatch();
    try {
        converter.ToNewRecords(old.Fields());
    } catch (...) {
        // Every record saved so far is whole: keep them, then report the fault.
        db.EndBatch();
        throw;
    }
    db.EndBatch();
    report.ConvertProblems = converter.Problems();
    return report;
}

}  // namespace oldjournal
