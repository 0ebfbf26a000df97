#pragma once
// Users who may log in, the sign-in data and the login records.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace journal {

// Texts are UTF-8 in memory; the journal keeps Windows-1251 bytes.
class TUser {
public:
    TUser();  // a new user with the next temporary (negative) id
    explicit TUser(int64_t id) : UserID(id) {}
    ~TUser();
    TUser(const TUser&) = delete;
    TUser& operator=(const TUser&) = delete;

    std::string ShortName() const;

    int64_t UserID;
    std::string Surname;
    std::string Name;
    std::string MiddleName;
    std::string Login;
    std::string Password;  // plain, only between the editor and SetPassword/AddUser
    std::string LK;        // personal card code
    bool IsAdmin = false;
    int64_t MonitorID = -1;
    // Called when the object is destroyed (closes the login record of a
    // signed-in user). The journal that set it must outlive the user.
    std::function<void(TUser&)> OnDestroy;
};

class TUserList {
public:
    void Add(std::unique_ptr<TUser> user) { items_.push_back(std::move(user)); }
    int Count() const { return int(items_.size()); }
    TUser* Item(int index) const;

private:
    std::vector<std::unique_ptr<TUser>> items_;
};

enum TSignKind : int { skCard = 0, skLogin = 1, skAdmin = 2 };

struct TSign {
    int Kind = skCard;
    std::string Card;      // kind 0
    std::string Login;     // kind 1
    std::string Password;  // kinds 1 and 2
};

class TUserMonitor {
public:
    TUserMonitor() : User(std::make_unique<TUser>(int64_t(0))) {}
    std::string LogInText() const;
    std::string LogOutText() const;
    // "%d мин" under an hour, else "%d ч %d мин"; empty while either is missing.
    std::string WorkTime() const;

    std::unique_ptr<TUser> User;
    std::string LogIn;   // stored date-time texts
    std::string LogOut;  // empty while the login is open
};

class TMonitorList {
public:
    void Add(std::unique_ptr<TUserMonitor> item) { items_.push_back(std::move(item)); }
    int Count() const { return int(items_.size()); }
    TUserMonitor* Item(int index) const;

    std::string FirstDay;  // "DD.MM.YYYY"
    std::string LastDay;

private:
    std::vector<std::unique_ptr<TUserMonitor>> items_;
};

}  // namespace journal
