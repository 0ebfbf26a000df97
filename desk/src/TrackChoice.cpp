/*
 * Builds and runs a small modal dialog with one track list and returns the chosen track number,
 * not the row.
 */
#include "TrackChoice.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace desk {

std::optional<int> ChooseTrack(QWidget* parent, const std::vector<TTrackItem>& tracks) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Предъявление состава");
    auto* layout = new QFormLayout(&dialog);
    auto* label = new QLabel("Путь:", &dialog);
    auto* combo = new QComboBox(&dialog);
    // The number travels as item data, so names may repeat or have any form.
    for (const TTrackItem& t : tracks)
        combo->addItem(t.Name, t.Track);
    label->setBuddy(combo);
    combo->setAccessibleName("Путь");
    layout->addRow(label, combo);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton("ОК", QDialogButtonBox::AcceptRole);
    buttons->addButton("Отмена", QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    // With no tracks the dialog is not shown and the result is the same as for a cancel.
    if (tracks.empty() || dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return combo->currentData().toInt();
}

}  // namespace desk
