#pragma once
// The journal object: one journal file with its connection, the backup
// mirror that receives every write a second time, and every operation on
// certificates, comments, users, login records and transfers.
#include "journal/DateTexts.h"
#include "journal/Passwords.h"
#include "journal/Users.h"
#include "journal/VU45Proxy.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app { class TVoktSettings; }

namespace journal {

class IJournalPrompts;
class TSQLiteDatabase;
class TJournalTransaction;
enum class TUpgradeResult;

class TVoktDataBase {
public:
    // `fileName` is taken relative to the program folder. The settings give
    // CryptDB, CryptKey, BackUp (switched off and saved when the mirror turns
    // out unusable) and AdminPassword; both must outlive the object.
    TVoktDataBase(const std::string& fileName, app::TVoktSettings& settings, IJournalPrompts& prompts);
    ~TVoktDataBase();
    TVoktDataBase(const TVoktDataBase&) = delete;
    TVoktDataBase& operator=(const TVoktDataBase&) = delete;

    // ---- opening ----
    // Leaves a usable, checked and upgraded journal, or raises
    // EVoktDataBaseException (or the creation/upgrade/access exceptions) and
    // leaves nothing open. A key that fits neither the journal nor the
    // mirror raises "Неверный ключ базы данных." without a question and
    // without touching either file.
    void OpenJournal();
    // An archive journal: created when missing, upgraded, never keyed.
    void OpenArchive();
    void OpenMirror();
    void CloseMirror();
    bool CheckIntegrity(TSQLiteDatabase* db);
    bool RestoreFromMirror(const std::string& journalPath, const std::string& question);
    bool CompareWithMirror(const std::string& journalPath, const std::string& mirrorPath);
    void CreateSchema();
    // Raises EVoktUpdateDataBaseException when the journal or the mirror
    // cannot be brought up to date; else what the journal's upgrade did.
    TUpgradeResult UpgradeSchema();

    const std::string& Path() const { return path_; }
    std::string MirrorPath() const;
    TSQLiteDatabase* Main() const { return main_.get(); }
    TSQLiteDatabase* Mirror() const { return mirror_.get(); }
    bool IsOpen() const;
    bool MirrorActive() const;
    int SchemaVersion();
    IJournalPrompts& Prompts() const { return prompts_; }
    app::TVoktSettings& Settings() const { return settings_; }

    int PressureUnit = 0;
    // The cost of new password hashes; tests lower it.
    TPasswordCost PasswordCost = InteractiveCost();

    // ---- certificates ----
    // Shown dates ("DD.MM.YYYY"), newest first; none on failure.
    std::optional<std::vector<std::string>> ListDates();
    std::unique_ptr<TVU45ProxyList> ListRecords(const std::string& shownDate);
    void LoadDetails(TVU45Proxy& record);
    // Never throws: a failure is logged and leaves both journals unchanged.
    bool SaveRecord(TVU45Proxy& record, bool transfer);
    bool UpdateRecord(TVU45Proxy& record);
    void MarkDeleted(const TVU45Proxy& record);
    int64_t CountRecords();
    // First and last presentation date; false on failure (logged).
    bool DateRange(TDateRange& range);
    void BeginBatch();
    void EndBatch();
    bool InBatch() const { return batch_ != nullptr; }

    // ---- users and logins ----
    bool AddUser(const TUser& user);
    bool UpdateUser(const TUser& user);
    bool SetPassword(TUser& user);
    bool DeleteUser(const TUser* user);
    // The administrator's password (stored as a hash in both journals).
    bool SetAdminPassword(const std::string& password);
    bool AdminPasswordIs(const std::string& password);
    std::unique_ptr<TUserList> ListUsers();
    std::unique_ptr<TUser> AuthenticateUser(const TSign& sign);
    std::unique_ptr<TMonitorList> ListLogins(const std::string& firstDay, const std::string& lastDay);
    void CloseLogin(TUser& user);
    // Login records a crash left open get `at` (a stored date-time) as their
    // log-out, or their own log-in when `at` is empty or earlier. Returns how
    // many were closed (-1 on an error, logged).
    int CloseLeftLogins(const std::string& at);

    // ---- transfers and maintenance ----
    // The view "Transfer" over the records of a period (on both) or of
    // chosen days (this journal only). A view left by a failed operation is
    // replaced, never reused with its old condition.
    bool PrepareTransfer(const TDate& firstDay, const TDate& lastDay);
    bool PrepareRestore(const std::vector<TDate>& days);
    std::optional<int64_t> CountTransfer(const char* logPrefix);
    bool LoadTransferPage(int count, int64_t offset, bool fromView);
    TVU45ProxyList& TransferList() { return transfer_; }
    void DropTransfer(bool both);
    void DeleteRecords(const std::vector<int64_t>& ids);
    void Vacuum();

private:
    void OpenMain(const std::string& path, bool create);
    void KeyIfEncrypted(TSQLiteDatabase& db);
    int FirstReadCode(const std::string& path);
    bool KeyDoesNotFit(const std::string& path);
    bool KeyMismatch(const std::string& journalPath);
    void CreateFreshJournal();
    void StartMissingMirror();
    void DropMain();
    void SwitchBackUpOff();
    void OnBoth(const std::function<void(TSQLiteDatabase&)>& write);
    std::string AdminStoredValue() const;
    void ReadTable(TVU45Proxy& record);
    void ReadAllComments(TVU45Proxy& record);
    void SaveComments(TVU45Proxy& record, bool transfer, bool mirror,
                      std::vector<std::pair<TComment*, int64_t>>& newIds);
    void OpenLogin(TUser& user);
    int64_t InsertLogin(int64_t userId);

    std::string path_;
    app::TVoktSettings& settings_;
    IJournalPrompts& prompts_;
    std::unique_ptr<TSQLiteDatabase> main_;
    std::unique_ptr<TSQLiteDatabase> mirror_;
    bool archive_ = false;
    // The outer transaction of BeginBatch..EndBatch; inactive once a save
    // inside it failed and rolled it back.
    std::unique_ptr<TJournalTransaction> batch_;
    TVU45ProxyList transfer_;
};

}  // namespace journal
