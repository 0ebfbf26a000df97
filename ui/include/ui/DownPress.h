#pragma once
// "Разрядка состава": discharges the brake pipe of one channel, chosen by
// direction, controller and channel.
#include <QDialog>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;
namespace app { class TVoktSettings; }
namespace stand { class TVOKT; }

namespace ui {

class TfrmDownPress : public QDialog {
    Q_OBJECT
public:
    // Both must outlive the dialog, which lives as long as the program.
    TfrmDownPress(const app::TVoktSettings& settings, stand::TVOKT& stand, QWidget* parent = nullptr);

    // Tells whether a train is presented on (controller, channel); such a
    // channel is discharged only after the operator confirms.
    void SetTrainCheck(std::function<bool(int, int)> hasTrain) { hasTrain_ = std::move(hasTrain); }

    // Rebuilds the lists from the settings and the stand (each activation).
    void Rebuild();
    // The channel the radio group shows chosen: (controller, channel), or
    // (-1, -1) when there is none.
    std::pair<int, int> ChosenChannel() const;
    int SelectedController() const { return selectedController_; }

    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ChooseDirection(int row);
    void ChooseController(int row);
    void Discharge();

    const app::TVoktSettings& settings_;
    stand::TVOKT& stand_;
    std::function<bool(int, int)> hasTrain_;
    QButtonGroup* channels_ = nullptr;
    QVBoxLayout* channelLayout_ = nullptr;
    int selectedController_ = -1;
};

}  // namespace ui
