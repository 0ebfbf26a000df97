// ovitctl users: the people who may log in, without the window. Passwords
// come from the terminal (not echoed) or one line of standard input, never
// from the command line, where every user of the machine could read them.
#include "Commands.h"

#include "access/Authorization.h"
#include "access/CardReader.h"
#include "access/UserRules.h"
#include "app/Settings.h"
#include "journal/JournalPrompts.h"
#include "journal/Users.h"
#include "journal/VoktDataBase.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <memory>

namespace ovitctl {

namespace {

// The journal's questions while opening are answered No: users are no
// reason to upgrade or recreate a journal.
class TQuietPrompts : public journal::IJournalPrompts {
public:
    // The declined question is shown with its answer on standard error, which keeps it out of the
    // listing on standard output.
    bool Confirm(const std::string& question) override {
        std::cerr << question << " Нет\n";
        return false;
    }
    void ShowError(const std::string& text) override { std::cerr << text << "\n"; }
    void ShowInfo(const std::string& text) override { std::cout << text << "\n"; }
    void ProgressStart(uint64_t) override {}
    void ProgressPosition(uint64_t) override {}
    void ProgressText(const std::string&) override {}
    void ProgressEnd() override {}
};

// Members are destroyed in reverse order, so Journal goes first, while the settings and prompts it
// was built with still exist. Keep it last.
struct TUsersSession {
    app::TVoktSettings Settings;
    TQuietPrompts Prompts;
    std::unique_ptr<journal::TVoktDataBase> Journal;
};

// One line from standard input; on a terminal the typing is not echoed.
std::string ReadSecret(const char* prompt) {
    // The terminal handling applies only when standard input is a terminal. From a pipe there is
    // no prompt and no mode change, just one line read.
    const bool tty = isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (tty) {
        std::cerr << prompt << std::flush;
        // The modes are saved so that they can be put back after the read; otherwise the
        // engineer's shell would be left without echo.
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // With echo off the Enter key does not move the cursor to a new line, so the line break is
        // written here.
        std::cerr << "\n";
    }
    // getline removes only the line feed; a line piped with CRLF ends would keep its carriage
    // return as part of the secret.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The new password: typed twice on a terminal, one line from a pipe.
bool ReadNewPassword(std::string& password) {
    // Trimming comes before the empty test, and the repeated entry below is trimmed too, so both
    // are compared in the same form.
    password = access_core::TrimText(ReadSecret("Пароль: "));
    if (password.empty()) {
        std::cerr << "Пароль не может быть пустым.\n";
        return false;
    }
    // The terminal test must stay on the left: it keeps ReadSecret from asking a pipe for a second
    // line that is not there.
    if (isatty(STDIN_FILENO) && access_core::TrimText(ReadSecret("Повторите пароль: ")) != password) {
        std::cerr << "Пароли не совпадают.\n";
        return false;
    }
    return true;
}

// Compares logins exactly and returns a separate TUser that the caller owns. Its fields are copied
// one by one and Password is not among them. Card hands the whole object to UpdateUserChecked, so
// a field left out here would reach that call unset. Null means the login was not found and the
// message is already printed; a null list is treated as an empty one.
std::unique_ptr<journal::TUser> FindUser(TUsersSession& s, const std::string& login) {
    auto users = s.Journal->ListUsers();
    for (int i = 0; users && i < users->Count(); ++i) {
        const journal::TUser* u = users->Item(i);
        if (u->Login != login)
            continue;
        auto found = std::make_unique<journal::TUser>(u->UserID);
        found->Surname = u->Surname;
        found->Name = u->Name;
        found->MiddleName = u->MiddleName;
        found->Login = u->Login;
        found->LK = u->LK;
        return found;
    }
    std::cerr << "Пользователь \"" << login << "\" не найден.\n";
    return nullptr;
}

// One user a line with tabs between the fields, and a dash for a user without a card key. No
// users, or no list, prints nothing and still returns 0.
int List(TUsersSession& s) {
    auto users = s.Journal->ListUsers();
    for (int i = 0; users && i < users->Count(); ++i) {
        const journal::TUser& u = *users->Item(i);
        std::cout << u.Login << "\t" << u.ShortName() << "\t" << (u.LK.empty() ? "-" : u.LK) << "\n";
    }
    return 0;
}

// Word 0 is the command itself, so the fields start at word 1; the middle name is optional and
// read only when a fifth word is present. Login and surname are tested after trimming.
int Add(TUsersSession& s, const CommandLine& cl) {
    journal::TUser user;
    user.Login = access_core::TrimText(cl.Word(1, "логин"));
    user.Surname = access_core::TrimText(cl.Word(2, "фамилия"));
    user.Name = access_core::TrimText(cl.Word(3, "имя"));
    if (cl.Positional().size() > 4)
        user.MiddleName = access_core::TrimText(cl.Positional()[4]);
    if (user.Login.empty() || user.Surname.empty()) {
        std::cerr << "Логин и фамилия не могут быть пустыми.\n";
        return 1;
    }
    // Checked before the password is asked for, so nobody types one for a user that would be
    // refused. AddUserChecked can still fail later and has its own error text.
    const std::string clash = access_core::CheckUser(*s.Journal, user);
    if (!clash.empty()) {
        std::cerr << clash << "\n";
        return 1;
    }
    if (!ReadNewPassword(user.Password))
        return 1;
    std::string error;
    if (!access_core::AddUserChecked(*s.Journal, user, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << "Добавлен пользователь " << user.ShortName() << "\n";
    return 0;
}

int Passwd(TUsersSession& s, const CommandLine& cl) {
    auto user = FindUser(s, cl.Word(1, "логин"));
    if (!user)
        return 1;
    // The new password goes into the copy from FindUser; the journal is unchanged until
    // SetPassword, so an empty or mismatched entry leaves the old password in force.
    if (!ReadNewPassword(user->Password))
        return 1;
    if (!s.Journal->SetPassword(*user)) {
        std::cerr << "Не удалось сохранить пароль.\n";
        return 1;
    }
    std::cout << "Пароль изменён: " << user->ShortName() << "\n";
    return 0;
}

// Deletes without asking for confirmation. The copy from FindUser outlives the record, which is
// why the name can still be printed afterwards.
int Del(TUsersSession& s, const CommandLine& cl) {
    auto user = FindUser(s, cl.Word(1, "логин"));
    if (!user)
        return 1;
    if (!s.Journal->DeleteUser(user.get())) {
        std::cerr << "Не удалось удалить пользователя.\n";
        return 1;
    }
    std::cout << "Удалён пользователь " << user->ShortName() << "\n";
    return 0;
}

// The key read from a card on the station's reader.
bool ReadCard(TUsersSession& s, std::string& key) {
    // The port is worked out from the ELock settings; when that fails, its text is printed and no
    // reader is made.
    const access_core::TReaderPort port = access_core::ReaderPort(s.Settings.ELock);
    if (!port.Ok()) {
        std::cerr << port.Error << "\n";
        return false;
    }
    access_core::TCardReader reader(port.Port);
    std::cerr << "Приложите личную карту к считывателю...\n";
    // The reader's own countdown ends the read; this wait only bounds it.
    reader.WaitFinished(60000);
    // The state is taken once after the wait and all the tests use that copy. A port that did not
    // open has its own text and is tested first; after it any result but rrKey is a failure. key
    // is written only on success.
    const access_core::TReaderState state = reader.State();
    if (state.PortFailed) {
        std::cerr << "Порт считывателя не открыт: " << state.PortError << "\n";
        return false;
    }
    if (state.Result != access_core::rrKey) {
        std::cerr << (state.ErrorText.empty() ? "Ключ не прочитан." : state.ErrorText) << "\n";
        return false;
    }
    key = state.KeyText;
    return true;
}

// Gives the user a card's key: read on the station's reader, or typed with
// --key as another station's reader showed it.
int Card(TUsersSession& s, const CommandLine& cl) {
    auto user = FindUser(s, cl.Word(1, "логин"));
    if (!user)
        return 1;
    std::string key;
    // A typed key takes the reader's place, so no port is opened. What is stored is the value
    // TypedKey returns, not the text as typed.
    if (const auto typed = cl.Value("key")) {
        const auto checked = access_core::TypedKey(*typed);
        if (!checked) {
            std::cerr << "Неверный ключ \"" << *typed
                      << "\": нужны 16 шестнадцатеричных цифр с верной контрольной суммой.\n";
            return 1;
        }
        key = *checked;
    } else if (!ReadCard(s, key)) {
        return 1;
    }
    user->LK = key;
    std::string error;
    // Only LK differs from what FindUser copied. The update can be refused, and the reason then
    // comes back in error.
    if (!access_core::UpdateUserChecked(*s.Journal, *user, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << "Ключ " << user->LK << " выдан: " << user->ShortName() << "\n";
    return 0;
}

// Works without FindUser, as the administrator is not looked up by login. ChangeAdminPassword
// reports through its text: empty means success.
int AdminPassword(TUsersSession& s) {
    std::string password;
    if (!ReadNewPassword(password))
        return 1;
    const std::string error = access_core::ChangeAdminPassword(*s.Journal, password);
    if (!error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << "Пароль администратора изменён.\n";
    return 0;
}

}  // namespace

// The command word is checked before the journal is opened, so a mistyped one leaves the journal
// alone. The final return relies on this check, since whatever is not matched before it must be
// card. A new command needs both an entry in the check and a branch below.
int CmdUsers(const Station& station, const std::vector<std::string>& args) {
    const CommandLine cl(args, {});
    const std::string& command = cl.Word(0, "команда: list, add, passwd, del, card или admin-password");
    if (command != "list" && command != "add" && command != "passwd" && command != "del" && command != "card" &&
        command != "admin-password")
        throw EUsage("неизвестная команда пользователей: " + command);
    TUsersSession s;
    // Covers only loading and opening. What the commands themselves throw passes to main, which
    // tells usage errors from other failures.
    try {
        s.Settings.Load(station.ConfigPath);
        s.Journal = std::make_unique<journal::TVoktDataBase>(s.Settings.JournalDB, s.Settings, s.Prompts);
        s.Journal->OpenJournal();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    if (command == "list")
        return List(s);
    if (command == "add")
        return Add(s, cl);
    if (command == "passwd")
        return Passwd(s, cl);
    if (command == "del")
        return Del(s, cl);
    if (command == "admin-password")
        return AdminPassword(s);
    return Card(s, cl);
}

}  // namespace ovitctl
