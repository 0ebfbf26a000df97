// The main window's menus. Items whose windows come later stay disabled and
// say so in their tooltip.
#include "desk/MainWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ChannelView.h"
#include "JournalPage.h"
#include "OldJournalMenu.h"
#include "accesswin/Password.h"
#include "accesswin/Login.h"
#include "accesswin/UserMonitor.h"
#include "accesswin/Users.h"
#include "access/Authorization.h"
#include "app/Settings.h"
#include "servicewin/Terminal.h"
#include "servicewin/VoktCheck.h"
#include "system/System.h"
#include "ui/About.h"
#include "ui/DownPress.h"
#include "ui/MessageBox.h"

namespace desk {

namespace {

// The one gate in front of the service windows: with log-ins on, the
// service password first.
bool ServicePasswordPassed(QWidget* parent) {
    // With sign-in switched off nobody is asked for anything and the caller goes straight on.
    if (!ovsys::System().Settings->SignIn) return true;
    return accesswin::AskServicePassword(parent, ovsys::SettingsPath(ovsys::System().TerminalStandalone));
}

}  // namespace

// FormCreate calls this before the ports are checked and the journal is opened, so journal_ and
// auth_ may still be null here. The handlers therefore capture `this` and look both up when an
// item is triggered; copying either pointer now would keep the null. journalPage_ must already
// exist, because it adds items of its own.
void TfrmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu");
    QMenu* service = bar->addMenu("Сервис");
    service->setToolTipsVisible(true);
    miSmena = service->addAction("Регистрировать смену");
    miSmena->setCheckable(true);
    // FormCreate later ticks this item from the saved setting. When that changes the tick, toggled
    // fires and the same value is written back to the settings.
    connect(miSmena, &QAction::toggled, this, [](bool on) { ovsys::System().Settings->SetRegSmena(on); });
    // A channel with a train belongs to its test: the service windows leave it alone.
    const auto hasTrain = [this](int controller, int channel) {
        // Both numbers must match, since a channel is identified by its controller and its channel
        // together. The search runs anew on each call, so a service window that keeps the function
        // sees the trains of that moment, not those at its opening.
        for (TChannelView* v : AllChannels())
            if (v->ControllerIndex() == controller && v->ChannelIndex() == channel && v->IsBusy()) return true;
        return false;
    };
    QAction* terminal = service->addAction("Настройка");
    terminal->setObjectName("miTerminal");
    connect(terminal, &QAction::triggered, this, [this, hasTrain] {
        // One terminal at a time; it frees itself when closed.
        if (auto* open = findChild<servicewin::TfrmTerminal*>("frmTerminal")) {
            open->raise();
            open->activateWindow();
            return;
        }
        if (!ServicePasswordPassed(this)) return;
        ovsys::TSystem& system = ovsys::System();
        // The terminal is shown without exec and outlives this handler, hence the heap and
        // WA_DeleteOnClose. It is given the settings and the stand by dereference, so it must be
        // gone before they are; the destructor of the main window deletes it first for that
        // reason. Having this window as parent is also what lets findChild find it.
        auto* window = new servicewin::TfrmTerminal(*system.Settings, *system.Stand, system.Diagnostics.get(),
                                                    ovsys::SettingsPath(system.TerminalStandalone), hasTrain, this);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    });
    QAction* selfCheck = service->addAction("Проверка");
    selfCheck->setObjectName("miVoktCheck");
    connect(selfCheck, &QAction::triggered, this, [this, hasTrain] {
        if (!ServicePasswordPassed(this)) return;
        ovsys::TSystem& system = ovsys::System();
        // This window is modal and lives on the stack: exec returns once it is closed, and it is
        // destroyed right after.
        servicewin::TfrmVoktCheck window(*system.Settings, *system.Stand, hasTrain);
        window.exec();
    });
    QAction* discharge = service->addAction("Разрядка");
    connect(discharge, &QAction::triggered, this, [this, hasTrain] {
        ovsys::TSystem& system = ovsys::System();
        ui::TfrmDownPress dialog(*system.Settings, *system.Stand, this);
        // A channel with a train is found by its controller and channel.
        dialog.SetTrainCheck(hasTrain);
        dialog.exec();
    });
    service->addSeparator();
    journalPage_->AddJournalActions(service);
    // The journal is passed as a function because journal_ is still empty while the menus are
    // built. The second function reloads the journal page after an import.
    AddOldJournalItems(service, this, [this] { return journal_.get(); }, [this] { journalPage_->ReloadJournal(); });

