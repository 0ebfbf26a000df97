#pragma once
// The working sheet of one track while its train is tested: the train's
// data typed by the operator, the results the diagnostics produce, the
// pressure table and the memo. At the end of the train it becomes one
// certificate in the journal and goes to print.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cert/PressTable.h"
#include "deskcore/VU45Watch.h"
#include "journal/VU45Proxy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace ui { class TIndicator; class TMiIndicator; }

namespace journal { class TVoktDataBase; }
namespace stand { class TMi; }

namespace desk {

class TChannelTest;
// The system log; a log that cannot be written is skipped.
void SystemLog(const std::string& text);
// A state panel of the strip lit green or back to normal.
void LitPanel(QLabel* panel, bool on);

class TfrmVU45 : public QWidget {
    Q_OBJECT
public:
    TfrmVU45(TChannelTest& test, QWidget* parent = nullptr);
    ~TfrmVU45() override;

    // The form's mode: -1 no train, 0 presented, 1..15 a test mode.
    int FormMode() const { return mode_; }
    // Switches the form (and through it the channel); false when the
    // operator or a check refused, the form then keeps its mode.
    bool SetMode(int mode);
    // One update of the channel while a test runs; returns the chart label
    // of this moment.
    QString ChannelUpdate(double pressure, double feed, double flow);
    void AddInfoLine(const QString& text);
    // Stores the certificate while the train stays on the channel (radio
    // mode off, end time now); false when the journal refused it.
    bool Finish();
    // A modeless, always-on-top box; dropped while another one is shown.
    void ShowNotice(const QString& text);
    // Starts or stops using the portable blocks; false when they could
    // not be bound (the reason is in the memo).
    bool SetRadioMode(bool on);
    bool RadioMode() const { return radioMode_; }
    // One update of a portable block (0 head, 1 tail).
    void RadioUpdate(int block, bool hasValue);
    bool OwnsChannel(int controller, int channel) const;
    // A block's pressure for the chart: block, colour (-1 none), pressure, minutes.
    std::function<void(int, int, double, double)> OnBlockPoint;
    // Scrolls to the memo / back.
    void bDiagInfoClick();
    void bInfoCloseClick();
    // The channel view asks for the running mode again (a new charge).
    std::function<void()> OnReapplyMode;
    // The integrity check ended by itself (or failed): the view moves on.
    std::function<void()> OnAlgorithmEnded;

    bool AskToSave = true;
    bool Saved = false;
    bool Changed() const { return changed_; }
    QString TrackName;
    // The journal the certificate is saved to (none: not saved).
    std::function<journal::TVoktDataBase*()> Journal;
    // Called after a certificate went to the journal (tests, the print).
    std::function<void(const journal::TVU45Proxy&)> OnStored;
    const journal::TVU45Proxy& Record() const { return record_; }
    // The main window's blow-done flag follows the chosen brake step.
    std::function<void(bool)> OnBlowDone;

    // The form has just been shown for a train: the operator starts with
    // the axle count, so pointer and focus go there.
    void FormShow();

protected:
    // Edits and combos are grey and turn white while they have the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // fields and table (VU45Fields.cpp)
    void BuildFields();
    void BuildTable();
    QWidget* AddField(int field, QWidget* control);
    void ResetForNewTrain();
    void MarkChanged() { changed_ = true; }
    void RecomputeHandBrake();
    void RecomputePressing();
    void RecomputeTotals();
    void CheckTail();
    void ApplyStepOfBreakRule();
    void TableEdited(int row, int column);
    void ComboChanged(QComboBox* combo);
    // Shows meeting wagon `index` (0..5) of the six.
    void btnMiddleWagon1Click(int index);
    // "Комментарии к ремонту" on the record's comment list, modally.
    void btnCommentsClick();
    int Axles() const;
    double ChargeAtm() const;
    QString FieldText(int field) const;

    // modes and updates (VU45Modes.cpp)
    bool EndTrain();
    bool StartTestMode(int mode);
    void ShowDensity(QLabel* label, int seconds, bool release, QString& chartLabel);
    void ReadFindings(QString& chartLabel);

    // storing (VU45Store.cpp)
    bool StoreCertificate();

    // the indicator strip, messages and targets (VU45Messages.cpp)
    QWidget* BuildStrip();
    void OpenInfo(TInfoCondition condition);
    void ApplyTargets();
    void WatchChannel(double feed);
    void ReadWaves();
    void ShowStability(QString& chartLabel);
    void RememberCombo(QComboBox* combo);
    void RestoreCombos();
    void ResetWatch();

