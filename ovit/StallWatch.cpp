#include "StallWatch.h"

#include <QDateTime>
#include <QFile>
#include <QTimer>

#include "platform/Clock.h"

TStallWatch::TStallWatch(QObject* parent) : QObject(parent), path_(qEnvironmentVariable("OVIT_STALL_REPORT")) {
    if (path_.isEmpty())
        return;
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(10);
    connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
}

TStallWatch::~TStallWatch() {
    if (path_.isEmpty())
        return;
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The gap beyond the timer's own period is what the main thread was busy.
    file.write(QString("shown_epoch_ms=%1\nlongest_gap_ms=%2\nticks=%3\n")
                   .arg(shownAtMs_)
                   .arg(longest_)
                   .arg(ticks_)
                   .toUtf8());
    for (const auto& [at, gap] : long_)
        file.write(QString("gap=%1,%2\n").arg(at).arg(gap).toUtf8());
}

void TStallWatch::WindowShown() {
    if (path_.isEmpty())
        return;
    shownAtMs_ = QDateTime::currentMSecsSinceEpoch();
    timer_->start();
}

void TStallWatch::Tick() {
    const int64_t now = int64_t(platform::GetTick64());
    const int64_t gap = last_ >= 0 ? now - last_ : 0;
    if (gap > longest_)
        longest_ = gap;
    // Long gaps with their wall-clock time, so a run can look at one stretch.
    if (gap > 20 && long_.size() < 100000)
        long_.emplace_back(QDateTime::currentMSecsSinceEpoch(), gap);
    last_ = now;
    ++ticks_;
}
