#pragma once
// A dialog laid out at fixed design positions that follows the main window's
// scale: ScaleTo sizes it by the factors, centres it on the main window, and
// every remembered control (Tag not -2) scales with it.
#include <QDialog>

#include "ui/LayoutScaler.h"

namespace ui {

class TScaledDialog : public QDialog {
    Q_OBJECT
public:
    explicit TScaledDialog(QWidget* parent = nullptr);

    void ScaleTo(double kx, double ky);
    double Kx() const { return kx_; }
    double Ky() const { return ky_; }

protected:
    // Call once the controls are placed at their design bounds.
    void RememberDesign(int width, int height);
    void resizeEvent(QResizeEvent* event) override;

private:
    TLayoutScaler scaler_;
    double kx_ = 1;
    double ky_ = 1;
};

}  // namespace ui
