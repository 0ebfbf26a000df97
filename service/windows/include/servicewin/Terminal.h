#pragma once
// "Настройки": the service engineer's terminal over the live stand. It shows
// every channel's readings and link counters, sets pressures by hand or as a
// ramp, sends the controller commands that have no other place, runs the
// calibration frame, binds portable blocks and sends them transparent
// commands, and runs the link test. While it is open its handlers stand in
// for the main window's on the stand; closing gives them back and leaves
// the channels it drove at the base pressure.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace algo { class TDiagnosticInfo; }
namespace app { class TVoktSettings; }
namespace stand { class TVOKT; }

namespace servicewin {

struct TTerminalShared;
class TControllerTab;
class TBlocksPage;
class TExampleGroup;
class TSetupPage;

class TfrmTerminal : public QWidget {
    Q_OBJECT
public:
    // configPath: the program's config.ini (calibrations are saved there);
    // hasTrain tells the channels a test owns, left alone on the way out;
    // without diagnostics "Пример работы" stays disabled.
    TfrmTerminal(const app::TVoktSettings& settings, stand::TVOKT& stand, algo::TDiagnosticInfo* diagnostics,
                 std::string configPath, std::function<bool(int, int)> hasTrain, QWidget* parent = nullptr);
    ~TfrmTerminal() override;

    // The stand's subscribers (public for the plain callbacks).
    void ChannelUpdated(int controller, int channel);
    void BlockUpdated(int controller, int channel, int block);

    QPushButton* btnConnect = nullptr;   // "подключить устр-ва" (stand-alone only)
    QPushButton* btnClose = nullptr;     // "закрыть" (stand-alone only)
    QPushButton* btnLinkTest = nullptr;  // "Тест связи"
    QSpinBox* seTask = nullptr;          // "Время задачи в сек"
    QSpinBox* seWait = nullptr;          // "Время ожидания, в сек"
    QTabWidget* pages = nullptr;
    QTabWidget* controllerTabs = nullptr;
    QPlainTextEdit* memoLog = nullptr;   // the controllers' message log
    TBlocksPage* blocksPage = nullptr;
    TSetupPage* setupPage = nullptr;      // "Настройка контроллера"
    TExampleGroup* exampleGroup = nullptr;

signals:
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Connect();
    // waitRelease: wait (events running, 3 s at most) until a channel the
    // terminal switched on has sent its base pressure.
    void Disconnect(bool waitRelease);
    void BuildControllerTabs();
    void StartLinkTest();
    TControllerTab* ShownTab() const;

    std::unique_ptr<TTerminalShared> shared_;
    bool connected_ = false;
};

}  // namespace servicewin
