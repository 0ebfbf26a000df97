// The certificate form's modes: the end of a train with its questions, the
// checks and algorithm files of a test mode, and what each channel update
// brings to the form.
#include "VU45Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "algo/Diagnostic.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "cert/Density.h"
#include "deskcore/ChannelTest.h"
#include "deskcore/VU45Rules.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "system/System.h"
#include "ui/MessageBox.h"

namespace desk {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

algo::TChannelDiagnostic* Diagnostic(const TChannelTest& test) {
    return ovsys::System().Diagnostics->FindChannel(test.Controller(), test.Channel());
}

stand::TChannel* StandChannel(const TChannelTest& test) {
    return ovsys::System().Stand->GetChannel(test.Controller(), test.Channel());
}
}  // namespace

// The order matters: the pressure unit is set before the fields are built, and Memo, fields and
// table exist before BuildStrip uses them.
TfrmVU45::TfrmVU45(TChannelTest& test, QWidget* parent) : QWidget(parent), test_(test) {
    setObjectName("frmVU45");
    record_.SetUnit(ovsys::System().Settings->PressureUnit);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    Memo->setAccessibleName("Диагностическая информация");
    Memo->setReadOnly(true);
    BuildFields();
    BuildTable();
    grid->addWidget(BuildStrip(), 0, 2);
    // Fields and table take what they need; the strip and memo the rest.
    grid->setColumnStretch(2, 1);
}

TfrmVU45::~TfrmVU45() {
    // The stand may already be gone when the program closes.
    if (radioMode_ && ovsys::System().Stand)
        SetRadioMode(false);
}

void TfrmVU45::AddInfoLine(const QString& text) {
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    // The stand's texts keep the CR LF line ends of their origin.
    QString line = Q(InfoLine(now.toMSecsSinceEpoch() - presentMs_, t.hour(), t.minute(), t.second(),
                              text.toStdString()));
    // The pairs are replaced first. Handling lone CRs first would turn each CR LF into two line
    // breaks.
    Memo->appendPlainText(line.replace("\r\n", "\n").replace('\r', '\n'));
}

// The way into every mode the operator chooses. On false mode_ keeps its value, because a question
// was cancelled, a save failed or the start was refused. Asking for the current mode succeeds and
// does nothing.
bool TfrmVU45::SetMode(int mode) {
    if (mode == mode_)
        return true;
    // A running slow release timing ends when another mode is chosen, but goes on through
    // modBraking. modNone is left to EndTrain, which closes the timing after the operator has
    // answered its question, since a cancelled end must not cut it short.
    if (slowReleaseTick_ >= 0 && mode != app::modSlowFurlough && mode != app::modBraking && mode != app::modNone) {
        timeZO_ = int64_t(platform::GetTick64()) - slowReleaseTick_;
        slowReleaseTick_ = -1;
    }
    if (mode == app::modNone)
        return EndTrain();
    // RestoreCombos blocks the combos' signals, so the step rule and targets are applied by hand,
    // and after it, because ApplyTargets reads the combos.
    if (mode == app::modPresented) {
        ResetForNewTrain();
        ResetWatch();
        RestoreCombos();
        ApplyStepOfBreakRule();
        ApplyTargets();
        test_.SetMode(app::modPresented);
        mode_ = mode;
        return true;
    }
    if (app::IsBusyMode(mode) && !StartTestMode(mode))
        return false;
    mode_ = mode;
    AddInfoLine(Q(app::ModeName(mode)));
    return true;
}

