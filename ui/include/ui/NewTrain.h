#pragma once
// "Предъявление состава": on which track the train is presented.
#include <vector>

#include "ui/ScaledDialog.h"

class QComboBox;
class QPushButton;
namespace app { class TVoktSettings; }

namespace ui {

class TfrmNewTrain : public TScaledDialog {
    Q_OBJECT
public:
    // The settings give the track names; they must outlive the dialog.
    explicit TfrmNewTrain(const app::TVoktSettings& settings, QWidget* parent = nullptr);

    // Lists the candidates in the order given and shows the dialog modally:
    // QDialog::Accepted once a track is chosen and applied, else Rejected.
    int ChooseTrack(int direction, const std::vector<int>& candidates);
    // Lists the candidates without showing the dialog.
    void Fill(int direction, const std::vector<int>& candidates);
    // The chosen track, -1 when none is chosen.
    int ChosenTrack() const;

    QComboBox* ComboWay = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const app::TVoktSettings& settings_;
};

}  // namespace ui
