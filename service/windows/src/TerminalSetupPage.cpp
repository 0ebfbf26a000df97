// "Настройка контроллера" of the service terminal: the lists and what
// choosing shows are service::SetupView; the switch is the panels' own.
#include "TerminalParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "service/TerminalSetup.h"

namespace servicewin {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Puts the caption above the list in a column of its own and adds that column to the row, so the
// calls' order is the order from left to right. The list takes the spare height.
QListWidget* List(QHBoxLayout* row, QWidget* parent, const char* caption, int width) {
    auto* column = new QVBoxLayout;
    auto* label = new QLabel(caption, parent);
    auto* list = new QListWidget(parent);
    list->setAccessibleName(caption);
    list->setFixedWidth(width);
    label->setBuddy(list);
    column->addWidget(label);
    column->addWidget(list, 1);
    row->addLayout(column);
    return list;
}

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit* Shown(QFormLayout* form, QWidget* parent, const char* caption) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setAccessibleName(caption);
    edit->setMaximumWidth(120);
    form->addRow(caption, edit);
    return edit;
}

}  // namespace

// Row numbers of the two lists serve directly as controller and channel numbers throughout the
// page, so the items must stay in the stand's order, unsorted and unfiltered.
TSetupPage::TSetupPage(TTerminalShared& shared, QWidget* parent) : QWidget(parent), shared_(shared) {
    auto* row = new QHBoxLayout(this);
    lbControllers = List(row, this, "Контроллеры", 200);
    lbChannels = List(row, this, "Каналы", 140);
    auto* details = new QVBoxLayout;
    cbWork = new QCheckBox("Работать с каналом", this);
    lblPort = new QLabel(this);
    lblAddress = new QLabel(this);
    details->addWidget(cbWork);
    details->addWidget(lblPort);
    details->addWidget(lblAddress);
    auto* form = new QFormLayout;
    edChannel = Shown(form, this, "Канал");
    edTrack = Shown(form, this, "Путь");
    details->addLayout(form);
    details->addStretch(1);
    row->addLayout(details);
    row->addStretch(1);

    for (const std::string& item : service::SetupControllerItems(shared_.Stand)) lbControllers->addItem(Q(item));
    connect(lbControllers, &QListWidget::currentRowChanged, this, [this](int c) { ChooseController(c); });
    connect(lbChannels, &QListWidget::currentRowChanged, this, [this] { ShowChosen(); });
    // Listening to clicked matters here: ShowChosen sets this box from code, and with toggled
    // every change of selection would switch a channel.
    connect(cbWork, &QCheckBox::clicked, this, [this](bool on) {
        // Refused without a channel, as on a panel.
        if (!shared_.SwitchActive(lbControllers->currentRow(), lbChannels->currentRow(), on))
            cbWork->setChecked(false);
    });
    // Choosing row 0 sets off the whole chain: ChooseController fills the channels and ShowChosen
    // the details. With no controllers no signal comes, so the details are filled directly.
    if (lbControllers->count() > 0) lbControllers->setCurrentRow(0);
    else ShowChosen();
}

// Clearing the list and choosing row 0 can already call ShowChosen through the row signal. The
// call at the end is for a controller without channels, where no row gets chosen and the old
// details would otherwise stay. Repeated calls only write the same view again.
void TSetupPage::ChooseController(int controller) {
    // The first channel comes chosen with its controller.
    lbChannels->clear();
    for (const std::string& item : service::SetupChannelItems(shared_.Stand, controller)) lbChannels->addItem(Q(item));
    if (lbChannels->count() > 0) lbChannels->setCurrentRow(0);
    ShowChosen();
}

// A list with nothing chosen gives row -1, and it is passed on as it is, so SetupView has to cope
// with -1 for either number.
void TSetupPage::ShowChosen() {
    const service::TSetupView view =
        service::SetupView(shared_.Stand, lbControllers->currentRow(), lbChannels->currentRow());
    lblPort->setText(Q(view.Port));
    lblAddress->setText(Q(view.Address));
    edChannel->setText(Q(view.Channel));
    edTrack->setText(Q(view.Track));
    cbWork->setChecked(view.Active);
}

// With nothing chosen the current row is -1, which matches no real channel, so such updates are
// ignored.
void TSetupPage::ChannelUpdated(int controller, int channel) {
    if (controller == lbControllers->currentRow() && channel == lbChannels->currentRow()) ShowChosen();
}

// Redraws all the details rather than the box alone; the box takes its state from the view's
// Active.
void TSetupPage::ShowActive(int controller, int channel) { ChannelUpdated(controller, channel); }

}  // namespace servicewin
