/*
 * Averages pressure samples over a set time and shows the running result. StartAveraging resets
 * the fields and starts the timer, AddSample is fed from outside, and Tick moves the bar until the
 * average reports that its time is up. Finish then unlocks the copy button and leaves the dialog
 * open with the result.
 */
#include "ui/PressRnd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "DialogParts.h"
#include "dialogcore/Averaging.h"
#include "platform/Clock.h"

namespace ui {

namespace {

QLineEdit* AddLabeledEdit(QWidget* parent, QVBoxLayout* layout, const char* name, const QString& caption)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The fields are for output, but a read-only edit still lets the text be selected.
    edit->setReadOnly(true);
    layout->addWidget(AddLabel(parent, caption, edit));
    layout->addWidget(edit);
    return edit;
}

}  // namespace

TfrmPressRnd::TfrmPressRnd(QWidget* parent)
    : QDialog(parent), average_(std::make_unique<dialogcore::TPressureAverage>())
{
    setObjectName("frmPressRnd");
    setWindowTitle("Среднее давление");
    auto* layout = new QVBoxLayout(this);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setAccessibleName("Ход усреднения");
    ProgressBar1->setRange(0, 100);
    layout->addWidget(ProgressBar1);
    LabeledEdit1 = AddLabeledEdit(this, layout, "LabeledEdit1", "Среднее значение");
    LabeledEdit2 = AddLabeledEdit(this, layout, "LabeledEdit2", "Количество данных");
    Button1 = AddButton(this, "Button1", "Скопировать в буфер и закрыть");
    // Disabled until Finish, so an unfinished mean cannot be copied with the button.
    Button1->setEnabled(false);
    layout->addWidget(Button1);

    // The timer only samples the clock: no waiting, the window stays live.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TfrmPressRnd::Tick);
    connect(Button1, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(LabeledEdit1->text());
        // accept ends up in done, so the cleanup there covers this path too.
        accept();
    });
    setMinimumWidth(300);
}

// Defined here because destroying the unique_ptr needs the complete TPressureAverage type, which
// Averaging.h supplies.
TfrmPressRnd::~TfrmPressRnd() = default;

void TfrmPressRnd::StartAveraging(double seconds, int controller, int channel)
{
    // The start time comes from the same clock that Tick reads, since progress is worked out from
    // the two.
    average_->Start(seconds, controller, channel, platform::GetTick64());
    LabeledEdit1->clear();
    LabeledEdit2->clear();
    Button1->setEnabled(false);
    ProgressBar1->setValue(0);
    // Finish hides the bar, so a second run has to show it again.
    ProgressBar1->show();
    Timer1->start();
}

void TfrmPressRnd::AddSample(int controller, int channel, double value)
{
    // A sample that Add turns down leaves the displayed mean and count unchanged.
    if (!average_->Add(controller, channel, value))
        return;
    LabeledEdit1->setText(QString::fromStdString(average_->MeanText()));
    LabeledEdit2->setText(QString::fromStdString(average_->CountText()));
}

bool TfrmPressRnd::Running() const { return average_->Running(); }

void TfrmPressRnd::Tick()
{
    // One clock reading serves both calls, so the bar and the end check agree on the time.
    const uint64_t now = platform::GetTick64();
    ProgressBar1->setValue(average_->Progress(now));
    if (average_->Check(now))
        Finish();
}

void TfrmPressRnd::Finish()
{
    Timer1->stop();
    Button1->setEnabled(true);
    ProgressBar1->hide();
}

// accept, reject and closing the window all lead to this override, which makes it the single place
// to stop the timer and the average.
void TfrmPressRnd::done(int result)
{
    // Closing, by the button or the window, ends the averaging.
    average_->Stop();
    Timer1->stop();
    QDialog::done(result);
}

}  // namespace ui
