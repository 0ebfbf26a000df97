// Opening the journal: folders, the comparison with the mirror, restoring
// from it, creation and upgrade of the schema, and the mirror connection.
#include "journal/VoktDataBase.h"

#include "JournalLog.h"
#include "journal/Exceptions.h"
#include "journal/JournalPrompts.h"
#include "journal/SQLiteDatabase.h"
#include "journal/Schema.h"
#include "MirrorStep.h"
#include "WriteAheadLog.h"

#include "app/Settings.h"
#include "platform/Encoding.h"
#include "platform/FileCopy.h"
#include "platform/Paths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace journal {

namespace {

const char* const RestoreFailed = "Не удалось восстановить файл базы данных.";
const char* const MirrorDamaged = "Не удалось восстановить файл базы данных. Поврежден файл восстановления.";
const char* const WrongKey = "Неверный ключ базы данных.";

// SQLCipher's page, the unit every encrypted file is written in.
constexpr long long CipherPageSize = 1024;
// An encrypted page is indistinguishable from random bytes: its first 1024
// bytes show nearly every byte value (about 250 on average). A zeroed or
// overwritten page shows few.
constexpr int RandomLookingValues = 160;

// The head of the file; empty when it cannot be read.
std::string FileHead(const std::string& path, size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::string head(bytes, '\0');
    if (!in.read(head.data(), std::streamsize(bytes)))
        return {};
    return head;
}

bool RandomLooking(const std::string& page) {
    bool seen[256] = {};
    int distinct = 0;
    for (char c : page) {
        bool& s = seen[static_cast<unsigned char>(c)];
        distinct += s ? 0 : 1;
        s = true;
    }
    return distinct >= RandomLookingValues;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// A file that reads but holds no table is what a start or a move cut
// short between making the file and writing its tables leaves behind:
// nothing was ever stored in it, so it counts as no file at all.
bool HoldsNoTables(TSQLiteDatabase& db) {
    try {
        return db.Query("SELECT COUNT(*) FROM sqlite_master")->AsInteger(0) == 0;
    } catch (const std::exception&) {
        return false;  // unreadable: the integrity check and the key tell why
    }
}

}  // namespace

TVoktDataBase::TVoktDataBase(const std::string& fileName, app::TVoktSettings& settings,
                             IJournalPrompts& prompts)
    : path_(platform::ResolvePath(fileName)), settings_(settings), prompts_(prompts) {}

TVoktDataBase::~TVoktDataBase() {
    CloseMirror();
    DropMain();
}

std::string TVoktDataBase::MirrorPath() const {
    return platform::JoinPath(platform::JoinPath(FolderOf(path_), "Backup"), "journal.back");
}

bool TVoktDataBase::IsOpen() const {
    return main_ && main_->IsOpen();
}

bool TVoktDataBase::MirrorActive() const {
    return settings_.BackUp && mirror_ && mirror_->IsOpen();
}

int TVoktDataBase::SchemaVersion() {
    return TUpdaterDB(main_.get(), JournalVersion, {}).ReadVersion();
}

std::string TVoktDataBase::KeyText() const {
    return !archive_ && settings_.CryptDB ? settings_.CryptKey : std::string();
}

void TVoktDataBase::KeyIfEncrypted(TSQLiteDatabase& db) {
    if (!archive_ && settings_.CryptDB)
        db.Key(settings_.CryptKey);
}

bool TVoktDataBase::Checkpoint() {
    std::lock_guard hold(mutex_);
    return main_ && FoldLog(*main_);
}

void TVoktDataBase::OpenMain(const std::string& path, bool create) {
    DropMain();
    auto db = std::make_unique<TSQLiteDatabase>();
    db->Open(path, create);
    KeyIfEncrypted(*db);
    main_ = std::move(db);
}

// A batch holds both connections: it goes (rolled back) before either.
void TVoktDataBase::DropMain() {
    std::lock_guard hold(mutex_);
    batch_.reset();
    batchHold_ = {};
    main_.reset();
}

void TVoktDataBase::CloseMirror() {
    std::lock_guard hold(mutex_);
    batch_.reset();
    batchHold_ = {};
    mirror_.reset();
}

void TVoktDataBase::SwitchBackUpOff() {
    try {
        settings_.SetBackUp(false);
    } catch (const std::exception& e) {
        // the switch holds for this run even when config.ini cannot be written
        settings_.BackUp = false;
        LogBase(e.what());
    }
}

std::string TVoktDataBase::AdminStoredValue() const {
    return HashPassword(platform::Utf8ToCp1251(settings_.AdminPassword), PasswordCost);
}

bool TVoktDataBase::CheckIntegrity(TSQLiteDatabase* db) {
    if (!db || !db->IsOpen())
        return false;
    try {
        auto rows = db->Query("PRAGMA integrity_check");
        return rows->RowCount() > 0 && rows->AsText(0) == "ok";
    } catch (const std::exception& e) {
        LogBase(e.what());
        return false;
    }
}

// The primary code of the first read of the file with the key as
// configured; 0 when it reads.
int TVoktDataBase::FirstReadCode(const std::string& path) {
    try {
        TSQLiteDatabase db;
        db.Open(path, false);
        KeyIfEncrypted(db);
        db.Query("SELECT COUNT(*) FROM sqlite_master");
        return 0;
    } catch (const ESQLiteException& e) {
        return e.Code() != 0 ? e.Code() : -1;
    }
}

// True when the file, whole as far as can be seen, does not open because
// of the key: the first read fails with SQLITE_NOTADB (26), its size is a
// whole number of pages, and its first page is either a plain SQLite page
// while a key is set, or random-looking bytes (another key, or a key where
// none is set).
bool TVoktDataBase::KeyDoesNotFit(const std::string& path) {
    const long long size = platform::FileSize(path);
    if (size < CipherPageSize || size % CipherPageSize != 0)
        return false;
    const std::string page = FileHead(path, size_t(CipherPageSize));
    if (page.empty())
        return false;
    const bool plain = page.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0;
    const bool keyed = !archive_ && settings_.CryptDB;
    if (!(keyed ? plain || RandomLooking(page) : !plain && RandomLooking(page)))
        return false;
    return FirstReadCode(path) == 26;
}

// A wrong or missing key looks like damage to SQLite: every read fails.
// It is the key when neither the journal nor the mirror opens with it and
// both look whole. When the mirror reads with the same key, the key is right
// and the journal is damaged. Two files both damaged so that they look like
// a wrong key are taken for a wrong key: the answer that touches nothing.
bool TVoktDataBase::KeyMismatch(const std::string& journalPath) {
    const std::string mirror = MirrorPath();
    const bool journalThere = platform::FileExists(journalPath);
    const bool mirrorThere = platform::FileExists(mirror);
    if (!journalThere && !mirrorThere)
        return false;
    if (journalThere && !KeyDoesNotFit(journalPath))
        return false;
    return !mirrorThere || KeyDoesNotFit(mirror);
}

bool TVoktDataBase::RestoreFromMirror(const std::string& journalPath, const std::string& question) {
    // Restoring cannot mend a key that fits neither file: it would only
    // replace one unreadable file with another.
    std::lock_guard hold(mutex_);
    if (KeyMismatch(journalPath))
        throw EVoktDataBaseException(WrongKey);
    if (!prompts_.Confirm(question))
        return false;
    DropMain();
    // The copy lands beside the journal and replaces it by a rename, so a
    // copy that fails leaves the old file where it was instead of nothing.
    const std::string mirror = MirrorPath();
    if (mirror_)
        FoldLog(*mirror_);
    else
        FoldLog(mirror, KeyText());
    // Whatever the damaged file left beside it must not be replayed onto
    // the copy: gone before the copy takes its name, and after it.
    RemoveSideFiles(journalPath);
    const long long size = platform::FileSize(mirror);
    prompts_.ProgressStart(uint64_t(size > 0 ? size : 0));
    platform::CopyProgress progress;
    progress.chunk = [this](uint64_t copied) {
        prompts_.ProgressPosition(copied);
        return true;
    };
    const int rc = platform::CopyFileChunked(mirror, journalPath, progress);
    prompts_.ProgressEnd();
    if (rc != 0) {
        LogBase("Не удалось скопировать резервную копию: " + std::string(std::strerror(rc)));
        return false;
    }
    RemoveSideFiles(journalPath);
    try {
        OpenMain(journalPath, false);
    } catch (const std::exception& e) {
        LogBase(e.what());
        DropMain();
        return false;
    }
    return true;
}

bool TVoktDataBase::CompareWithMirror(const std::string& journalPath, const std::string& mirrorPath) {
    if (!settings_.BackUp || journalPath.empty() || mirrorPath.empty())
        return false;
    if (!platform::FileExists(mirrorPath) || !platform::FileExists(journalPath))
        return false;
    // A crash leaves commits in the logs beside the files: the files alone
    // compare only once those are folded in.
    FoldLog(journalPath, KeyText());
    FoldLog(mirrorPath, KeyText());
    // The journal commits first: when it holds writes the mirror missed (a
    // crash between the two commits), the files differ with the journal
    // whole and newer. Restoring the mirror would lose those writes; the
    // mirror is made from the journal again instead.
    if (JournalAheadOfMirror(journalPath, mirrorPath, KeyText())) {
        LogBase("Резервная копия журнала отстала: она создаётся заново из журнала.");
        RemoveSideFiles(mirrorPath);
        if (platform::CopyFileChunked(journalPath, mirrorPath) == 0)
            return true;
    }
    const auto journalSum = platform::FileChecksum(journalPath);
    const auto mirrorSum = platform::FileChecksum(mirrorPath);
    if (!journalSum.ok || !mirrorSum.ok)
        return false;
    if (journalSum.value == mirrorSum.value)
        return true;
    const bool restored = RestoreFromMirror(
        journalPath, "Контрольная сумма не совпадает. Восстановить резервную копию базы данных?");
    if (restored && !CheckIntegrity(main_.get()))
        throw EVoktDataBaseException(MirrorDamaged);
    return restored;
}

void TVoktDataBase::CreateFreshJournal() {
    prompts_.ShowError(RestoreFailed);
    DropMain();
    RemoveFile(path_);
    RemoveSideFiles(path_);
    OpenMain(path_, true);
    CreateSchema();
}

void TVoktDataBase::OpenJournal() {
    std::lock_guard hold(mutex_);
    archive_ = false;
    const std::string folder = FolderOf(path_);
    for (const std::string& dir : {folder, platform::JoinPath(folder, "Backup")}) {
        if (!platform::EnsureDirectory(dir))
            throw EVoktDataBaseException(std::strerror(errno));
    }
    const std::string mirror = MirrorPath();
    try {
        if (!settings_.CryptDB && !CompareWithMirror(path_, mirror))
            SwitchBackUpOff();

        if (!IsOpen() && platform::FileExists(path_)) {
            OpenMain(path_, false);
            if (HoldsNoTables(*main_))
                DropMain();
        }
        if (!IsOpen()) {
            bool restored = false;
            if (platform::FileExists(mirror))
                restored = RestoreFromMirror(path_,
                                             "Файл базы данных не найден. Восстановить резервную копию базы данных?") &&
                           CheckIntegrity(main_.get());
            if (!restored)
                CreateFreshJournal();
        }

        if (!CheckIntegrity(main_.get())) {
            DropMain();
            // Without a mirror the damaged file stays untouched on disk for
            // the service engineer; the program runs without a journal.
            if (!platform::FileExists(mirror))
                throw EVoktDataBaseException(KeyMismatch(path_) ? WrongKey : RestoreFailed);
            if (!RestoreFromMirror(path_,
                                   "Нарушена целостность файла базы данных. Восстановить резервную копию базы данных?"))
                throw EVoktDataBaseException(RestoreFailed);
            if (!CheckIntegrity(main_.get()))
                throw EVoktDataBaseException(MirrorDamaged);
        }

        UseWriteAheadLog(*main_);
        OpenMirror();
        UpgradeSchema();
        StartMissingMirror();
        PrepareMirrorMarks();
        BringMirrorInStep();
    } catch (...) {
        // Never leave a half-open journal behind.
        CloseMirror();
        DropMain();
        throw;
    }
}

// With back-up on and no mirror yet (a new station, a mirror deleted by
// hand), saves would silently go to the journal alone: make the mirror from
// the journal that was just checked and brought up to date.
void TVoktDataBase::StartMissingMirror() {
    const std::string mirror = MirrorPath();
    if (!settings_.BackUp || archive_ || mirror_ || platform::FileExists(mirror))
        return;
    FoldLog(*main_);
    RemoveSideFiles(mirror);
    const int rc = platform::CopyFileChunked(path_, mirror);
    if (rc != 0) {
        LogBase("Не удалось создать резервную копию журнала: " + std::string(std::strerror(rc)));
        return;
    }
    OpenMirror();
}

void TVoktDataBase::OpenMirror() {
    std::lock_guard hold(mutex_);
    if (!settings_.BackUp || archive_)
        return;
    CloseMirror();
    const std::string path = MirrorPath();
    if (!platform::FileExists(path))
        return;
    try {
        auto db = std::make_unique<TSQLiteDatabase>();
        db->Open(path, false);
        KeyIfEncrypted(*db);
        if (!CheckIntegrity(db.get())) {
            SwitchBackUpOff();
            return;
        }
        db->Execute("PRAGMA foreign_keys = ON");
        UseWriteAheadLog(*db);
        mirror_ = std::move(db);
    } catch (const std::exception& e) {
        LogBase(e.what());
        CloseMirror();
    }
}

void TVoktDataBase::OpenArchive() {
    std::lock_guard hold(mutex_);
    archive_ = true;
    CloseMirror();
    try {
        const bool there = platform::FileExists(path_);
        OpenMain(path_, !there);
        if (!there || HoldsNoTables(*main_))
            CreateSchema();
        UpgradeSchema();
    } catch (...) {
        DropMain();
        throw;
    }
}

void TVoktDataBase::CreateSchema() {
    if (!archive_)
        UsePageMap(*main_);
    TCreatorDB(main_.get()).Execute();
}

TUpgradeResult TVoktDataBase::UpgradeSchema() {
    auto admin = [this] { return AdminStoredValue(); };
    TUpdaterDB journal(main_.get(), JournalVersion, admin);
    const TUpgradeResult result = journal.Upgrade();
    if (result == TUpgradeResult::Failed)
        throw EVoktUpdateDataBaseException("Не удалось обновить базу данных.");
    if (MirrorActive())
        TUpdaterDB(mirror_.get(), JournalVersion, admin).Execute();
    return result;
}

}  // namespace journal
