// The access layer on real SQLCipher files.
#include "JournalTestSupport.h"

#include "journal/SQLiteDatabase.h"

#include <gmock/gmock.h>

#include <thread>

namespace journal::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Pins down what callers of TSQLiteDatabase rely on: how a column gets its type, how parameters
// come back, what text and codes a failure carries, and when a transaction is kept or undone. The
// tests share an unkeyed database opened in SetUp, and those about keys, mirrors or locks open
// further connections beside it. A query result stands on its first row at once, and Next moves it
// on. A key is given after Open and before the first statement, and a wrong one shows only when
// the file is read.
class SQLiteDatabaseTest : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        db.Open(Home + "/t.db3", true);
    }
    // Turns an expected exception into its text for comparison. An action that succeeds yields a
    // text no message equals, so the check fails visibly, and exceptions of other types pass
    // through and fail the test.
    std::string FailureOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const ESQLiteException& e) {
            return e.what();
        }
        return "(no failure)";
    }
    TSQLiteDatabase db;
};

TEST_F(SQLiteDatabaseTest, ColumnTypesFollowDeclaredTypeOrFirstNonNullValue) {
    db.Execute("CREATE TABLE t (i INTEGER, b BOOLEAN, n NUMERIC, f FLOAT, d DOUBLE, r REAL, x BLOB, "
               "s TEXT, v VARCHAR(5), o BOOL)");
    db.Execute("INSERT INTO t VALUES (1, 1, 2.5, 3.5, 4.5, 5.5, x'00', 'a', 'b', 1)");
    // BOOLEAN counts as an integer and NUMERIC as floating point, while BOOL is not treated like
    // BOOLEAN and reads as text. COUNT(i) and the bare NULL have no declared type, so there the
    // value decides.
    auto rows = db.Query("SELECT i, b, n, f, d, r, x, s, v, o, COUNT(i), NULL AS z FROM t");
    const TSQLiteType expected[] = {TSQLiteType::Integer, TSQLiteType::Integer, TSQLiteType::Float,
                                    TSQLiteType::Float,   TSQLiteType::Float,   TSQLiteType::Float,
                                    TSQLiteType::Blob,    TSQLiteType::Text,    TSQLiteType::Text,
                                    TSQLiteType::Text,    TSQLiteType::Integer, TSQLiteType::Null};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rows->ColumnType(i), expected[i]) << rows->ColumnName(i);
    EXPECT_EQ(rows->AsText("o"), "1");  // BOOL is text
    EXPECT_EQ(rows->AsInteger(2), 2);   // floating point truncated

    // An expression column whose first value is NULL takes the class of the
    // first later value.
    db.Execute("CREATE TABLE u (k INTEGER)");
    db.Execute("INSERT INTO u VALUES (1), (2)");
    auto later = db.Query("SELECT CASE WHEN k = 1 THEN NULL ELSE 7.25 END FROM u ORDER BY k");
    EXPECT_EQ(later->ColumnType(0), TSQLiteType::Float);
    // The type was taken from the second row while the result still stands on the first, so a
    // column typed Float can hold NULL in the current row.
    EXPECT_TRUE(later->IsNull(0));
    ASSERT_TRUE(later->Next());
    EXPECT_DOUBLE_EQ(later->AsFloat(0), 7.25);
}

TEST_F(SQLiteDatabaseTest, ParametersRoundTripByType) {
    db.Execute("CREATE TABLE p (a INTEGER, b INTEGER, c REAL, d TEXT, e BLOB, f TEXT)");
    // The length is given because the zero byte would otherwise end the string after two
    // characters. The first two bytes are not valid UTF-8, so the text has to pass through
    // unconverted.
    const std::string bytes("\xc0\xff\x00z", 4);
    db.ExecuteWith("INSERT INTO p VALUES (?, ?, ?, ?, ?, ?)",
                   {int64_t(1) << 40, true, 2.75, bytes, TBlob{1, 2, 3}, std::monostate{}});
    auto rows = db.Query("SELECT * FROM p");
    EXPECT_EQ(rows->AsInteger(0), int64_t(1) << 40);
    EXPECT_EQ(rows->AsInteger(1), 1);
    EXPECT_DOUBLE_EQ(rows->AsFloat(2), 2.75);
    EXPECT_EQ(rows->AsText(3), bytes);
    EXPECT_EQ(*rows->AsBlob(4), (TBlob{1, 2, 3}));
    EXPECT_TRUE(rows->IsNull(5));
    // NULL reads as an empty text, so only IsNull can tell it from a stored empty string.
    EXPECT_EQ(rows->AsText(5), "");
    // The SELECT in between does not disturb the count, which still belongs to the INSERT.
    EXPECT_EQ(db.RowsChanged(), 1);
}