// Ends the train, or returns false and leaves the mode as it is if the operator backs out or the
// certificate cannot be stored. The questions come first, before anything is stopped.
bool TfrmVU45::EndTrain() {
    bool save = false;
    switch (EndQuestion(mode_, changed_, AskToSave)) {
    case TEndQuestion::Abandon:
        if (ui::MessageBox(AbandonText, ui::mkConfirmation, ui::mbYes | ui::mbNo, EndTitle) != ui::mrYes)
            return false;
        break;
    case TEndQuestion::Save: {
        const int answer =
            ui::MessageBox(SaveText, ui::mkConfirmation, ui::mbYes | ui::mbNo | ui::mbCancel, EndTitle);
        // Anything but a clear yes or no, such as Cancel, means the train goes on.
        if (answer != ui::mrYes && answer != ui::mrNo)
            return false;
        save = answer == ui::mrYes;
        break;
    }
    case TEndQuestion::None:
        break;
    }
    tmrSignalLevel->stop();
    tmrDisconect->stop();
    // Closed before StoreCertificate runs, so timeZO_ already holds the final duration at that
    // point.
    if (slowReleaseTick_ >= 0) {
        timeZO_ = int64_t(platform::GetTick64()) - slowReleaseTick_;
        slowReleaseTick_ = -1;
        LitPanel(pnSlow, false);
    }
    // The certificate is stored while the train is still on the channel: a
    // save the journal refuses leaves the test running and nothing is lost.
    if (save && !StoreCertificate()) {
        ui::ErrorBox(SaveFailedText);
        return false;
    }
    Saved = save;
    if (algo::TChannelDiagnostic* d = Diagnostic(test_))
        d->Algoritm.Stop();
    test_.SetMode(app::modNone);
    QElapsedTimer waited;
    waited.start();
    // Waits up to a second for the channel to finish, handling events so the window stays alive;
    // after that it goes on even if the channel is busy. mode_ still holds the old mode here, so
    // an update may add samples. record_.Clear must therefore come after the loop.
    while (test_.IsBusy() && waited.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    record_.Clear();
    // -1 keeps ChannelUpdate from recording samples and makes the next test mode start a new time
    // axis.
    chartStartTick_ = -1;
    engaged_ = false;
    SetRadioMode(false);
    mode_ = app::modNone;
    return true;
}

// Checks whether the mode may start, then prepares the clocks and targets, switches the channel
// and loads the mode's algorithm if it has one. It does not set mode_; SetMode does that when this
// returns true.
bool TfrmVU45::StartTestMode(int mode) {
    algo::TChannelDiagnostic* d = Diagnostic(test_);
    stand::TChannel* ch = StandChannel(test_);
    if (!d || !ch)
        return false;
    // The port is checked at the first start; once engaged_ is set, later modes skip the check
    // until EndTrain clears it.
    if (!engaged_) {
        const stand::TController* c = ovsys::System().Stand->GetController(test_.Controller());
        if (c && !ovsys::System().Stand->PortReady(c->ComPort)) {
            AddInfoLine(QString("Не удалось открыть порт №%1.").arg(c->ComPort));
            OpenInfo(icOther);
            return false;
        }
    }
    engaged_ = true;
    // Sticky: one mode run by radio is enough, even if the radio is switched off later.
    radioUsed_ = radioUsed_ || test_.RadioMode();
    const bool radioHead = radioMode_ && UseHead();
    TStartInput input;
    input.Mode = mode;
    input.Axles = Axles();
    input.FlowStable = ch->FlowDevice.Stability.IsStable();
    input.Flow = ch->FlowDevice.Filtered();
    input.RadioHead = radioHead;
    input.WaveRegistered = ch->Blocks.Head.StendBy.WaveTime >= 0 || ch->Blocks.Tail.StendBy.WaveTime >= 0;
    const TStartCheck check = CheckStart(input);
    switch (check.Verdict) {
    case TStartVerdict::Refuse:
        ui::MessageBox(Q(check.Text), ui::mkInformation, ui::mbOK);
        if (mode == app::modDensity)
            EditAllOs->setFocus();
        return false;
    case TStartVerdict::RefuseNotice:
        ShowNotice(Q(check.Text));
        return false;
    case TStartVerdict::AskUnstable:
        if (ui::MessageBox(Q(check.Text), ui::mkConfirmation, ui::mbYes | ui::mbNo) != ui::mrYes)
            return false;
        // The operator goes ahead despite unstable flow. The mark waits for the next density
        // result, where ShowDensity passes it to the shown text and clears it. A density test that
        // starts without the question removes an old mark.
        densityMark_ = true;
        break;
    case TStartVerdict::Go:
        if (mode == app::modDensity)
            densityMark_ = false;
        break;
    }
    // Over the radio with the head block this mode needs a brake wave speed; one known direction
    // is enough.
    if (mode == app::modFeeling && radioHead && !d->Feeling.WaveDown.Known() && !d->Feeling.WaveUp.Known()) {
        AddInfoLine("Операция не доступна. Не определена скорость тормозной волны.");
        AddInfoLine("Проведите проверку целостности.");
        OpenInfo(icOther);
        return false;
    }
    // Set once per train, so all its modes share one time axis. The tick measures elapsed time,
    // and beginMs_ keeps the wall clock time of the same moment.
    if (chartStartTick_ < 0) {
        chartStartTick_ = int64_t(platform::GetTick64());
        beginMs_ = QDateTime::currentMSecsSinceEpoch();
        if (ovsys::System().Settings->LogDisconect)
            tmrDisconect->start();
    }
    // A density test does not restart the mode clock; it counts as part of the mode it interrupts.
    // ChannelUpdate follows the same rule.
    if (mode != app::modDensity)
        modeStartTick_ = int64_t(platform::GetTick64());
    tailNoticeGiven_ = false;
    if (targetsDirty_)
        ApplyTargets();
    // algoRuns_ is cleared together with the stop. Otherwise the next ChannelUpdate would take
    // this for an algorithm that had finished and call OnAlgorithmEnded.
    d->Algoritm.Stop();
    algoRuns_ = false;
    // The integrity check runs with the channel in modFurLough. Other modes up to modFastFurLough
    // are passed on as they are; for higher ones the channel gets no mode here.
    if (mode == app::modIntegrality)
        test_.SetMode(app::modFurLough);
    else if (mode <= app::modFastFurLough)
        test_.SetMode(mode);
    if (!RunsAlgorithm(mode))
        return true;
    const std::string path = AlgorithmFile(platform::ProgramFolder(), mode, radioHead);
    std::string error;
    if (!d->Algoritm.LoadFromFile(path, *ovsys::System().Settings, &error) || !d->Algoritm.Start()) {
        AddInfoLine("Не удалось загрузить файл " + Q(path));
        // The channel is left in a mode that holds its pressure.
        return false;
    }
    algoRuns_ = true;
    return true;
}

// Shows a density and judges it. The new text must be in the label before the input is filled,
// because both densities are read back from the labels. release selects which half of the verdict
// colours this label.
void TfrmVU45::ShowDensity(QLabel* label, int seconds, bool release, QString& chartLabel) {
    const std::string shown = cert::DensityShownText(seconds, densityMark_);
    densityMark_ = false;
    label->setText(Q(shown));
    cert::TDensityInput input;
    input.Axles = Axles();
    input.ChargePressure = ChargeAtm();
    input.Release = cert::DensityKept(int(app::ParseFloat(StaticDensityGo->text().toStdString(), -1)));
    input.Brake = cert::DensityKept(int(app::ParseFloat(StaticDensityBreak->text().toStdString(), -1)));
    const cert::TDensityVerdict verdict = cert::DensityVerdict(input);
    const bool ok = release ? verdict.ReleaseShownOk() : verdict.BrakeShownOk();
    label->setStyleSheet(ok ? QString() : QString("color: red"));
    chartLabel += Q(cert::DensityLabel(shown, !ok));
}

void TfrmVU45::ReadFindings(QString& chartLabel) {
    algo::TChannelDiagnostic* d = Diagnostic(test_);
    if (!d)
        return;
    if (d->Integrity.Fresh) {
        d->Integrity.Fresh = 0;
        // Changing the check box also lights the strip's panel, through the connection made in
        // BuildStrip.
        cbTMP->setChecked(d->Integrity.IsSet != 0);
        chartLabel += "ТМП";
    }
    // Checking for an empty list protects back(), which is undefined on an empty container. Fresh
    // then stays set, so the value is picked up once it arrives.
    if (d->DensityGo.Fresh && !d->DensityGo.Empty()) {
        d->DensityGo.Fresh = 0;
        ShowDensity(StaticDensityGo, d->DensityGo.Values.back().Seconds, true, chartLabel);
    }
    if (d->DensityBreak.Fresh && !d->DensityBreak.Empty()) {
        d->DensityBreak.Fresh = 0;
        ShowDensity(StaticDensityBreak, d->DensityBreak.Values.back().Seconds, false, chartLabel);
    }
    // The start label is written once. feelingShown_ is cleared in modLoadFeeling, so a return to
    // modFeeling without passing through that mode adds no second label.
    if (mode_ == app::modFeeling && !feelingShown_) {
        feelingShown_ = true;
        chartLabel += "ЧТ->";
    }
    if (mode_ == app::modLoadFeeling)
        feelingShown_ = false;
    // Runs before the feeling result is read, so wave lines come first in the memo and
    // vcSelfBraking below replaces a flag's code in sampleCode_.
    ReadWaves();
    if (d->Feeling.Fresh && !d->Feeling.Values.empty()) {
        d->Feeling.Fresh = 0;
        const algo::TFeelingValue& found = d->Feeling.Values.back();
        stand::TChannel* ch = StandChannel(test_);
        // Extra counts from 0 to 299; 300, a negative value or a missing channel means no sync.
        const bool headSync = ch && ch->Blocks.Head.Extra >= 0 && ch->Blocks.Head.Extra < 300;
        const bool tailSync = ch && ch->Blocks.Tail.Extra >= 0 && ch->Blocks.Tail.Extra < 300;
        // Wagon 12 gives the chart label "ЧТ12" and adds "ЧТ12;" to aching_. With zero or less
        // neither is written, but the text still goes to the memo and the log.
        if (found.Wagon > 0) {
            chartLabel += "ЧТ" + QString::number(found.Wagon);
            aching_ += "ЧТ" + std::to_string(found.Wagon) + ";";
        }
        const std::string text = FeelingText(found.Wagon, found.Result, headSync, tailSync);
        AddInfoLine(Q(text));
        SystemLog(text);
        OpenInfo(icOther);
        sampleCode_ = algo::vcSelfBraking;
    }
    // Slow release is timed from its first update to the next mode.
    if (mode_ == app::modSlowBraking && slowReleaseTick_ >= 0) {
        slowReleaseTick_ = -1;
        LitPanel(pnSlow, false);
    }
    // timeZO_ below zero means no duration has been recorded yet. Once there is one, coming back
    // to this mode starts no second timing and repeats no notice.
    if (mode_ == app::modSlowFurlough && slowReleaseTick_ < 0 && timeZO_ < 0) {
        slowReleaseTick_ = int64_t(platform::GetTick64());
        LitPanel(pnSlow, true);
        sampleCode_ = algo::vcSlowRelease;
        ShowNotice("Можно начинать движение по отпуску на пути №" + TrackName);
    }
    ShowStability(chartLabel);
}

// Takes one measurement through the form and returns the label gathered for the chart, empty when
// no test is running. Findings are read before the sample is stored, because they fill both its
// label and its code.
QString TfrmVU45::ChannelUpdate(double pressure, double feed, double flow) {
    QString label;
    if (!app::IsBusyMode(mode_) || mode_ == app::modPresented)
        return label;
    // Remembered so that a watchdog that was off is not switched on at the end.
    const bool watchdog = tmrDisconect->isActive();
    tmrDisconect->stop();
    sampleCode_ = -1;
    WatchChannel(feed);
    ReadFindings(label);
    algo::TChannelDiagnostic* d = Diagnostic(test_);
    const int diagMode = d && d->Mode != algo::ModeNoneByte ? int(d->Mode) : app::modNone;
    if (!app::IsNoValue(pressure) && chartStartTick_ >= 0) {
        journal::TCurveSample sample;
        // A finding from this update takes precedence over the diagnostic mode, and a negative
        // mode is stored as 255. With no finding, mode 3 gives 3.
        sample.Code = sampleCode_ >= 0 ? sampleCode_ : diagMode < 0 ? 255 : diagMode;
        // Milliseconds to minutes: 90000 after the chart start is 1.5.
        sample.Time = double(int64_t(platform::GetTick64()) - chartStartTick_) / 60000.0;
        sample.Pressure = pressure;
        sample.PressureNM = feed;
        sample.Flow = flow;
        sample.Label = label.toStdString();
        record_.AddSample(sample);
        StaticTM->setText(Q(app::PressureText(record_.Unit(), pressure)));
    }
    if (d && algoRuns_ && !d->Algoritm.IsRunning()) {
        // Cleared first, so the end is handled once and a new algorithm started from
        // OnAlgorithmEnded is not overwritten. State is read before Stop is called.
        algoRuns_ = false;
        if (radioMode_ && mode_ == app::modIntegrality && d->Algoritm.State == algo::asTimedOut) {
            for (const char* line : IntegrityFailLines)
                AddInfoLine(line);
            OpenInfo(icOther);
            d->Algoritm.Stop();
            if (OnAlgorithmEnded)
                OnAlgorithmEnded();
        } else {
            d->Algoritm.Stop();
            if (OnAlgorithmEnded)
                OnAlgorithmEnded();
        }
    }
    // The form follows the mode the diagnostics moved to by themselves.
    if (diagMode != lastDiagMode_ && diagMode >= 0 && diagMode < 18 && app::IsBusyMode(diagMode) &&
        diagMode != mode_ && !(d && d->Algoritm.IsRunning())) {
        // Reached when the diagnostic mode has changed since the last update, so an old value
        // cannot undo the operator's choice. mode_ is set directly, without SetMode's checks.
        // While an algorithm runs its steps are not followed, yet lastDiagMode_ still records
        // them.
        const int old = mode_;
        mode_ = diagMode;
        AddInfoLine(Q(app::ModeName(diagMode)));
        // Going from charging to modFurLough keeps the mode clock running, as does entering or
        // leaving a density test.
        const bool chargeToRelease = diagMode == app::modFurLough && (old == app::modFastLoad || old == app::modLoad);
        if (old != app::modDensity && diagMode != app::modDensity && !chargeToRelease) {
            modeStartTick_ = int64_t(platform::GetTick64());
            tailNoticeGiven_ = false;
        }
    }
    lastDiagMode_ = diagMode;
    if (watchdog)
        tmrDisconect->start();
    return label;
}

}  // namespace desk
