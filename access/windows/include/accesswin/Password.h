#pragma once
// "Введите пароль": the service password before the service windows open.
// A station without one is asked to set it first.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
namespace access_core { class TServicePassword; }

namespace accesswin {

class TfrmPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPassword(access_core::TServicePassword& password, QWidget* parent = nullptr);

    QLabel* lblError = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void Check();
    access_core::TServicePassword& password_;
};

// Asks for the service password kept in the settings file `configPath`
// (a station without one sets it here). True when the service window may open.
bool AskServicePassword(QWidget* parent, const std::string& configPath);

}  // namespace accesswin
