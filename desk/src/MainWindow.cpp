// The main window's start-up, direction pages, selection and orderly stop.
#include "desk/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QProcess>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ChannelView.h"
#include "DirectionView.h"
#include "JournalPage.h"
#include "OwnerTabs.h"
#include "app/Log.h"
#include "app/Settings.h"
#include "deskcore/DataServer.h"
#include "deskcore/StartTexts.h"
#include "desk/QtBridge.h"
#include "servicewin/Terminal.h"
#include "journal/VoktDataBase.h"
#include "platform/Paths.h"
#include "platform/ProcessList.h"
#include "system/System.h"
#include "ui/MessageBox.h"
#include "ui/ViewHelpers.h"

namespace desk {

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

// prompts_ is created in the initializer list because FormCreate, called at the end, opens the
// journal with it.
TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent), prompts_(std::make_unique<TQtJournalPrompts>()) {
    setObjectName("frmMain");
    resize(800, 600);
    setMinimumSize(798, 600);
    // The stand's computer is there for this program: its window stays above
    // other programs; its own dialogs, owned by it, stay above it.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    FormCreate();
}

// The order of the steps is the point here: first whatever can call into the window or the stand
// is cut off, then the system is stopped, then the views go, and last the journal that the views
// refer to.
TfrmMain::~TfrmMain() {
    // From here ChannelPressure and ScaleControls return at once, so a late update cannot touch
    // widgets that are being destroyed.
    closing_ = true;
    // An open service terminal gives the stand's hooks back while there is a stand.
    delete findChild<servicewin::TfrmTerminal*>("frmTerminal");
    delete errorBox_;  // a tool window of its own, not a child
    ovsys::TSystem& system = ovsys::System();
    if (system.Stand) {
        // The function and owner must be the same pair that FormCreate registered. Left in place,
        // the subscription would hand the stand's updates to a destroyed window.
        system.Stand->RemoveChannelSubscriber(&TfrmMain::OnChannelUpdate, this);
        system.Stand->SetOnStatusText({});
    }
    // The threads end first (the polling thread's last pass leaves every
    // enabled channel at the base pressure), then the views, last the journal.
    ovsys::DoneSystem(system);
    // Deletes the pages with everything on them, the journal page included. directions_ holds
    // plain pointers and is emptied right after, so no later code walks over deleted views.
    delete pcDirections;
    pcDirections = nullptr;
    directions_.clear();
    // The journal page and the direction views reach the journal through plain pointers, so it may
    // go only after them.
    journal_.reset();
}

