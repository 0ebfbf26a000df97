/*
 * Runs a guided check of one channel: the user picks a direction and a channel, starts the check,
 * and then sends pressure sequences or a link test to it. TSelfCheck holds the running check and
 * its pressures, while the dialog chooses the target, paces the steps and shows the results.
 * Direction fills the channel list, whose entries carry controller and channel; StartStop hands
 * that pair to the check, and only then do the action buttons work. An action becomes a plan whose
 * steps are played one by one from a single-shot timer. EnableControls must follow every change of
 * the running or busy state, as it alone sets which controls can be used.
 */
#include "servicewin/VoktCheck.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Settings.h"
#include "service/SelfCheck.h"
#include "stand/Channel.h"
#include "stand/Controller.h"
#include "stand/Vokt.h"
#include "ui/MessageBox.h"

namespace servicewin {

TfrmVoktCheck::TfrmVoktCheck(const app::TVoktSettings& settings, stand::TVOKT& stand,
                             std::function<bool(int, int)> hasTrain, QWidget* parent)
    : QDialog(parent), settings_(settings), stand_(stand),
      check_(std::make_unique<service::TSelfCheck>(stand, std::move(hasTrain))) {
    setObjectName("frmVoktCheck");
    setWindowTitle("Проверка системы \"ВОКТ\"");
    auto* left = new QVBoxLayout;
    // Takes the member pointer by reference, so one call creates the button, stores it in its
    // member and places it in the left column. The order of calls is the order on screen.
    const auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(name);
        left->addWidget(b);
    };
    button(btnTesting, "btnTesting", "Опробование");
    button(btnLoad, "btnLoad", "Зарядка");
    button(btnBreak, "btnBreak", "Торможение");
    button(btnFurLought, "btnFurLought", "Отпуск");
    button(btnCheckConnect, "btnCheckConnect", "Передача данных");
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    left->addWidget(line);
    button(btnStartStop, "btnStartStop", "Начать проверку");
    pbLink = new QProgressBar(this);
    pbLink->setObjectName("pbLink");
    // The bar counts seconds: tmrLink adds 1 every 1000 ms, so 60 steps match the 60000 ms given
    // to the link test in CheckConnect.
    pbLink->setMaximum(60);
    pbLink->setValue(0);
    left->addWidget(pbLink);

    auto* right = new QFormLayout;
    cbDirection = new QComboBox(this);
    cbDirection->setObjectName("cbDirection");
    cbChannel = new QComboBox(this);
    cbChannel->setObjectName("cbChannel");
    right->addRow("Направление:", cbDirection);
    right->addRow("Канал:", cbChannel);
    auto* group = new QGroupBox("Давление, МПа", this);
    auto* groupForm = new QFormLayout(group);
    cbPressure = new QComboBox(group);
    cbPressure->setObjectName("cbPressure");
    // The first item added to an empty combo box becomes current by itself, so both pressure boxes
    // have a choice from the start. That is why the message in StartStop asks only for direction
    // and channel.
    cbPressure->addItem("0,5");
    cbStep = new QComboBox(group);
    cbStep->setObjectName("cbStep");
    cbStep->addItem("0,06");
    groupForm->addRow("Зарядное:", cbPressure);
    groupForm->addRow("Ступень торможения:", cbStep);
    right->addRow(group);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setWordWrap(true);
    right->addRow(lblStatus);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    stepTimer_ = new QTimer(this);
    // Single shot, because each step starts the timer again with its own waiting time.
    stepTimer_->setSingleShot(true);
    connect(stepTimer_, &QTimer::timeout, this, [this] {
        if (nextStep_) nextStep_();
    });
    tmrLink = new QTimer(this);
    tmrLink->setInterval(1000);
    connect(tmrLink, &QTimer::timeout, this, [this] { pbLink->setValue(pbLink->value() + 1); });

