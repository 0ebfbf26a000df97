#include "oldjournal/OldJournalExport.h"

#include "journal/VoktDataBase.h"
#include "oldjournal/OldVoktDataBase.h"

namespace oldjournal {
namespace {

// A certificate of a long test is tens of kilobytes loaded: a smaller page
// than the archive's keeps the export's memory flat.
constexpr int kExportPage = 100;

// Drops the view however the export ends.
struct TTransferView {
    journal::TVoktDataBase& db;
    ~TTransferView() {
        try {
            db.DropTransfer(true);
        } catch (...) {
            // A view left behind is replaced by the next operation.
        }
    }
};

}  // namespace

TOldExportReport ExportOldJournal(journal::TVoktDataBase& db, const std::string& file,
                                  const std::optional<std::pair<journal::TDate, journal::TDate>>& period,
                                  const std::function<void(int done, int total)>& progress)
{
    // Always through the view: only it carries the deleted mark, and a
    // deleted certificate must not reach the old file as a live one.
    const auto [first, last] = period.value_or(std::pair{journal::TDate{1, 1, 1}, journal::TDate{9999, 12, 31}});
    if (!db.PrepareTransfer(first, last)) throw EOldJournalError("Не удалось выбрать записи журнала для экспорта");
    TTransferView view{db};
    const auto count = db.CountTransfer("[GetCountTransfer] ");
    if (!count) throw EOldJournalError("Не удалось подсчитать записи журнала для экспорта");
    const int total = int(*count);

    TOldVoktDataBase old(file);
    old.BeginWrite();
    TConverterDB converter;
    TOldExportReport report;
    converter.OnConverted = [&](TConvertedItem item, bool) {
        const TOldFieldArray& row = *std::get<const TOldFieldArray*>(item);
        for (std::size_t c = 0; c < row.size(); ++c) old.Fields()[c].Values = row[c].Values;
        old.InsertRow();
        ++report.Exported;
    };
    int done = 0;
    for (int64_t offset = 0; offset < *count; offset += kExportPage) {
        if (!db.LoadTransferPage(kExportPage, offset, true))
            throw EOldJournalError("Не удалось прочитать записи журнала для экспорта");
        std::vector<const journal::TVU45Proxy*> page;
        for (int i = 0; i < db.TransferList().Count(); ++i) page.push_back(db.TransferList().Item(i));
        converter.ToOldRows(page);
        done += int(page.size());
        if (progress) progress(done, total);
    }
    db.TransferList().Clear();
    old.EndWrite();
    report.Losses = converter.Losses();
    report.Problems = converter.Problems();
    return report;
}

}  // namespace oldjournal
