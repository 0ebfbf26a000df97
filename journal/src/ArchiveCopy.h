#pragma once
// Moving records into the archive inside SQLite: the journal attached to the
// archive's connection, each table copied with one INSERT ... SELECT per
// batch, no record read into the program and formatted again.
#include <cstdint>
#include <vector>

namespace journal {

class IJournalPrompts;
class TVoktDataBase;

// Copies the records of the journal's "Transfer" view into the archive in
// one transaction of the archive, 1000 records per step; each record and
// comment takes the archive's next ids, the history of comments follows
// them. `ids` receives the journal ids copied. Raises on any failure, with
// nothing of the copy left in the archive.
void CopyTransferToArchive(TVoktDataBase& journal, TVoktDataBase& archive, std::vector<int64_t>& ids,
                           IJournalPrompts& prompts);

}  // namespace journal
