// The certificate form's right-hand strip (state panels, link, signal and
// battery indicators, the memo) and what the channel updates report there:
// channel errors, the supply line, brake waves, stability, findings. Also
// the target pressures the combos give the diagnostics.
#include "VU45Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "algo/Diagnostic.h"
#include "app/Log.h"
#include "app/Settings.h"
#include "dialogcore/IndicatorRules.h"
#include "app/Vocabulary.h"
#include "deskcore/ChannelTest.h"
#include "platform/Clock.h"
#include "system/System.h"
#include "ui/Indicator.h"
#include "ui/ViewHelpers.h"

namespace desk {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLabel* StatePanel(QWidget* parent, const char* name, const char* caption) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setAccessibleName(caption);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(40);
    return l;
}


}  // namespace

// Turning the panel off sets an empty style sheet, so it falls back to the look it inherits
// instead of a fixed "off" colour.
void LitPanel(QLabel* panel, bool on) {
    panel->setStyleSheet(on ? QString("background: #00c000; color: white") : QString());
}

// A log that cannot be written must not stop the test.
void SystemLog(const std::string& text) {
    try {
        app::WriteLog(app::logSystem, text);
    } catch (...) {
    }
}

namespace {

// Can return null when there are no diagnostics for the channel, so each caller tests the result
// before using it.
algo::TChannelDiagnostic* Diagnostic(const TChannelTest& test) {
    return ovsys::System().Diagnostics->FindChannel(test.Controller(), test.Channel());
}

}  // namespace

