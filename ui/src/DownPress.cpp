/*
 * Narrows the choice in three steps, direction, controller and channel, then starts a discharge on
 * the chosen channel. Each step refills the next one and selects its first entry, so a change
 * higher up runs down to the radio buttons. Everything is rebuilt when the dialog is shown. The
 * controller and channel numbers travel with the list rows and buttons as attached data, since a
 * position in a list says nothing about them.
 */
#include "ui/DownPress.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "DialogParts.h"
#include "app/Settings.h"
#include "dialogcore/Discharge.h"
#include "stand/Vokt.h"
#include "ui/MessageBox.h"

namespace ui {

namespace {

// Where a row or a radio button points: its controller and channel.
const char* const kController = "Controller";
const char* const kChannel = "Channel";

// The edit is created disabled, so its value is shown but cannot be typed over. A validator judges
// typed text only; text set by the program does not pass through it.
QLineEdit* AddNumberEdit(QWidget* parent, QGridLayout* grid, int row, const char* name,
                         const QString& caption, const QString& text, QValidator* validator)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setValidator(validator);
    edit->setEnabled(false);
    grid->addWidget(AddLabel(parent, caption, edit), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

}  // namespace

TfrmDownPress::TfrmDownPress(const app::TVoktSettings& settings, stand::TVOKT& stand, QWidget* parent)
    : QDialog(parent), settings_(settings), stand_(stand)
{
    setObjectName("frmDownPress");
    setWindowTitle("Разрядка состава");
    auto* layout = new QVBoxLayout(this);

    auto* lists = new QHBoxLayout();
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setAccessibleName("Направления");
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName("ListBox2");
    ListBox2->setAccessibleName("Контроллеры");
    RadioGroup1 = new QGroupBox("Каналы", this);
    RadioGroup1->setObjectName("RadioGroup1");
    channelLayout_ = new QVBoxLayout(RadioGroup1);
    // The stretch stays last and pushes the radio buttons to the top of the group.
    channelLayout_->addStretch(1);
    // The group makes the buttons exclusive and knows which one is checked; the widgets themselves
    // belong to RadioGroup1.
    channels_ = new QButtonGroup(this);
    lists->addWidget(ListBox1, 1);
    lists->addWidget(ListBox2, 1);
    lists->addWidget(RadioGroup1, 1);
    layout->addLayout(lists, 1);

    // Whole atmospheres for the target, a rate with a point or a comma.
    auto* grid = new QGridLayout();
    Edit1 = AddNumberEdit(this, grid, 0, "Edit1", "Конечное давление", "0", new QIntValidator(0, 10, this));
    // The pattern takes one or two digits, then optionally a separator with up to four decimals:
    // 0.03 and 12,5 match, 123 does not.
    Edit2 = AddNumberEdit(this, grid, 1, "Edit2", "Темп разрядки", "0.03",
                          new QRegularExpressionValidator(QRegularExpression(R"(\d{1,2}([.,]\d{0,4})?)"), this));
    layout->addLayout(grid);

    BitBtn1 = AddButton(this, "BitBtn1", "Разрядка");
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);

    connect(ListBox1, &QListWidget::currentRowChanged, this, &TfrmDownPress::ChooseDirection);
    connect(ListBox2, &QListWidget::currentRowChanged, this, &TfrmDownPress::ChooseController);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmDownPress::Discharge);
    resize(560, 300);
}

// Refilling here picks up settings changed since the last show, and also puts the selection back
// on the first entries.
void TfrmDownPress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Rebuild();
}

void TfrmDownPress::Rebuild()
{
    Edit2->setText(QString::fromStdString(dialogcore::RateText(settings_.TempDown)));
    // Clearing, filling and selecting would each report a row change and start the cascade on a
    // half-filled list. With the signals blocked, ChooseDirection runs once, by the explicit call
    // at the end.
    const QSignalBlocker block(ListBox1);
    ListBox1->clear();
    for (const std::string& name : dialogcore::DirectionNames(settings_))
        ListBox1->addItem(QString::fromStdString(name));
    ListBox1->setCurrentRow(ListBox1->count() > 0 ? 0 : -1);
    ChooseDirection(ListBox1->currentRow());
}