// Builds the window in stages and stops at the first one that fails, leaving initOk_ false;
// closeEvent then lets the window close without questions. The widgets, the status bar and the
// menus come before the checks, and the stand's callbacks are connected only when the direction
// views are there to receive them.
void TfrmMain::FormCreate() {
    ovsys::TSystem& system = ovsys::System();
    initOk_ = ovsys::InitSystem(system);
    if (!initOk_) {
        ui::ErrorBox(InitFailedText);
        return;
    }
    const app::TVoktSettings& settings = *system.Settings;
    setWindowTitle(settings.EnableRadio ? "Стенд опробования тормозов «ВОКТ-РАДИО»"
                                        : "Стенд опробования тормозов «ВОКТ»");
    if (settings.EnableRadio)
        QApplication::setApplicationDisplayName("ВОКТ-РАДИО");

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);
    pnlControls = new QWidget(central);
    pnlControls->setObjectName("pnlControls");
    LayoutButtons();
    layout->addWidget(pnlControls);
    auto* tabs = new TOwnerTabs(central);
    // A direction where a train is selected shows it on its tab.
    tabs->SetLook([this](int index) {
        const bool active = index == pcDirections->currentIndex();
        QWidget* page = pcDirections->widget(index);
        if (page == tsJournal)
            return JournalTabLook(active);
        // Finds the direction that owns the page. Its tab is marked when a train is selected
        // there, even while another page is in front.
        for (TDirectionView* d : directions_)
            if (d->Sheet() == page)
                return PageTabLook(active, d->SelectedChannel() != nullptr);
        return PageTabLook(active, false);
    });
    pcDirections = tabs;
    QFont tabFont = pcDirections->tabBar()->font();
    tabFont.setPointSize(DesignTextFontSize);
    pcDirections->tabBar()->setFont(tabFont);
    pcDirections->setObjectName("pcDirections");
    pcDirections->setDocumentMode(false);
    journalPage_ = new TJournalPage(pcDirections);
    tsJournal = journalPage_;
    // The journal must be the first page: ShowDirectionCaption takes index 0 as "no direction",
    // and the directions follow from index 1.
    pcDirections->addTab(tsJournal, "Журнал");
    layout->addWidget(pcDirections, 1);
    setCentralWidget(central);
    BuildStatusBar();
    BuildMenus();

    // The journal is opened only if the ports are ready or the operator has agreed to emulation.
    initOk_ = CheckPorts();
    if (initOk_)
        initOk_ = OpenJournal();
    if (!initOk_)
        return;
    // A data server that does not start is reported but does not stop the start-up: initOk_ is
    // left as it was.
    if (settings.StartServer)
        StartDataServer();
    BuildDirections();
    if (!initOk_)
        return;
    miSmena->setChecked(settings.RegSmena);
    // The items for the head need both settings; with either one off, miArrow is hidden and
    // miFeelingUp keeps the plain wording.
    const bool head = settings.EnableRadio && settings.UseHead;
    miArrow->setVisible(head);
    miFeelingUp->setText(head ? "Поиск чувствительного тормоза" : "Провоцирование чувствительного тормоза");
    if (head)
        system.Stand->OffAllMiPending = 1;
    miAuthorization->menuAction()->setVisible(settings.SignIn);
    system.Stand->AddChannelSubscriber(&TfrmMain::OnChannelUpdate, this);
    system.Stand->SetOnStatusText([this](const std::string& text) { ShowStandError(text); });
    // Connected only after the pages are added. QTabWidget also signals currentChanged when its
    // first page arrives, and DirectionChanged would then run on a half-built window.
    connect(pcDirections, &QTabWidget::currentChanged, this, [this](int page) { DirectionChanged(page); });
    UpdateControls();
    ShowDirectionCaption();
    // Comes last because it records the design fonts of finished widgets and then allows scaling.
    // Until it runs, ScaleControls ignores every resize.
    SaveLayout();
}

// The stand is given a plain function and an owner pointer. The owner is the `this` passed to
// AddChannelSubscriber, so the cast back is valid for this registration.
bool TfrmMain::OnChannelUpdate(void* owner, int controller, int channel) {
    static_cast<TfrmMain*>(owner)->ChannelPressure(controller, channel);
    return true;
}

// Gathers all failing ports first, so the operator answers one question instead of one per port.
// FirstPort and NextPort walk the list and return -1 at its end.
bool TfrmMain::CheckPorts() {
    ovsys::TSystem& system = ovsys::System();
    std::vector<int> failing;
    for (int port = system.Stand->FirstPort(); port != -1; port = system.Stand->NextPort())
        if (!system.Stand->PortReady(port))
            failing.push_back(port);
    if (failing.empty())
        return true;
    const int answer = ui::MessageBox(Q(PortsQuestion(failing)), ui::mkError, ui::mbYes | ui::mbNo, InitCaption);
    if (answer != ui::mrYes)
        return false;
    // The stand really runs emulated from now on: the polling thread takes
    // the flag on its next pass.
    system.Settings->VoktEmul = true;
    // The flag is kept in two places, the settings and the stand, and both must change together.
    // It covers the whole stand, so one failing port out of several switches all of it to
    // emulation.
    system.Stand->VoktEmul = true;
    // The suffix is added to the present title, so FormCreate has to set the title before the
    // ports are checked.
    setWindowTitle(windowTitle() + EmulationSuffix);
    return true;
}

