// The portable head and tail blocks of a train: binding them through the
// block dialog, their pressures on the chart and in the record, the brake
// waves they register, their batteries and radio signal, and the notice
// that the tail has reached its pressure.
#include "VU45Form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "algo/Diagnostic.h"
#include "app/DateTime.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "deskcore/ChannelTest.h"
#include "dialogcore/BlockChoice.h"
#include "dialogcore/IndicatorRules.h"
#include "platform/Clock.h"
#include "stand/Vokt.h"
#include "system/System.h"
#include "ui/Indicator.h"
#include "ui/SelectMi.h"
#include "ui/ViewHelpers.h"

namespace desk {

namespace {

// Radio mode is turned on and off by SetRadioMode, which binds the channel's two blocks and
// subscribes the form to their updates. Each update for the form's own channel arrives in
// RadioUpdate, which feeds readings to the record and chart, then looks at the wave, the link
// text, the battery and, for the tail, the end pressure. SignalTick separately polls signal
// quality and counts silent ticks. Throughout, index 0 is the head block and 1 the tail, and a
// negative chartStartTick_ means there is no time origin yet, so no points are stored.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Which addresses the trains on this stand hold, shared by every form.
dialogcore::TBlockUse& BlockMarks() {
    // Built on the first call and kept until the program ends, so the marks outlive any single
    // form.
    static dialogcore::TBlockUse use;
    return use;
}

// Null when there is no stand, so callers check the result before touching blocks.
stand::TChannel* StandChannel(const TChannelTest& test) {
    return ovsys::System().Stand ? ovsys::System().Stand->GetChannel(test.Controller(), test.Channel()) : nullptr;
}

// A plain function with an owner pointer, because the stand is given this pair to subscribe and
// the same pair to unsubscribe. Updates for other channels are dropped here.
void BlockUpdateOf(void* owner, int controller, int channel, bool, bool hasValue, int block) {
    auto* form = static_cast<TfrmVU45*>(owner);
    if (form->OwnsChannel(controller, channel))
        form->RadioUpdate(block, hasValue);
}

int64_t NowTick() { return int64_t(platform::GetTick64()); }

// No level known: the text alone, without the last glyph.
void ShowNoBattery(QToolButton* button) {
    button->setIcon(QIcon());
    button->setText("N/A");
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

}  // namespace

bool TfrmVU45::OwnsChannel(int controller, int channel) const {
    return test_.Controller() == controller && test_.Channel() == channel;
}

bool TfrmVU45::UseHead() const {
    return ovsys::System().Settings->UseHead;
}

// True means the form is now in the requested mode, including when it already was. Every refusal
// on the way to switching on returns before the channel, the marks or the subscription are
// touched, so nothing has to be undone.
bool TfrmVU45::SetRadioMode(bool on) {
    app::TVoktSettings& settings = *ovsys::System().Settings;
    stand::TVOKT* standObj = ovsys::System().Stand.get();
    stand::TChannel* ch = StandChannel(test_);
    if (on == radioMode_ || !ch || !standObj)
        return on == radioMode_;
    if (!on) {
        tmrSignalLevel->stop();
        // The marks are given up by the addresses the channel holds, the same fields that were
        // filled when the mode was switched on.
        BlockMarks().Head.Release(ch->Blocks.Head.Address);
        BlockMarks().Tail.Release(ch->Blocks.Tail.Address);
        ch->Blocks.ReleaseBlocks();
        ch->UseBlocks = 0;
        standObj->RemoveBlockSubscriber(&BlockUpdateOf, this);
        radioMode_ = false;
        test_.SetRadioMode(false);
        ResetRadioIndicators();
        return true;
    }
    // Without configured addresses the radio server's lists are used.
    if (settings.HeadAddresses.Count() == 0)
        settings.HeadAddresses.Parse(standObj->HeadBlockList, ';');
    // A list filled this way stays in the shared settings, so the next call finds it non-empty and
    // does not consult the stand again.
    if (settings.TailAddresses.Count() == 0)
        settings.TailAddresses.Parse(standObj->TailBlockList, ';');
    // An empty head list matters only when the head block is in use; the tail list is always
    // required.
    if (settings.TailAddresses.Count() == 0 || (settings.UseHead && settings.HeadAddresses.Count() == 0)) {
        AddInfoLine("Не удалось считать адреса мобильных датчиков.\r\nВозможно радиосервер не запущен.");
        OpenInfo(icOther);
        return false;
    }
    ui::TfrmSelectMi dialog(settings, BlockMarks(), this);
    if (dialog.exec() != QDialog::Accepted) {
        AddInfoLine("Не заданы адеса мобильных датчиков.\r\nПрограмма ВОКТ работает в режиме по умолчанию.");
        OpenInfo(icOther);
        return false;
    }
    const std::optional<uint8_t> head = dialog.SelectedHead();
    const std::optional<uint8_t> tail = dialog.SelectedTail();
    if (!head || !tail) {
        AddInfoLine("Не корректное значение адресов датчиков.\r\nПрограмма ВОКТ работает в режиме по умолчанию.");
        OpenInfo(icOther);
        return false;
    }
    // The addresses go into the channel before AssignBlocks is called, and the form subscribes
    // only after that.
    ch->Blocks.Head.Address = *head;
    ch->Blocks.Tail.Address = *tail;
    BlockMarks().Head.Take(*head);
    BlockMarks().Tail.Take(*tail);
    ch->UseBlocks = 1;
    ch->Blocks.AssignBlocks();
    standObj->AddBlockSubscriber(&BlockUpdateOf, this);
    // Readings already in the curves are counted as seen. With 40 points there now, the first one
    // AddBlockSamples looks at is index 40.
    blockSamples_[0] = ch->Blocks.Head.Curve.Count();
    blockSamples_[1] = ch->Blocks.Tail.Curve.Count();
    radioMode_ = true;
    radioUsed_ = true;
    test_.SetRadioMode(true);
    tmrSignalLevel->start();
    for (int b = 0; b < 2; ++b) {
        indSignal[b]->setVisible(b == 1 || settings.UseHead);
        btnBattery[b]->setVisible(b == 1 || settings.UseHead);
    }
    stEndPressure->show();
    // From here ShowTail fills this field from the tail block; ResetRadioIndicators makes it
    // editable again.
    EditEndPressure->setReadOnly(true);
    return true;
}

void TfrmVU45::ResetRadioIndicators() {
    for (int b = 0; b < 2; ++b) {
        indSignal[b]->SetValue(0);
        indSignal[b]->SetStatusShown(false);
        ShowNoBattery(btnBattery[b]);
        // A level of -1 stands for an unknown battery.
        btnBattery[b]->setToolTip(Q(BatteryHint(b == 0, -1)));
        sbWave[b]->hide();
        blocks_[b].Wave.Clear();
    }
    stEndPressure->clear();
    EditEndPressure->setReadOnly(false);
}

void TfrmVU45::RadioUpdate(int block, bool hasValue) {
    if (!radioMode_ || !app::IsBusyMode(mode_) || mode_ == app::modPresented || block < 0 || block > 1)
        return;
    stand::TChannel* ch = StandChannel(test_);
    stand::TMi* mi = ch ? ch->Blocks.Block(block) : nullptr;
    if (!mi)
        return;
    if (hasValue)
        AddBlockSample(block, *mi);
    AddBlockSamples(block);

    // Brake wave registered by the block.
    TBlockWatch& watch = blocks_[block];
    const TWaveButton::TStep wave = watch.Wave.Update(mi->StendBy.WaveTime);
    if (wave.Reset)
        mi->ResetStandBy();
    if (wave.Registered)
        AddInfoLine(QString("Регистрация тормозной волны %1: %2")
                        .arg(Q(app::Trim(app::SensorName(block))))
                        .arg(mi->StendBy.WaveTime));
    sbWave[block]->setVisible(wave.Shown);

    // A link-status text that keeps coming back.
    const bool sameError = BlockErrorText(mi->Note) && mi->Note == watch.LastError;
    // Overwritten only after the comparison above; the other way round, even the first appearance
    // of an error would count as a repeat.
    watch.LastError = mi->Note;
    if (watch.Errors.Hit(sameError)) {
        AddInfoLine(Q(app::Trim(app::SensorName(block)) + " - " + mi->Note));
        OpenInfo(icBlockError);
    }

    ShowBattery(block, mi->Battery);
    // An update without a value leaves the last shown tail pressure and its colour alone.
    if (block == 1 && hasValue)
        ShowTail(mi->Filtered());
}

void TfrmVU45::AddBlockSample(int block, const stand::TMi& mi) {
    const double pressure = mi.Filtered();
    if (pressure <= -1 || chartStartTick_ < 0)
        return;
    const int64_t now = NowTick();
    int64_t reading = now;
    // SampleTime is wall-clock time in days, while the chart runs on ticks, so the reading's age
    // is subtracted from the current tick. A reading 2 seconds old differs by 2/86400 day, which
    // gives 2000 ms. Without a sample time the reading counts as taken now.
    if (mi.SampleTime > 0)
        reading = now - int64_t(std::llround((app::Now() - mi.SampleTime) * 86400000.0));
    PutBlockPoint(block, pressure, BlockSampleMinutes(reading, chartStartTick_, now, DeltaSeconds(edDelta->text().toStdString())));
}

void TfrmVU45::AddBlockSamples(int block) {
    stand::TChannel* ch = StandChannel(test_);
    stand::TMi* mi = ch ? ch->Blocks.Block(block) : nullptr;
    if (!mi || chartStartTick_ < 0)
        return;
    const int64_t now = NowTick();
    const double nowDays = app::Now();
    const int delta = DeltaSeconds(edDelta->text().toStdString());
    // A reference, so the position reached is remembered for the next update. Skipped points
    // advance it too and are not looked at again.
    size_t& seen = blockSamples_[block];
    // A curve shorter than the remembered position has been restarted: with 50 seen and 3 points
    // present, reading begins again at index 0.
    if (size_t(mi->Curve.Count()) < seen)
        seen = 0;
    for (; seen < size_t(mi->Curve.Count()); ++seen) {
        const stand::TTimeValue& p = mi->Curve.Points[seen];
        const int64_t reading = now - int64_t(std::llround((nowDays - p.Time) * 86400000.0));
        // Buffered readings from before the train or from the future are
        // not this train's.
        if (reading < chartStartTick_ || reading > now || p.Value <= -1)
            continue;
        PutBlockPoint(block, p.Value, BlockSampleMinutes(reading, chartStartTick_, now, delta));
    }
}

// The record and the chart use different origins. If the train began at tick 10000 and the chart
// at 130000, the offset is 2 minutes: a point at 1.5 is stored as 1.5 and drawn at 3.5.
void TfrmVU45::PutBlockPoint(int block, double pressure, double minutes) {
    if (journal::TMiDataList* series = record_.BlockSeries(block))
        series->push_back({minutes, pressure});
    if (OnBlockPoint) {
        // The chart counts from the presentation of the train.
        const double offset = test_.BeginTick() >= 0 ? double(chartStartTick_ - test_.BeginTick()) / 60000.0 : 0;
        OnBlockPoint(block, block == 1 ? tailColour_ : -1, pressure, minutes + offset);
    }
}

void TfrmVU45::ShowBattery(int block, int level) {
    TBlockWatch& watch = blocks_[block];
    // The smoothed level feeds back into the next call, and the text, glyph, hint and warning
    // below all use it rather than the raw level.
    watch.Battery = SmoothBattery(watch.Battery, level);
    QToolButton* button = btnBattery[block];
    if (watch.Battery < 0) {
        ShowNoBattery(button);
    } else {
        const QString text = QString::number(watch.Battery) + "%";
        button->setText(text);
        const int glyph = BatteryGlyph(watch.Battery);
        button->setIcon(QIcon(ui::ImagePath(QString("battery%1.bmp").arg(glyph))));
        // On a narrow button the percentage is dropped and the glyph stays; the tooltip is set
        // either way.
        const bool fits = BatteryTextFits(button->width(), button->iconSize().width(),
                                          button->fontMetrics().horizontalAdvance(text));
        button->setToolButtonStyle(fits ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
    button->setToolTip(Q(BatteryHint(block == 0, watch.Battery)));
    if (const std::optional<int> band = BatteryWarning(watch.Battery, watch.Warned)) {
        const QString text = Q(BatteryText(app::SensorName(block), *band));
        AddInfoLine(text);
        ShowNotice(text);
    }
}

void TfrmVU45::ShowTail(double tail) {
    const QString shown = Q(app::PressureText(record_.Unit(), tail));
    stEndPressure->setText(shown);
    {
        // Keeps the field from signalling a change as if the operator had typed it; the block ends
        // with this scope.
        const QSignalBlocker block(EditEndPressure);
        EditEndPressure->setText(shown);
    }
    const app::TTailCheck check = app::CheckTailPressure(Axles(), tail, ChargeAtm());
    const bool watched = TailWatched(mode_);
    // A failed check turns the text red only in modes where the tail is watched.
    const bool red = watched && !check.Ok;
    const QString style = red ? QString("color: red") : QString();
    stEndPressure->setStyleSheet(style);
    EditEndPressure->setStyleSheet(style);
    // Read by PutBlockPoint. RadioUpdate adds its points before calling ShowTail, so a new colour
    // first shows on the next update's points.
    tailColour_ = red ? -1 : 32896;
    stand::TChannel* ch = StandChannel(test_);
    TTailNoticeInput in;
    in.Mode = mode_;
    in.TailOk = check.Ok;
    in.SinceModeStartMs = NowTick() - modeStartTick_;
    in.TailReadings = ch ? ch->Blocks.Tail.GoodSamples() : 0;
    in.RadioUse = test_.RadioMode();
    in.Given = tailNoticeGiven_;
    if (TailNoticeDue(in)) {
        // Set before the notice is shown, and passed back as Given on later readings.
        tailNoticeGiven_ = true;
        tailNoticeMark_ = true;
        ShowNotice(QString(TailNoticeText) + TrackName);
    }
}

void TfrmVU45::SignalTick() {
    stand::TChannel* ch = StandChannel(test_);
    if (!ch || !radioMode_)
        return;
    // -1 tells the hint that the chart has not started.
    const int64_t sinceStart = chartStartTick_ < 0 ? -1 : NowTick() - chartStartTick_;
    // Without a head block in use the loop starts at the tail.
    for (int b = UseHead() ? 0 : 1; b < 2; ++b) {
        stand::TMi& mi = b == 0 ? ch->Blocks.Head : ch->Blocks.Tail;
        const int good = mi.GoodSamples();
        indSignal[b]->SetValue(dialogcore::ScaledQuality(good, indSignal[b]->Segments()));
        indSignal[b]->SetStatusShown(true);
        // 0 is not bound, 1 bound with good samples, 2 bound but without any.
        indSignal[b]->SetStatus(ch->Blocks.BlockState == stand::bsBound ? (good > 0 ? 1 : 2) : 0);
        indSignal[b]->setToolTip(Q(SignalHint(b == 0, int(mi.Extra), sinceStart)));
        TBlockWatch& watch = blocks_[b];
        // Counts consecutive ticks without a good sample; a single good one clears it.
        watch.LinkLoss = good > 0 ? 0 : watch.LinkLoss + 1;
        if (watch.LinkLoss >= 15) {
            // Starting over repeats the message while the silence lasts: at the 15th silent tick,
            // then the 30th, and so on.
            watch.LinkLoss = 0;
            AddInfoLine(Q(app::Trim(app::SensorName(b))) + " - нет связи с устройством.");
            OpenInfo(icLinkLoss);
        }
    }
}

}  // namespace desk
