/*
 * Shows a small modal window while a card reader waits for a card, and hands the card's key back
 * as text. ReadKey lets WaitStarted run a local event loop until the reader is waiting or has
 * ended, then runs the dialog, where Timer calls Tick to copy the reader's state to the screen.
 * The cancel button and Escape do not close the window: they ask the reader to cancel, and Tick
 * closes it once the reader reports an end.
 */
#include "accesswin/CardWait.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "access/CardReader.h"
#include "ui/MessageBox.h"

namespace accesswin {

namespace {
constexpr int LookMs = 50;  // how often the window looks at the reader's state
}

TeLock::TeLock(int comPort, QWidget* parent) : QDialog(parent), reader_(std::make_unique<access_core::TCardReader>(comPort)) {
    setObjectName("eLock");
    setWindowTitle("Авторизация");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Label1 = new QLabel("ПРИЛОЖИТЕ\nличную карту\nк считывателю", this);
    Label1->setObjectName("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    Label1->setFont(bold);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(10, 10, 260, 80);
    LabelTime = new QLabel("Время ожидания: 20 сек", this);
    LabelTime->setObjectName("LabelTime");
    LabelTime->setAlignment(Qt::AlignCenter);
    LabelTime->setGeometry(10, 96, 260, 22);
    BTN = new QPushButton("Отмена", this);
    BTN->setObjectName("BTN");
    BTN->setGeometry(92, 128, 96, 28);
    setFixedSize(280, 168);
    Timer = new QTimer(this);
    Timer->setInterval(LookMs);
    connect(Timer, &QTimer::timeout, this, [this] { Tick(); });
    connect(BTN, &QPushButton::clicked, this, [this] { reader_->Cancel(); });
}

TeLock::~TeLock() = default;

bool TeLock::WaitStarted() {
    // The start request takes a few tries at most; the event loop keeps
    // running meanwhile, so nothing freezes.
    QEventLoop loop;
    QTimer look;
    connect(&look, &QTimer::timeout, &loop, [this, &loop] {
        const access_core::TReaderState s = reader_->State();
        if (s.PortFailed || s.Waiting || s.Result != access_core::rrRunning)
            loop.quit();
    });
    look.start(LookMs);
    loop.exec();
    // The state is read afresh after the loop; a reader that ended before it was seen waiting
    // counts as not started.
    const access_core::TReaderState s = reader_->State();
    return !s.PortFailed && s.Waiting && s.Result == access_core::rrRunning;
}

// key is emptied first, so it is empty on every false return. When the start fails, the window is
// not shown at all.
bool TeLock::ReadKey(std::string& key) {
    key.clear();
    if (!WaitStarted())
        return false;
    Timer->start();
    if (exec() != QDialog::Accepted)
        return false;
    key = reader_->State().KeyText;
    return !key.empty();
}

void TeLock::Tick() {
    const access_core::TReaderState s = reader_->State();
    LabelTime->setText(QString::fromStdString(s.TimeText));
    if (s.Result == access_core::rrRunning)
        return;
    // Stopped before accept() or reject(), because closeEvent ignores a close while Timer is
    // active, and so that no further tick arrives while the message box below is open.
    Timer->stop();
    if (s.Result == access_core::rrKey) {
        accept();
        return;
    }
    reject();
    if (!s.ErrorText.empty())
        ui::MessageBox(QString::fromStdString(s.ErrorText), ui::mkError, ui::mbOK, "eLock");
}

void TeLock::closeEvent(QCloseEvent* event) {
    // Only the reader's end closes the window; Alt+F4 is swallowed.
    if (Timer->isActive()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TeLock::keyPressEvent(QKeyEvent* event) {
    // QDialog itself would reject on Escape at once, with the reader still waiting.
    if (event->key() == Qt::Key_Escape) {
        reader_->Cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace accesswin
