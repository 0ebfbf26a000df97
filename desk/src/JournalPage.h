#pragma once
// The main window's first page: the dates of the journal, the tests of the
// chosen date, the details of the chosen test with its verdicts, and its
// stored chart. Records come from the journal a date at a time and a
// record's curves only when it is chosen.
#include <QWidget>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QMenu;
class QTreeWidget;
class QAction;
class QPushButton;

namespace app { class TVoktSettings; }
namespace journal {
class TVoktDataBase;
class TVU45Proxy;
class TVU45ProxyList;
}
namespace ui { class TGraphControl; }
namespace reports { class TdmPrint; }
namespace app { class TVoktPrintSetting; }

namespace desk {

class TLegendPanel;

// "Дождитесь окончания операции с журналом."
extern const char* const JournalBusyText;

// The hatch of an economy print mode (2 horizontal .. 7 diagonal cross).
Qt::BrushStyle JournalHatch(int tag);

class TJournalPage : public QWidget {
    Q_OBJECT
public:
    explicit TJournalPage(QWidget* parent = nullptr);
    ~TJournalPage() override;

    // Both outlive the page; a null journal shows an empty page.
    void SetJournal(journal::TVoktDataBase* db, app::TVoktSettings* settings);

    void ShowJournal(bool keep);
    void ShowJournalRecords(bool keep);
    void ShowRecord(bool keep);
    void FitJournalColumns();
    // Drops the held tests and reads the dates again (after the journal
    // changed under the page: an import, an archive move, a deletion).
    void ReloadJournal();

    // The record the operator has chosen, or none.
    journal::TVU45Proxy* SelectedRecord() const;
    bool HasDates() const;

    // The pop-up menu's delete, with its question.
    void DeleteSelectedRecord();
    // The pop-up menu's "Изменить данные поезда" (JournalEdit.cpp): the
    // editor completes the record, the journal takes the changes, the page
    // shows them. A failed update is told and the list shows the record as
    // stored.
    void EditSelectedRecord();

    // The main window's Print menu (JournalPrint.cpp): made once, enabled
    // while the page shows dates.
    QMenu* CreatePrintMenu(QWidget* parent);
    void LoadPrintMenu();
    // The direction pages switch the Print menu off; the journal page allows
    // it when it has dates.
    void AllowPrint(bool on);
    // 0 the full report, 1 the certificate's front, 2 its back.
    void PrintRecord(int kind);

    // The service menu's journal items (JournalJobs.cpp).
    void AddJournalActions(QMenu* service);
    void ToArchive();
    void OfArchive();
    // Runs a journal job off the window's thread; false (and a message)
    // while another one runs.
    bool RunJob(std::function<void()> job);
    bool JobRunning() const { return job_.joinable(); }

signals:
    void JobFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    QLabel* AddInfo(QGridLayout* grid, int row, const char* caption, const char* name);
    void ClearInfo();
    void ShowInfo(journal::TVU45Proxy& record);
    void ShowVerdicts(journal::TVU45Proxy& record);
    void ShowChart(const journal::TVU45Proxy& record);
    void ShowWagon(int number);
    void RecordClicked();
    void ShowComments();
    void ContextMenu(const QPoint& at);
    bool Busy();
    void JobDone();

    journal::TVoktDataBase* db_ = nullptr;
    app::TVoktSettings* settings_ = nullptr;
    std::unique_ptr<journal::TVU45ProxyList> records_;
    int dateIndex_ = 0;
    int recordIndex_ = 0;
    bool filling_ = false;

    QListWidget* lbBegin = nullptr;
    QTreeWidget* lwForJournal = nullptr;
    QLabel* BulkJ = nullptr;
    QLabel* WantPressJ = nullptr;
    QLabel* FactPressJ = nullptr;
    QLabel* WantManJ = nullptr;
    QLabel* FactManJ = nullptr;
    QLabel* MiddleWagonJ[6] = {};
    QWidget* wagonButtons_[6] = {};
    QLabel* EndWagonJ = nullptr;
    QLabel* ExitShtockLabel = nullptr;
    QLabel* ExitShtockJ = nullptr;
    QLabel* LocoSeriesJ = nullptr;
    QLabel* EndPressureJ = nullptr;
    QLabel* TimeLeftJ = nullptr;
    QLabel* TMPressureJ = nullptr;
    QLabel* stTimeFindZO = nullptr;
    QLabel* DensityJ = nullptr;
    QComboBox* cbAchingJ = nullptr;
    ui::TGraphControl* GraphControl1 = nullptr;
    TLegendPanel* legend_ = nullptr;
    QPushButton* btnComments = nullptr;
    QMenu* pmEditDB = nullptr;

    struct TPrintOption {
        QAction* Item;
        bool (app::TVoktPrintSetting::*Get)();
    };
    QMenu* miPrint = nullptr;
    QAction* miEconom = nullptr;
    std::vector<TPrintOption> printOptions_;
    std::unique_ptr<reports::TdmPrint> printer_;
    QAction* miBackUp = nullptr;
    std::thread job_;
};

}  // namespace desk
