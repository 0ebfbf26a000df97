/*
 * Runs one channel's page: its tab, mode title, readings, certificate form and chart. Mode changes
 * asked of the page go through RequestMode, where the form may refuse, and only an accepted mode
 * reaches the page's listener; Begin, End and both searches build on it. Readings come in through
 * ChannelUpdate, which shows them and, during a test, passes them to the form, the chart and
 * OnCurvePoint. The title is read from the test object, which can change mode without the page
 * asking.
 */
#include "ChannelView.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "DeskIcons.h"
#include "VU45Form.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "deskcore/VU45Rules.h"
#include "platform/Clock.h"
#include "system/System.h"
#include "ui/GraphControl.h"
#include "ui/MessageBox.h"
#include "ui/ViewHelpers.h"

namespace desk {

namespace {
// Tab icons.
constexpr int iconPresented = 2;
constexpr int iconIdle = 3;

// The settings may have no base-pressure object; the test then starts from 0.0.
double BasePressureAfterTrain() {
    const app::TVoktSettings& s = *ovsys::System().Settings;
    return s.BasePressure ? s.BasePressure->PressAfterCloseTrain() : 0.0;
}
}  // namespace

// The stand and the diagnostics are dereferenced here, so the core must be up before a page is
// created. tabNumber_ is the tab count before addTab, which is the index this page then gets.
TChannelView::TChannelView(QTabWidget* pages, int direction, int channel, int controller)
    : pages_(pages), direction_(direction), channel_(channel), controller_(controller),
      tabNumber_(pages->count()),
      test_(*ovsys::System().Diagnostics, *ovsys::System().Stand, controller, channel,
            BasePressureAfterTrain()) {
    sheet_ = new QWidget;
    auto* layout = new QVBoxLayout(sheet_);
    layout->setContentsMargins(4, 4, 4, 4);
    lblMode_ = new QLabel(sheet_);
    lblMode_->setObjectName("lblMode");
    QFont big = lblMode_->font();
    big.setPointSize(14);
    big.setBold(true);
    lblMode_->setFont(big);
    lblValues_ = new QLabel(sheet_);
    lblValues_->setObjectName("lblValues");
    chart_ = new ui::TGraphControl(sheet_, ui::TGraphSettings::From(*ovsys::System().Settings), ui::ImagesFolder());
    auto* title = new QHBoxLayout;
    title->addWidget(lblMode_);
    title->addSpacing(24);
    title->addWidget(lblValues_, 1);
    layout->addLayout(title);
    form_ = new TfrmVU45(test_, sheet_);
    form_->hide();
    // OnBlowDone is tested when the event comes, not here, so the owner can set it after
    // construction.
    form_->OnBlowDone = [this](bool on) {
        if (OnBlowDone)
            OnBlowDone(on);
    };
    form_->OnBlockPoint = [this](int block, int colour, double pressure, double minutes) {
        chart_->AddBlockPoint(block, colour, pressure, minutes);
    };
    // Puts the form's mode into the test directly, without RequestMode, so the chart is not
    // cleared and OnModeChanged is not called.
    form_->OnReapplyMode = [this] { test_.SetMode(form_->FormMode()); };
    form_->OnAlgorithmEnded = [this] {
        ShowState();
        if (OnModeChanged)
            OnModeChanged(*this);
    };
    layout->addWidget(form_, 3);
    // Below this the pressure axis has no room for its labels at 1366×768.
    chart_->setMinimumHeight(250);
    layout->addWidget(chart_, 2);
    pages_->addTab(sheet_, QString());
    SetIcon(iconIdle);
    ShowState();
}

TChannelView::~TChannelView() = default;

void TChannelView::SetIcon(int icon) {
    // The tab is found by its page and not by a stored number, so the icon follows the page if
    // tabs move. -1 means that the page is not in the widget.
    const int index = pages_->indexOf(sheet_);
    if (index >= 0)
        pages_->setTabIcon(index, DeskIcon(icon));
}

void TChannelView::ShowState() {
    const int mode = test_.Mode();
    QString text = mode < 0 ? QString("Состав не предъявлен") : QString::fromStdString(app::ModeName(mode));
    if (test_.Diagnostic && mode >= 0)
        text = "Диагностика: " + text;
    lblMode_->setText(text);
}

void TChannelView::SetJournal(std::function<journal::TVoktDataBase*()> journal) {
    form_->Journal = std::move(journal);
}

// Returns false only when the form refuses the mode. Asking for the mode the form already has
// succeeds at once, with no listener called and nothing cleared.
bool TChannelView::RequestMode(int mode) {
    if (mode == form_->FormMode())
        return true;
    if (mode == app::modBlow && OnBlow)
        OnBlow();
    form_->TrackName = TrackName();
    // A test started straight away still begins with a presented train.
    if (form_->FormMode() == app::modNone && app::IsBusyMode(mode) && mode != app::modPresented)
        form_->SetMode(app::modPresented);
    if (!form_->SetMode(mode)) {
        ShowState();
        return false;
    }
    // isHidden() tells whether the form itself was hidden, even while the whole page is behind
    // another tab, where isVisible() would be false. FormShow therefore runs only when the form
    // goes from hidden to shown, not at each change of mode.
    const bool hidden = form_->isHidden();
    form_->setVisible(form_->FormMode() != app::modNone);
    if (hidden && !form_->isHidden())
        form_->FormShow();
    if (mode == app::modPresented) {
        chart_->Clear();
        points_ = 0;
        SetIcon(iconPresented);
    }
    ShowState();
    if (OnModeChanged)
        OnModeChanged(*this);
    return true;
}

void TChannelView::Begin(int startMode, bool radio) {
    // Radio mode and the saved mark are dropped before the mode request, so neither carries over
    // from the previous train.
    test_.SetRadioMode(false);
    test_.Saved = false;
    RequestMode(startMode);
    // The blocks are bound once the train is on the channel.
    if (radio && form_->FormMode() != app::modNone)
        form_->SetRadioMode(true);
}

void TChannelView::End(bool withSaveQuestion) {
    // Results already stored are not offered for saving a second time.
    form_->AskToSave = withSaveQuestion && !test_.Saved;
    RequestMode(app::modNone);
    // The request can be refused. While the form or the test still has a mode the train has not
    // ended, so the flags and the icon stay and OnTestEnded is not called.
    if (form_->FormMode() != app::modNone || test_.Mode() != app::modNone)
        return;
    test_.Saved = form_->Saved;
    test_.Diagnostic = false;
    ShowState();
    if (OnTestEnded)
        OnTestEnded(*this);
    SetIcon(iconIdle);
}

bool TChannelView::SaveResults() {
    if (!form_->Finish()) {
        ui::ErrorBox(SaveFailedText);
        return false;
    }
    // Set only after Finish succeeds; End reads it and then leaves out the save question.
    test_.Saved = true;
    return true;
}

void TChannelView::StartFeelingSearch() {
    // The search changes mode through RequestMode, so the form can refuse and the search gets that
    // answer back.
    test_.StartSearch([this] { return RequestMode(app::modFeeling); });
    ShowState();
}

void TChannelView::StartNarrowingSearch() {
    test_.StartSearch([this] { return RequestMode(app::modArrow); });
    ShowState();
}

void TChannelView::ClearDiagnostic() {
    test_.Diagnostic = false;
}

void TChannelView::Select(bool on) {
    selected_ = on;
}

void TChannelView::SetTrack(int track) {
    track_ = track;
    // An empty name makes TrackName look it up again for the new track.
    trackName_.clear();
    // -1 means no track; the stand channel's Way is then left as it was.
    if (track == -1)
        return;
    if (stand::TChannel* ch = ovsys::System().Stand->GetChannel(controller_, channel_))
        ch->Way = track;
}

// Finds the name once and keeps it until SetTrack. The controller's direction is used if the
// controller exists, otherwise the page's own; a track without a name in the settings shows its
// number.
QString TChannelView::TrackName() {
    if (trackName_.isEmpty()) {
        const stand::TController* c = ovsys::System().Stand->GetController(controller_);
        const int dir = c ? c->Direction : direction_;
        trackName_ = QString::fromStdString(ovsys::System().Settings->WayName(dir, track_));
        if (trackName_.isEmpty() && track_ != -1)
            trackName_ = QString::number(track_);
    }
    return trackName_;
}

QString TChannelView::TrackCaption() {
    return track_ == -1 ? QString() : "Путь № " + TrackName();
}

void TChannelView::ChannelUpdate() {
    test_.Release();
    stand::TVOKT& stand = *ovsys::System().Stand;
    stand::TChannel* ch = stand.GetChannel(controller_, channel_);
    stand::TController* c = stand.GetController(controller_);
    if (!ch || !c)
        return;
    // The step engine may have moved the mode on by itself.
    const int mode = test_.Mode();
    ShowState();
    const double pressure = ch->PressDevice.Filtered();
    const double feed = c->NmDevice.Filtered();
    const double flow = ch->FlowDevice.Filtered();
    // The unit applies to the text only; the form, the chart and the curve point get the values
    // unconverted.
    const int unit = ovsys::System().Settings->PressureUnit;
    // %2 stands twice because one arg() call fills every place with that number, so both pressures
    // get the same unit name.
    lblValues_->setText(QString("Давление ТМ: %1 %2    Давление НМ: %3 %2    Расход: %4")
                            .arg(QString::fromStdString(app::FormatFixed(app::ToDisplayUnit(unit, pressure), 2)))
                            .arg(QString::fromStdString(app::UnitName(unit)))
                            .arg(QString::fromStdString(app::FormatFixed(app::ToDisplayUnit(unit, feed), 2)))
                            .arg(QString::fromStdString(app::FormatFixed(flow, 0))));
    // Without a running test that has a start tick, the readings are shown but no point is made.
    if (!test_.IsBusy() || test_.BeginTick() < 0)
        return;
    TCurvePoint point;
    // Minutes since the start: 90000 ms gives 1.5. The tick is made signed first, so a start
    // slightly ahead gives a small negative time and not a huge one.
    point.Time = double(int64_t(platform::GetTick64()) - test_.BeginTick()) / 60000.0;
    point.Pressure = pressure;
    point.Feed = feed;
    point.Flow = flow;
    point.Mode = mode;
    // The form comes before the chart because the label it returns belongs to this chart point.
    const QString label = form_->ChannelUpdate(pressure, feed, flow);
    chart_->AddPoint(mode, label, feed, flow, pressure, point.Time);
    ++points_;
    // Odd counts show icon 5 and even ones icon 4, so the tab's icon changes with every point.
    SetIcon(points_ % 2 ? 5 : 4);
    if (OnCurvePoint)
        OnCurvePoint(*this, point);
}

}  // namespace desk
