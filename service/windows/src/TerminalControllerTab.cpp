// A controller tab of the service terminal: the header with the link
// counters and options, the VEX threshold and the flowmeter read, and five
// channel panels.
#include "TerminalParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "stand/Vokt.h"

namespace servicewin {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Takes two grid columns, the caption at col and the number at col + 1, and returns the number's
// label for later updates. The next counter in the same row must therefore start at col + 2: the
// calls below use 1 and 3 because column 0 holds the port and the address.
QLabel* Counter(QGridLayout* grid, QWidget* parent, const char* caption, int row, int col) {
    auto* label = new QLabel(caption, parent);
    auto* value = new QLabel("0", parent);
    value->setAccessibleName(caption);
    value->setMinimumWidth(60);
    grid->addWidget(label, row, col);
    grid->addWidget(value, row, col + 1);
    return value;
}

}  // namespace

// The controller may be missing from the stand: c is then null, port and address show 0, and the
// flowmeter button stays hidden. The group says which five of the controller's channels this tab
// covers. The tab keeps a reference to the shared state, which must outlive it.
TControllerTab::TControllerTab(TTerminalShared& shared, int controller, int group, QWidget* parent)
    : QWidget(parent), shared_(shared), controller_(controller) {
    const stand::TController* c = shared_.Stand.GetController(controller);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* header = new QHBoxLayout;
    auto* counters = new QGridLayout;
    counters->setHorizontalSpacing(6);
    counters->setVerticalSpacing(2);
    counters->addWidget(new QLabel(QString("№ порта: %1").arg(c ? c->ComPort : 0), this), 0, 0);
    counters->addWidget(new QLabel(QString("Адрес: %1").arg(c ? c->Adress : 0), this), 1, 0);
    lblRequests = Counter(counters, this, "Кол-во запросов", 0, 1);
    lblErrors = Counter(counters, this, "Кол-во ошибок", 1, 1);
    lblLastError = Counter(counters, this, "Посл. ошибка", 0, 3);
    lblRate = Counter(counters, this, "Частота запросов, Гц", 1, 3);
    auto* averageLabel = new QLabel("Время усреднения давления, с", this);
    edAverage = new QLineEdit("10", this);
    edAverage->setMaximumWidth(44);
    averageLabel->setBuddy(edAverage);
    counters->addWidget(averageLabel, 2, 0, 1, 3);
    counters->addWidget(edAverage, 2, 3);
    header->addLayout(counters);

    auto* options = new QGridLayout;
    options->setVerticalSpacing(2);
    cbNoKrt = new QCheckBox("Не учитывать кал-ку КРТ", this);
    cbFilter = new QCheckBox("Фильтровать", this);
    cbFilter->setChecked(true);
    cbNoItv = new QCheckBox("Не учитывать кал-ку ИТВ", this);
    cbPidView = new QCheckBox("ПИД/Расх", this);
    cbPidView->setChecked(true);
    options->addWidget(cbNoKrt, 0, 0);
    options->addWidget(cbNoItv, 1, 0);
    options->addWidget(cbFilter, 0, 1);
    options->addWidget(cbPidView, 1, 1);
    header->addLayout(options);

    auto* buttons = new QGridLayout;
    buttons->setVerticalSpacing(2);
    btnRashReset = new QPushButton("Pacx. сброс", this);
    btnReadFlow = new QPushButton("Считать привязанные расходомеры", this);
    btnReadFlow->setVisible(c && c->FiveChannel);
    buttons->addWidget(btnRashReset, 0, 0, 1, 3);
    buttons->addWidget(btnReadFlow, 1, 0, 1, 3);
    auto* vexLabel = new QLabel("Порог VEX(атм)", this);
    edVex = new QLineEdit(this);
    edVex->setMaximumWidth(52);
    vexLabel->setBuddy(edVex);
    btnVex = new QPushButton("задать", this);
    buttons->addWidget(vexLabel, 2, 0);
    buttons->addWidget(edVex, 2, 1);
    buttons->addWidget(btnVex, 2, 2);
    header->addLayout(buttons);
    header->addStretch(1);
    layout->addLayout(header);

    auto* row = new QHBoxLayout;
    for (int k = 0; k < 5; ++k) {
        panels[k] = new TChannelPanel(shared_, k + 1, this);
        // These two callbacks read the widgets at each call, so a changed option or averaging time
        // applies at once, without binding the panel again.
        panels[k]->IgnoreItv = [this] { return cbNoItv->isChecked(); };
        panels[k]->AverageSeconds = [this] { return app::ParseFloat(edAverage->text().toStdString(), 10.0); };
        // Channels run on from tab to tab while the panels on each tab are numbered 1 to 5: group
        // 0 binds channels 0 to 4, group 1 binds 5 to 9, so panel 3 of group 1 holds channel 7.
        panels[k]->Bind(controller, 5 * group + k);
        // Choose is looked up at the click, not here, so the owner may set it after the tab is
        // built; until then a click does nothing.
        panels[k]->OnChoose = [&shared](int c, int ch) {
            if (shared.Choose) shared.Choose(c, ch);
        };
        row->addWidget(panels[k], 1);
    }
    layout->addLayout(row, 1);

    // Only prepared here: SetVex and ReadFlowmeters start the timer once a command is queued, and
    // PollCommand stops it when the outcome is in.
    commandTimer_ = new QTimer(this);
    commandTimer_->setInterval(50);
    connect(commandTimer_, &QTimer::timeout, this, [this] { PollCommand(); });
    connect(btnVex, &QPushButton::clicked, this, [this] { SetVex(); });
    connect(btnReadFlow, &QPushButton::clicked, this, [this] { ReadFlowmeters(); });
    connect(btnRashReset, &QPushButton::clicked, this, [this] { ResetRash(); });
    // The signal is clicked, not toggled, so only the user's own click resets the counters and
    // changes what the stand reads; a setChecked from code would do neither.
    connect(cbPidView, &QCheckBox::clicked, this, [this](bool on) {
        ResetRash();
        // The status byte feeds the flow counters, which only the "Расх" view shows.
        shared_.Stand.SetReadStatus(!on);
        for (TChannelPanel* p : panels) p->ShowCaptions(on);
    });
    // Gives the flow counters a starting time before the first reset, since ChannelUpdated passes
    // rashSince_ to the panels from the first update on.
    rashSince_ = platform::GetTick64();
}

