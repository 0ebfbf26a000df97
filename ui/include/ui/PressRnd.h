#pragma once
// "Среднее давление": averages one channel's pressure over some seconds and
// hands the result to the clipboard.
#include <QDialog>
#include <memory>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
namespace dialogcore { class TPressureAverage; }

namespace ui {

class TfrmPressRnd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPressRnd(QWidget* parent = nullptr);
    ~TfrmPressRnd() override;

    // Starts anew for (controller, channel); show the dialog modally after.
    void StartAveraging(double seconds, int controller, int channel);
    // A pressure of (controller, channel) in display units; counted only
    // while averaging runs and only for its channel.
    void AddSample(int controller, int channel, double value);
    bool Running() const;

    QProgressBar* ProgressBar1 = nullptr;
    QLineEdit* LabeledEdit1 = nullptr;
    QLineEdit* LabeledEdit2 = nullptr;
    QPushButton* Button1 = nullptr;
    QTimer* Timer1 = nullptr;

    void done(int result) override;

private:
    void Tick();
    void Finish();

    std::unique_ptr<dialogcore::TPressureAverage> average_;
};

}  // namespace ui
