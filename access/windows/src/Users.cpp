/*
 * A dialog for managing the user accounts in the journal. Reload reads the users into list_ and
 * mirrors them in the table row for row, so Selected can turn the current row number straight into
 * a user. Add and Edit prepare a separate TUser and pass it to RunEditor, which shows the editor,
 * stores the result and reloads. Delete asks first, then acts and reloads, while the password
 * actions leave the table alone because it shows no password. Failures of the journal calls are
 * shown as warnings.
 */
#include "accesswin/Users.h"

#include <algorithm>
#include <functional>

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "access/Authorization.h"
#include "accesswin/ChangePassword.h"
#include "accesswin/UserEditor.h"
#include "journal/Users.h"
#include "journal/VoktDataBase.h"
#include "ui/MessageBox.h"

namespace accesswin {

namespace {

// Column positions in SG. The header labels in the constructor and the cells array in Reload
// follow this order by hand, so a new or moved column must be changed in those places as well,
// together with the column count of 5.
enum { colNumber, colName, colLogin, colKey, colId };

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Calls `fit` whenever the watched widget changes its size.
class TResizeWatch : public QObject {
public:
    // The watched widget becomes the parent and so deletes this object with itself; nobody has to
    // keep the pointer returned by new.
    TResizeWatch(QWidget* watched, std::function<void()> fit) : QObject(watched), fit_(std::move(fit)) {
        watched->installEventFilter(this);
    }
    // Returning false lets the event go on to the widget, which still has to handle its own
    // resize. The filter runs first, but the widget already has its new size when a resize event
    // is delivered.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            fit_();
        return false;
    }

private:
    std::function<void()> fit_;
};

void Warn(const std::string& text) {
    ui::MessageBox(QString::fromStdString(text), ui::mkWarning, ui::mbOK);
}

}  // namespace