TEST_F(SQLiteDatabaseTest, FailuresCarryTheirTexts) {
    db.Execute("CREATE TABLE n (a TEXT NOT NULL, b BLOB)");
    db.Execute("INSERT INTO n VALUES ('x', x'')");
    const std::string insert = "INSERT INTO n (a) VALUES (NULL)";
    // A statement that fails while running is reported as an SQL statement error, and one that
    // does not compile, like the next, as an SQL error. Both quote the SQL, and the lines are
    // parted by a carriage return alone.
    EXPECT_EQ(FailureOf([&] { db.Execute(insert); }),
              "Error executing SQL statement.\rError [19]: Abort due to contraint violation.\r\"" + insert +
                  "\": NOT NULL constraint failed: n.a");
    EXPECT_THAT(FailureOf([&] { db.Execute("SELEC 1"); }),
                StartsWith("Error executing SQL.\rError [1]: SQL error or missing database.\r\"SELEC 1\": "));
    // SQLite accepts blank text without an error and yields no statement, so the layer has to
    // report this case itself.
    EXPECT_THAT(FailureOf([&] { db.Execute("  "); }), StartsWith("Could not prepare SQL statement"));
    EXPECT_EQ(FailureOf([&] { db.WriteBlob("UPDATE n SET b = 1", {}); }), "SQL must include a ? parameter");

    auto empty = db.Query("SELECT a FROM n WHERE a = 'none'");
    // A result without rows carries no columns either, although the query names one. Looking a
    // column up by name therefore fails, and callers have to check for an empty result first.
    EXPECT_EQ(empty->ColumnCount(), 0);
    EXPECT_EQ(FailureOf([&] { empty->ColumnIndex("a"); }), "Field a Not found. Empty dataset");

    auto rows = db.Query("SELECT a, b FROM n");
    EXPECT_EQ(FailureOf([&] { rows->ColumnIndex("zz"); }), "Field not found in dataset: zz");
    EXPECT_EQ(rows->ColumnIndex("A"), 0);  // names without regard to case
    EXPECT_EQ(FailureOf([&] { rows->AsInteger(0); }), "Not an integer or numeric field");
    EXPECT_EQ(FailureOf([&] { rows->AsBlob(0); }), "Not a Blob field");
    EXPECT_FALSE(rows->AsBlob(1).has_value());  // an empty blob is absent
    // The table has one row, so this step goes past it, and from then on reading a value throws.
    // The reads above have to come first.
    EXPECT_FALSE(rows->Next());
    EXPECT_TRUE(rows->AtEnd());
    EXPECT_EQ(FailureOf([&] { rows->AsText(0); }), "Table is at End of File");

    // The failed statement was reset: the connection goes on.
    db.Execute("INSERT INTO n (a) VALUES ('y')");
    EXPECT_EQ(db.Query("SELECT COUNT(*) FROM n")->AsInteger(0), 2);
}

TEST_F(SQLiteDatabaseTest, TransactionsAndClose) {
    db.Execute("CREATE TABLE t (a INTEGER)");
    db.StartTransaction();
    EXPECT_TRUE(db.IsTransactionOpen());
    EXPECT_EQ(FailureOf([&] { db.StartTransaction(); }), "Transaction already open");
    db.Execute("INSERT INTO t VALUES (1)");
    EXPECT_EQ(db.LastInsertId(), 1);
    db.Close();  // rolls the open transaction back
    db.Open(Home + "/t.db3", false);
    EXPECT_EQ(db.Query("SELECT COUNT(*) FROM t")->AsInteger(0), 0);
    db.StartTransaction();
    db.Execute("INSERT INTO t VALUES (2)");
    db.CommitTransaction();
    EXPECT_FALSE(db.IsTransactionOpen());
    EXPECT_EQ(db.Query("SELECT COUNT(*) FROM t")->AsInteger(0), 1);
    // The layer does not check for an open transaction here, so the text comes from SQLite.
    EXPECT_THAT(FailureOf([&] { db.CommitTransaction(); }), HasSubstr("no transaction is active"));
}

