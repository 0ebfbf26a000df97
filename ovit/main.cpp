// The operator program: one instance per stand, the main window, the event
// loop. Whatever way it ends (a failed start, the window closed, SIGTERM from
// a shutting-down computer), the core threads stop in order before exit.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <memory>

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
    desk::AttachMainThread();
    desk::LoadBatteries();

    auto frmMain = std::make_unique<desk::TfrmMain>();
    if (!frmMain->InitOk())
        return 1;  // the window's destruction stops the core
    if (ovsys::System().Settings->SignIn) {
        // Never let anyone in unchecked: without the log-in window this
        // version refuses to run a station that asks for one.
        ui::ErrorBox("Вход по паролю или карте включён (SignIn=1), но не поддерживается этой версией программы.");
        return 1;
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
    frmMain.reset();
    return code;
}
