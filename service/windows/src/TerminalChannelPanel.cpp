// One channel panel of the service terminal: its readings, the set-point by
// hand, presets and a ramp, the PID and polling switches, the flowmeter
// binding and the calibration frame laid over it.
#include "TerminalParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "servicewin/CalStatus.h"
#include "stand/Vokt.h"
#include "ui/MessageBox.h"
#include "ui/PressRnd.h"

namespace servicewin {

namespace {

// Runs the panel of one channel, which Bind chooses; channel_ is -1 while there is none. The set
// button, the presets and the ramp all meet in SetPressure, which parses the edit fields and
// passes the request to shared_.Link. Polling is switched through TTerminalShared::SwitchActive,
// whether by the user's tick, a preset, a ramp or a calibration. One timer steps the ramp and
// another polls a flowmeter binding until it ends.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QLineEdit* e) { return e->text().trimmed().toStdString(); }

// Puts the caption at col and the edit at col + 1; text is only the initial value.
QLineEdit* Field(QGridLayout* grid, QWidget* parent, const char* caption, const char* text, int row, int col) {
    auto* label = new QLabel(caption, parent);
    auto* edit = new QLineEdit(text, parent);
    edit->setMaximumWidth(40);
    label->setBuddy(edit);
    grid->addWidget(label, row, col);
    grid->addWidget(edit, row, col + 1);
    return edit;
}

}  // namespace

int TTerminalShared::Unit() const { return Settings.PressureUnit; }

// Returns false only for a channel the stand does not have, and then neither the link nor the
// callback is touched. The optional callback runs after the link has been told.
bool TTerminalShared::SwitchActive(int controller, int channel, bool on) {
    if (!Stand.GetChannel(controller, channel)) return false;
    Link.SetActive(controller, channel, on);
    if (ActiveSwitched) ActiveSwitched(controller, channel);
    return true;
}

TChannelPanel::TChannelPanel(TTerminalShared& shared, int number, QWidget* parent)
    : QGroupBox(QString("Канал %1").arg(number), parent), shared_(shared) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);
    lvValues = new QTableWidget(service::PanelRowCount, 2, this);
    lvValues->setAccessibleName(QString("Показания канала %1").arg(number));
    lvValues->horizontalHeader()->hide();
    lvValues->verticalHeader()->hide();
    lvValues->verticalHeader()->setDefaultSectionSize(18);
    lvValues->horizontalHeader()->setStretchLastSection(true);
    lvValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvValues->setColumnWidth(0, 74);
    // Matches the section size of 18 for each row plus 4 to spare. With both scroll bars off, a
    // row that does not fit could not be scrolled to by a bar.
    lvValues->setMinimumHeight(18 * service::PanelRowCount + 4);
    lvValues->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvValues->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvValues->setMinimumWidth(150);
    // All cells get items up front, because ShowCaptions and ShowValues set text without a null
    // check.
    for (int r = 0; r < service::PanelRowCount; ++r) {
        lvValues->setItem(r, 0, new QTableWidgetItem);
        lvValues->setItem(r, 1, new QTableWidgetItem);
    }
    ShowCaptions(true);
    grid->addWidget(lvValues, 0, 0, 1, 4);

    cbWork = new QCheckBox("Работать с каналом", this);
    cbPid = new QCheckBox("ПИД", this);
    grid->addWidget(cbWork, 1, 0, 1, 4);
    edUp = Field(grid, this, "Up", "0,3", 2, 0);
    edDown = Field(grid, this, "Down", "0,3", 2, 2);
    edPress = Field(grid, this, "Press", "0,0", 3, 0);
    cbStart = new QCheckBox("Start", this);
    grid->addWidget(cbStart, 3, 2);
    grid->addWidget(cbPid, 3, 3);
    edMin = Field(grid, this, "Min", "1,0", 4, 0);
    edMax = Field(grid, this, "Max", "6,0", 4, 2);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(1);
    // The digits are placeholders; ApplyUnit replaces them with pressures at the end of the
    // constructor.
    for (int i = 0; i < 7; ++i) {
        btnPresets[i] = new QPushButton(QString::number(i), this);
        btnPresets[i]->setMinimumWidth(18);
        // Ignoring the width hint lets the seven buttons share the narrow panel evenly.
        btnPresets[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        presets->addWidget(btnPresets[i]);
        connect(btnPresets[i], &QPushButton::clicked, this, [this, i] { Preset(i); });
    }
    grid->addLayout(presets, 5, 0, 1, 4);
    int row = 6;
    // Creates each button through a pointer to its member, in grid rows 6 to 9.
    for (auto [b, caption] : {std::pair{&btnSet, "Установить давление"}, {&btnAverage, "Усреднённое давление"},
                              {&btnBindFlow, "Привязать расходомер"}, {&btnCal, "Автокалибровка"}}) {
        *b = new QPushButton(caption, this);
        grid->addWidget(*b, row++, 0, 1, 4);
    }

    rampTimer_ = new QTimer(this);
    bindTimer_ = new QTimer(this);
    bindTimer_->setInterval(50);
    // Clicking the readings chooses the channel; nothing happens while no channel is bound.
    connect(lvValues, &QTableWidget::cellClicked, this, [this] {
        if (OnChoose && channel_ >= 0) OnChoose(controller_, channel_);
    });
    connect(btnSet, &QPushButton::clicked, this, [this] { SetPressure(); });
    connect(btnAverage, &QPushButton::clicked, this, [this] { Average(); });
    connect(btnBindFlow, &QPushButton::clicked, this, [this] { BindFlowmeters(); });
    connect(btnCal, &QPushButton::clicked, this, [this] { Calibrate(); });
    // The clicked signal comes from the user only, not from setChecked. So StopRamp, Bind and
    // ShowActive can change ticks without re-entering these handlers, and code that ticks cbWork
    // has to call SwitchWork itself.
    connect(cbStart, &QCheckBox::clicked, this, [this](bool on) { StartRamp(on); });
    connect(cbPid, &QCheckBox::clicked, this, [this](bool on) { SwitchPid(on); });
    connect(cbWork, &QCheckBox::clicked, this, [this](bool on) { SwitchWork(on); });
    connect(rampTimer_, &QTimer::timeout, this, [this] { RampTick(); });
    connect(bindTimer_, &QTimer::timeout, this, [this] {
        std::vector<std::string> log;
        // The lines of the final poll are logged before the timer stops, so the end of the binding
        // is reported too.
        const bool more = binding_ && binding_->Poll(platform::GetTick64(), log);
        for (const std::string& line : log) shared_.Log(Q(line));
        if (!more) bindTimer_->stop();
    });
    // Must come after the presets and the Min and Max fields exist, as it writes to all of them.
    ApplyUnit();
}

