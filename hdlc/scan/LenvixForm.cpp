/*
 * Builds the scan dialog in code and runs the scan inside the window's own event handling, with no
 * second thread. Start turns the drop-down positions into scan options and stays inside the job's
 * Run until the scan ends. Meanwhile the job reports back through the observer methods, which fill
 * the log pane, the labels, the progress bar and the device list. The idle report pumps the event
 * queue, so slots can be entered in the middle of a scan and check Running() first. Radio button
 * ids equal positions in Found(), which links a selection to its device.
 */
#include "LenvixForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

namespace lenvix {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The job keeps a reference to the api table, not a copy, so the table must outlive the window.
TLenvixForm::TLenvixForm(const TLinkApi& api, QWidget* parent) : QDialog(parent), job_(api, *this) {
    setObjectName("Lenvix");
    setWindowTitle("Lenvix - поиск устройств с протоколом \"HDLC_ZORVAL\"");
    // Has to come before the intro lines, because memo_ is null until the controls exist.
    BuildControls();
    for (const auto& line : IntroLines())
        memo_->appendPlainText(Text(line));
    resize(640, 520);
}

void TLenvixForm::BuildControls() {
    selectAdr_ = new QComboBox(this);
    selectAdr_->setObjectName("selectAdr");
    // The item's position is passed on as AddressItem, so the order of these texts decides which
    // range is scanned.
    for (const auto& item : AddressItems())
        selectAdr_->addItem(Text(item));
    selectSpeed_ = new QComboBox(this);
    selectSpeed_->setObjectName("selectSpeed");
    for (const auto& item : SpeedItems())
        selectSpeed_->addItem(Text(item));
    selectKod_ = new QComboBox(this);
    selectKod_->setObjectName("selectKod");
    // Codes are added in order from 0, so an item's index is the command byte itself: index 0x55
    // (85) shows "0x55".
    for (int code = 0; code <= 255; ++code)
        selectKod_->addItem(Text(CommandItem(code)));
    selectKod_->setCurrentIndex(0x55);
    lowSpeed_ = new QCheckBox("медленное устройство", this);
    lowSpeed_->setObjectName("lowSpeed");

    auto* choices = new QFormLayout;
    choices->addRow("Диапазон адресов:", selectAdr_);
    choices->addRow("Диапазон скоростей:", selectSpeed_);
    choices->addRow("Код команды для поиска:", selectKod_);
    choices->addRow(QString(), lowSpeed_);

    start_ = new QPushButton("START", this);
    start_->setObjectName("START");
    stop_ = new QPushButton("Stop", this);
    stop_->setObjectName("Stop");
    stop_->hide();
    clear_ = new QPushButton("clear", this);
    clear_->setObjectName("clear");
    connect(start_, &QPushButton::clicked, this, &TLenvixForm::Start);
    connect(stop_, &QPushButton::clicked, this, &TLenvixForm::StopScan);
    connect(clear_, &QPushButton::clicked, this, &TLenvixForm::ClearSelection);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addWidget(stop_);
    buttons->addWidget(clear_);
    buttons->addStretch();

    nCom_ = new QLabel(this);
    nCom_->setObjectName("nCom");
    nSpeed_ = new QLabel(this);
    nSpeed_->setObjectName("nSpeed");
    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar1");
    progress_->setValue(0);
    auto* status = new QHBoxLayout;
    status->addWidget(nCom_);
    status->addWidget(nSpeed_);
    status->addWidget(progress_, 1);

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("Memo1");
    memo_->setReadOnly(true);

    auto* deviceBox = new QGroupBox(this);
    deviceBox->setObjectName("selectDevice");
    deviceLayout_ = new QVBoxLayout(deviceBox);
    // The stretch stays the last layout item and pushes the buttons to the top; OnFound inserts in
    // front of it.
    deviceLayout_->addStretch();
    devices_ = new QButtonGroup(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(deviceBox);
    scroll->setWidgetResizable(true);

    auto* top = new QVBoxLayout(this);
    top->addLayout(choices);
    top->addLayout(buttons);
    top->addLayout(status);
    top->addWidget(memo_, 2);
    top->addWidget(scroll, 1);
}

int TLenvixForm::CheckedIndex() const { return devices_->checkedButton() ? devices_->checkedId() : -1; }

void TLenvixForm::Start() {
    if (job_.Running())
        return;
    TScanOptions options;
    options.AddressItem = selectAdr_->currentIndex();
    options.SpeedItem = selectSpeed_->currentIndex();
    options.Command = selectKod_->currentIndex();
    options.Slow = lowSpeed_->isChecked();
    // Blocks until the scan is over. When no port opens, Run returns without calling OnStarted,
    // and the button changes below then alter nothing visible.
    job_.Run(options);
    start_->show();
    start_->setFocus();
    stop_->hide();
    if (!devices_->buttons().isEmpty())
        devices_->buttons().first()->setChecked(true);
    // A close requested during the scan is carried out here, after Run has closed the ports.
    if (closeAfterScan_)
        QDialog::reject();
}

void TLenvixForm::StopScan() {
    // Without this check a late click would add the "interrupted" line to a protocol that is
    // already finished.
    if (job_.Running())
        job_.Stop();
}

void TLenvixForm::ClearSelection() {
    // An exclusive group cannot be emptied while it is exclusive.
    devices_->setExclusive(false);
    for (QAbstractButton* b : devices_->buttons())
        b->setChecked(false);
    devices_->setExclusive(true);
}

void TLenvixForm::changeEvent(QEvent* event) {
    // The event arrives on both gaining and losing activation; the choice is recorded on losing
    // it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        selected_ = CheckedIndex();
    QDialog::changeEvent(event);
}

// Closing the window (Esc, the title bar) during a scan stops the scan and
// closes once it has ended: the scan holds the ports meanwhile.
void TLenvixForm::reject() {
    if (job_.Running()) {
        closeAfterScan_ = true;
        StopScan();
        return;
    }
    selected_ = CheckedIndex();
    QDialog::reject();
}

void TLenvixForm::OnClear() {
    memo_->clear();
    // buttons() returns a separate list, so removing from the group inside the loop is fine.
    // Emptying the group makes ids start at 0 again, in step with the cleared Found().
    for (QAbstractButton* b : devices_->buttons()) {
        devices_->removeButton(b);
        delete b;
    }
}

void TLenvixForm::OnLine(const std::string& line) { memo_->appendPlainText(Text(line)); }

void TLenvixForm::OnFound(const TFoundDevice&, const std::string& line) {
    auto* button = new QRadioButton(Text(line));
    // The job stores the device before reporting it, so the group's old size is the device's
    // index: the third device gets id 2.
    devices_->addButton(button, static_cast<int>(devices_->buttons().size()));
    deviceLayout_->insertWidget(deviceLayout_->count() - 1, button);
}

void TLenvixForm::OnStarted(int total) {
    start_->hide();
    stop_->show();
    stop_->setFocus();
    progress_->setRange(0, total);
    progress_->setValue(0);
}

void TLenvixForm::OnPort(int port) { nCom_->setText("Com:" + QString::number(port)); }

void TLenvixForm::OnSpeed(int speed) { nSpeed_->setText("Speed:" + QString::number(speed)); }

void TLenvixForm::OnProgress(int done) { progress_->setValue(done); }

// Slots such as Start, StopScan and reject can run inside this call while Run is still on the
// stack.
void TLenvixForm::OnIdle() { QApplication::processEvents(); }

}  // namespace lenvix