    // radio (VU45Radio.cpp)
    struct TBlockWatch {
        int Battery = -1;
        std::vector<int> Warned;
        TWaveButton Wave;
        int LinkLoss = 0;
        TRepeatCount Errors;
        std::string LastError;
    };
    void SignalTick();
    void ShowBattery(int block, int level);
    void ShowTail(double tail);
    void AddBlockSamples(int block);
    void AddBlockSample(int block, const stand::TMi& mi);
    void PutBlockPoint(int block, double pressure, double minutes);
    void ResetRadioIndicators();
    bool UseHead() const;

    int sampleCode_ = -1;
    bool algoRuns_ = false;  // an algorithm file this form started still runs  // this update's code when a finding overrides the mode
    TInfoThrottle throttle_;
    TRepeatCount channelErrors_;
    TRepeatCount supplyLow_;
    bool targetsDirty_ = false;
    bool radioMode_ = false;
    int64_t modeStartTick_ = 0;
    bool tailNoticeGiven_ = false;
    bool tailNoticeMark_ = false;
    int pressStable_ = -1;
    int flowStable_ = -1;
    size_t flagsSeen_ = 0;
    int64_t lastFlagTick_ = -100000;
    int lastFlagCode_ = -1;
    TBlockWatch blocks_[2];
    size_t blockSamples_[2] = {0, 0};
    int tailColour_ = 32896;
    QTimer* tmrSignalLevel = nullptr;
    QTimer* tmrDisconect = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* strip_ = nullptr;
    ui::TIndicator* indLink = nullptr;
    ui::TMiIndicator* indSignal[2] = {nullptr, nullptr};
    QToolButton* btnBattery[2] = {nullptr, nullptr};
    QPushButton* sbWave[2] = {nullptr, nullptr};
    // Closed end cock warnings (verdicts 24 and 25), shown once raised.
    QLabel* pnEndCock[2] = {nullptr, nullptr};
    QLabel* pnFeeling = nullptr;
    QLabel* pnSlow = nullptr;
    QLabel* pnArrow = nullptr;
    QLabel* lbStability = nullptr;
    QLabel* stEndPressure = nullptr;
    QPushButton* bDiagInfo = nullptr;
    QPushButton* btnComments = nullptr;
    QWidget* noticeBox_ = nullptr;

    TChannelTest& test_;
    int mode_ = -1;
    bool changed_ = false;
    bool densityMark_ = false;
    bool engaged_ = false;
    // Radio blocks served this train at some moment: their highest tail
    // pressure is what the certificate keeps, even once radio is off.
    bool radioUsed_ = false;
    int64_t presentMs_ = 0;  // wall-clock ms
    int64_t beginMs_ = -1;
    int64_t chartStartTick_ = -1;
    int64_t slowReleaseTick_ = -1;
    int64_t timeZO_ = -1;
    int lastDiagMode_ = -1;
    bool feelingShown_ = false;
    std::string aching_;
    journal::TVU45Proxy record_;

    std::vector<QWidget*> controls_;  // by record field index; null without a control
    std::unique_ptr<cert::TPressTable> table_;
    QTableWidget* sgTable = nullptr;
    QLabel* stAll2 = nullptr;
    QLabel* stAll3 = nullptr;
    QLineEdit* EditAllOs = nullptr;
    QLineEdit* EditBulk = nullptr;
    QLineEdit* EditManualOs = nullptr;
    QLineEdit* EditEndPressure = nullptr;
    QLineEdit* edDelta = nullptr;
    QComboBox* ComboPressure = nullptr;
    QComboBox* ComboStepOfBreak = nullptr;
    QComboBox* ComboMultip = nullptr;
    QComboBox* cbKPress = nullptr;
    QComboBox* EditSeries = nullptr;
    QLabel* StaticWantManualOs = nullptr;
    QLabel* StaticForMultip = nullptr;
    QLabel* StaticDensityGo = nullptr;
    QLabel* StaticDensityBreak = nullptr;
    QLabel* StaticTime = nullptr;
    QLabel* StaticDate = nullptr;
    QLabel* StaticTM = nullptr;
    QLabel* stChannel = nullptr;
    QCheckBox* cbTMP = nullptr;
    QStackedWidget* stWagons = nullptr;
    std::vector<QToolButton*> btnWagons_;
    QPlainTextEdit* Memo = nullptr;
};

}  // namespace desk
