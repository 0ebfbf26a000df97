// The service terminal's frame: the left column, the three pages, the
// stand's hooks while it is open, and the link test.
#include "servicewin/Terminal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "TerminalParts.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "stand/Vokt.h"
#include "ui/MessageBox.h"

namespace servicewin {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Bridges the stand's plain callback to the window; owner is the pointer that Connect stores in
// the handlers.
bool OnChannel(void* owner, int controller, int channel) {
    static_cast<TfrmTerminal*>(owner)->ChannelUpdated(controller, channel);
    return true;
}

// The two flags are not used: the page is told only which block changed.
void OnBlock(void* owner, int controller, int channel, bool, bool, int block) {
    static_cast<TfrmTerminal*>(owner)->BlockUpdated(controller, channel, block);
}

// Without a base pressure source the channels are left at zero.
double BasePressure(const app::TVoktSettings& settings) {
    return settings.BasePressure ? settings.BasePressure->PressAfterCloseTrain() : 0.0;
}

// Adds a caption and its spin box to the column. The range of 1 to 3600 keeps zero and negative
// seconds out of the timers.
QSpinBox* Spin(QVBoxLayout* column, QWidget* parent, const char* caption, int value) {
    auto* label = new QLabel(caption, parent);
    label->setWordWrap(true);
    auto* spin = new QSpinBox(parent);
    spin->setRange(1, 3600);
    spin->setValue(value);
    label->setBuddy(spin);
    column->addWidget(label);
    column->addWidget(spin);
    return spin;
}

}  // namespace

// Builds the widgets but leaves the stand's hooks alone; those are taken at the first show. The
// shared state is made in the initializer list because the pages and tabs below take a reference
// to it.
TfrmTerminal::TfrmTerminal(const app::TVoktSettings& settings, stand::TVOKT& stand,
                           algo::TDiagnosticInfo* diagnostics, std::string configPath,
                           std::function<bool(int, int)> hasTrain, QWidget* parent)
    : QWidget(parent, Qt::Window),
      shared_(std::make_unique<TTerminalShared>(settings, stand, std::move(configPath), BasePressure(settings),
                                                std::move(hasTrain))) {
    setObjectName("frmTerminal");
    setWindowTitle("Настройки");
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    btnConnect = new QPushButton("подключить устр-ва", this);
    btnClose = new QPushButton("закрыть", this);
    btnLinkTest = new QPushButton("Тест связи", this);
    for (QPushButton* b : {btnConnect, btnClose, btnLinkTest}) left->addWidget(b);
    auto* timers = new QGroupBox("Плавающие таймеры", this);
    auto* timersColumn = new QVBoxLayout(timers);
    seTask = Spin(timersColumn, timers, "Время задачи в сек", 10);
    seWait = Spin(timersColumn, timers, "Время ожидания, в сек", 60);
    left->addWidget(timers);
    exampleGroup = new TExampleGroup(*shared_, diagnostics, this);
    left->addWidget(exampleGroup);
    left->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{btnConnect, btnClose, btnLinkTest, timers, exampleGroup})
        w->setFixedWidth(180);
    layout->addLayout(left);

    pages = new QTabWidget(this);
    blocksPage = new TBlocksPage(*shared_, pages);
    pages->addTab(blocksPage, "Мобильные измерители");
    auto* controllersPage = new QWidget(pages);
    auto* controllersLayout = new QVBoxLayout(controllersPage);
    controllerTabs = new QTabWidget(controllersPage);
    memoLog = new QPlainTextEdit(controllersPage);
    memoLog->setReadOnly(true);
    memoLog->setAccessibleName("Сообщения контроллеров");
    memoLog->setMaximumHeight(110);
    controllersLayout->addWidget(controllerTabs, 1);
    controllersLayout->addWidget(memoLog);
    pages->addTab(controllersPage, "Контроллеры");
    setupPage = new TSetupPage(*shared_, pages);
    pages->addTab(setupPage, "Настройка контроллера");
    layout->addWidget(pages, 1);

    // These callbacks let the pages and tabs reach the frame's controls without knowing the frame.
    // They are set before the controller tabs are built. The seconds are read from the spin boxes
    // at each call, so a change applies from the next use.
    shared_->TaskSeconds = [this] { return seTask->value(); };
    shared_->WaitSeconds = [this] { return seWait->value(); };
    shared_->Log = [this](const QString& line) { memoLog->appendPlainText(line); };
    shared_->Choose = [this](int controller, int channel) { exampleGroup->Choose(controller, channel); };
    // A channel can be switched from more than one place, so every tab and the setup page are told
    // and their switches stay in step.
    shared_->ActiveSwitched = [this](int controller, int channel) {
        for (int i = 0; i < controllerTabs->count(); ++i)
            static_cast<TControllerTab*>(controllerTabs->widget(i))->ShowActive(controller, channel);
        setupPage->ShowActive(controller, channel);
    };
    // Built before the signal below is connected, since adding the first tab already changes the
    // current index.
    BuildControllerTabs();
    // Ramps run on one tab at a time.
    connect(controllerTabs, &QTabWidget::currentChanged, this, [this] {
        // The signal carries only the new index, so all tabs are stopped, the one left behind
        // among them.
        for (int i = 0; i < controllerTabs->count(); ++i)
            static_cast<TControllerTab*>(controllerTabs->widget(i))->StopRamps();
    });
    connect(btnLinkTest, &QPushButton::clicked, this, [this] { StartLinkTest(); });
    // The terminal is a window of its own: the usual Ctrl+W closes it too.
    auto* closeKey = new QShortcut(QKeySequence::Close, this);
    // Goes through close(), so the shortcut takes the same path through closeEvent as the window's
    // own button.
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    // Opens on the controllers, the second page added.
    pages->setCurrentIndex(1);
    resize(1340, 720);
}