    connect(cbDirection, &QComboBox::currentIndexChanged, this, [this] { FillChannels(); });
    connect(btnStartStop, &QPushButton::clicked, this, [this] { StartStop(); });
    connect(btnTesting, &QPushButton::clicked, this, [this] { RunAction(service::TCheckAction::Testing); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { RunAction(service::TCheckAction::Load); });
    connect(btnBreak, &QPushButton::clicked, this, [this] { RunAction(service::TCheckAction::Break); });
    connect(btnFurLought, &QPushButton::clicked, this, [this] { RunAction(service::TCheckAction::FurLought); });
    connect(btnCheckConnect, &QPushButton::clicked, this, [this] { CheckConnect(); });
    // Comes last, as both calls use the widgets built above, and EnableControls also asks check_
    // whether it is running.
    FillDirections();
    EnableControls();
}

// Closing the window ends the check: the channels get their activity back.
TfrmVoktCheck::~TfrmVoktCheck() { stand_.LinkTest.OnReport = nullptr; }

void TfrmVoktCheck::FillDirections() {
    // Adding the first item would make it current and fire the signal that fills the channels.
    // Signals stay blocked until the choice is back at -1, so the user has to pick a direction.
    cbDirection->blockSignals(true);
    cbDirection->clear();
    for (int i = 0; i < stand_.DirectionCount(); ++i) {
        // The directions are walked with FirstDirection and then NextDirection, so the first call
        // must come before the others. The value d is kept as item data because it, not the row,
        // is compared with a controller's Direction; an unnamed direction still gets an entry,
        // with empty text.
        const int d = i == 0 ? stand_.FirstDirection() : stand_.NextDirection();
        cbDirection->addItem(QString::fromStdString(settings_.Directions.NameByIndex(d).value_or("")), d);
    }
    cbDirection->setCurrentIndex(-1);
    cbDirection->blockSignals(false);
    // The blocked signal did not reach FillChannels, so channels of an earlier fill are removed
    // here.
    cbChannel->clear();
}

// Numbers the visible channels of the direction from 1 straight across its controllers. If
// controller 0 has three channels with the middle one hidden and controller 1 has two, entries 1
// to 4 stand for (0,0), (0,2), (1,0) and (1,1). The shown number is therefore no channel index;
// the real pair travels in the QPoint, controller as x and channel as y.
void TfrmVoktCheck::FillChannels() {
    cbChannel->clear();
    if (cbDirection->currentIndex() < 0) return;
    const int direction = cbDirection->currentData().toInt();
    int n = 0;
    for (int c = 0; c < stand_.ControllerCount(); ++c) {
        const stand::TController* controller = stand_.GetController(c);
        if (controller->Direction != direction) continue;
        for (int k = 0; k < controller->ChannelCount(); ++k) {
            if (!controller->GetChannel(k)->Visible) continue;
            cbChannel->addItem(QString::number(++n), QPoint(c, k));
        }
    }
    // Undoes the automatic choice of the first entry, so a check can't start on a channel nobody
    // picked.
    cbChannel->setCurrentIndex(-1);
}

// One button does both: what a click means is decided by check_->Running(), not by the caption.
void TfrmVoktCheck::StartStop() {
    if (check_->Running()) {
        check_->End();
        btnStartStop->setText("Начать проверку");
        EnableControls();
        return;
    }
    if (cbChannel->currentIndex() < 0 || cbPressure->currentIndex() < 0 || cbStep->currentIndex() < 0) {
        lblStatus->setText("Выберите направление и канал.");
        return;
    }
    const QPoint entry = cbChannel->currentData().toPoint();
    const std::string refused = check_->Start({entry.x(), entry.y()}, cbPressure->currentText().toStdString(),
                                              cbStep->currentText().toStdString());
    // An empty string means the check has started, and writing it also wipes an earlier message
    // from the label.
    lblStatus->setText(QString::fromStdString(refused));
    if (!refused.empty()) return;
    btnStartStop->setText("Завершить проверку");
    EnableControls();
}

// Each step sets its pressure and waits on a timer; the window stays live.
void TfrmVoktCheck::RunAction(service::TCheckAction action) {
    // One plan at a time: a second would overwrite nextStep_ and share its timer with the first.
    if (!check_->Running() || busy_) return;
    const service::TCheckPlan plan = service::CheckPlan(action, check_->ChargePressure(), check_->BrakePressure());
    busy_ = true;
    EnableControls();
    auto steps = std::make_shared<service::TCheckPlan>(plan);
    auto index = std::make_shared<size_t>(0);
    // Each call carries out one step and arms the timer for the next. With two steps the first
    // runs at once, the second after the first wait, and a third call, after the second wait,
    // finds index 2 equal to the size and finishes. So the closing message waits for the last step
    // too, and a plan without steps finishes on the first call.
    nextStep_ = [this, steps, index] {
        if (*index >= steps->Steps.size()) {
            busy_ = false;
            nextStep_ = nullptr;
            EnableControls();
            if (!steps->Message.empty()) ui::MessageBox(QString::fromStdString(steps->Message), ui::mkInformation, ui::mbOK, "Проверка");
            return;
        }
        const service::TCheckStep& s = steps->Steps[(*index)++];
        check_->SetPressure(s.PressureMpa);
        stepTimer_->start(s.WaitMs);
    };
    // Starts the chain directly; the later calls come from stepTimer_.
    nextStep_();
}

void TfrmVoktCheck::CheckConnect() {
    if (!check_->Running() || cbChannel->currentIndex() < 0) return;
    // The pair is unpacked channel first for StartTest, the other way round from check_->Start,
    // which gets the controller first.
    const QPoint entry = cbChannel->currentData().toPoint();
    pbLink->setValue(0);
    // The report comes on the main thread through the stand.
    stand_.LinkTest.StartTest(entry.y(), entry.x(), [this](int, int, double percent) {
        pbLink->setValue(pbLink->maximum());
        // Stopped before the message box, which runs its own event loop in which the timer would
        // go on ticking.
        tmrLink->stop();
        ui::MessageBox(QString::fromStdString(service::LossText(percent)), ui::mkInformation, ui::mbOK, "Проверка");
    }, 60000);
    tmrLink->start();
}

// The choices are locked while a check runs, so CheckConnect still reads the channel the check was
// started with. btnStartStop is in neither list and stays usable in every state.
void TfrmVoktCheck::EnableControls() {
    const bool running = check_->Running();
    for (QComboBox* box : {cbDirection, cbChannel, cbPressure, cbStep}) box->setEnabled(!running);
    for (QPushButton* b : {btnTesting, btnLoad, btnBreak, btnFurLought, btnCheckConnect})
        b->setEnabled(running && !busy_);
}

}  // namespace servicewin
