// Storing the certificate: the typed fields, the closing fields, the shift,
// then the journal and the print.
#include "VU45Form.h"

#include <QDateTime>

#include "algo/Diagnostic.h"
#include "app/Settings.h"
#include "cert/FormRecord.h"
#include "deskcore/ChannelTest.h"
#include "journal/VoktDataBase.h"
#include "reports/PrintModule.h"
#include "system/System.h"
#include "ui/Smena.h"

namespace desk {

namespace {

cert::TStamp Stamp(int64_t ms) {
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
    return {{t.date().year(), t.date().month(), t.date().day()},
            {t.time().hour(), t.time().minute(), t.time().second()}};
}

}  // namespace

bool TfrmVU45::Finish() {
    const bool radio = test_.RadioMode();
    radioUsed_ = radioUsed_ || radio;
    test_.SetRadioMode(false);
    if (!StoreCertificate()) {
        test_.SetRadioMode(radio);  // nothing changed: the train goes on as it was
        return false;
    }
    Saved = true;
    return true;
}

bool TfrmVU45::StoreCertificate() {
    app::TVoktSettings& settings = *ovsys::System().Settings;
    journal::TVoktDataBase* journal = Journal ? Journal() : nullptr;
    if (!journal)
        return false;
    record_.SetUnit(settings.PressureUnit);
    for (size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i])
            record_.SetFieldText(int(i), FieldText(int(i)).toStdString());
    cert::TCertificateClose close;
    close.Present = Stamp(presentMs_);
    close.Begin = Stamp(beginMs_ < 0 ? presentMs_ : beginMs_);
    close.End = Stamp(QDateTime::currentMSecsSinceEpoch());
    close.TimeZO = timeZO_;
    close.Way = TrackName.toStdString();
    close.Aching = aching_;
    close.OperatorName = settings.CurrentOperator;
    close.Radio = radioUsed_ || test_.RadioMode();
    if (algo::TChannelDiagnostic* d = ovsys::System().Diagnostics->FindChannel(test_.Controller(), test_.Channel()))
        if (d->TailMax > 0)
            close.HighestTail = d->TailMax;
    close.Rows = table_->RowsToStore();
    cert::CompleteCertificate(record_, close);
    if (settings.RegSmena) {
        ui::TfrmSmena shift(settings, this);
        if (shift.exec() == QDialog::Accepted) {
            record_.SetFieldText("OperatorName", settings.CurrentOperator);
            record_.SetFieldText("Smena", settings.CurrentShift);
            record_.SetFieldText("BeginInspector", settings.CurrentBeginInspector);
            record_.SetFieldText("EndInspector", settings.CurrentEndInspector);
        }
    }
    // SaveRecord answers false for a full or read-only journal; the record
    // is kept so that the operator can end the train again.
    if (!journal->SaveRecord(record_, false))
        return false;
    if (OnStored)
        OnStored(record_);
    reports::TdmPrint print(settings);
    print.PrintRecord(&record_, reports::pkFull);
    return true;
}

}  // namespace desk