// The counters and their starting time must be reset together: figures counted since one moment
// and timed from another would not match.
void TControllerTab::ResetRash() {
    shared_.Stand.ResetRashTests();
    rashSince_ = platform::GetTick64();
}

// Updates reach the tab for other controllers too, and for channels of this controller that belong
// to another group. Both are dropped before anything is counted, so the header sums up only the
// channels bound to these five panels.
void TControllerTab::ChannelUpdated(int controller, int channel) {
    if (controller != controller_) return;
    stand::TChannel* ch = shared_.Stand.GetChannel(controller, channel);
    if (!ch) return;
    TChannelPanel* panel = nullptr;
    for (TChannelPanel* p : panels)
        if (p->Channel() == channel) panel = p;
    if (!panel) return;
    // One set of counters serves the whole tab: each update of any of its channels goes into the
    // same totals, and the last error shown may come from any of them.
    counters_.Update(ch->PressDevice.LastValue, ch->LastLinkError);
    lblRequests->setText(QString::number(counters_.Requests));
    lblErrors->setText(QString::number(counters_.Errors));
    lblLastError->setText(Q(counters_.LastError));
    // A calibration run needs the raw reading: the option waits until it ends.
    if (!panel->Calibrating()) ch->PressDevice.Correlator.Enabled = !cbNoKrt->isChecked();
    // The options are gathered afresh for each update, so a changed filter box shows in a panel
    // when its channel next reports.
    service::TPanelView view;
    view.Unit = shared_.Unit();
    view.Filtered = cbFilter->isChecked();
    view.PidView = cbPidView->isChecked();
    view.RashSince = rashSince_;
    panel->ShowValues(view);
    // The diagnostics switch channels too: the box shows what is polled.
    panel->ShowActive();
    // The rate belongs to the controller's device, not to a channel, so it is refreshed only by
    // the update of the channel now active there.
    if (shared_.Stand.ActiveChannel(controller) == channel) {
        if (const stand::TController* c = shared_.Stand.GetController(controller))
            lblRate->setText(Q(app::FormatFixed(c->NmDevice.Rate, 1)));
    }
}

void TControllerTab::ShowActive(int controller, int channel) {
    if (controller != controller_) return;
    for (TChannelPanel* p : panels)
        if (p->Channel() == channel) p->ShowActive();
}

void TControllerTab::StopRamps() {
    for (TChannelPanel* p : panels) p->StopRamp();
}

void TControllerTab::ApplyUnit() {
    for (TChannelPanel* p : panels) p->ApplyUnit();
}

// The text is checked first, so unusable input is logged even while another command is still
// waiting. The remaining refusals are silent.
void TControllerTab::SetVex() {
    stand::TController* c = shared_.Stand.GetController(controller_);
    const std::optional<double> threshold = service::ParseThreshold(edVex->text().trimmed().toStdString());
    if (!threshold) {
        shared_.Log("Нет Данных");
        return;
    }
    // The command data is built from channel 0, so a controller without channels has to be turned
    // away here. The Waiting check keeps one command at a time, because wait_ and onOutcome_ are
    // shared with ReadFlowmeters and a second command would replace the handler of the first.
    if (!c || c->ChannelCount() == 0 || wait_.Waiting()) return;
    wait_.Queue(*c, service::cmdVexThreshold, service::VexThresholdData(*c->GetChannel(0), *threshold),
                platform::GetTick64(), service::ShortWaitMs);
    // The threshold is captured by value: the field can be edited before the answer comes, and the
    // log must name the value that was sent.
    onOutcome_ = [this, value = *threshold](const service::TCommandOutcome& outcome) {
        shared_.Log(Q(service::VexThresholdText(value, outcome)));
    };
    commandTimer_->start();
}

// Follows the same path as SetVex, but with no data to send; the outcome can give several log
// lines.
void TControllerTab::ReadFlowmeters() {
    stand::TController* c = shared_.Stand.GetController(controller_);
    if (!c || wait_.Waiting()) return;
    // Queue and Poll must be given time from the same clock, here platform::GetTick64, for the
    // wait to be measured properly.
    wait_.Queue(*c, service::cmdReadFlowmeters, {}, platform::GetTick64(), service::ShortWaitMs);
    onOutcome_ = [this](const service::TCommandOutcome& outcome) {
        for (const std::string& line : service::FlowmeterLines(outcome)) shared_.Log(Q(line));
    };
    commandTimer_->start();
}

// Runs every 50 ms while a command is out. An empty result means it is still waiting, so the timer
// goes on; otherwise the timer stops and the handler stored by the sender gets the outcome once.
void TControllerTab::PollCommand() {
    const std::optional<service::TCommandOutcome> outcome = wait_.Poll(platform::GetTick64());
    if (!outcome) return;
    commandTimer_->stop();
    if (onOutcome_) onOutcome_(*outcome);
}

}  // namespace servicewin