    bar->addMenu(journalPage_->CreatePrintMenu(this));

    miDiagnostic = bar->addMenu("Диагностика");
    miDiagnostic->setToolTipsVisible(true);
    miFeelingUp = miDiagnostic->addAction("Провоцирование чувствительного тормоза");
    miArrow = miDiagnostic->addAction("Поиск сужения ТМ");
    miDeepBraking = miDiagnostic->addAction("Глубокое торможение");
    // The item's wording depends on the channel selected at that moment, so it is settled each
    // time the menu is about to open.
    connect(miDiagnostic, &QMenu::aboutToShow, this, [this] { UpdateDiagnosticMenu(); });
    connect(miFeelingUp, &QAction::triggered, this, [this] {
        // With the journal page in front, or no train selected, there is no channel and the click
        // does nothing.
        if (TChannelView* v = SelectedChannel()) {
            v->StartFeelingSearch();
            UpdateControls();
        }
    });
    connect(miArrow, &QAction::triggered, this, [this] {
        TChannelView* v = SelectedChannel();
        if (!v)
            return;
        // The narrowing search is refused while the channel's radio is off: the operator gets a
        // message and neither the search nor UpdateControls runs.
        if (!v->RadioOn()) {
            ui::MessageBox("Данная операция не доступна. Система работает без переносных блоков.",
                           ui::mkInformation, ui::mbOK, "Уведомление");
            return;
        }
        v->StartNarrowingSearch();
        UpdateControls();
    });
    connect(miDeepBraking, &QAction::triggered, this, [this] { Request(11); });

    miAuthorization = bar->addMenu("Авторизация");
    miAuthorization->setToolTipsVisible(true);
    // The administrator's windows.
    QAction* miUsers = miAuthorization->addAction("Пользователи");
    miUsers->setObjectName("miUsers");
    miUsers->setEnabled(false);
    connect(miUsers, &QAction::triggered, this, [this] {
        // The rights are tested again at the click, besides the item's enabled state. The order
        // matters: auth_ is tested before User() is called, and the user before IsAdmin is read.
        if (!journal_ || !auth_ || !auth_->User() || !auth_->User()->IsAdmin)
            return;
        accesswin::TfrmUsers dialog(*journal_, *ovsys::System().Settings, this);
        dialog.exec();
    });
    miMonitor = miAuthorization->addAction("Монитор активности");
    // Disabled until ShowUser reports an administrator; HideUser disables it again.
    miMonitor->setEnabled(false);
    // Both are the administrator's: the user list follows the monitor.
    connect(miMonitor, &QAction::changed, miUsers,
            [this, miUsers] { miUsers->setEnabled(miMonitor->isEnabled()); });
    connect(miMonitor, &QAction::triggered, this, [this] {
        if (!journal_)
            return;
        accesswin::TfrmUserMonitor dialog(*journal_, *ovsys::System().Settings, this);
        dialog.exec();
    });
    miChangeUser = miAuthorization->addAction("Смена пользователя");
    connect(miChangeUser, &QAction::triggered, this, [this] {
        if (auth_ && journal_)
            accesswin::Relogin(*auth_, *journal_, *ovsys::System().Settings, this);
    });
    // A menu is hidden in the menu bar through its menuAction, not through the menu widget itself.
    miAuthorization->menuAction()->setVisible(ovsys::System().Settings->SignIn);

    QMenu* help = bar->addMenu("Справка");
    // BuildDirections finds the menu by this name to change its title, so the two strings must
    // stay the same.
    help->setObjectName("miHelp");
    QAction* about = help->addAction("О программе");
    connect(about, &QAction::triggered, this, [this] {
        const app::TVoktSettings& s = *ovsys::System().Settings;
        ui::TfrmAbout dialog(s.EnableRadio, QString::fromStdString(s.AboutVCD), QString::fromStdString(s.AboutDepo),
                             this);
        dialog.exec();
    });
}

void TfrmMain::UpdateDiagnosticMenu() {
    TChannelView* v = SelectedChannel();
    if (!v) {
        miDiagnostic->setEnabled(false);
        return;
    }
    const app::TVoktSettings& s = *ovsys::System().Settings;
    // The search wording needs both the radio setting and the channel's own radio. With
    // EnableRadio true but RadioOn() false the item still reads "Провоцирование чувствительного
    // тормоза".
    miFeelingUp->setText(s.EnableRadio && v->RadioOn() ? "Поиск чувствительного тормоза"
                                                       : "Провоцирование чувствительного тормоза");
}

}  // namespace desk
