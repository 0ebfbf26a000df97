#pragma once
// "Проверка системы «ВОКТ»": one channel driven by hand through trial,
// charging, a braking step and release, then told to be read with an outside
// gauge; and its link loss measured. The rules live in service::TSelfCheck.
#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace app { class TVoktSettings; }
namespace stand { class TVOKT; }
namespace service { class TSelfCheck; enum class TCheckAction; }

namespace servicewin {

class TfrmVoktCheck : public QDialog {
    Q_OBJECT
public:
    TfrmVoktCheck(const app::TVoktSettings& settings, stand::TVOKT& stand,
                  std::function<bool(int, int)> hasTrain, QWidget* parent = nullptr);
    ~TfrmVoktCheck() override;

    QComboBox* cbDirection = nullptr;
    QComboBox* cbChannel = nullptr;
    QComboBox* cbPressure = nullptr;
    QComboBox* cbStep = nullptr;
    QPushButton* btnTesting = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnBreak = nullptr;
    QPushButton* btnFurLought = nullptr;
    QPushButton* btnCheckConnect = nullptr;
    QPushButton* btnStartStop = nullptr;
    QProgressBar* pbLink = nullptr;
    QLabel* lblStatus = nullptr;  // why a start was refused

private:
    void FillDirections();
    void FillChannels();
    void StartStop();
    void RunAction(service::TCheckAction action);
    void RunStep(size_t index);
    void CheckConnect();
    void EnableControls();

    const app::TVoktSettings& settings_;
    stand::TVOKT& stand_;
    std::unique_ptr<service::TSelfCheck> check_;
    QTimer* stepTimer_ = nullptr;
    QTimer* tmrLink = nullptr;
    std::function<void()> nextStep_;
    bool busy_ = false;
};

}  // namespace servicewin
