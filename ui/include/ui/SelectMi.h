#pragma once
// "Выбор переносных блоков": which free portable blocks go to the head and
// the tail of the train.
#include <QDialog>
#include <cstdint>
#include <optional>

class QComboBox;
class QPushButton;
namespace app { class TVoktSettings; }
namespace dialogcore { struct TBlockUse; }

namespace ui {

class TfrmSelectMi : public QDialog {
    Q_OBJECT
public:
    // Lists the settings' head and tail addresses that `use` does not mark as
    // taken; the head list only with UseHead on. Nothing is chosen.
    TfrmSelectMi(const app::TVoktSettings& settings, const dialogcore::TBlockUse& use,
                 QWidget* parent = nullptr);

    // Without head blocks the fixed "no head block" address (255).
    std::optional<uint8_t> SelectedHead() const;
    std::optional<uint8_t> SelectedTail() const;

    QComboBox* cbMiHead = nullptr;
    QComboBox* cbMiEnd = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void UpdateApply();

    bool useHead_ = true;
};

}  // namespace ui
