// The status bar: direction and feed-line pressure, clock, date, user, test
// time; and the stand's errors in one non-modal box.
#include "desk/MainWindow.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "ChannelView.h"
#include "DirectionView.h"
#include "app/Log.h"
#include "app/Settings.h"
#include "journal/Users.h"
#include "platform/Clock.h"
#include "stand/Vokt.h"
#include "system/System.h"
#include "ui/MessageBox.h"

namespace desk {

// Creates the panels by index: 0 direction and pressure, 1 clock, 2 date, 3 user, 4 test time. The
// rest of the window addresses them by these numbers. It must run before anything that writes to a
// panel, such as Tick or ShowDirectionCaption.
void TfrmMain::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("sbStatus");
    bar->setToolTip("Отображаются:\r\n-направление\r\n- давление НМ\r\n- текущее время\r\n- текущая дата");
    QFont font("Courier New", DesignTextFontSize);
    // If Courier New is not installed, the hint makes Qt pick another fixed-pitch font, which the
    // fixed panel widths rely on.
    font.setStyleHint(QFont::Monospace);
    for (size_t i = 0; i < panels_.size(); ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setFont(font);
        // The first panel takes what the others leave (ScaleControls).
        if (i == 0)
            panels_[i]->setMinimumWidth(1);
        else
            panels_[i]->setFixedWidth(PanelWidths[i]);
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        // Stretch 1 gives panel 0 the spare width, while stretch 0 leaves the others at their
        // fixed widths.
        bar->addWidget(panels_[i], i == 0 ? 1 : 0);
    }
    panels_[0]->setAccessibleName("Направление");
    panels_[1]->setAccessibleName("Время");
    panels_[2]->setAccessibleName("Дата");
    panels_[3]->setAccessibleName("Пользователь");
    panels_[4]->setAccessibleName("Время опробования");
    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Tick(); });
    Timer1->start();
    // Fills the clock and the date at once instead of after the first half second. No direction
    // exists yet, so the test time stays empty.
    Tick();
}

void TfrmMain::ShowDirectionCaption() {
    // Page 0 is the journal and -1 means no page; both give an empty caption. The null test covers
    // the time after the destructor has dropped the tabs.
    const int page = pcDirections ? pcDirections->currentIndex() : 0;
    panels_[0]->setText(page <= 0 ? QString() : "  " + pcDirections->tabText(page));
}

// Every direction view hears of every channel, but the status bar follows the selected channel
// alone. An update for controller 1, channel 2 while channel 3 is selected therefore ends at the
// comparison below.
void TfrmMain::ChannelPressure(int controller, int channel) {
    if (closing_)
        return;
    for (TDirectionView* d : directions_)
        d->ChannelUpdate(controller, channel);
    TChannelView* v = SelectedChannel();
    if (!v) {
        ShowDirectionCaption();
        return;
    }
    if (v->ControllerIndex() != controller || v->ChannelIndex() != channel)
        return;
    if (v->OnModeChanged && v->Mode() != -1)
        UpdateControls();
    const stand::TController* c = ovsys::System().Stand->GetController(controller);
    if (!c)
        return;
    const double reading = c->NmDevice.Filtered();
    // By now the reading is known to belong to the selected channel, so readings of other channels
    // never reach noLink_ here.
    const bool lost = noLink_.Take(reading);
    panels_[0]->setText(QString::fromStdString(
        FeedLineText(pcDirections->tabText(pcDirections->currentIndex()).toStdString(), reading, lost,
                     ovsys::System().Settings->PressureUnit)));
}

// Each error goes to the log, but the gate decides by the tick count whether it may also open the
// box. If a box is still on screen it keeps its earlier text, and the new error is found in the
// log.
void TfrmMain::ShowStandError(const std::string& text) {
    if (!errorGate_.Show(int64_t(platform::GetTick64()))) {
        // Not shown again within the minute, but never lost.
        app::WriteLog(app::logSystem, "Ошибка стенда: " + text);
        return;
    }
    app::WriteLog(app::logSystem, "Ошибка стенда: " + text);
    ovsys::System().Stand->SetStatusText(std::string());
    if (errorBox_ && errorBox_->isVisible())
        return;
    // A box the operator has closed stays in memory, hidden, until the next error replaces it here
    // or the destructor deletes it.
    delete errorBox_;
    errorBox_ = ui::CreateMessageBox(QString::fromStdString(text), ui::mkError, ui::mbOK, "Ошибка").release();
    errorBox_->setParent(nullptr);
    // The main window itself stays on top, so the box needs the same flag or it could open behind
    // it. Without a parent nothing else deletes it, which is why errorBox_ owns it.
    errorBox_->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    errorBox_->setModal(false);
    errorBox_->show();
    errorBox_->raise();
}

void TfrmMain::Tick() {
    // Stopping the timer and starting it at the end makes the next tick come a full 500 ms after
    // this one, also when ScaleControls calls Tick out of turn.
    Timer1->stop();
    blink_ = !blink_;
    const QDateTime now = QDateTime::currentDateTime();
    panels_[1]->setText(QString::fromStdString(ClockText(now.time().hour(), now.time().minute(), blink_)));
    const QDate date = now.date();
    // Qt numbers the days from Monday 1 to Sunday 7. The remainder turns Sunday into 0 and leaves
    // the others alone: Saturday is 6 % 7 = 6, Sunday 7 % 7 = 0.
    panels_[2]->setText(QString::fromStdString(
        WeekdayDateText(date.dayOfWeek() % 7, date.day(), date.month(), date.year())));
    TChannelView* v = SelectedChannel();
    panels_[4]->setText(v ? QString::fromStdString(TestTimeText(v->BeginTick(), int64_t(platform::GetTick64()), blink_))
                          : QString());
    Timer1->start();
}

void TfrmMain::SetAuthorization(access_core::TAuthorization* auth) {
    // The menus exist before this is called, so their handlers test auth_ before using it.
    auth_ = auth;
}

void TfrmMain::ShowUser(const journal::TUser& user) {
    const QString text = QString::fromStdString("Пользователь: " + user.ShortName());
    panels_[3]->setText(text);
    // The panel's name is its role; a screen reader reads the user here.
    panels_[3]->setAccessibleDescription(text);
    // This switches the user list as well, through the link made in BuildMenus.
    miMonitor->setEnabled(user.IsAdmin);
}

void TfrmMain::HideUser() {
    panels_[3]->setText("Пользователь:");
    panels_[3]->setAccessibleDescription("Пользователь:");
    miMonitor->setEnabled(false);
}

}  // namespace desk