// The page receives the journal only after it has opened. On an exception journal_ is emptied
// again, the text goes both to the log and to the operator, and the false result ends FormCreate.
bool TfrmMain::OpenJournal() {
    app::TVoktSettings& settings = *ovsys::System().Settings;
    try {
        journal_ = std::make_unique<journal::TVoktDataBase>(settings.JournalDB, settings, *prompts_);
        journal_->OpenJournal();
        journal_->PressureUnit = settings.PressureUnit;
        journalPage_->SetJournal(journal_.get(), &settings);
        // Passes false during start-up, where DirectionChanged passes true when the operator turns
        // to the journal page.
        journalPage_->ShowJournal(false);
        return true;
    } catch (const std::exception& e) {
        journal_.reset();
        app::WriteLog(app::logBase, std::string("Журнал не открыт: ") + e.what());
        ui::ErrorBox(Q(e.what()));
        return false;
    }
}

void TfrmMain::StartDataServer() {
    const app::TVoktSettings& settings = *ovsys::System().Settings;
    // PlanDataServer makes the decision from the settings, the program folder and the running
    // processes; this method only carries it out. A server that already runs is left alone, so no
    // second copy is started.
    const TServerPlan plan =
        PlanDataServer(settings.EnableRadio, settings.Server, platform::ProgramFolder(), platform::RunningProcesses());
    switch (plan.Step) {
    case TServerStep::None:
    case TServerStep::Running:
        return;
    case TServerStep::NotSet:
    case TServerStep::Missing:
        app::WriteLog(app::logSystem, plan.Message);
        ui::ErrorBox(Q(plan.Message));
        return;
    case TServerStep::Start:
        break;
    }
    // Started directly with no arguments, never through a shell; it runs on
    // after this program ends.
    QProcess server;
    server.setProgram(Q(plan.Path));
    server.setArguments({});
    // The server starts in its own folder, so relative paths it uses are resolved there and not in
    // the folder this program was started from.
    server.setWorkingDirectory(QFileInfo(Q(plan.Path)).absolutePath());
    // startDetached leaves the process independent of the local QProcess object, which is
    // destroyed when this method returns.
    if (server.startDetached()) {
        app::WriteLog(app::logSystem, "Запущена программа сбора данных " + plan.Path);
        return;
    }
    const std::string text = ServerFailedText(plan.Path, server.errorString().toStdString());
    app::WriteLog(app::logSystem, text);
    ui::ErrorBox(Q(text));
}

// With no directions set up the operator may still go on: the answer Yes keeps initOk_ true and
// the window opens with the journal page alone.
void TfrmMain::BuildDirections() {
    ovsys::TSystem& system = ovsys::System();
    if (system.Stand->DirectionCount() < 1) {
        initOk_ = ui::MessageBox(NoDirectionsText, ui::mkError, ui::mbYes | ui::mbNo, InitCaption) == ui::mrYes;
        return;
    }
    int i = 0;
    // dir is the index used by the stand and the settings, while i only counts positions for the
    // message. i also advances past a direction without a name, so if the second one has none, i
    // is 1 and the text says 2.
    for (int dir = system.Stand->FirstDirection(); dir != -1; dir = system.Stand->NextDirection(), ++i) {
        const std::optional<std::string> name = system.Settings->Directions.NameByIndex(dir);
        initOk_ = name.has_value();
        if (!name) {
            ui::MessageBox(Q(DirectionMissingText(i + 1)), ui::mkError, ui::mbOK, InitCaption);
            continue;
        }
        auto* sheet = new QWidget(pcDirections);
        sheet->setProperty("Direction", dir);
        const int page = pcDirections->addTab(sheet, Q(*name));
        auto* view = new TDirectionView(sheet, dir, page);
        // The views do not know the main window; they report through these callbacks. All of them
        // capture `this`, so the views must not outlive the window.
        view->OnTrainPresented = [this] {
            UpdateControls();
            pcDirections->tabBar()->update();
        };
        view->OnSelectionChanged = [this] { SyncSelection(); };
        view->OnSelecting = [this] { ResetControls(); };
        view->OnBlow = [this] { BlowDone = true; };
        // A function rather than a pointer: the view asks for the journal when it needs it and
        // gets null if there is none.
        view->Journal = [this] { return journal_.get(); };
        view->OnBlowDone = [this](bool on) {
            BlowDone = on;
            // The full stop after the menu title is the visible sign that BlowDone is set.
            if (auto* help = findChild<QMenu*>("miHelp"))
                help->setTitle(on ? "Справка." : "Справка");
        };
        directions_.push_back(view);
    }
}

