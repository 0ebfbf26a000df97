// The portable blocks page of the service terminal: binding pairs, their
// live readings, and the transparent commands to one side of a pair.
#include "TerminalParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "stand/Vokt.h"
#include "ui/MessageBox.h"

namespace servicewin {

namespace {

// Binds head and tail blocks into pairs, shows one table row for each bound pair and acts on
// either side of the selected one. The caption that service::PairCaption makes from the two
// addresses links the table to the stand: RebuildPairs stores it in each row, RowOf finds a row by
// it, and SelectedBlock and Unbind hand it to the service functions. BlockUpdated writes fresh
// readings into the row. Reading a threshold spans time, so ReadThreshold starts it and a timer
// polls until there is an outcome.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Columns of the pair list.
enum { colWay, colPressHead, colPressTail, colWaveHead, colWaveTail, colTimeHead, colTimeTail, colCountHead,
       colCountTail, colCount };

void Warn(const std::string& text) { ui::MessageBox(Q(text), ui::mkWarning, ui::mbOK); }

// Takes two grid columns, the caption at col and the edit at col + 1, so the next free column for
// a caller is col + 2.
QLineEdit* LabeledEdit(QGridLayout* grid, QWidget* parent, const char* caption, int row, int col) {
    auto* label = new QLabel(caption, parent);
    auto* edit = new QLineEdit(parent);
    label->setBuddy(edit);
    grid->addWidget(label, row, col);
    grid->addWidget(edit, row, col + 1);
    return edit;
}

}  // namespace

// The pair list starts without rows and the address boxes without items; rows come from
// RebuildPairs and items from FillLists.
TBlocksPage::TBlocksPage(TTerminalShared& shared, QWidget* parent) : QWidget(parent), shared_(shared) {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    auto* headLabel = new QLabel("Голова", this);
    cbHead = new QComboBox(this);
    // Editable, so an address can be typed even when the lists were not read; Bind takes the
    // current text either way.
    cbHead->setEditable(true);
    headLabel->setBuddy(cbHead);
    auto* tailLabel = new QLabel("Хвост", this);
    cbTail = new QComboBox(this);
    cbTail->setEditable(true);
    tailLabel->setBuddy(cbTail);
    top->addWidget(headLabel, 0, 0);
    top->addWidget(cbHead, 0, 1);
    top->addWidget(tailLabel, 0, 2);
    top->addWidget(cbTail, 0, 3);
    edTrack = LabeledEdit(top, this, "ПУТЬ", 0, 4);
    btnBind = new QPushButton("Привязать", this);
    btnUnbind = new QPushButton("Отвязать отмеченные", this);
    btnClear = new QPushButton("Очистить ошибки", this);
    btnReadLists = new QPushButton("Считать адреса датчиков", this);
    top->addWidget(btnBind, 0, 6);
    top->addWidget(btnUnbind, 0, 7);
    top->addWidget(btnClear, 1, 6);
    top->addWidget(btnReadLists, 1, 7);
    // The value label shows a bare number, so the caption is also set as its accessible name.
    const auto counter = [&](const char* caption, int row, int col) {
        auto* label = new QLabel(caption, this);
        auto* value = new QLabel("0", this);
        value->setAccessibleName(caption);
        top->addWidget(label, row, col);
        top->addWidget(value, row, col + 1);
        return value;
    };
    lblRequests = counter("Кол-во запросов", 1, 0);
    lblRate = counter("Частота запросов, Гц", 1, 2);
    lblDataRate = counter("Частота обновления данных, Гц", 2, 2);
    auto* errorLabel = new QLabel("Посл. ошибка", this);
    edLastError = new QLineEdit(this);
    edLastError->setReadOnly(true);
    errorLabel->setBuddy(edLastError);
    top->addWidget(errorLabel, 2, 0);
    top->addWidget(edLastError, 3, 0, 1, 8);
    top->setColumnStretch(8, 1);
    layout->addLayout(top);

    lvPairs = new QTableWidget(0, colCount, this);
    lvPairs->setAccessibleName("Привязанные датчики");
    lvPairs->setHorizontalHeaderLabels({"Путь", "P голова", "P хвост", "Т.В. голова", "Т.В. хвост", "Время голова",
                                        "Время хвост", "Кол. голова", "Кол. хвост"});
    // The selected row and the ticked rows are separate choices: side commands act on the one
    // current row, while Unbind acts on the ticks.
    lvPairs->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPairs->setSelectionMode(QAbstractItemView::SingleSelection);
    // This blocks typing into cells but not the tick in the first column, which depends on the
    // item's own flags.
    lvPairs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvPairs->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(lvPairs, 2);

    auto* sides = new QHBoxLayout;
    sides->addWidget(SideGroup(0));
    sides->addWidget(SideGroup(1));
    layout->addLayout(sides);
    memoAnswers = new QPlainTextEdit(this);
    memoAnswers->setReadOnly(true);
    memoAnswers->setAccessibleName("Ответы датчиков");
    layout->addWidget(memoAnswers, 1);

    // Runs only while a threshold read is pending: ReadThreshold starts it and the first outcome
    // stops it.
    thresholdTimer_ = new QTimer(this);
    thresholdTimer_->setInterval(50);
    connect(thresholdTimer_, &QTimer::timeout, this, [this] {
        // An empty result means the read is still going on, so the timer keeps ticking. The answer
        // goes to the side remembered in thresholdSide_, so selecting another row meanwhile does
        // not redirect it.
        const std::optional<service::TThresholdOutcome> got = thresholdRead_.Poll(platform::GetTick64());
        if (!got) return;
        thresholdTimer_->stop();
        // Without an answer the field keeps what it had.
        if (got->Value) edThreshold[thresholdSide_]->setText(QString::number(*got->Value));
        memoAnswers->appendPlainText(Q(got->Text));
    });
    connect(btnBind, &QPushButton::clicked, this, [this] { Bind(); });
    connect(btnUnbind, &QPushButton::clicked, this, [this] { Unbind(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(btnReadLists, &QPushButton::clicked, this, [this] { FillLists(); });
}

// Builds the controls of one side, 0 for head and 1 for tail, and fills that side's entries of
// edThreshold and edSync. The button handlers capture the side number and look up the selected
// pair only when pressed.
QWidget* TBlocksPage::SideGroup(int side) {
    const bool head = side == 0;
    auto* box = new QGroupBox(head ? "Голова" : "Хвост", this);
    auto* grid = new QGridLayout(box);
    edThreshold[side] = LabeledEdit(grid, box, "Порог", 0, 0);
    const auto button = [&](const char* caption, const char* name, int row, int col) {
        auto* b = new QPushButton(caption, box);
        // The suffix keeps the names of the two groups apart: btnWave becomes btnWavehead or
        // btnWavetail.
        b->setObjectName(QString(name) + (head ? "head" : "tail"));
        grid->addWidget(b, row, col);
        return b;
    };
    connect(button("Задать порог", "btnSetThreshold", 0, 2), &QPushButton::clicked, this,
            [this, side] { SideCommand(side, service::bcSetThreshold); });
    connect(button("Считать порог", "btnReadThreshold", 0, 3), &QPushButton::clicked, this,
            [this, side] { ReadThreshold(side); });
    connect(button("Торм. волна", "btnWave", 1, 0), &QPushButton::clicked, this,
            [this, side] { SideCommand(side, service::bcWave); });
    connect(button("Сброс ТВ", "btnWaveReset", 1, 1), &QPushButton::clicked, this,
            [this, side] { SideCommand(side, service::bcWaveReset); });
    connect(button("Время синхр", "btnSync", 1, 2), &QPushButton::clicked, this, [this, side] { SyncTime(side); });
    edSync[side] = LabeledEdit(grid, box, "Время после синр", 2, 0);
    edSync[side]->setReadOnly(true);
    connect(button("GPRS сброс ТВ", "btnGprsReset", 1, 3), &QPushButton::clicked, this,
            [this, side] { ResetWave(side); });
    // Only the tail group gets this button, which is why OpenValve has side 1 built in.
    if (!head) connect(button("Откыть клапан", "btnValve", 2, 3), &QPushButton::clicked, this, [this] { OpenValve(); });
    return box;
}

// Refills both address boxes from the stand's semicolon-separated lists. Blank parts are dropped,
// so "12; ;15" gives the two items 12 and 15.
void TBlocksPage::FillLists() {
    const auto fill = [](QComboBox* box, const std::string& list) {
        // Clearing an editable box and adding its first item both change the edit text, so what
        // the user typed is saved here and put back at the end.
        const QString typed = box->currentText();
        box->clear();
        for (const std::string& item : app::Split(list, ';'))
            if (!app::Trim(item).empty()) box->addItem(Q(app::Trim(item)));
        box->setCurrentText(typed);
    };
    fill(cbHead, shared_.Stand.HeadBlockList);
    fill(cbTail, shared_.Stand.TailBlockList);
}

// Builds the table anew from the channels that use blocks. Ticks, selection and shown readings are
// lost; the readings return as BlockUpdated is called for each block.
void TBlocksPage::RebuildPairs() {
    lvPairs->setRowCount(0);
    for (const auto& c : shared_.Stand.Controllers) {
        for (const auto& ch : c->Channels) {
            if (!ch->UseBlocks) continue;
            const int row = lvPairs->rowCount();
            const QString caption = Q(service::PairCaption(ch->Blocks.Head.Address, ch->Blocks.Tail.Address));
            lvPairs->insertRow(row);
            // The row is named by its pair; the first cell carries the tick and the pair.
            lvPairs->setVerticalHeaderItem(row, new QTableWidgetItem(caption));
            auto* first = new QTableWidgetItem(QString::number(ch->Way));
            first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
            first->setCheckState(Qt::Unchecked);
            first->setData(Qt::UserRole, caption);
            lvPairs->setItem(row, colWay, first);
            // Every cell needs an item now, because BlockUpdated sets text through item() without
            // a null check.
            for (int col = 1; col < colCount; ++col) lvPairs->setItem(row, col, new QTableWidgetItem);
        }
    }
}

// Returns the first row whose stored caption matches, or -1. It relies on each row having its
// first cell filled, as RebuildPairs does.
int TBlocksPage::RowOf(const QString& caption) const {
    for (int r = 0; r < lvPairs->rowCount(); ++r)
        if (lvPairs->item(r, colWay)->data(Qt::UserRole).toString() == caption) return r;
    return -1;
}

// Resolves the current row to one block of its pair. With no row selected the caption is empty and
// FindPairBlock still runs; nothing is shown here, so callers have to deal with the target's
// Error.
service::TBlockTarget TBlocksPage::SelectedBlock(int side) const {
    const int row = lvPairs->currentRow();
    const QTableWidgetItem* item = row < 0 ? nullptr : lvPairs->item(row, colWay);
    const std::string caption = item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
    return service::FindPairBlock(shared_.Stand, caption, side == 0);
}

// Shows the latest state of one block. An unknown channel or block is ignored.
void TBlocksPage::BlockUpdated(int controller, int channel, int block) {
    const stand::TChannel* ch = shared_.Stand.GetChannel(controller, channel);
    const stand::TMi* mi = ch ? ch->Blocks.Block(block) : nullptr;
    if (!mi) return;
    int row = RowOf(Q(service::PairCaption(ch->Blocks.Head.Address, ch->Blocks.Tail.Address)));
    // A pair without a row may have been bound since the last rebuild, so the list is rebuilt once
    // and searched again. If the row is still absent, as when the channel has UseBlocks off, the
    // update is dropped.
    if (row < 0) {
        RebuildPairs();
        row = RowOf(Q(service::PairCaption(ch->Blocks.Head.Address, ch->Blocks.Tail.Address)));
        if (row < 0) return;
    }
    // Block 0 is the head and any other number counts as the tail. For block 1 the wave mark goes
    // to colWaveHead + 1, which is colWaveTail.
    const int side = block == 0 ? 0 : 1;
    lvPairs->item(row, colPressHead + side)->setText(Q(app::FormatFixed(mi->LastValue, 1)));
    lvPairs->item(row, colWaveHead + side)->setText(mi->StendBy.IsStandBy() ? "*" : "");
    lvPairs->item(row, colTimeHead + side)->setText(QString::number(mi->Extra));
    lvPairs->item(row, colCountHead + side)->setText(QString::number(mi->GoodSamples()));
    // An empty note leaves the line alone, so an update without a note does not wipe the last
    // message of another block.
    if (!mi->Note.empty()) edLastError->setText(Q(mi->Note));
    // Counts the updates that reached a row, over all pairs together; Clear does not reset it.
    lblRequests->setText(QString::number(++updates_));
    const stand::TChannelRef assigned = shared_.Stand.FindAssigned();
    // The two rates follow a single block, the head of the assigned channel. Letting other blocks
    // through would mix their times in dataRate_.
    if (assigned.Found && assigned.Controller == controller && assigned.Channel == channel && block == 0) {
        dataRate_.Update(mi->LastTime, platform::GetTick64());
        lblRate->setText(Q(app::FormatFixed(mi->Rate, 1)));
        lblDataRate->setText(Q(app::FormatFixed(dataRate_.Rate(), 1)));
    }
}

void TBlocksPage::ShowStatus(const QString& text) { edLastError->setText(text); }

// An empty line from the service means there is nothing to log.
void TBlocksPage::LogIdentity(int controller, int channel, int block) {
    const std::string line = service::IdentityLogLine(shared_.Stand, controller, channel, block);
    if (!line.empty()) memoAnswers->appendPlainText(Q(line));
}

// Passes the texts as typed and leaves all checking to BindPair. On an error the table stays as it
// was; on success it is rebuilt, which also clears the ticks.
void TBlocksPage::Bind() {
    const service::TBindOutcome got =
        service::BindPair(shared_.Stand, cbHead->currentText().toStdString(), cbTail->currentText().toStdString(),
                          edTrack->text().toStdString());
    if (!got.Error.empty()) {
        Warn(got.Error);
        return;
    }
    RebuildPairs();
}

void TBlocksPage::Unbind() {
    // Pairs are released before any row goes, because the caption needed for the release lives in
    // the row's first item.
    for (int r = 0; r < lvPairs->rowCount(); ++r) {
        QTableWidgetItem* item = lvPairs->item(r, colWay);
        if (item->checkState() == Qt::Checked) service::ReleasePair(shared_.Stand, item->data(Qt::UserRole).toString().toStdString());
    }
    // Goes from the bottom up because removing a row shifts the later ones. With rows 1 and 2
    // ticked, removing 1 first would move 2 into its place and an upward loop would step past it.
    for (int r = lvPairs->rowCount() - 1; r >= 0; --r)
        if (lvPairs->item(r, colWay)->checkState() == Qt::Checked) lvPairs->removeRow(r);
}

// Clears the stand's block texts and the shown error; the table, the answers and the update
// counter stay.
void TBlocksPage::Clear() {
    service::ClearBlockTexts(shared_.Stand);
    edLastError->clear();
}

// The threshold text goes along with every command, also with those for the wave. A missing
// selection is not checked here: the target is passed on as it is, and the user sees whatever
// error QueueBlockCommand returns.
void TBlocksPage::SideCommand(int side, int number) {
    const service::TBlockTarget target = SelectedBlock(side);
    const std::string error =
        service::QueueBlockCommand(shared_.Stand, target, number, edThreshold[side]->text().trimmed().toStdString());
    if (!error.empty()) Warn(error);
}

void TBlocksPage::ReadThreshold(int side) {
    // One reader serves both sides, so a press on either side is ignored while an answer is
    // awaited.
    if (thresholdRead_.Waiting()) return;
    const service::TBlockTarget target = SelectedBlock(side);
    if (!thresholdRead_.Start(shared_.Stand, target, platform::GetTick64())) {
        Warn(thresholdRead_.Error());
        return;
    }
    // Set only after a successful start, since the timer handler uses it to choose the field for
    // the answer.
    thresholdSide_ = side;
    thresholdTimer_->start();
}

// Copies the block's Extra, the same value as in the time columns, into the read-only field; no
// command is queued.
void TBlocksPage::SyncTime(int side) {
    const service::TBlockTarget target = SelectedBlock(side);
    if (!target.Error.empty()) return Warn(target.Error);
    if (const stand::TMi* mi = service::BlockOf(shared_.Stand, target)) edSync[side]->setText(QString::number(mi->Extra));
}

// Acts directly on the block's StendBy state in the stand, unlike the other wave reset button,
// which queues bcWaveReset.
void TBlocksPage::ResetWave(int side) {
    const service::TBlockTarget target = SelectedBlock(side);
    if (!target.Error.empty()) return Warn(target.Error);
    if (stand::TMi* mi = service::BlockOf(shared_.Stand, target)) mi->StendBy.Force();
}

// Arms the wave on the tail block of the selected pair.
void TBlocksPage::OpenValve() {
    const service::TBlockTarget target = SelectedBlock(1);
    if (!target.Error.empty()) return Warn(target.Error);
    if (stand::TMi* mi = service::BlockOf(shared_.Stand, target)) mi->ArmWave(true);
}

}  // namespace servicewin
