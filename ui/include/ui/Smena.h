#pragma once
// "Регистрация смены": the shift, the operator and the two inspectors whose
// names the certificates of this shift carry.
#include "ui/ScaledDialog.h"

class QLineEdit;
class QPushButton;
namespace app { class TVoktSettings; }

namespace ui {

class TfrmSmena : public TScaledDialog {
    Q_OBJECT
public:
    // On OK the trimmed texts go to the settings' current shift data; the
    // settings must outlive the dialog.
    explicit TfrmSmena(app::TVoktSettings& settings, QWidget* parent = nullptr);

    QLineEdit* edSmena = nullptr;
    QLineEdit* edOperator = nullptr;
    QLineEdit* edBeginInspector = nullptr;
    QLineEdit* edEndInspector = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Store();

    app::TVoktSettings& settings_;
};

}  // namespace ui
