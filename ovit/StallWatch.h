#pragma once
// For the start-up and responsiveness benchmark: with OVIT_STALL_REPORT set,
// a 10 ms timer measures the longest time the main thread was busy between
// two of its ticks, and the figures are written to that file at exit. The
// moment the main window is shown is written there too.
#include <QObject>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

class QTimer;

class TStallWatch : public QObject {
public:
    // Does nothing unless the variable names a file.
    explicit TStallWatch(QObject* parent = nullptr);
    ~TStallWatch() override;
    void WindowShown();

private:
    void Tick();

    QString path_;
    QTimer* timer_ = nullptr;
    int64_t last_ = -1;
    int64_t longest_ = 0;
    int64_t ticks_ = 0;
    int64_t shownAtMs_ = -1;
    std::vector<std::pair<int64_t, int64_t>> long_;  // (epoch ms, gap ms)
};