// Returns null while the journal page is in front, because DirectionChanged then clears the flag
// of every direction. Callers must allow for that.
TDirectionView* TfrmMain::SelectedDirection() const {
    for (TDirectionView* d : directions_)
        if (d->Selected())
            return d;
    return nullptr;
}

TChannelView* TfrmMain::SelectedChannel() const {
    TDirectionView* d = SelectedDirection();
    return d ? d->SelectedChannel() : nullptr;
}

// The order is fixed, directions first and then the channels within each, and closeEvent relies on
// it to get from an index back to a channel. The pointers are borrowed; the views keep the
// ownership.
std::vector<TChannelView*> TfrmMain::AllChannels() const {
    std::vector<TChannelView*> all;
    for (TDirectionView* d : directions_)
        for (const auto& v : d->Channels())
            all.push_back(v.get());
    return all;
}

// Sets the selected flag of every direction, so at most one has it afterwards and none has it on
// the journal page.
void TfrmMain::DirectionChanged(int page) {
    ShowDirectionCaption();
    const bool journalPage = pcDirections->widget(page) == tsJournal;
    if (journalPage)
        journalPage_->ShowJournal(true);
    journalPage_->AllowPrint(journalPage);
    for (size_t i = 0; i < directions_.size(); ++i) {
        TDirectionView* d = directions_[i];
        const bool current = pcDirections->widget(page) == d->Sheet();
        d->SetSelected(current);
        if (current) {
            d->Build();
            // ScaleControls scales only the direction in front, so a page that was behind during a
            // resize catches up here. Build goes first so that there is something to scale.
            d->Scale(scale_.Ky, scale_.Kx);
        }
    }
    UpdateControls();
}

// Called after a view's selection changes. If the direction in front has no train any more, the
// window moves to the first direction that has one, or to the journal. Example: the train on page
// 2 is gone and page 1 still has one, so page 1 comes to the front.
void TfrmMain::SyncSelection() {
    if (!SelectedChannel()) {
        TDirectionView* found = nullptr;
        for (TDirectionView* d : directions_) {
            d->SetSelected(false);
            if (!found && d->SelectedChannel())
                found = d;
        }
        if (found) {
            found->SetSelected(true);
            // A real change of page runs DirectionChanged, which sets the flags once more. Qt
            // sends no signal when the page is already in front, hence the flag is set directly
            // above.
            pcDirections->setCurrentWidget(found->Sheet());
        } else {
            pcDirections->setCurrentWidget(tsJournal);
        }
    }
    pcDirections->tabBar()->update();
    UpdateControls();
    ShowDirectionCaption();
}

// Closing may be refused twice: while a journal job runs, and when the operator does not confirm
// ending the tests. Only after both is anything changed, so a refused close leaves the window
// working as before.
void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!initOk_) {
        event->accept();
        return;
    }
    if (journalPage_->JobRunning()) {
        ui::MessageBox(JournalBusyText, ui::mkWarning, ui::mbOK);
        event->ignore();
        return;
    }
    // states has one entry per channel in the order of `all`, so the indexes DecideClose returns
    // in ToEnd can be used on `all` directly.
    std::vector<TChannelClose> states;
    const std::vector<TChannelView*> all = AllChannels();
    for (TChannelView* v : all)
        states.push_back({v->IsBusy(), v->IsSaved()});
    const TCloseDecision decision = DecideClose(states);
    if (decision.Ask && askOnClose_ &&
        ui::MessageBox(Q(decision.Question), ui::mkConfirmation, ui::mbYes | ui::mbNo, CloseCaption) != ui::mrYes) {
        event->ignore();
        return;
    }
    // Set before the channels are ended, so updates arriving meanwhile no longer touch the status
    // bar or the views.
    closing_ = true;
    for (int index : decision.ToEnd)
        all[size_t(index)]->End(false);
    event->accept();
}

void TfrmMain::CloseWithoutQuestions() {
    // Leaves out only the confirmation about the tests. A running journal job still refuses the
    // close, and the channels in ToEnd are still ended.
    askOnClose_ = false;
    close();
}

}  // namespace desk
