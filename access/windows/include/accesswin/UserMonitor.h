#pragma once
// "Мониторинг пользователей": who was logged in when, for a range of days,
// and its printed log.
#include <QDialog>
#include <memory>

class QDateTimeEdit;
class QPushButton;
class QTableWidget;
namespace app { class TVoktSettings; }
namespace journal { class TVoktDataBase; class TMonitorList; }

namespace accesswin {

class TfrmUserMonitor : public QDialog {
    Q_OBJECT
public:
    TfrmUserMonitor(journal::TVoktDataBase& journal, app::TVoktSettings& settings, QWidget* parent = nullptr);
    ~TfrmUserMonitor() override;

    // "Сформировать": the rows whose log-in falls within the chosen days.
    void Prepare();
    const journal::TMonitorList* List() const { return list_.get(); }

    QDateTimeEdit* dtpBegin = nullptr;
    QDateTimeEdit* dtpEnd = nullptr;
    QPushButton* btnPrepare = nullptr;
    QTableWidget* SG = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnExit = nullptr;

private:
    void Print();

    journal::TVoktDataBase& journal_;
    app::TVoktSettings& settings_;
    std::unique_ptr<journal::TMonitorList> list_;
};

}  // namespace accesswin