// Attaches the panel to a channel and loads the ticks from its state. For a channel the stand does
// not have, the panel is hidden and channel_ becomes -1.
void TChannelPanel::Bind(int controller, int channel) {
    controller_ = controller;
    const stand::TChannel* ch = shared_.Stand.GetChannel(controller, channel);
    channel_ = ch ? channel : -1;
    setVisible(ch != nullptr);
    if (!ch) {
        cbWork->setChecked(false);
        cbPid->setChecked(false);
        cbStart->setChecked(false);
        return;
    }
    cbWork->setChecked(ch->Active);
    // The tick needs both flags, the same two that SwitchPid sets together.
    cbPid->setChecked(ch->Pid.Enable && ch->Pid.RunEnable);
    const stand::TController* c = shared_.Stand.GetController(controller);
    // Binding flowmeters is offered only on five-channel controllers.
    btnBindFlow->setVisible(c && c->FiveChannel);
}

void TChannelPanel::ShowCaptions(bool pidView) {
    const service::TPanelRows captions = service::PanelCaptions(pidView);
    for (int r = 0; r < service::PanelRowCount; ++r) lvValues->item(r, 0)->setText(Q(captions[r]));
}

// Setting these texts raises itemChanged, which is how an open averaging dialog gets its samples.
void TChannelPanel::ShowValues(const service::TPanelView& view) {
    const service::TPanelRows rows =
        service::PanelValues(shared_.Stand, controller_, channel_, view, platform::GetTick64());
    for (int r = 0; r < service::PanelRowCount; ++r) lvValues->item(r, 1)->setText(Q(rows[r]));
}