// Also called directly by Rebuild, with -1 when there are no directions. It blocks its own list's
// signals for the same reason as Rebuild and then passes the new row on itself.
void TfrmDownPress::ChooseDirection(int row)
{
    const QSignalBlocker block(ListBox2);
    ListBox2->clear();
    for (const dialogcore::TControllerItem& item : dialogcore::ControllerItems(settings_, stand_, row)) {
        auto* entry = new QListWidgetItem(QString::fromStdString(item.Text), ListBox2);
        // The row number is not the controller number, so the latter is stored in the entry for
        // ChooseController to read.
        entry->setData(Qt::UserRole, item.Controller);
    }
    ListBox2->setCurrentRow(ListBox2->count() > 0 ? 0 : -1);
    ChooseController(ListBox2->currentRow());
}

void TfrmDownPress::ChooseController(int row)
{
    QListWidgetItem* entry = ListBox2->item(row);
    // Row -1 has no entry, which gives controller -1.
    selectedController_ = entry != nullptr ? entry->data(Qt::UserRole).toInt() : -1;

    // buttons() returns a copy of the list, so removing from the group inside the loop does not
    // disturb the iteration. Deleting a button also takes it out of the layout.
    for (QAbstractButton* button : channels_->buttons()) {
        channels_->removeButton(button);
        delete button;
    }
    for (const dialogcore::TChannelItem& item : dialogcore::ChannelItems(stand_, selectedController_)) {
        auto* button = new QRadioButton(QString::fromStdString(item.Text), RadioGroup1);
        button->setProperty(kController, item.Controller);
        button->setProperty(kChannel, item.Channel);
        channels_->addButton(button);
        // The last position belongs to the stretch, so inserting just before it keeps the buttons
        // in item order: with two buttons present the count is 3 and the third goes in at index 2.
        channelLayout_->insertWidget(channelLayout_->count() - 1, button);
        // A child created under a parent that is already visible starts hidden.
        button->show();
    }
    // One channel is preselected whenever there are any, so only an empty group leaves
    // ChosenChannel without an answer.
    if (!channels_->buttons().isEmpty())
        channels_->buttons().first()->setChecked(true);
}

// Gives the numbers attached to the checked button, or -1 for both when none is checked; Discharge
// tests the first.
std::pair<int, int> TfrmDownPress::ChosenChannel() const
{
    const QAbstractButton* button = channels_->checkedButton();
    if (button == nullptr)
        return {-1, -1};
    return {button->property(kController).toInt(), button->property(kChannel).toInt()};
}

// Does nothing without a chosen channel. The confirmation is asked only when hasTrain_ is set and
// reports a train on that channel; any answer but Yes then ends the call before the stand is
// touched. The dialog stays open afterwards, so another channel can follow.
void TfrmDownPress::Discharge()
{
    const auto [controller, channel] = ChosenChannel();
    if (controller < 0)
        return;
    if (hasTrain_ && hasTrain_(controller, channel)) {
        const dialogcore::TChannelItem item{controller, channel,
                                            channels_->checkedButton()->text().toStdString()};
        const QString question = QString::fromStdString(dialogcore::DischargeQuestion(item));
        if (MessageBox(question, mkConfirmation, mbYes | mbNo) != mrYes)
            return;
    }
    // Both edits are passed as text together with the configured rate, which leaves the conversion
    // to numbers to DischargeRequest.
    dialogcore::Discharge(stand_, controller, channel,
                          dialogcore::DischargeRequest(Edit1->text().toStdString(),
                                                       Edit2->text().toStdString(), settings_.TempDown));
}

}  // namespace ui