// Destroyed with its owner the terminal pumps no events: the shutdown pass of
// the polling thread leaves every channel at the base pressure anyway.
TfrmTerminal::~TfrmTerminal() { Disconnect(false); }

void TfrmTerminal::BuildControllerTabs() {
    for (int c = 0; c < shared_->Stand.ControllerCount(); ++c) {
        const stand::TController* controller = shared_->Stand.GetController(c);
        // Five channels to a tab, rounded up: 5 channels give one tab, 6 give two, and none give
        // no tab.
        const int groups = (controller->ChannelCount() + 4) / 5;
        // The bracketed number in the title is the group within the controller; the controller's
        // index comes last.
        for (int g = 0; g < groups; ++g)
            controllerTabs->addTab(new TControllerTab(*shared_, c, g, controllerTabs),
                                   QString("[%1]Контроллер %2").arg(g).arg(c));
    }
}

// Null when there are no tabs. The cast holds because BuildControllerTabs adds no other kind of
// widget.
TControllerTab* TfrmTerminal::ShownTab() const {
    return static_cast<TControllerTab*>(controllerTabs->currentWidget());
}

void TfrmTerminal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window can be shown many times while open; the flag takes the hooks once, and again after
    // a close has given them back.
    if (!connected_) Connect();
}

void TfrmTerminal::Connect() {
    connected_ = true;
    // The three function handlers hold a guarded pointer, which turns null if the window is
    // destroyed, and then do nothing.
    QPointer<TfrmTerminal> self(this);
    service::TTerminalLink::THandlers h;
    h.OnCommandReply = [self](int controller) {
        if (!self) return;
        const stand::TController* c = self->shared_->Stand.GetController(controller);
        // A controller that cannot be found is logged with the result name for -10.
        self->memoLog->appendPlainText(QString("Контроллер%1(%2)")
                                           .arg(controller)
                                           .arg(Q(app::HdlcResultName(c ? c->LinkState : -10))));
    };
    h.OnBlockIdentity = [self](int controller, int channel, int block) {
        if (self) self->blocksPage->LogIdentity(controller, channel, block);
    };
    h.OnStatusText = [self](const std::string& text) {
        if (self) self->blocksPage->ShowStatus(Q(text));
    };
    // These two are plain functions with a bare owner pointer and no guard, so the window must
    // disconnect before it goes; the destructor sees to that.
    h.ChannelSubscriber = &OnChannel;
    h.BlockSubscriber = &OnBlock;
    h.Owner = this;
    shared_->Link.Connect(std::move(h));
    // Filled at each connect, so a terminal that was closed and reopened shows the blocks as they
    // are now.
    blocksPage->FillLists();
    blocksPage->RebuildPairs();
    btnConnect->setEnabled(false);
    btnClose->setEnabled(false);
}

