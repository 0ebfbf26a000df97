#pragma once
// Writes the journal's certificates into an old-format file, a page of
// records at a time. Deleted certificates stay behind; what the old table
// cannot hold is counted per field in the report.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "journal/DateTexts.h"
#include "oldjournal/ConverterDB.h"

namespace journal {
class TVoktDataBase;
}

namespace oldjournal {

struct TOldExportReport {
    int Exported = 0;
    TExportLosses Losses;
    std::vector<TConvertProblem> Problems;
};

// The certificates presented between `first` and `last` (both inclusive),
// or all of them. Throws EOldJournalError or EJetWriteError; the file on
// disk changes only when the whole export has been written. `progress`
// (optional) gets the records done and the total.
TOldExportReport ExportOldJournal(journal::TVoktDataBase& db, const std::string& file,
                                  const std::optional<std::pair<journal::TDate, journal::TDate>>& period = {},
                                  const std::function<void(int done, int total)>& progress = {});

}  // namespace oldjournal
