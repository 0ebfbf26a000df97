/*
 * Shows the progress of a long operation that runs on the UI thread. Three ways of driving it
 * share one bar: SetTotal with Advance counts items, SetPercent sets a percentage, and CopyStarted
 * with CopyChunk follows a file copy. Advance and SetPercent finish with Repaint, because the
 * event loop does not get its turn until the operation ends.
 */
#include "ui/ProgressData.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/Vocabulary.h"
#include "ui/MessageBox.h"

namespace ui {

QString SizeText(uint64_t bytes)
{
    if (bytes == 0)
        return QStringLiteral("0 B");
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" B");
    static const char* const units[] = {" KB", " MB", " GB", " TB"};
    double x = double(bytes);
    for (int i = 0; i < 4; ++i) {
        x /= 1024;
        // Terabytes are the last unit, whatever the size.
        if (x < 1000 || i == 3)
            return QString::fromStdString(app::FormatFixed(x, i == 0 ? 1 : 2)) +
                   QLatin1String(units[i]);
    }
    // Not reached, as i == 3 returns inside the loop.
    return QString();
}

TfrmProgressData::TfrmProgressData(QWidget* parent)
    : QDialog(parent != nullptr ? parent : MainForm(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmProgressData"));
    setWindowTitle(QStringLiteral("Обработка данных..."));
    lblProgress = new QLabel(QStringLiteral("Обработано"), this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProgress);
    layout->addWidget(ProgressBar1);
    resize(360, 90);
}

void TfrmProgressData::SetTotal(int n)
{
    ProgressBar1->setRange(0, std::max(0, n));
    ProgressBar1->setValue(0);
    // Larger totals redraw less often: 100 items move the bar one by one, 1000 in tens, 1001 in
    // hundreds.
    step_ = n <= 100 ? 1 : n <= 1000 ? 10 : 100;
    pending_ = 0;
}

void TfrmProgressData::Advance()
{
    ++pending_;
    // The second test lets the last, incomplete step through. With 255 items the step is 10; after
    // 250 the bar waits for five more and then moves to 255.
    if (pending_ < step_ && Position() + pending_ < Maximum())
        return;
    ProgressBar1->setValue(std::min(Maximum(), Position() + pending_));
    pending_ = 0;
    ++moves_;
    lblProgress->setText(QStringLiteral("Обработано %1 из %2").arg(Position()).arg(Maximum()));
    Repaint();
}

void TfrmProgressData::SetPercent(int n)
{
    ProgressBar1->setValue(std::clamp(n, ProgressBar1->minimum(), ProgressBar1->maximum()));
    ++moves_;
    lblProgress->setText(QStringLiteral("Обработано %1%").arg(n));
    Repaint();
}

void TfrmProgressData::SetText(const QString& text) { lblProgress->setText(text); }

int TfrmProgressData::Position() const { return ProgressBar1->value(); }

int TfrmProgressData::Maximum() const { return ProgressBar1->maximum(); }

QString TfrmProgressData::Text() const { return lblProgress->text(); }

// Call before the first CopyChunk, which divides by this total.
void TfrmProgressData::CopyStarted(qulonglong total)
{
    copyTotal_ = total;
    ProgressBar1->setRange(0, 100);
}

// Takes the bytes copied so far, not the size of the last chunk: 2 of 3 bytes gives 67 percent.
// The bar is touched when the percentage changes, the text on each call.
void TfrmProgressData::CopyChunk(qulonglong copied)
{
    // A copy of an empty file reports nothing to scale by.
    const int v =
        copyTotal_ == 0 ? 100 : int(std::nearbyint(double(copied) / double(copyTotal_) * 100));
    if (v != Position()) {
        ProgressBar1->setValue(std::clamp(v, 0, 100));
        ++moves_;
    }
    lblProgress->setText(QStringLiteral("Всего скопировано: ") + SizeText(copied));
}

void TfrmProgressData::Repaint()
{
    // The caller holds the UI thread for the whole operation: let the window
    // show its new state.
    if (isVisible())
        repaint();
    // Clicks and keys stay queued, so the operator cannot start something else halfway. Timers and
    // other events are still delivered, so their slots may run inside the caller's operation.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace ui