// Gives the stand back in a fixed order: ramps, calibration frames, hooks, then the wait for
// release. Anything still driving a channel has to end before the link sets the base pressure, or
// it could overwrite it.
void TfrmTerminal::Disconnect(bool waitRelease) {
    // A close followed by destruction comes here twice; the second call has nothing left to do.
    if (!connected_) return;
    // Cleared before the wait below, which handles events and could lead back here through another
    // close.
    connected_ = false;
    for (int i = 0; i < controllerTabs->count(); ++i)
        static_cast<TControllerTab*>(controllerTabs->widget(i))->StopRamps();
    // Calibration frames go first: a run still going lets its pipe down.
    for (TcalStatus* frame : findChildren<TcalStatus*>()) delete frame;
    // Restores the hooks and sets the base pressure on driven channels that have no train. Sending
    // it is left to the polling thread.
    shared_->Link.Disconnect();
    // A channel the terminal switched on is polled until its base pressure
    // has left; the polling thread's calls keep coming while we wait.
    const QDeadlineTimer deadline(3000);
    // Releasing also switches a channel off once its base pressure has gone, so it has to be
    // called repeatedly. Each pass handles events for 50 ms at most, which keeps the deadline
    // checked.
    while (waitRelease && shared_->Link.Releasing() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void TfrmTerminal::closeEvent(QCloseEvent* event) {
    // Done before Closed is emitted, so whoever listens finds the stand's hooks already given
    // back.
    Disconnect(true);
    emit Closed();
    QWidget::closeEvent(event);
}

void TfrmTerminal::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event comes both on gaining and on losing focus; only gaining it counts. The display
    // unit may have been changed in another window meanwhile, so it is applied again to every tab.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    for (int i = 0; i < controllerTabs->count(); ++i)
        static_cast<TControllerTab*>(controllerTabs->widget(i))->ApplyUnit();
}

void TfrmTerminal::ChannelUpdated(int controller, int channel) {
    // A hidden window skips the work. Of the controller tabs only the one in front is refreshed,
    // while the example group and the setup page get every update.
    if (!isVisible()) return;
    if (TControllerTab* tab = ShownTab()) tab->ChannelUpdated(controller, channel);
    exampleGroup->ChannelUpdated(controller, channel);
    setupPage->ChannelUpdated(controller, channel);
}

void TfrmTerminal::BlockUpdated(int controller, int channel, int block) {
    // Visibility is checked here too, so block updates cost nothing while the window is hidden.
    if (isVisible()) blocksPage->BlockUpdated(controller, channel, block);
}

void TfrmTerminal::StartLinkTest() {
    const QString title = "Проверка уровня сигнала";
    bool ok = false;
    // The defaults follow the numbering used on screen: controllers from 0, channels from 1. The
    // flag tells a cancelled box from an empty answer, and cancelling either box drops the test.
    const QString controller = QInputDialog::getText(this, title, "Введите № контроллера", QLineEdit::Normal, "0", &ok);
    if (!ok) return;
    const QString channel = QInputDialog::getText(this, title, "Введите № канала", QLineEdit::Normal, "1", &ok);
    if (!ok) return;
    const service::TLinkTestChannel which =
        service::ParseLinkTestChannel(shared_->Stand, controller.toStdString(), channel.toStdString());
    // A wrong number is reported here and no test is started.
    if (!which.Error.empty()) {
        ui::MessageBox(Q(which.Error), ui::mkWarning, ui::mbOK, title);
        return;
    }
    // The test runs on after this method returns, and the window may be gone by the time it
    // reports.
    QPointer<TfrmTerminal> self(this);
    // The report comes inside the polling thread's call: the box waits for it to return.
    shared_->Stand.LinkTest.StartTest(which.Channel, which.Controller, [self, title](int sent, int got, double percent) {
        // Put into words at once, so the delayed box needs only the finished text.
        const QString text = Q(service::LinkTestText(sent, got, percent));
        // The window is the timer's context: if it is destroyed before the event loop gets here,
        // the queued box is dropped.
        QTimer::singleShot(0, self, [self, text, title] {
            if (self) ui::MessageBox(text, ui::mkInformation, ui::mbOK, title);
        });
    }, service::LinkTestMs);
}

}  // namespace servicewin
