// The operator program: one instance per stand, the main window, the event
// loop. Whatever way it ends (a failed start, the window closed, SIGTERM from
// a shutting-down computer), the core threads stop in order before exit.
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "access/Authorization.h"
#include "access/LeftLogins.h"
#include "accesswin/Login.h"
#include "app/Log.h"
#include "app/Settings.h"
#include "StallWatch.h"
#include "desk/Batteries.h"
#include "desk/MainWindow.h"
#include "desk/QtBridge.h"
#include "deskcore/StartTexts.h"
#include "platform/SingleInstance.h"
#include "platform/StopSignal.h"
#include "system/System.h"
#include "ui/MessageBox.h"
#include "ui/ViewHelpers.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("ovit");
    QApplication::setApplicationDisplayName("ВОКТ");
    ui::LoadRussianTranslations(app);

    platform::TSingleInstance instance("ВОКТ Radio");
    if (!instance.Acquired()) {
        ui::ErrorBox(desk::InstanceRunningText);
        return 1;
    }
    platform::InstallStopSignals();
    // When the last run crashed, its last log line tells when it stopped:
    // read before this run writes a line of its own.
    const std::string lastLogLine = access_core::LastLogLineTime(app::LogFolder());
    desk::AttachMainThread();
    desk::LoadBatteries();

    auto frmMain = std::make_unique<desk::TfrmMain>();
    if (!frmMain->InitOk())
        return 1;  // the window's destruction stops the core
    if (journal::TVoktDataBase* journal = frmMain->Journal())
        access_core::CloseLeftLogins(*journal, lastLogLine);
    // SIGTERM while the log-in dialog waits: the dialog (and a card wait on
    // top of it) is closed, so the program still ends in order.
    QTimer gateWatch;
    QObject::connect(&gateWatch, &QTimer::timeout, [] {
        if (!platform::StopSignalled())
            return;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // The log-in gate: with SignIn on nobody works unchecked. A cancelled
    // first log-in ends the program; the window's destruction stops the core.
    std::unique_ptr<access_core::TAuthorization> auth;
    app::TVoktSettings& settings = *ovsys::System().Settings;
    if (settings.SignIn) {
        journal::TVoktDataBase* journal = frmMain->Journal();
        if (!journal)
            return 1;
        auth = std::make_unique<access_core::TAuthorization>(*journal, settings);
        desk::TfrmMain* window = frmMain.get();
        auth->OnLogin = [window](const journal::TUser& user) { window->ShowUser(user); };
        auth->OnLogout = [window] { window->HideUser(); };
        // Cancelling is the operator's choice, not a failure.
        gateWatch.start(100);
        const bool in = accesswin::Login(*auth, *journal, settings, false);
        gateWatch.stop();
        if (!in || platform::StopSignalled())
            return 0;
        frmMain->SetAuthorization(auth.get());
    }
    ui::SetMainForm(frmMain.get());
    // Without a window manager (a bare X server) maximising means nothing:
    // take the screen's working area first.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        frmMain->setGeometry(screen->availableGeometry());
    frmMain->showMaximized();
    TStallWatch stallWatch;
    QTimer::singleShot(0, &stallWatch, [&stallWatch] { stallWatch.WindowShown(); });

    // SIGTERM and SIGINT close the window as the operator would, without
    // questions: busy channels ended, the core stopped, the journal closed.
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, frmMain.get(), [&frmMain] {
        if (platform::StopSignalled())
            frmMain->CloseWithoutQuestions();
    });
    stopWatch.start(100);

    const int code = QApplication::exec();
    stopWatch.stop();
    // The user logs out (closing its login record) while the journal is open.
    if (auth) {
        frmMain->SetAuthorization(nullptr);
        auth.reset();
    }
    frmMain.reset();
    return code;
}