// A failure carries SQLite's primary and extended codes, so callers can
// tell a refused row from a full disk or a file the key does not open.
TEST_F(SQLiteDatabaseTest, FailuresCarryPrimaryAndExtendedCodes) {
    db.Execute("CREATE TABLE c (k INTEGER PRIMARY KEY, u TEXT UNIQUE, n TEXT NOT NULL)");
    db.Execute("INSERT INTO c VALUES (1, 'a', 'x')");
    struct Case {
        const char* Sql;
        TSQLiteParams Params;
        int Code;
        int Extended;
    };
    // An extended code holds the primary one in its low byte: 1555 is 6 * 256 + 19, so all three
    // constraint failures share 19 and differ only above it. The missing table has no finer code
    // and repeats 1.
    const Case cases[] = {
        {"INSERT INTO c VALUES (?, 'b', 'x')", {int64_t(1)}, 19, 1555},  // SQLITE_CONSTRAINT_PRIMARYKEY
        {"INSERT INTO c VALUES (2, ?, 'x')", {std::string("a")}, 19, 2067},  // SQLITE_CONSTRAINT_UNIQUE
        {"INSERT INTO c VALUES (3, 'c', NULL)", {}, 19, 1299},  // SQLITE_CONSTRAINT_NOTNULL
        {"SELECT * FROM missing", {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Sql);
        for (int attempt = 0; attempt < 2; ++attempt) {  // the second meets the prepared statement
            try {
                db.ExecuteWith(c.Sql, c.Params);
                ADD_FAILURE() << "no failure";
            } catch (const ESQLiteException& e) {
                EXPECT_EQ(e.Code(), c.Code);
                EXPECT_EQ(e.ExtendedCode(), c.Extended);
                EXPECT_THAT(e.what(), HasSubstr("Error [" + std::to_string(c.Code) + "]"));
            }
        }
    }
    EXPECT_EQ(db.Query("SELECT COUNT(*) FROM c")->AsInteger(0), 1);
    // A keyed file read without the right key: "not a database" at the first read.
    TSQLiteDatabase keyed;
    keyed.Open(Home + "/k.db3", true);
    keyed.Key("ключ");
    keyed.Execute("CREATE TABLE t (a)");
    keyed.Close();
    keyed.Open(Home + "/k.db3", false);
    // Neither Open nor Key notices a wrong key. SQLCipher derives and tries it at the first read,
    // so the failure appears in the query below.
    keyed.Key("другой");
    try {
        keyed.Query("SELECT COUNT(*) FROM t");
        ADD_FAILURE() << "read with the wrong key";
    } catch (const ESQLiteException& e) {
        EXPECT_EQ(e.Code(), 26);
        EXPECT_EQ(std::string(e.what()).find("другой"), std::string::npos);
    }
    // The layer's own checks carry no SQLite code.
    try {
        db.WriteBlob("UPDATE c SET u = 1", TBlob{});
        ADD_FAILURE();
    } catch (const ESQLiteException& e) {
        EXPECT_EQ(e.Code(), 0);
    }
}

// A transaction not committed is rolled back when it goes out of scope; the
// pair does the same for the journal and its mirror together.
TEST_F(SQLiteDatabaseTest, TransactionsRollBackUnlessCommitted) {
    TSQLiteDatabase mirror;
    mirror.Open(Home + "/m.db3", true);
    for (TSQLiteDatabase* d : {&db, &mirror})
        d->Execute("CREATE TABLE t (a INTEGER)");
    auto count = [](TSQLiteDatabase& d) { return d.Query("SELECT COUNT(*) FROM t")->AsInteger(0); };
    try {
        TJournalTransaction both(db, &mirror);
        db.Execute("INSERT INTO t VALUES (1)");
        mirror.Execute("INSERT INTO t VALUES (1)");
        // Leaves the scope between the writes and the commit. Unwinding destroys the pair before
        // the handler is entered, so both databases are already rolled back when the rows are
        // counted.
        throw std::runtime_error("power cut");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(count(db), 0);
    EXPECT_EQ(count(mirror), 0);
    EXPECT_FALSE(db.IsTransactionOpen());
    EXPECT_FALSE(mirror.IsTransactionOpen());
    {
        TJournalTransaction both(db, &mirror);
        db.Execute("INSERT INTO t VALUES (2)");
        mirror.Execute("INSERT INTO t VALUES (2)");
        both.Commit();
        EXPECT_FALSE(both.Active());
    }
    EXPECT_EQ(count(db), 1);
    EXPECT_EQ(count(mirror), 1);
    {
        TSQLiteTransaction alone(db);
        db.Execute("INSERT INTO t VALUES (3)");
        // a second one on the same connection is refused, and the first goes on
        EXPECT_THROW(TSQLiteTransaction{db}, ESQLiteException);
        EXPECT_TRUE(alone.Active());
    }
    EXPECT_EQ(count(db), 1);
    // A mirror that cannot begin costs only its own part: the journal's
    // transaction goes on, and the pair tells that the mirror missed it.
    mirror.StartTransaction();
    {
        TJournalTransaction both(db, &mirror);
        EXPECT_TRUE(both.MirrorFailed());
        db.Execute("INSERT INTO t VALUES (4)");
        both.Commit();
    }
    EXPECT_EQ(count(db), 2);
    // The transaction opened by hand is still the test's to end; the pair did not take it over.
    // Row 4 never reached the mirror, which keeps its single row.
    mirror.RollbackTransaction();
    EXPECT_EQ(count(mirror), 1);
}

// A reader beside a writer (ovitctl counting while the program moves
// records) waits for the writer's commit instead of failing as locked.
TEST_F(SQLiteDatabaseTest, SecondConnectionWaitsForTheWritersLock) {
    db.Execute("CREATE TABLE t (v INTEGER)");
    // An exclusive transaction takes the lock at once, before the reader exists. A plain BEGIN
    // would wait for the first statement that needs one.
    db.Execute("BEGIN EXCLUSIVE");
    db.Execute("INSERT INTO t VALUES (1)");
    std::thread writer([this] {
        // holds the lock a moment, as one batch of a move does
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        db.Execute("COMMIT");
    });
    TSQLiteDatabase reader;
    reader.Open(Home + "/t.db3", false);
    std::string count;
    // The result can be 1 only if the query waited, since the row is not visible before the
    // commit. The check must not end the test early: destroying a thread that was not joined
    // terminates the program.
    EXPECT_NO_THROW(count = reader.Query("SELECT COUNT(*) FROM t")->AsText(0));
    writer.join();
    EXPECT_EQ(count, "1");
}

TEST_F(SQLiteDatabaseTest, CodeTexts) {
    // Codes without a text of their own, negative ones included, are reported with their number,
    // so the message still says what came back.
    const std::pair<int, const char*> cases[] = {
        {0, "Successful result"},
        {19, "Abort due to contraint violation"},
        {26, "File opened that is not a database file"},
        {100, "sqlite3_step() has another row ready"},
        {101, "sqlite3_step() has finished executing"},
        {27, "Unknown SQLite Error Code \"27\""},
        {-1, "Unknown SQLite Error Code \"-1\""},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(SQLiteCodeText(code), text) << code;
}

TEST_F(SQLiteDatabaseTest, OpenFailureNamesTheFile) {
    TSQLiteDatabase other;
    const std::string path = Home + "/missing/folder/x.db3";
    // SQLite creates a missing file but not the folders above it, so opening fails even though
    // creation is allowed.
    EXPECT_EQ(FailureOf([&] { other.Open(path, true); }),
              "Failed to open database \"" + path + "\" : unable to open database file");
    EXPECT_FALSE(other.IsOpen());
}

TEST_F(SQLiteDatabaseTest, UnicodeCaseFunctions) {
    // SQLite's own lower and upper change ASCII letters only, so Cyrillic results need functions
    // that the layer registers on the connection.
    EXPECT_EQ(db.Query("SELECT lower('ВАГОН Abc'), upper('ёж')")->AsText(0), "вагон abc");
    EXPECT_EQ(db.Query("SELECT upper('ёж')")->AsText(0), "ЁЖ");
}

TEST_F(SQLiteDatabaseTest, KeyedFileIsUnreadableWithoutTheKey) {
    const std::string path = Home + "/secret.db3";
    ExecuteOn(path, "CREATE TABLE s (a TEXT)", "Ruvelo3");
    ExecuteOn(path, "INSERT INTO s VALUES ('тайна')", "Ruvelo3");
    EXPECT_EQ(QueryValue(path, "SELECT a FROM s", "Ruvelo3"), "тайна");
    // The raw bytes are searched because SQLCipher encrypts the file header too: neither the usual
    // SQLite signature nor the stored text may appear.
    const std::string raw = ReadWholeFile(path);
    EXPECT_EQ(raw.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(raw.find("тайна"), std::string::npos);
    for (const std::string key : {"", "other"}) {
        try {
            QueryValue(path, "SELECT a FROM s", key);
            ADD_FAILURE() << "read with key '" << key << "'";
        } catch (const ESQLiteException& e) {
            EXPECT_THAT(e.what(), HasSubstr("Error [26]"));
            // The message may end up in a log, so it must not contain the key that opens the file.
            EXPECT_THAT(e.what(), ::testing::Not(HasSubstr("Ruvelo3")));
        }
    }
}

}  // namespace
}  // namespace journal::test
