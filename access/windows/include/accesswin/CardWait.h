#pragma once
// "Авторизация": waits for a personal card on the reader. The read runs on
// the reader's own thread; the dialog's timer only looks at its state, so
// the window never waits on the port.
#include <QDialog>
#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QTimer;
namespace access_core { class TCardReader; }

namespace accesswin {

class TeLock : public QDialog {
    Q_OBJECT
public:
    explicit TeLock(int comPort, QWidget* parent = nullptr);
    ~TeLock() override;

    // True with the key text when a sound key was read. Errors of the reader
    // are shown here ("Считыватель не отвечает!", "Неисправный ключ!").
    bool ReadKey(std::string& key);

    QLabel* Label1 = nullptr;
    QLabel* LabelTime = nullptr;
    QPushButton* BTN = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Tick();
    bool WaitStarted();

    std::unique_ptr<access_core::TCardReader> reader_;
    QTimer* Timer = nullptr;
};

}  // namespace accesswin
