#pragma once
// The background copy of a file (the journal onto its mirror) with its
// progress shown in a window. One copy at a time for the whole program.
//
// The receiving window gets the progress through queued signals, so the copy
// thread never touches it. It may offer any of these slots:
//   CopyStarted(qulonglong total)    once, before the first chunk
//   CopyChunk(qulonglong copied)     after every chunk
//   CopyFinished(int error)          at the end: 0, or the system error code
#include <QObject>
#include <QString>

namespace ui {

// Names of this length or longer are refused.
constexpr int MaxCopyNameLength = 256;

// The object that carries the copy thread's signals to the window.
class TCopyNotifier : public QObject {
    Q_OBJECT
signals:
    void Started(qulonglong total);
    void Chunk(qulonglong copied);
    void Finished(int error);
};

// Starts the copy in its own thread (waiting first for a copy still
// running). False when a name is too long or the thread cannot start.
bool StartFileCopy(const QString& source, const QString& target, QObject* window);
// Keeps the window alive while the copy runs and returns true when it ended;
// false when no copy was started.
bool WaitFileCopy();
// The error of the last finished copy (0 on success).
int LastFileCopyError();

}  // namespace ui
