#pragma once
// The parts of the service terminal: the state they share, a channel panel,
// a controller tab of five panels, "Пример работы" with its stability
// figures, the portable blocks page and the controller setup page.
#include <QGroupBox>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "service/BlockCommands.h"
#include "service/TerminalCommands.h"
#include "service/TerminalCounters.h"
#include "service/TerminalExample.h"
#include "service/TerminalPanel.h"
#include "service/TerminalRules.h"
#include "servicewin/CalStatus.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace algo { class TDiagnosticInfo; }
namespace app { class TVoktSettings; }
namespace stand { class TChannel; class TVOKT; }

namespace servicewin {

struct TTerminalShared {
    TTerminalShared(const app::TVoktSettings& settings, stand::TVOKT& stand, std::string configPath,
                    double basePressure, std::function<bool(int, int)> hasTrain)
        : Settings(settings), Stand(stand), ConfigPath(std::move(configPath)),
          Link(stand, basePressure, std::move(hasTrain)) {}

    const app::TVoktSettings& Settings;
    stand::TVOKT& Stand;
    std::string ConfigPath;
    service::TTerminalLink Link;
    // One direction for every ramp on the page.
    bool RampUp = true;
    std::function<int()> TaskSeconds;
    std::function<int()> WaitSeconds;
    std::function<void(const QString&)> Log;
    // A channel chosen for "Пример работы".
    std::function<void(int, int)> Choose;
    // Told after SwitchActive, so every "Работать с каналом" shows the change.
    std::function<void(int, int)> ActiveSwitched;
    int Unit() const;
    // "Работать с каналом" sits on the channel's panel and on the setup page:
    // both switch through here. False when there is no such channel.
    bool SwitchActive(int controller, int channel, bool on);
};

class TChannelPanel : public QGroupBox {
public:
    TChannelPanel(TTerminalShared& shared, int number, QWidget* parent);

    // channel -1: no channel here; the panel hides and its options clear.
    void Bind(int controller, int channel);
    void ShowValues(const service::TPanelView& view);
    void ShowCaptions(bool pidView);
    void ApplyUnit();
    void StopRamp();
    // "Работать с каналом" follows the channel's Active flag.
    void ShowActive();
    int Controller() const { return controller_; }
    int Channel() const { return channel_; }
    // A calibration frame is open over the panel.
    bool Calibrating() const;
    TcalStatus* CalFrame() const { return cal_; }

    QTableWidget* lvValues = nullptr;
    QCheckBox* cbWork = nullptr;   // "Работать с каналом"
    QCheckBox* cbPid = nullptr;    // "ПИД"
    QCheckBox* cbStart = nullptr;  // "Start": the ramp
    QLineEdit* edUp = nullptr;
    QLineEdit* edDown = nullptr;
    QLineEdit* edPress = nullptr;
    QLineEdit* edMin = nullptr;
    QLineEdit* edMax = nullptr;
    std::array<QPushButton*, 7> btnPresets{};
    QPushButton* btnSet = nullptr;
    QPushButton* btnAverage = nullptr;
    QPushButton* btnBindFlow = nullptr;
    QPushButton* btnCal = nullptr;
    // Set by the owner: the "Не учитывать кал-ку ИТВ" option.
    std::function<bool()> IgnoreItv;
    std::function<double()> AverageSeconds;
    // Clicking the readings chooses the channel for "Пример работы".
    std::function<void(int, int)> OnChoose;

private:
    bool SetPressure();
    void Preset(int i);
    void StartRamp(bool on);
    void RampTick();
    void SwitchPid(bool on);
    void SwitchWork(bool on);
    void Average();
    void BindFlowmeters();
    void Calibrate();

    TTerminalShared& shared_;
    int controller_ = -1;
    int channel_ = -1;
    QTimer* rampTimer_ = nullptr;
    QTimer* bindTimer_ = nullptr;
    std::unique_ptr<service::TFlowmeterBinding> binding_;
    QPointer<TcalStatus> cal_;
};

class TControllerTab : public QWidget {
public:
    TControllerTab(TTerminalShared& shared, int controller, int group, QWidget* parent);

    void ChannelUpdated(int controller, int channel);
    // A channel was switched: its panel's box follows.
    void ShowActive(int controller, int channel);
    void StopRamps();
    void ApplyUnit();
    int Controller() const { return controller_; }

