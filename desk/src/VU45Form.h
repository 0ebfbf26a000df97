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
#include "journal/VU45Proxy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace journal { class TVoktDataBase; }

namespace desk {

class TChannelTest;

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
    QPlainTextEdit* Memo = nullptr;
};

}  // namespace desk