// Called again after a change of unit, this relabels the presets and overwrites Min and Max with
// captions 1 and 6, whatever the user had typed. At least seven captions are needed.
void TChannelPanel::ApplyUnit() {
    const std::vector<std::string> captions = service::PresetCaptions(shared_.Unit());
    for (int i = 0; i < 7; ++i) btnPresets[i]->setText(Q(captions[i]));
    edMin->setText(Q(captions[1]));
    edMax->setText(Q(captions[6]));
}

// Returns true only when a request went to the link. Preset, StartRamp and RampTick rely on this
// to go no further after a missing channel or a rejected input.
bool TChannelPanel::SetPressure() {
    stand::TChannel* ch = shared_.Stand.GetChannel(controller_, channel_);
    if (!ch) return false;
    const service::TSetPressure set = service::ParseSetPressure(shared_.Unit(), S(edPress), S(edUp), S(edDown));
    if (!set.Error.empty()) {
        ui::MessageBox(Q(set.Error), ui::mkWarning, ui::mbOK);
        return false;
    }
    // The correlator is on exactly when the callback does not ask to ignore it; without a callback
    // it keeps its setting.
    if (IgnoreItv) ch->Regulator.Correlator.Enabled = !IgnoreItv();
    shared_.Link.SetTarget(controller_, channel_, set.Request);
    return true;
}

// The button's caption is itself the input, so it must stay in a form that ParseSetPressure
// accepts. Polling is switched on only once the pressure has been taken.
void TChannelPanel::Preset(int i) {
    edPress->setText(btnPresets[i]->text());
    if (!SetPressure()) return;
    cbWork->setChecked(true);
    SwitchWork(true);
}

void TChannelPanel::StartRamp(bool on) {
    if (!on) {
        StopRamp();
        return;
    }
    const std::optional<double> min = app::TryParseFloat(S(edMin));
    const std::optional<double> max = app::TryParseFloat(S(edMax));
    // Equal limits are refused as well: 1 and 6 pass, 6 and 6 do not.
    if (!min || !max || !(*max > *min)) {
        cbStart->setChecked(false);
        ui::MessageBox(service::BadRampText, ui::mkWarning, ui::mbOK);
        return;
    }
    cbWork->setChecked(true);
    SwitchWork(true);
    // The ramp begins at the minimum, sent at once; the first step follows one task period later.
    edPress->setText(edMin->text());
    if (!SetPressure()) {
        cbStart->setChecked(false);
        return;
    }
    rampTimer_->start(shared_.TaskSeconds() * 1000);
}

void TChannelPanel::StopRamp() {
    rampTimer_->stop();
    cbStart->setChecked(false);
}

// Makes one step of the ramp. All five fields are read anew each time, so edits during a ramp take
// effect at the next tick.
void TChannelPanel::RampTick() {
    const std::optional<double> press = app::TryParseFloat(S(edPress));
    const std::optional<double> min = app::TryParseFloat(S(edMin));
    const std::optional<double> max = app::TryParseFloat(S(edMax));
    const std::optional<double> up = app::TryParseFloat(S(edUp));
    const std::optional<double> down = app::TryParseFloat(S(edDown));
    if (!press || !min || !max || !up || !down) {
        // Stopped before the message is shown, since the timer could otherwise fire again while
        // the box is open.
        StopRamp();
        ui::MessageBox("Не корректные данные", ui::mkWarning, ui::mbOK);
        return;
    }
    const service::TRampStep step = service::RampTick(*press, *min, *max, *up, *down, shared_.RampUp);
    // The Press field holds the ramp's position: the next tick parses this text, so the rounding
    // to two decimals carries over into the next step.
    edPress->setText(Q(app::FormatFixed(step.Press, 2)));
    // A hold lasts WaitSeconds and an ordinary step TaskSeconds, so 5 seconds give an interval of
    // 5000 ms.
    rampTimer_->setInterval((step.Hold ? shared_.WaitSeconds() : shared_.TaskSeconds()) * 1000);
    if (!SetPressure()) StopRamp();
}

