#pragma once
// The one progress window: long journal operations drive it by calls, the
// background file copy by queued signals (see FileCopy.h).
#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QProgressBar;

namespace ui {

// "0 B", "999 B", "1,5 KB", "2,50 MB", "1,00 GB", "1,00 TB".
QString SizeText(uint64_t bytes);

class TfrmProgressData : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgressData(QWidget* parent = nullptr);

    void SetTotal(int n);
    void Advance();
    void SetPercent(int n);
    void SetText(const QString& text);

    int Position() const;
    int Maximum() const;
    QString Text() const;
    // How many times the bar moved since the window was created.
    int Moves() const { return moves_; }

public slots:
    void CopyStarted(qulonglong total);
    void CopyChunk(qulonglong copied);

private:
    void Repaint();

    QLabel* lblProgress = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    int step_ = 1;
    int pending_ = 0;
    uint64_t copyTotal_ = 0;
    int moves_ = 0;
};

}  // namespace ui
