#pragma once
// "Список пользователей": the administrator adds, edits and deletes users,
// sets a user's new password and the administrator's own.
#include <QDialog>
#include <memory>
#include <string>

class QPushButton;
class QTableWidget;
namespace app { class TVoktSettings; }
namespace journal { class TUser; class TUserList; class TVoktDataBase; }

namespace accesswin {

class TfrmUsers : public QDialog {
    Q_OBJECT
public:
    TfrmUsers(journal::TVoktDataBase& journal, const app::TVoktSettings& settings, QWidget* parent = nullptr);
    ~TfrmUsers() override;

    // Reads the list again and fills the grid.
    void Reload();
    const journal::TUserList* List() const { return list_.get(); }

    QTableWidget* SG = nullptr;  // "№", "ФИО", "Логин", hidden "Ключ" and "ID"
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnAdminPassword = nullptr;
    QPushButton* btnExit = nullptr;

private:
    void FitColumns();
    journal::TUser* Selected() const;
    void RunEditor(const QString& title, journal::TUser& user,
                   bool (*store)(journal::TVoktDataBase&, const journal::TUser&, std::string&));
    void Add();
    void Edit();
    void Delete();
    void ResetPassword();
    void ChangeAdminPassword();

    journal::TVoktDataBase& journal_;
    const app::TVoktSettings& settings_;
    std::unique_ptr<journal::TUserList> list_;
};

}  // namespace accesswin