    QLabel* lblRequests = nullptr;
    QLabel* lblErrors = nullptr;
    QLabel* lblLastError = nullptr;
    QLabel* lblRate = nullptr;
    QLineEdit* edAverage = nullptr;
    QCheckBox* cbNoKrt = nullptr;
    QCheckBox* cbFilter = nullptr;
    QCheckBox* cbNoItv = nullptr;
    QCheckBox* cbPidView = nullptr;
    QPushButton* btnRashReset = nullptr;
    QPushButton* btnReadFlow = nullptr;
    QLineEdit* edVex = nullptr;
    QPushButton* btnVex = nullptr;
    std::array<TChannelPanel*, 5> panels{};

private:
    void SetVex();
    void ReadFlowmeters();
    void PollCommand();
    void ResetRash();

    TTerminalShared& shared_;
    int controller_;
    service::TChannelCounters counters_;
    service::TCommandWait wait_;
    std::function<void(const service::TCommandOutcome&)> onOutcome_;
    QTimer* commandTimer_ = nullptr;
    uint64_t rashSince_ = 0;
};

// "Стабилизация": how settled the chosen channel's pressure and flow are.
class TStabilityGroup : public QGroupBox {
public:
    explicit TStabilityGroup(QWidget* parent);
    // No channel: every figure empties.
    void Show(const stand::TChannel* channel, int unit);
    // The figure in `row` (0 the verdict) of column 0 pressure, 1 flow.
    QLabel* Figure(int row, int column) const;

private:
    std::vector<std::array<QLabel*, 2>> figures_;
};

// "Пример работы": a mode started and ended by hand on a chosen channel.
class TExampleGroup : public QGroupBox {
public:
    TExampleGroup(TTerminalShared& shared, algo::TDiagnosticInfo* diagnostics, QWidget* parent);

    void Choose(int controller, int channel);
    void ChannelUpdated(int controller, int channel);

    QLineEdit* edController = nullptr;
    QLineEdit* edChannel = nullptr;
    QComboBox* cbMode = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnEnd = nullptr;
    QLabel* lblMode = nullptr;
    QPushButton* btnFlowWave = nullptr;
    TStabilityGroup* gbStability = nullptr;

private:
    service::TExampleChannel Chosen() const;
    void ShowStability();

    TTerminalShared& shared_;
    algo::TDiagnosticInfo* diagnostics_;
};

class TBlocksPage : public QWidget {
public:
    TBlocksPage(TTerminalShared& shared, QWidget* parent);

    void FillLists();
    void RebuildPairs();
    void BlockUpdated(int controller, int channel, int block);
    void ShowStatus(const QString& text);
    void LogIdentity(int controller, int channel, int block);

    QComboBox* cbHead = nullptr;
    QComboBox* cbTail = nullptr;
    QLineEdit* edTrack = nullptr;
    QPushButton* btnBind = nullptr;
    QPushButton* btnUnbind = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnReadLists = nullptr;
    QLabel* lblRequests = nullptr;
    QLabel* lblRate = nullptr;
    QLabel* lblDataRate = nullptr;
    QLineEdit* edLastError = nullptr;
    QTableWidget* lvPairs = nullptr;
    std::array<QLineEdit*, 2> edThreshold{};  // "Порог", head and tail
    std::array<QLineEdit*, 2> edSync{};       // "Время после синр"
    QPlainTextEdit* memoAnswers = nullptr;

private:
    QWidget* SideGroup(int side);
    void Bind();
    void Unbind();
    void Clear();
    void SideCommand(int side, int number);
    void ReadThreshold(int side);
    void SyncTime(int side);
    void ResetWave(int side);
    void OpenValve();
    // The chosen side of the selected row's pair.
    service::TBlockTarget SelectedBlock(int side) const;
    int RowOf(const QString& caption) const;

    TTerminalShared& shared_;
    int updates_ = 0;
    service::TReadingRate dataRate_;
    service::TThresholdRead thresholdRead_;
    int thresholdSide_ = 0;
    QTimer* thresholdTimer_ = nullptr;
};

// "Настройка контроллера": a controller and channel chosen from lists, where
// they sit on the line, and the channel's "Работать с каналом".
class TSetupPage : public QWidget {
public:
    TSetupPage(TTerminalShared& shared, QWidget* parent);

    void ChannelUpdated(int controller, int channel);
    // The channel was switched elsewhere: the box follows when it is the chosen one.
    void ShowActive(int controller, int channel);

    QListWidget* lbControllers = nullptr;
    QListWidget* lbChannels = nullptr;
    QCheckBox* cbWork = nullptr;  // "Работать с каналом"
    QLabel* lblPort = nullptr;
    QLabel* lblAddress = nullptr;
    QLineEdit* edChannel = nullptr;
    QLineEdit* edTrack = nullptr;

private:
    void ChooseController(int controller);
    void ShowChosen();

    TTerminalShared& shared_;
};

}  // namespace servicewin