TfrmUsers::TfrmUsers(journal::TVoktDataBase& journal, const app::TVoktSettings& settings, QWidget* parent)
    : QDialog(parent), journal_(journal), settings_(settings) {
    setObjectName("frmUsers");
    setWindowTitle("Список пользователей");

    SG = new QTableWidget(0, 5, this);
    SG->setObjectName("SG");
    SG->setAccessibleName("Список пользователей");
    SG->setHorizontalHeaderLabels({"№", "ФИО", "Логин", "Ключ", "ID"});
    // The key and the id are filled in by Reload but kept out of sight; the code here takes a
    // user's data from list_, not from these cells.
    SG->setColumnHidden(colKey, true);
    SG->setColumnHidden(colId, true);
    SG->verticalHeader()->hide();
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setSelectionMode(QAbstractItemView::SingleSelection);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setWordWrap(false);
    SG->setTextElideMode(Qt::ElideRight);
    QHeaderView* header = SG->horizontalHeader();
    header->setHighlightSections(false);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    // "№" keeps 50 pixels; "ФИО" takes four parts of the rest, "Логин" one
    // (FitColumns).
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    SG->setColumnWidth(colNumber, 50);
    // The viewport is watched rather than the dialog because a vertical scroll bar that appears or
    // goes changes the viewport's width while the window keeps its size.
    new TResizeWatch(SG->viewport(), [this] { FitColumns(); });

    btnAdd = Button(this, "btnAdd", "Добавить");
    btnEdit = Button(this, "btnEdit", "Редактировать");
    btnDel = Button(this, "btnDel", "Удалить");
    btnReset = Button(this, "btnReset", "Сброс пароля");
    btnAdminPassword = Button(this, "btnAdminPassword", "Пароль администратора");
    btnExit = Button(this, "btnExit", "Выход");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnEdit, btnDel, btnReset})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnAdminPassword);
    buttons->addWidget(btnExit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SG);
    layout->addLayout(buttons);
    resize(760, 420);

    connect(btnAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Edit(); });
    // A double click on a cell acts like the edit button; the click has already made that row
    // current, so Edit finds the right user.
    connect(SG, &QTableWidget::cellDoubleClicked, this, [this] { Edit(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { Delete(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { ResetPassword(); });
    connect(btnAdminPassword, &QPushButton::clicked, this, [this] { ChangeAdminPassword(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    Reload();
}

TfrmUsers::~TfrmUsers() = default;

void TfrmUsers::FitColumns() {
    // The viewport is what is left beside a shown vertical scroll bar.
    const int rest = std::max(0, SG->viewport()->width() - SG->columnWidth(colNumber));
    // Integer division may leave a remainder, and taking the name's width by subtraction gives it
    // those pixels, so no gap is left. With a viewport of 657 pixels the rest is 607: 121 go to
    // the login and 486 to the name.
    SG->setColumnWidth(colLogin, rest / 5);
    SG->setColumnWidth(colName, rest - rest / 5);
}

void TfrmUsers::Reload() {
    // Read before the table is refilled, since shrinking it may move the current row. It is -1
    // when no row is current.
    const int keep = SG->currentRow();
    list_ = journal_.ListUsers();
    const int count = list_ ? list_->Count() : 0;
    SG->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const journal::TUser& u = *list_->Item(i);
        const QString cells[] = {QString::number(i + 1), QString::fromStdString(u.ShortName()),
                                 QString::fromStdString(u.Login), QString::fromStdString(u.LK),
                                 QString::number(u.UserID)};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == colNumber ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
            SG->setItem(i, c, item);
        }
    }
    // Keeps the selection at the same position, not on the same user. After the last of five rows
    // is deleted, keep is 4 and count 4, so row 3 is selected; a keep of -1 becomes row 0. The
    // check for an empty list is needed because clamp must not get an upper bound of -1.
    if (count > 0)
        SG->selectRow(std::clamp(keep, 0, count - 1));
    // These three act on a selected user and need a row; adding a user and changing the
    // administrator's password work on an empty list too.
    for (QPushButton* b : {btnEdit, btnDel, btnReset})
        b->setEnabled(count > 0);
    FitColumns();
}

// Relies on row i of the table being item i of list_, as Reload fills it, so the table must not be
// sorted on its own. The pointer comes from list_ and should not be used after Reload has replaced
// that list.
journal::TUser* TfrmUsers::Selected() const {
    return list_ ? list_->Item(SG->currentRow()) : nullptr;
}

// Runs the editor on `user`; once it is accepted, `store` writes the user
// (after the checks that another window may have made stale) and the list is
// read again.
void TfrmUsers::RunEditor(const QString& title, journal::TUser& user,
                          bool (*store)(journal::TVoktDataBase&, const journal::TUser&, std::string&)) {
    TfrmUserEditor editor(journal_, settings_, this);
    editor.setWindowTitle(title);
    editor.Load(user);
    // A cancelled editor leaves both the journal and the table as they were.
    if (editor.exec() != QDialog::Accepted)
        return;
    std::string error;
    // After a refusal the list is still read again below, so the table shows what the journal
    // holds now. The editor is already closed by then, and what was typed is not offered again.
    if (!store(journal_, user, error))
        Warn(error);
    Reload();
}

void TfrmUsers::Add() {
    journal::TUser user;  // a new user: a temporary negative id
    RunEditor("Добавление нового пользователя", user, &access_core::AddUserChecked);
}

void TfrmUsers::Edit() {
    const journal::TUser* selected = Selected();
    if (!selected)
        return;
    // The editor works on a copy with the same id, so cancelling cannot alter the entry in list_.
    // The password is not copied; it is changed through ResetPassword.
    journal::TUser user(selected->UserID);
    user.Surname = selected->Surname;
    user.Name = selected->Name;
    user.MiddleName = selected->MiddleName;
    user.Login = selected->Login;
    user.LK = selected->LK;
    RunEditor("Редактирование данных пользователя", user, &access_core::UpdateUserChecked);
}

void TfrmUsers::Delete() {
    const journal::TUser* selected = Selected();
    if (!selected)
        return;
    if (ui::MessageBox("Вы действительно хотите удалить запись пользователя?", ui::mkConfirmation,
                       ui::mbYes | ui::mbNo) != ui::mrYes)
        return;
    // The list is reloaded whether or not the deletion worked, which also replaces the entry that
    // `selected` points to; it must not be used after that.
    if (!journal_.DeleteUser(selected))
        Warn("Не удалось удалить пользователя.");
    Reload();
}

void TfrmUsers::ResetPassword() {
    journal::TUser* selected = Selected();
    if (!selected)
        return;
    if (ui::MessageBox("Вы действительно хотите изменить пароль пользователя?", ui::mkConfirmation,
                       ui::mbYes | ui::mbNo) != ui::mrYes)
        return;
    TfrmChangePassword dialog(this);
    // An empty new password is treated like a cancelled dialog: nothing is stored and no message
    // appears.
    if (dialog.exec() != QDialog::Accepted || dialog.NewPassword().empty())
        return;
    // The password sits in the list's own entry just for the call and is cleared below on success
    // and failure alike, so it does not stay in memory with the list.
    selected->Password = dialog.NewPassword();
    if (!journal_.SetPassword(*selected))
        Warn("Не удалось сохранить пароль.");
    selected->Password.clear();
}

void TfrmUsers::ChangeAdminPassword() {
    TfrmChangePassword dialog(this);
    dialog.setWindowTitle("Новый пароль администратора");
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The result is the text of the error, and an empty one means success. Unlike ResetPassword,
    // nothing is filtered out here first: what the dialog returns goes straight to this call.
    const std::string error = access_core::ChangeAdminPassword(journal_, dialog.NewPassword());
    if (!error.empty()) {
        Warn(error);
        return;
    }
    ui::MessageBox("Пароль администратора изменён.", ui::mkInformation, ui::mbOK);
}

}  // namespace accesswin
