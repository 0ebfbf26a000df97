// Users, sign-in and login records. The Users columns and the Admin value
// hold Windows-1251 bytes, as every installation's journal does.
#include "journal/VoktDataBase.h"

#include "JournalLog.h"
#include "journal/DateTexts.h"
#include "journal/SQLiteDatabase.h"

#include "platform/Encoding.h"

namespace journal {

namespace {

// Text is UTF-8 in the program and Windows-1251 in the file. A value compared inside SQL, such as
// a login or a card key, has to pass through here too, or non-ASCII text would never equal the
// stored bytes.
std::string ToDb(const std::string& utf8) {
    return platform::Utf8ToCp1251(utf8);
}

std::string FromDb(const TSQLiteTable& rows, int index) {
    return platform::Cp1251ToUtf8(rows.AsText(index));
}

// Reads the current row, so the caller must have stepped onto one. Queries used with it must
// select UserID, Surname, Name and MiddleName first and in that order; further columns start at
// index 4 and are left to the caller.
std::unique_ptr<TUser> UserFromRow(const TSQLiteTable& rows) {
    auto user = std::make_unique<TUser>(rows.AsInteger(0));
    user->Surname = FromDb(rows, 1);
    user->Name = FromDb(rows, 2);
    user->MiddleName = FromDb(rows, 3);
    return user;
}

}  // namespace

bool TVoktDataBase::AddUser(const TUser& user) {
    try {
        // Hashed once, outside the lambda: hashes are salted, so hashing inside it would give the
        // journal and the mirror different values for the same user.
        const std::string password = HashPassword(ToDb(user.Password), PasswordCost);
        OnBoth([&](TSQLiteDatabase& db) {
            db.ExecuteWith(
                "INSERT INTO [Users] ([Surname], [Name], [MiddleName], [Login], [Password], [LK]) VALUES (?, ?, ?, ?, ?, ?)",
                {ToDb(user.Surname), ToDb(user.Name), ToDb(user.MiddleName), ToDb(user.Login), password,
                 ToDb(user.LK)});
        });
        return true;
    } catch (const std::exception& e) {
        LogBase(e.what());
        return false;
    }
}

bool TVoktDataBase::UpdateUser(const TUser& user) {
    try {
        OnBoth([&](TSQLiteDatabase& db) {
            // The password is deliberately not among the columns: users from ListUsers arrive
            // without one, and writing it here would wipe the stored hash. SetPassword is the way
            // to change it.
            db.ExecuteWith(
                "UPDATE [Users] SET [Surname] = ?, [Name] = ?, [MiddleName] = ?, [Login] = ?, [LK] = ? WHERE [UserID] = ?",
                {ToDb(user.Surname), ToDb(user.Name), ToDb(user.MiddleName), ToDb(user.Login), ToDb(user.LK),
                 user.UserID});
        });
        return true;
    } catch (const std::exception& e) {
        LogBase(e.what());
        return false;
    }
}

bool TVoktDataBase::SetPassword(TUser& user) {
    try {
        const std::string password = HashPassword(ToDb(user.Password), PasswordCost);
        OnBoth([&](TSQLiteDatabase& db) {
            db.ExecuteWith("UPDATE [Users] SET [Password] = ? WHERE [UserID] = ?", {password, user.UserID});
        });
        // The plain text is dropped only once the write has succeeded; after a failure the
        // caller's object still holds it and the call can be repeated.
        user.Password.clear();
        return true;
    } catch (const std::exception& e) {
        LogBase(e.what());
        return false;
    }
}

// The row stays, marked, so that the user's login records and the name they
// print under are kept. Its card key and password are cleared as well: the
// card and login are free for a new user, and a program that does not know
// the mark still lets nobody in by them.
bool TVoktDataBase::DeleteUser(const TUser* user) {
    if (!user)
        return false;
    try {
        OnBoth([&](TSQLiteDatabase& db) {
            db.ExecuteWith("UPDATE [Users] SET [Deleted] = 1, [LK] = NULL, [Password] = '' WHERE [UserID] = ?",
                           {user->UserID});
        });
        return true;
    } catch (const std::exception& e) {
        LogBase(e.what());
        return false;
    }
}

bool TVoktDataBase::SetAdminPassword(const std::string& password) {
    try {
        const std::string stored = HashPassword(ToDb(password), PasswordCost);
        OnBoth([&](TSQLiteDatabase& db) {
            db.ExecuteWith("UPDATE [Settings] SET [Value] = ? WHERE [Field] = 'Admin'", {stored});
        });
        return true;
    } catch (const std::exception& e) {
        LogBase(e.what());
        return false;
    }
}

bool TVoktDataBase::AdminPasswordIs(const std::string& password) {
    try {
        auto rows = main_->Query("SELECT [Value] FROM [Settings] WHERE [Field] = 'Admin'");
        // The stored value goes in as raw bytes, while the typed password is converted first,
        // because SetAdminPassword hashes the Windows-1251 form. With no Admin row the answer is
        // false.
        return rows->First() && PasswordMatches(rows->AsText(0), ToDb(password));
    } catch (const std::exception& e) {
        LogBase(e.what());
        return false;
    }
}

// Never returns null: a failed read is logged and the list holds whatever rows were read before
// it, so an empty list does not prove that there are no users.
std::unique_ptr<TUserList> TVoktDataBase::ListUsers() {
    auto list = std::make_unique<TUserList>();
    try {
        auto rows = main_->Query(
            "SELECT [UserID], [Surname], [Name], [MiddleName], [Login], [LK] FROM [Users] WHERE [Deleted] = 0 "
            "ORDER BY [Surname] ASC");
        for (bool more = rows->First(); more; more = rows->Next()) {
            auto user = UserFromRow(*rows);
            user->Login = FromDb(*rows, 4);
            user->LK = FromDb(*rows, 5);
            list->Add(std::move(user));
        }
    } catch (const std::exception& e) {
        LogBase(e.what());
    }
    return list;
}

// Picks the check by the kind of sign. An empty card, login or password for an ordinary user
// matches no branch and gives null, the same answer as a wrong one; a database error also gives
// null and is logged.
std::unique_ptr<TUser> TVoktDataBase::AuthenticateUser(const TSign& sign) {
    std::unique_ptr<TUser> user;
    try {
        if (sign.Kind == skCard && !sign.Card.empty()) {
            auto rows = main_->QueryWith(
                "SELECT UserID, Surname, Name, MiddleName FROM [Users] WHERE [LK] = ? AND [Deleted] = 0",
                {ToDb(sign.Card)});
            if (rows->First())
                user = UserFromRow(*rows);
        } else if (sign.Kind == skLogin && !sign.Login.empty() && !sign.Password.empty()) {
            // Hashes are salted, so the match is made here rather than in SQL;
            // rows written by older programs hold the plain text.
            auto rows = main_->QueryWith(
                "SELECT UserID, Surname, Name, MiddleName, Password FROM [Users] "
                "WHERE [Login] = ? AND [Deleted] = 0",
                {ToDb(sign.Login)});
            const std::string password = ToDb(sign.Password);
            // Several rows may share a login, so each is tried until a password fits. If the first
            // of two rows fails and the second matches, the second user is signed in.
            for (bool more = rows->First(); more && !user; more = rows->Next())
                if (PasswordMatches(rows->AsText(4), password))
                    user = UserFromRow(*rows);
        } else if (sign.Kind == skAdmin) {
            auto rows = main_->Query("SELECT [Value] FROM [Settings] WHERE [Field] = 'Admin'");
            if (rows->First() && PasswordMatches(rows->AsText(0), ToDb(sign.Password))) {
                // The administrator has no row in Users: id 0 and the flag stand for him, and the
                // flag keeps him out of the login records below.
                user = std::make_unique<TUser>(int64_t(0));
                user->IsAdmin = true;
            }
        }
    } catch (const std::exception& e) {
        LogBase(e.what());
        return nullptr;
    }
    // Runs after the checks and cannot undo them: if the login record cannot be written, the error
    // is logged, MonitorID becomes -1 and the user is still signed in.
    if (user && !user->IsAdmin) {
        OpenLogin(*user);
        // Destroying the user object is what signs the user out. The callback keeps a pointer to
        // this journal, so the journal object must outlive the user.
        user->OnDestroy = [this](TUser& u) { CloseLogin(u); };
    }
    return user;
}

// Returns the new record's id, or -1 after a logged failure, which CloseLogin takes as nothing to
// close.
int64_t TVoktDataBase::InsertLogin(int64_t userId) {
    try {
        const std::string now = NowDateTimeText();
        main_->ExecuteWith("INSERT INTO [UserMonitoring] (LogIn, UserID) VALUES(?, ?)", {now, userId});
        const int64_t id = main_->LastInsertId();
        // The mirror is given the journal's id instead of choosing its own, since CloseLogin
        // updates both files by that one id.
        if (MirrorActive())
            mirror_->ExecuteWith("INSERT INTO [UserMonitoring] (ID, LogIn, UserID) VALUES(?, ?, ?)", {id, now, userId});
        return id;
    } catch (const std::exception& e) {
        LogBase(e.what());
        return -1;
    }
}

// Looks only at the newest login record. Say it is 41, of user 7, with no LogOut: user 7 signing
// in again carries on with 41, while user 9 has 41 closed first and gets a new record. If the read
// fails, openId stays -1 and a new record is simply added.
void TVoktDataBase::OpenLogin(TUser& user) {
    int64_t openId = -1;
    int64_t openUser = -1;
    try {
        auto rows = main_->Query("SELECT [ID], [UserID], [LogOut] FROM [UserMonitoring] ORDER BY [ID] DESC LIMIT 1");
        if (rows->First() && rows->IsNull(2)) {
            openId = rows->AsInteger(0);
            openUser = rows->AsInteger(1);
        }
    } catch (const std::exception& e) {
        LogBase(e.what());
    }
    if (openId >= 0 && openUser == user.UserID) {
        user.MonitorID = openId;
        return;
    }
    if (openId >= 0) {
        TUser previous(openUser);
        previous.MonitorID = openId;
        CloseLogin(previous);
    }
    user.MonitorID = InsertLogin(user.UserID);
}

void TVoktDataBase::CloseLogin(TUser& user) {
    // A negative id means no open record, which makes a second call harmless; main_ is empty when
    // no journal is open.
    if (user.MonitorID < 0 || !main_)
        return;
    try {
        const std::string now = NowDateTimeText();
        OnBoth([&](TSQLiteDatabase& db) {
            db.ExecuteWith("UPDATE [UserMonitoring] SET [LogOut] = ? WHERE [ID] = ?", {now, user.MonitorID});
        });
    } catch (const std::exception& e) {
        LogBase(e.what());
    }
    // Reset even when the write failed, so it is not tried again through this object. The record
    // then stays open until OpenLogin or CloseLeftLogins finds it.
    user.MonitorID = -1;
}

// Closes every record still open, whoever's it is, and returns how many there were, or -1 on
// failure or without a journal. The time must be in the stored format, as it is compared with
// LogIn as text.
int TVoktDataBase::CloseLeftLogins(const std::string& at) {
    if (!main_)
        return -1;
    try {
        auto open = main_->Query("SELECT COUNT(*) FROM [UserMonitoring] WHERE [LogOut] IS NULL");
        const int count = open->First() ? int(open->AsInteger(0)) : 0;
        if (count == 0)
            return 0;
        // Stored date-times compare as text.
        OnBoth([&](TSQLiteDatabase& db) {
            // A logout never precedes its login. With a time of 10:00, a login at 09:30 is closed
            // at 10:00, but one at 11:15 the same day is closed at 11:15.
            db.ExecuteWith("UPDATE [UserMonitoring] SET [LogOut] = CASE WHEN ? > [LogIn] THEN ? ELSE [LogIn] END "
                           "WHERE [LogOut] IS NULL",
                           {at, at});
        });
        return count;
    } catch (const std::exception& e) {
        LogBase(e.what());
        return -1;
    }
}

std::unique_ptr<TMonitorList> TVoktDataBase::ListLogins(const std::string& firstDay, const std::string& lastDay) {
    auto list = std::make_unique<TMonitorList>();
    const auto first = ParseShownDate(firstDay);
    const auto last = ParseShownDate(lastDay);
    // Either date failing to parse gives an empty list with FirstDay and LastDay left unset, not
    // an exception.
    if (!first || !last) {
        LogBase("[ListLogins] - '" + firstDay + "', '" + lastDay + "' is not a valid date");
        return list;
    }
    list->FirstDay = ShownDate(*first);
    list->LastDay = ShownDate(*last);
    try {
        // Deleted users are not filtered out, so their past logins still show a name. The login
        // time alone decides: a session begun on the last day and ended after it is listed, one
        // begun before the first day is not. No order is asked for, so callers should not rely on
        // one.
        auto rows = main_->QueryWith(
            "SELECT u.UserID, u.Surname, u.Name, u.MiddleName, m.LogIn, m.LogOut FROM Users u, UserMonitoring m "
            "WHERE u.UserID = m.UserID AND m.LogIn > ? AND m.LogIn < ?",
            {StoredDate(*first) + " 00:00:00.000", StoredDate(*last) + " 23:59:59.999"});
        for (bool more = rows->First(); more; more = rows->Next()) {
            auto item = std::make_unique<TUserMonitor>();
            item->User = UserFromRow(*rows);
            item->LogIn = rows->AsText(4);
            item->LogOut = rows->AsText(5);
            list->Add(std::move(item));
        }
    } catch (const std::exception& e) {
        LogBase(e.what());
    }
    return list;
}

}  // namespace journal
