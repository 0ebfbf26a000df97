/*
 * Joins the scan job to Qt by being both the dialog and the job's observer. The job is a member,
 * and its reports arrive as private virtual calls while Start is still running. After the dialog
 * closes, a caller reads Selected() and uses it as an index into Found().
 */
#pragma once
// The scan window "Lenvix": choose the ranges, run the scan, pick a device.
#include "ScanJob.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace lenvix {

// Private inheritance keeps the observer calls out of the window's public interface; the form
// itself can still pass *this to the job.
class TLenvixForm : public QDialog, private TScanObserver {
    Q_OBJECT

public:
    explicit TLenvixForm(const TLinkApi& api, QWidget* parent = nullptr);

    const std::vector<TFoundDevice>& Found() const { return job_.Found(); }
    // The device chosen when the window was last left; -1 for none.
    int Selected() const { return selected_; }

public slots:
    void Start();
    void StopScan();
    void ClearSelection();

protected:
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    int CheckedIndex() const;

    void OnClear() override;
    void OnLine(const std::string& line) override;
    void OnFound(const TFoundDevice& device, const std::string& line) override;
    void OnStarted(int total) override;
    void OnPort(int port) override;
    void OnSpeed(int speed) override;
    void OnProgress(int done) override;
    void OnIdle() override;

    TScanJob job_;
    int selected_ = -1;
    // Set by reject() during a scan and read by Start() once the scan has ended.
    bool closeAfterScan_ = false;

    // Null until BuildControls runs; the widgets belong to their Qt parents, so nothing here
    // deletes them.
    QComboBox* selectAdr_ = nullptr;
    QComboBox* selectSpeed_ = nullptr;
    QComboBox* selectKod_ = nullptr;
    QCheckBox* lowSpeed_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QButtonGroup* devices_ = nullptr;
    QVBoxLayout* deviceLayout_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* nCom_ = nullptr;
    QLabel* nSpeed_ = nullptr;
};

}  // namespace lenvix
