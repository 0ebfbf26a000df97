/*
 * Base for fixed-size dialogs whose contents scale with given factors. A derived class creates its
 * widgets, then calls RememberDesign; ScaleTo later resizes and centres the dialog.
 */
#include "ui/ScaledDialog.h"

#include <QResizeEvent>

#include "ui/MessageBox.h"

namespace ui {

TScaledDialog::TScaledDialog(QWidget* parent) : QDialog(parent) {}

void TScaledDialog::RememberDesign(int width, int height)
{
    // The size must be set first, as Remember takes the form's current size as the design size.
    setFixedSize(width, height);
    scaler_.Remember(this);
}

void TScaledDialog::ScaleTo(double kx, double ky)
{
    kx_ = kx;
    ky_ = ky;
    const QSize design = scaler_.DesignSize();
    setFixedSize(RoundEven(design.width() * kx), RoundEven(design.height() * ky));
    // A hidden dialog gets its resize event only when shown; scale now.
    scaler_.RescaleTo(size());
    // The main form is preferred over the parent for centring.
    const QWidget* owner = MainForm() != nullptr ? MainForm() : parentWidget();
    if (owner != nullptr) {
        QRect frame = geometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
}

void TScaledDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    scaler_.RescaleTo(event->size());
}

}  // namespace ui
