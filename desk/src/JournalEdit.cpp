// The journal page's way into the record editor.
#include "EditVU45.h"
#include "JournalPage.h"

#include "deskcore/EditorRules.h"
#include "journal/VU45Proxy.h"
#include "journal/VoktDataBase.h"
#include "ui/MessageBox.h"

#include <exception>

namespace desk {

void TJournalPage::EditSelectedRecord() {
    journal::TVU45Proxy* record = SelectedRecord();
    if (!record || !db_ || !settings_ || Busy())
        return;
    try {
        if (!record->DetailsLoaded)
            db_->LoadDetails(*record);
        TfrmEditor editor(*settings_, window());
        editor.LoadRecord(record);
        if (editor.exec() != QDialog::Accepted)
            return;
        if (db_->UpdateRecord(*record)) {
            ShowJournalRecords(true);
            ShowRecord(false);
            return;
        }
        ui::MessageBox(EditorUpdateFailed, ui::mkError, ui::mbOK);
    } catch (const std::exception& e) {
        ui::MessageBox(QString::fromUtf8(e.what()), ui::mkError, ui::mbOK);
    }
    // The held record may carry what the journal refused: read the date again.
    records_.reset();
    ShowJournalRecords(false);
}

}  // namespace desk
