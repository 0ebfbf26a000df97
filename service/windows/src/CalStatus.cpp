/*
 * Lets the user choose set-points, runs a calibration on one channel and shows its progress. A
 * click on the calibrate button locks the inputs and starts the run; from then on the stand's
 * channel updates drive it through ChannelUpdated, which also notices its end and returns the
 * frame to idle. The calibration object exists only if the channel was found, so each handler
 * checks it first. The frame is subscribed to the stand from the end of its constructor until its
 * destructor.
 */
#include "servicewin/CalStatus.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "platform/Clock.h"
#include "platform/Ini.h"
#include "service/Calibration.h"
#include "stand/Vokt.h"
#include "ui/MessageBox.h"

namespace servicewin {

namespace {

// The stand calls back through a plain function and an owner pointer; the same pair is needed
// again to unsubscribe.
bool OnUpdate(void* owner, int controller, int channel) {
    static_cast<TcalStatus*>(owner)->ChannelUpdated(controller, channel);
    return true;
}

}  // namespace

TcalStatus::TcalStatus(stand::TVOKT& stand, int controller, int channel, std::string configPath, QWidget* parent)
    : QFrame(parent), stand_(stand), controller_(controller), channel_(channel), configPath_(std::move(configPath)) {
    setObjectName(QString("Cal%1_%2").arg(controller).arg(channel));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    // Shown ticked and locked as a reminder that the run starts at zero; no member keeps it, since
    // its state is never read.
    auto* zero = new QCheckBox("0 (не калибруется)", this);
    zero->setChecked(true);
    zero->setEnabled(false);
    cbLoad = new QCheckBox("зарядное давление", this);
    cbLoad->setChecked(true);
    cbBraking = new QCheckBox("ступень торможения", this);
    cbBlow = new QCheckBox("продувка", this);
    cbBlow->setChecked(true);
    cbZeroEnd = new QCheckBox("0(не калибруется)", this);
    cbZeroEnd->setChecked(true);
    int row = 0;
    for (QCheckBox* box : {zero, cbLoad, cbBraking, cbBlow, cbZeroEnd}) grid->addWidget(box, row++, 0, 1, 2);
    grid->addWidget(new QLabel("Порог расхода", this), row, 0);
    edFlow = new QLineEdit("200", this);
    edFlow->setObjectName("edFlow");
    grid->addWidget(edFlow, row++, 1);
    // Takes the member pointer by reference, so one call creates the button, stores it and moves
    // to the next grid row.
    const auto button = [&](QPushButton*& b, const char* caption) {
        b = new QPushButton(caption, this);
        grid->addWidget(b, row++, 0, 1, 2);
    };
    button(btnLoadCal, "Загрузить калибровку");
    button(btnCalibrate, "Калибровать");
    button(btnStop, "Стоп");
    button(btnSave, "Сохранить");
    button(btnClose, "Закрыть");
    pbPoints = new QProgressBar(this);
    pbState = new QProgressBar(this);
    grid->addWidget(pbPoints, row++, 0, 1, 2);
    grid->addWidget(pbState, row++, 0, 1, 2);

    target_ = stand_.GetChannel(controller, channel);
    // With no such channel cal_ stays null: the frame still opens, but it cannot calibrate, load
    // or save.
    if (target_) cal_ = std::make_unique<service::TCalibration>(*target_);
    btnCalibrate->setEnabled(target_ != nullptr);
    // Nothing to save yet; ChannelUpdated enables it once a run leaves an unsaved curve.
    btnSave->setEnabled(false);
    if (!target_) ui::MessageBox("Что-то пошло не так", ui::mkError, ui::mbOK);
    connect(btnCalibrate, &QPushButton::clicked, this, [this] { Calibrate(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { Stop(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnLoadCal, &QPushButton::clicked, this, [this] {
        // The ini file is opened anew at each click, so the curve comes from the file as it stands
        // then.
        if (cal_) cal_->LoadSaved(platform::TIniFile(configPath_), controller_, channel_);
    });
    connect(btnClose, &QPushButton::clicked, this, [this] { CloseFrame(); });
    // Subscribed only now, when the bars and the calibration that an update touches are in place.
    stand_.AddChannelSubscriber(&OnUpdate, this);
    ShowIdle();
}

TcalStatus::~TcalStatus() {
    // Unsubscribed first, so that no update reaches a frame being torn down.
    stand_.RemoveChannelSubscriber(&OnUpdate, this);
    // A frame closed mid-run lets the pipe down rather than leave it set; an
    // idle one leaves the set-point to whoever set it.
    if (cal_ && cal_->Running()) cal_->Stop();
}

// Returns the frame to the state between runs. The save button is left alone, because its state
// depends on the result and not on being idle.
void TcalStatus::ShowIdle() {
    pbPoints->hide();
    pbState->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{cbLoad, cbBraking, cbBlow, cbZeroEnd, edFlow})
        w->setEnabled(true);
    btnCalibrate->setEnabled(cal_ != nullptr);
}

void TcalStatus::Calibrate() {
    // A second start would restart a run in progress.
    if (!cal_ || cal_->Running()) return;
    bool ok = false;
    // Empty text, a fraction or a number too large for int clears ok; zero passes.
    const int threshold = edFlow->text().trimmed().toInt(&ok);
    if (!ok || threshold < 0) {
        ui::MessageBox("Порог расхода должен быть целым числом", ui::mkWarning, ui::mbOK);
        return;
    }
    service::TCalibrationChoice choice;
    choice.Load = cbLoad->isChecked();
    choice.Braking = cbBraking->isChecked();
    choice.Blow = cbBlow->isChecked();
    choice.ZeroAtEnd = cbZeroEnd->isChecked();
    choice.FlowThreshold = threshold;
    // Locked for the whole run, so the frame keeps showing the choices the run was started with.
    for (QWidget* w : std::initializer_list<QWidget*>{cbLoad, cbBraking, cbBlow, cbZeroEnd, edFlow, btnCalibrate, btnSave})
        w->setEnabled(false);
    cal_->Start(choice, platform::GetTick64());
    pbPoints->setValue(0);
    pbState->setValue(0);
    pbPoints->show();
    pbState->show();
}

void TcalStatus::ChannelUpdated(int controller, int channel) {
    // The stand reports every channel to every subscriber; only this frame's channel may advance
    // the run.
    if (!cal_ || !cal_->Running() || controller != controller_ || channel != channel_) return;
    const uint64_t now = platform::GetTick64();
    cal_->OnChannelUpdate(now);
    pbPoints->setValue(cal_->OverallPercent());
    pbState->setValue(cal_->StatePercent(now));
    // OnChannelUpdate may have ended the run. What follows is therefore reached once per run, on
    // the update that finished it.
    if (cal_->Running()) return;
    ShowIdle();
    btnSave->setEnabled(cal_->Unsaved());
    // An empty text means a curve was fitted; it is passed on with Finished in either case.
    const QString error = QString::fromStdString(cal_->Error());
    if (!error.isEmpty()) ui::MessageBox(error, ui::mkError, ui::mbOK);
    emit Finished(error);
}

// Stopping by hand shows the idle frame at once and emits no Finished.
void TcalStatus::Stop() {
    if (!cal_) return;
    cal_->Stop();
    ShowIdle();
}

bool TcalStatus::Save() {
    if (!cal_) return false;
    platform::TIniFile ini(configPath_);
    if (!cal_->Save(ini, controller_, channel_)) {
        // The save button stays enabled after a failure, so the user can try again.
        ui::MessageBox(QString::fromStdString(cal_->Error()), ui::mkError, ui::mbOK);
        return false;
    }
    btnSave->setEnabled(false);
    return true;
}

void TcalStatus::CloseFrame() {
    // The question is asked only when a fitted curve would be lost; answering no discards it.
    if (cal_ && cal_->Unsaved() &&
        ui::MessageBox("Каллибровка не сохранена. Сохранить?", ui::mkConfirmation, ui::mbYes | ui::mbNo) == ui::mrYes)
        Save();
    // Deferred because this runs inside a click of the frame's own button, which must outlive its
    // signal. The destructor then stops a run still going.
    deleteLater();
}

}  // namespace servicewin
