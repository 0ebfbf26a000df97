#pragma once
// The calibration frame of one channel: the set-points to walk through, the
// flow threshold, two progress bars (the whole run, the current state against
// its 30 s), and the buttons to run, stop, save, reload and close. The run
// itself is service::TCalibration, fed by the channel's updates.
#include <QFrame>
#include <memory>
#include <string>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace stand { class TVOKT; class TChannel; }
namespace service { class TCalibration; }

namespace servicewin {

class TcalStatus : public QFrame {
    Q_OBJECT
public:
    // configPath: the program's config.ini, where the channel reads its curve.
    TcalStatus(stand::TVOKT& stand, int controller, int channel, std::string configPath,
               QWidget* parent = nullptr);
    ~TcalStatus() override;

    // One update of the stand's channels (the stand's subscriber).
    void ChannelUpdated(int controller, int channel);

    QCheckBox* cbLoad = nullptr;
    QCheckBox* cbBraking = nullptr;
    QCheckBox* cbBlow = nullptr;
    QCheckBox* cbZeroEnd = nullptr;
    QLineEdit* edFlow = nullptr;
    QPushButton* btnLoadCal = nullptr;
    QPushButton* btnCalibrate = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
    QProgressBar* pbPoints = nullptr;
    QProgressBar* pbState = nullptr;

signals:
    // The run ended with this text (empty when a curve was fitted).
    void Finished(const QString& error);

private:
    void Calibrate();
    void Stop();
    bool Save();
    void CloseFrame();
    void ShowIdle();

    stand::TVOKT& stand_;
    int controller_;
    int channel_;
    std::string configPath_;
    stand::TChannel* target_ = nullptr;
    std::unique_ptr<service::TCalibration> cal_;
};

}  // namespace servicewin
