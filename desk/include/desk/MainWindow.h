#pragma once
// The operator's one main window: the direction pages, the mode buttons that
// drive the selected channel, the status bar and the menus. It brings the
// core up when created and takes it down in order when destroyed.
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>
#include <vector>

#include "deskcore/Controls.h"
#include "deskcore/FontScale.h"
#include "deskcore/StatusRules.h"

class QAction;
class QLabel;
class QMenu;
class QMessageBox;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;

namespace access_core { class TAuthorization; }
namespace journal { class TUser; class TVoktDataBase; }

namespace desk {

class TChannelView;
class TDirectionView;
class TQtJournalPrompts;
class TJournalPage;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // False when the start-up failed or the operator declined to go on: the
    // program then ends without its event loop.
    bool InitOk() const { return initOk_; }
    // The computer shuts down: busy channels are ended without questions and
    // the window closes.
    void CloseWithoutQuestions();

    // The log-in gate (MainStatus.cpp): the user in the status bar and the
    // administrator's items; "Смена пользователя" asks `auth` for a relogin.
    journal::TVoktDataBase* Journal() const { return journal_.get(); }
    void SetAuthorization(access_core::TAuthorization* auth);
    void ShowUser(const journal::TUser& user);
    void HideUser();

    bool BlowDone = false;
    bool SettingsOpen = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Start and stop (MainWindow.cpp).
    void FormCreate();
    bool CheckPorts();
    bool OpenJournal();
    void StartDataServer();
    void BuildDirections();
    void DirectionChanged(int page);
    void SyncSelection();
    std::vector<TChannelView*> AllChannels() const;
    TDirectionView* SelectedDirection() const;
    TChannelView* SelectedChannel() const;

    // The button grid (MainButtons.cpp).
    void LayoutButtons();
    void ApplyControls(const TControlState& state);
    void ShowRadioCaption(bool on);
    void UpdateControls();
    void ResetControls();
    void ModeChanged();
    void Request(int mode);
    void BeginClicked();
    void EndClicked();
    void SaveClicked();
    void ToggleRequest(QPushButton* button, int mode);

    // The status bar and the clock (MainStatus.cpp).
    void BuildStatusBar();
    void ShowDirectionCaption();
    void ChannelPressure(int controller, int channel);
    // The stand's channel subscriber: the feed-line pressure and the link text.
    static bool OnChannelUpdate(void* owner, int controller, int channel);
    void ShowStandError(const std::string& text);
    void Tick();

    // Following the window's size (MainScale.cpp).
    void SaveLayout();
    void ScaleControls();

    // The menus (MainMenus.cpp).
    void BuildMenus();
    void UpdateDiagnosticMenu();

    bool initOk_ = false;
    bool closing_ = false;
    bool askOnClose_ = true;
    std::unique_ptr<TQtJournalPrompts> prompts_;
    std::unique_ptr<journal::TVoktDataBase> journal_;

    QTabWidget* pcDirections = nullptr;
    QWidget* tsJournal = nullptr;
    TJournalPage* journalPage_ = nullptr;
    std::vector<TDirectionView*> directions_;

    QWidget* pnlControls = nullptr;
    QPushButton* sbBegin = nullptr;
    QPushButton* sbFastLoad = nullptr;
    QPushButton* sbIntegrality = nullptr;
    QPushButton* sbDensity = nullptr;
    QPushButton* sbBraking = nullptr;
    QPushButton* sbFastFurLough = nullptr;
    QPushButton* sbBlow = nullptr;
    QPushButton* cbRadio = nullptr;
    QPushButton* sbLoad = nullptr;
    QLabel* pnlIndikate = nullptr;
    QPushButton* sbDeepBraking = nullptr;
    QPushButton* sbFurLough = nullptr;
    QPushButton* sbEnd = nullptr;
    QPushButton* sbSaveMeas = nullptr;
    QPushButton* btnZerro = nullptr;
    QPushButton* Button1 = nullptr;
    std::array<QWidget*, CellCount> cells_{};

    std::array<QLabel*, 5> panels_{};
    static constexpr std::array<int, 5> PanelWidths{300, 60, 190, 170, 70};
    struct TDesignFont {
        QPointer<QWidget> Widget;
        double PointSize = 0;
    };
    std::vector<TDesignFont> designFonts_;
    TScale scale_;
    bool resizeEnabled_ = false;
    QTimer* Timer1 = nullptr;
    bool blink_ = false;
    TNoLinkCounter noLink_;
    TStandErrorGate errorGate_;
    QMessageBox* errorBox_ = nullptr;

    QMenu* miDiagnostic = nullptr;
    QAction* miFeelingUp = nullptr;
    QAction* miArrow = nullptr;
    QAction* miDeepBraking = nullptr;
    QAction* miSmena = nullptr;
    QMenu* miAuthorization = nullptr;
    QAction* miMonitor = nullptr;
    QAction* miChangeUser = nullptr;
    access_core::TAuthorization* auth_ = nullptr;
};

}  // namespace desk
