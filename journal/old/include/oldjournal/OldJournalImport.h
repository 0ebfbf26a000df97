#pragma once
// Imports an old-format file into the journal: every row a certificate,
// saved in one batch (the mirror, when on, gets each too). A certificate
// already in the journal (same train, date and start time) is skipped and
// counted, so importing a file twice adds nothing the second time.
#include <functional>
#include <string>
#include <vector>

#include "oldjournal/ConverterDB.h"

namespace journal {
class TVoktDataBase;
}

namespace oldjournal {

struct TOldImportReport {
    int Rows = 0;
    int Imported = 0;
    int SkippedExisting = 0;
    int NotSaved = 0;
    int SkippedDamaged = 0;  // rows with a value that did not read: never half a certificate
    std::vector<TOldReadProblem> ReadProblems;
    std::vector<TConvertProblem> ConvertProblems;
};

// The key that tells one certificate from another across journals.
std::string CertificateKey(const journal::TVU45Proxy& record);

// Throws EOldJournalError when the file is missing or is no old journal;
// `progress` (optional) gets the rows done and the total.
TOldImportReport ImportOldJournal(journal::TVoktDataBase& db, const std::string& file,
                                  const std::function<void(int done, int total)>& progress = {});

}  // namespace oldjournal