void TChannelPanel::SwitchPid(bool on) {
    stand::TChannel* ch = shared_.Stand.GetChannel(controller_, channel_);
    if (!ch) {
        cbPid->setChecked(false);
        return;
    }
    ch->Pid.Enable = on;
    ch->Pid.RunEnable = on;
    // The base starts from the present filtered pressure but never below 0.001: a reading of 0
    // gives 0.001, and 2.5 stays 2.5.
    ch->Pid.SetBase(std::max(ch->PressDevice.Filtered(), 0.001));
}

// Callers tick the box first; this takes the tick back if the channel does not exist.
void TChannelPanel::SwitchWork(bool on) {
    if (!shared_.SwitchActive(controller_, channel_, on)) cbWork->setChecked(false);
}

// Only brings the tick in line with the channel's state; nothing is sent.
void TChannelPanel::ShowActive() {
    if (const stand::TChannel* ch = shared_.Stand.GetChannel(controller_, channel_)) cbWork->setChecked(ch->Active);
}

void TChannelPanel::Average() {
    if (!shared_.Stand.GetChannel(controller_, channel_)) return;
    // The interval is 0 while the dialog is open, and a fixed 900 is set afterwards, not the value
    // found here. Since exec() returns only when the dialog closes, the later lines run after
    // averaging.
    shared_.Stand.SetNotifyInterval(0);
    ui::TfrmPressRnd dialog(this);
    // Averages over 10 seconds unless a callback supplies another length.
    dialog.StartAveraging(AverageSeconds ? AverageSeconds() : 10.0, controller_, channel_);
    // The dialog takes the shown pressure from the channel's updates.
    const auto feed = connect(lvValues, &QTableWidget::itemChanged, &dialog, [&](QTableWidgetItem* item) {
        // Only the value cell of row 6 is taken as the pressure, so this number must follow any
        // change in the row order of PanelValues. Text that is not a number gives no sample.
        if (item->row() != 6 || item->column() != 1) return;
        if (const auto v = app::TryParseFloat(item->text().toStdString())) dialog.AddSample(controller_, channel_, *v);
    });
    dialog.exec();
    disconnect(feed);
    shared_.Stand.SetNotifyInterval(900);
}

void TChannelPanel::BindFlowmeters() {
    stand::TController* c = shared_.Stand.GetController(controller_);
    stand::TChannel* ch = shared_.Stand.GetChannel(controller_, channel_);
    // An active timer means a binding is under way; leaving here keeps binding_ from being
    // replaced in the middle of it.
    if (!c || !ch || bindTimer_->isActive()) return;
    // The last argument numbers the channel from 1 to 5 within its group of five: channel 0 gives
    // 1, channel 4 gives 5 and channel 7 gives 3.
    binding_ = std::make_unique<service::TFlowmeterBinding>(*c, *ch, channel_ % 5 + 1);
    binding_->Start(platform::GetTick64());
    bindTimer_->start();
}

// A frame that was created but is now hidden does not count as calibrating.
bool TChannelPanel::Calibrating() const { return cal_ && cal_->isVisible(); }

// The frame covers the panel until it is closed; pressing again brings it back.
void TChannelPanel::Calibrate() {
    if (!shared_.Stand.GetChannel(controller_, channel_)) return;
    // The run advances on the channel's updates: an unpolled channel would never start.
    cbWork->setChecked(true);
    SwitchWork(true);
    // The frame is created on the first press and kept, so a later press shows the same one.
    if (!cal_) cal_ = new TcalStatus(shared_.Stand, controller_, channel_, shared_.ConfigPath, this);
    // Set at every press, so the frame fits the panel's present size; raise() then puts it above
    // the other widgets.
    cal_->setGeometry(rect());
    cal_->show();
    cal_->raise();
}

}  // namespace servicewin