// Builds the strip and returns the scroll area that holds it. cbTMP and Memo must exist by now,
// because the strip connects to the one and takes over the other. That is why the constructor
// creates Memo and runs BuildFields and BuildTable first.
QWidget* TfrmVU45::BuildStrip() {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("sbInfo");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setMinimumWidth(240);
    auto* inner = new QWidget(scroll_);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(2, 0, 2, 0);

    strip_ = new QWidget(inner);
    auto* rows = new QVBoxLayout(strip_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(3);
    auto* panels = new QHBoxLayout;
    auto* tmp = StatePanel(strip_, "pnTMP", "ТМП");
    pnFeeling = StatePanel(strip_, "pnFeeling", "ЧТ");
    pnSlow = StatePanel(strip_, "pnSlow", "ЗО");
    pnArrow = StatePanel(strip_, "pnArrow", "ЗМ");
    for (QLabel* l : {tmp, pnFeeling, pnSlow, pnArrow})
        panels->addWidget(l);
    // This panel mirrors the check box, so code that finds a result sets cbTMP and the light
    // follows. It has no member of its own, and ResetWatch does not touch it.
    connect(cbTMP, &QCheckBox::toggled, tmp, [tmp](bool on) { LitPanel(tmp, on); });
    rows->addLayout(panels);
    auto* buttons = new QHBoxLayout;
    const char* waveCaptions[2] = {"ТВ Г", "ТВ Х"};
    for (int b = 0; b < 2; ++b) {
        sbWave[b] = new QPushButton(waveCaptions[b], strip_);
        sbWave[b]->setObjectName(b == 0 ? "sbTmHead" : "sbTmEnd");
        sbWave[b]->setToolTip("Сбросить регистрацию тормозной волны");
        sbWave[b]->hide();
        // b is captured by value, so each button keeps its own block index after the loop has
        // moved on.
        connect(sbWave[b], &QPushButton::clicked, this, [this, b] { blocks_[b].Wave.Press(); });
        buttons->addWidget(sbWave[b]);
    }
    // A closed end cock is a warning the operator must see until the next
    // train: one panel per verdict, shown once it is raised.
    const char* cockGlyphs[2] = {"kran_chet.bmp", "kran_nechet.bmp"};
    for (int k = 0; k < 2; ++k) {
        // The caption stays visible if the picture cannot be loaded; otherwise setPixmap replaces
        // it. The accessible name is set again below because both panels get the same caption from
        // StatePanel.
        pnEndCock[k] = StatePanel(strip_, k == 0 ? "pnEndCock" : "pnEndCock2", "КК");
        const QPixmap glyph(ui::ImagePath(cockGlyphs[k]));
        if (!glyph.isNull())
            pnEndCock[k]->setPixmap(glyph);
        pnEndCock[k]->setAccessibleName(k == 0 ? "Концевой кран" : "Концевой кран 2");
        pnEndCock[k]->setToolTip(Q(algo::VerdictText(k == 0 ? algo::vcEndCockClosed : algo::vcEndCockClosed2)));
        pnEndCock[k]->setStyleSheet("background: #e00000");
        pnEndCock[k]->hide();
        buttons->addWidget(pnEndCock[k]);
    }
    bDiagInfo = new QPushButton("ИНФО", strip_);
    bDiagInfo->setObjectName("bDiagInfo");
    connect(bDiagInfo, &QPushButton::clicked, this, [this] { bDiagInfoClick(); });
    buttons->addWidget(bDiagInfo);
    rows->addLayout(buttons);

    auto* bars = new QGridLayout;
    bars->setVerticalSpacing(2);
    indLink = new ui::TIndicator(strip_);
    indLink->setObjectName("indLink");
    indLink->setToolTip("Качество связи со стендом");
    indLink->setFixedHeight(70);
    bars->addWidget(new QLabel("Стенд", strip_), 0, 0, Qt::AlignHCenter);
    bars->addWidget(indLink, 1, 0, Qt::AlignHCenter);
    const char* blockCaptions[2] = {"Голова", "Хвост"};
    for (int b = 0; b < 2; ++b) {
        indSignal[b] = new ui::TMiIndicator(strip_);
        indSignal[b]->setObjectName(b == 0 ? "indHead" : "indTail");
        indSignal[b]->setFixedHeight(70);
        btnBattery[b] = new QToolButton(strip_);
        btnBattery[b]->setObjectName(b == 0 ? "btnBatHead" : "btnBatEnd");
        btnBattery[b]->setMinimumWidth(44);
        // The button fills its column; how wide it is decides whether
        // the level fits beside the glyph.
        btnBattery[b]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        btnBattery[b]->setIconSize(QSize(36, 16));
        bars->addWidget(new QLabel(blockCaptions[b], strip_), 0, b + 1, Qt::AlignHCenter);
        bars->addWidget(indSignal[b], 1, b + 1, Qt::AlignHCenter);
        bars->addWidget(btnBattery[b], 2, b + 1);
    }
    rows->addLayout(bars);
    auto* readout = new QHBoxLayout;
    stEndPressure = new QLabel(strip_);
    stEndPressure->setObjectName("stEndPressure");
    stEndPressure->setAccessibleName("Давление в хвосте (блок)");
    lbStability = new QLabel(strip_);
    lbStability->setObjectName("lbStability");
    readout->addWidget(new QLabel("Хвост:", strip_));
    readout->addWidget(stEndPressure, 1);
    readout->addWidget(lbStability);
    rows->addLayout(readout);
    column->addWidget(strip_);

    auto* title = new QLabel("Диагностическая информация", inner);
    column->addWidget(title);
    // Memo was created as a child of the form, so that lines could be added before the strip
    // existed. Here it moves into the scrolled column, where its stretch of 1 gives it the height
    // left over.
    Memo->setParent(inner);
    Memo->setMinimumHeight(120);
    column->addWidget(Memo, 1);
    auto* back = new QPushButton("Скрыть", inner);
    back->setObjectName("bInfoClose");
    connect(back, &QPushButton::clicked, this, [this] { bInfoCloseClick(); });
    column->addWidget(back, 0, Qt::AlignRight);
    scroll_->setWidget(inner);

    // The timer is only prepared here; its interval and slot are set but it is not started.
    tmrSignalLevel = new QTimer(this);
    tmrSignalLevel->setInterval(1000);
    connect(tmrSignalLevel, &QTimer::timeout, this, [this] { SignalTick(); });
    // A watchdog on the channel updates. ChannelUpdate stops it on entry and restarts it on
    // leaving, so it fires when 2 seconds pass without an update, and then again every 2 seconds
    // while the silence lasts. StartTestMode starts it if the LogDisconect setting is on.
    tmrDisconect = new QTimer(this);
    tmrDisconect->setInterval(2000);
    connect(tmrDisconect, &QTimer::timeout, this, [this] {
        SystemLog("Нет ответа от канала " + std::to_string(test_.Channel()));
    });
    ResetRadioIndicators();
    return scroll_;
}

namespace {

// Scrolls in 15 steps of 15 ms; the window keeps working meanwhile.
void ScrollTo(QScrollBar* bar, int value) {
    // No start value is given, so the animation begins wherever the bar stands. It deletes itself
    // when it stops; the bar as parent covers the case where the form closes first.
    auto* move = new QPropertyAnimation(bar, "value", bar);
    move->setDuration(15 * 15);
    move->setEndValue(value);
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

// Two scrolls are needed: the strip moves down until the memo is in view, and the memo itself
// jumps to its newest line. OpenInfo uses the same path for automatic opening.
void TfrmVU45::bDiagInfoClick() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    ScrollTo(bar, bar->maximum());
    Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
}

void TfrmVU45::bInfoCloseClick() {
    ScrollTo(scroll_->verticalScrollBar(), 0);
}

// Callers add their memo line before calling this, so when the throttle refuses, the operator
// loses the scroll but not the text. Each condition is passed to the throttle with the current
// tick.
void TfrmVU45::OpenInfo(TInfoCondition condition) {
    if (throttle_.Allow(condition, int64_t(platform::GetTick64())))
        bDiagInfoClick();
}

// One notice at a time: while a box is open, a further text is dropped, not queued. The box is not
// modal, so channel updates go on behind it.
void TfrmVU45::ShowNotice(const QString& text) {
    if (noticeBox_)
        return;
    QString shown = text;
    shown.replace("\r\n", "\n");
    auto* box = new QMessageBox(QMessageBox::Information, "Уведомление", shown, QMessageBox::Ok, this);
    box->setObjectName("Notice");
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setModal(false);
    box->setAttribute(Qt::WA_DeleteOnClose);
    noticeBox_ = box;
    // The box deletes itself on closing. Clearing the pointer here is what lets the next notice
    // appear.
    connect(box, &QObject::destroyed, this, [this] { noticeBox_ = nullptr; });
    box->show();
    // Centring comes after show, when the box has its laid-out size. Without a primary screen the
    // box stays where it was placed.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        box->move(screen->availableGeometry().center() - box->rect().center());
}

// Turns the combos and the base pressure settings into target pressures for the diagnostics. With
// no diagnostics it returns early and leaves targetsDirty_ as it was, so a pending change is not
// forgotten.
void TfrmVU45::ApplyTargets() {
    algo::TChannelDiagnostic* d = Diagnostic(test_);
    if (!d)
        return;
    const app::TVoktSettings& settings = *ovsys::System().Settings;
    TTargetOffsets offsets;
    // Without base pressure settings the offsets keep the values TTargetOffsets starts with.
    if (settings.BasePressure) {
        offsets.Charge = settings.BasePressure->PressUnderLoad();
        offsets.Release = settings.BasePressure->PressUnderFurLough();
        offsets.Third = settings.BasePressure->PressUnderFeeling();
    }
    const double step = app::ParseFloat(ComboStepOfBreak->currentText().toStdString(), -1);
    // -1 stands for "no step" and must skip the unit conversion, which could turn it into a
    // different number. A valid step is converted from the unit the operator sees.
    const double s = step < 0 ? -1 : app::FromDisplayUnit(record_.Unit(), step);
    for (const auto& [mode, target] : ModeTargets(ChargeAtm(), s, offsets))
        d->Way.Mode(mode).Target = target;
    targetsDirty_ = false;
}

// Stores the chosen index under this controller and channel. An empty selection is stored as -1,
// which RestoreCombos turns back into an empty selection. A combo outside the four listed is
// ignored.
void TfrmVU45::RememberCombo(QComboBox* combo) {
    app::TVoktAutoSettings* autos = ovsys::System().Settings->AutoSettings.get();
    if (!autos)
        return;
    // The keys count controllers and channels from 1.
    const int i = test_.Controller() + 1, j = test_.Channel() + 1, v = combo->currentIndex();
    if (combo == cbKPress)
        autos->SetKPress(i, j, v);
    else if (combo == ComboPressure)
        autos->SetLoadPressure(i, j, v);
    else if (combo == ComboMultip)
        autos->SetMultip(i, j, v);
    else if (combo == ComboStepOfBreak)
        autos->SetStepOfBreak(i, j, v);
}

void TfrmVU45::RestoreCombos() {
    app::TVoktAutoSettings* autos = ovsys::System().Settings->AutoSettings.get();
    if (!autos)
        return;
    const int i = test_.Controller() + 1, j = test_.Channel() + 1;
    const std::pair<QComboBox*, int> remembered[] = {{cbKPress, autos->KPress(i, j)},
                                                     {ComboPressure, autos->LoadPressure(i, j)},
                                                     {ComboMultip, autos->Multip(i, j)},
                                                     {ComboStepOfBreak, autos->StepOfBreak(i, j)}};
    for (const auto& [combo, index] : remembered) {
        // Signals are blocked so that restoring does not look like a choice by the operator. The
        // caller must therefore apply what depends on the combos itself, as SetMode does with
        // ApplyStepOfBreakRule and ApplyTargets.
        const QSignalBlocker block(combo);
        // A remembered index may not fit the present list. With 5 entries, 0 to 4 are accepted,
        // while 7 or -1 leaves the combo with nothing selected.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

// Forgets what was reported for the previous train, so the same findings can be reported again.
// The value -1 in pressStable_ and flowStable_ means "not seen yet" and keeps the first reading
// from being labelled as a change.
void TfrmVU45::ResetWatch() {
    throttle_.Reset();
    channelErrors_.Reset();
    supplyLow_.Reset();
    tailNoticeGiven_ = tailNoticeMark_ = false;
    pressStable_ = flowStable_ = -1;
    flagsSeen_ = 0;
    lastFlagCode_ = -1;
    for (TBlockWatch& b : blocks_)
        b = TBlockWatch{};
    for (QLabel* l : {pnFeeling, pnSlow, pnArrow})
        LitPanel(l, false);
    for (QLabel* l : pnEndCock)
        l->hide();
    lbStability->clear();
    ResetRadioIndicators();
}

void TfrmVU45::WatchChannel(double feed) {
    stand::TChannel* ch = ovsys::System().Stand->GetChannel(test_.Controller(), test_.Channel());
    if (!ch)
        return;
    // Hit is called on good updates too, with false, so the counter sees an error end as well as
    // begin. The error is cleared after its name has gone into the line, because the text is made
    // from LastLinkError.
    if (channelErrors_.Hit(ch->LastLinkError != 0)) {
        AddInfoLine("Ошибка канала ВОКТ - " + Q(app::HdlcResultName(ch->LastLinkError)));
        OpenInfo(icChannelError);
        ch->ClearLinkError();
    }
    algo::TChannelDiagnostic* d = Diagnostic(test_);
    // Without diagnostics the vocabulary's general target for modLoad stands in, so the supply
    // check works either way.
    const double target = d ? d->Target(app::modLoad) : app::ModeTarget(app::modLoad);
    if (supplyLow_.Hit(SupplyLow(feed, target))) {
        AddInfoLine(Q(SupplyText(feed, record_.Unit())));
        OpenInfo(icSupply);
    }
    indLink->SetValue(dialogcore::ScaledQuality(ch->LinkQuality(), indLink->Segments()));
}

void TfrmVU45::ReadWaves() {
    algo::TChannelDiagnostic* d = Diagnostic(test_);
    if (!d)
        return;
    // Fresh marks a speed not yet reported. Clearing it keeps the next update from adding the same
    // line again. The direction comes from comparing the address with WaveDown.
    for (algo::TSpeed* speed : {&d->Feeling.WaveDown, &d->Feeling.WaveUp})
        if (speed->Fresh) {
            speed->Fresh = 0;
            AddInfoLine(Q(WaveSpeedText(speed == &d->Feeling.WaveDown, speed->Speed, speed->Count)));
        }
    LitPanel(pnFeeling, mode_ == app::modFeeling);
    LitPanel(pnArrow, mode_ == app::modArrow);
    // A list shorter than the read position has been emptied since the last update, so reading
    // starts over. With 5 seen and 2 items now, both are treated as new.
    if (d->Flags.Items.size() < flagsSeen_)
        flagsSeen_ = 0;
    for (; flagsSeen_ < d->Flags.Items.size(); ++flagsSeen_) {
        const algo::TDiagFlag& flag = d->Flags.Items[flagsSeen_];
        // Set before the repeat check, so a flag that is too soon for a new memo line still marks
        // the curve sample. With several new flags the last one wins.
        sampleCode_ = flag.Code;
        // Only the last reported code and its tick are remembered. The same code at ticks 0, 1000,
        // 2000, 3000 and 4000 is reported at 0 and 4000, since skipped repeats do not move
        // lastFlagTick_. A different code in between is reported at once and ends the suppression.
        if (flag.Code == lastFlagCode_ && flag.Tick - lastFlagTick_ < 4000)
            continue;
        lastFlagCode_ = flag.Code;
        lastFlagTick_ = flag.Tick;
        if (flag.Code == algo::vcEndCockClosed || flag.Code == algo::vcEndCockClosed2)
            pnEndCock[flag.Code == algo::vcEndCockClosed ? 0 : 1]->show();
        const std::string name = algo::VerdictText(flag.Code);
        // The flag's own text is appended when it adds something; if it equals the verdict name,
        // the line would say the same thing twice.
        AddInfoLine(Q(flag.Text.empty() || flag.Text == name ? name : name + " " + flag.Text));
        OpenInfo(icOther);
    }
    d->Flags.Fresh = 0;
}

// Adds a chart label when pressure or flow changes between stable and unstable, not on every
// update. If pressure goes from 1 to 0, "НСТД" is added once. The text in the strip needs both to
// be stable.
void TfrmVU45::ShowStability(QString& chartLabel) {
    stand::TChannel* ch = ovsys::System().Stand->GetChannel(test_.Controller(), test_.Channel());
    if (!ch)
        return;
    const int press = ch->PressDevice.Stability.IsStable() ? 1 : 0;
    const int flow = ch->FlowDevice.Stability.IsStable() ? 1 : 0;
    if (press != pressStable_ && pressStable_ >= 0)
        chartLabel += press ? "СТД" : "НСТД";
    if (flow != flowStable_ && flowStable_ >= 0)
        chartLabel += flow ? "СТР" : "НСТР";
    pressStable_ = press;
    flowStable_ = flow;
    lbStability->setText(press && flow ? "стабильно" : "нестабильно");
    // A one-shot mark: clearing it here puts "ДХН" on a single sample's label.
    if (tailNoticeMark_) {
        tailNoticeMark_ = false;
        chartLabel += "ДХН";
    }
}

}  // namespace desk
