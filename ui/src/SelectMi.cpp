/*
 * Lets the operator pick a head and a tail block by address. Each list is filled once in the
 * constructor from the configured addresses and those in use, and a change in either one
 * re-evaluates the Apply button. After the dialog closes, the caller reads SelectedHead and
 * SelectedTail, where an empty optional means no choice.
 */
#include "ui/SelectMi.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogParts.h"
#include "app/Settings.h"
#include "dialogcore/BlockChoice.h"

namespace ui {

namespace {

QComboBox* AddBlockGroup(QWidget* parent, QVBoxLayout* layout, const QString& title, const char* name,
                         const std::vector<uint8_t>& addresses)
{
    auto* group = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(group);
    auto* combo = new QComboBox(group);
    combo->setObjectName(name);
    combo->setMinimumWidth(120);
    for (uint8_t address : addresses)
        combo->addItem(QString::number(address), int(address));
    // Adding the first item selects it automatically; going back to -1 leaves the choice to the
    // operator.
    combo->setCurrentIndex(-1);
    row->addWidget(AddLabel(group, "Номер:", combo));
    // The stretch factor gives the list all the spare width of the row.
    row->addWidget(combo, 1);
    layout->addWidget(group);
    return combo;
}

std::optional<uint8_t> Chosen(const QComboBox* combo)
{
    // Without this check, empty data would convert to 0 and look like an address.
    if (combo->currentIndex() < 0)
        return std::nullopt;
    return uint8_t(combo->currentData().toInt());
}

}  // namespace

TfrmSelectMi::TfrmSelectMi(const app::TVoktSettings& settings, const dialogcore::TBlockUse& use,
                           QWidget* parent)
    : QDialog(parent), useHead_(settings.UseHead)
{
    setObjectName("frmSelectMi");
    setWindowTitle("Выбор переносных блоков");
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);

    // Without head blocks the list stays empty and disabled but still exists, so UpdateApply and
    // SelectedHead can read it without a null check.
    const std::vector<uint8_t> heads =
        useHead_ ? dialogcore::FreeAddresses(settings.HeadAddresses, use.Head) : std::vector<uint8_t>{};
    cbMiHead = AddBlockGroup(this, layout, "Головной блок", "cbMiHead", heads);
    cbMiHead->setEnabled(useHead_);
    cbMiEnd = AddBlockGroup(this, layout, "Хвостовой блок", "cbMiEnd",
                            dialogcore::FreeAddresses(settings.TailAddresses, use.Tail));

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnApply = AddButton(this, "btnApply", "Применить");
    // Matches the empty selection: the signals are connected further down, so nothing has set the
    // button's state yet.
    btnApply->setEnabled(false);
    btnClose = AddButton(this, "btnClose", "Отмена");
    buttons->addWidget(btnApply);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(btnApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbMiHead, &QComboBox::currentIndexChanged, this, &TfrmSelectMi::UpdateApply);
    connect(cbMiEnd, &QComboBox::currentIndexChanged, this, &TfrmSelectMi::UpdateApply);
}

void TfrmSelectMi::UpdateApply()
{
    // useHead_ goes along so that the rule can tell an unused head list from an unanswered one;
    // both have index -1.
    btnApply->setEnabled(dialogcore::BlocksComplete(useHead_, cbMiHead->currentIndex() >= 0,
                                                    cbMiEnd->currentIndex() >= 0));
}

// The raw choice passes through HeadChoice together with useHead_, whereas the tail is returned as
// selected.
std::optional<uint8_t> TfrmSelectMi::SelectedHead() const
{
    return dialogcore::HeadChoice(useHead_, Chosen(cbMiHead));
}

std::optional<uint8_t> TfrmSelectMi::SelectedTail() const { return Chosen(cbMiEnd); }

}  // namespace ui
