// The SQLite wrapper against real database files: transactions, the statement cache, and
// failures that carry SQLite's message.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>

#include "base/sqlite/Connection.h"
#include "base/sqlite/Error.h"
#include "base/sqlite/Statement.h"
#include "base/sqlite/Transaction.h"
#include "host/TempDir.h"

using base::sqlite::Connection;
using base::sqlite::Error;
using base::sqlite::OpenOptions;
using base::sqlite::Statement;
using base::sqlite::Transaction;
using testing_support::TempDir;

namespace {

// Opens the file in WAL mode, where readers can go on while another connection writes; the tests
// with two connections rely on that. IF NOT EXISTS lets the second connection open the same file.
// The column v has no type, so SQLite stores each value as it was bound, and the primary key on k
// is what makes a repeated key fail.
std::unique_ptr<Connection> OpenWal(const std::filesystem::path& file) {
    auto c = Connection::Open(file);
    c->Exec("PRAGMA journal_mode=WAL");
    c->Exec("CREATE TABLE IF NOT EXISTS t (k TEXT PRIMARY KEY, v)");
    return c;
}

// The condition becomes part of the SQL text, so each different one is a statement of its own in
// the cache. The default "1" is true for each row. COUNT(*) gives one row even on an empty table,
// so there is a row to read after Step.
int64_t Count(Connection& c, const std::string& where = "1") {
    Statement s(c, "SELECT COUNT(*) FROM t WHERE " + where);
    s.Step();
    return s.Int(0);
}

// The text is the same for each key, so all calls share one prepared statement. A key that is
// already there throws Error.
void Insert(Connection& c, const std::string& key) {
    Statement s(c, "INSERT INTO t (k, v) VALUES (?, 1)");
    s.Bind(1, key).Run();
}

// Asks SQLite itself instead of the wrapper: sqlite3_next_stmt starts at the first statement when
// given null and walks those not yet finalized on this connection.
int PreparedStatements(Connection& c) {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(c.Handle(), nullptr); s;
         s = sqlite3_next_stmt(c.Handle(), s))
        ++n;
    return n;
}

// How often the statement prepared for `sql` on the connection has run; -1 if none is.
int Runs(Connection& c, const std::string& sql) {
    // sqlite3_sql gives back the text the statement was prepared from. The final 0 reads the run
    // counter without resetting it, so asking twice gives the same answer.
    for (sqlite3_stmt* s = sqlite3_next_stmt(c.Handle(), nullptr); s;
         s = sqlite3_next_stmt(c.Handle(), s))
        if (sqlite3_sql(s) == sql) return sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0);
    return -1;
}

} // namespace

TEST(SqliteTransaction, OnlyCommitKeepsItsWrites) {
    TempDir dir;
    // Two connections to one file: what the writer has not committed, the reader cannot see, so
    // the reader's count tells what was really kept.
    auto writer = OpenWal(dir / "db");
    auto reader = OpenWal(dir / "db");
    struct Case {
        const char* name;
        bool commit, fail;
        int64_t kept;
    };
    const Case cases[] = {
        {"committed", true, false, 2},
        {"left by an exception", false, true, 0},
        {"left by an exception after commit", true, true, 2},
        {"left without commit", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs outside a transaction and so takes effect at once; each case starts from an empty
        // table.
        writer->Exec("DELETE FROM t");
        try {
            // Declared inside the try block, so an exception destroys tx, and ends the
            // transaction, before the handler runs.
            Transaction tx(*writer, Transaction::Immediate);
            Insert(*writer, "a");
            Insert(*writer, "b");
            EXPECT_EQ(Count(*reader), 0) << "not visible before the end";
            // The commit comes before the throw. In the third case the destructor then runs during
            // an exception but must leave the two committed rows alone.
            if (c.commit) tx.Commit();
            if (c.fail) throw std::runtime_error("grant failed");
        } catch (const std::runtime_error&) {
        }
        // However the block was left, the connection must be free for the next case to begin a
        // transaction.
        EXPECT_FALSE(writer->InTransaction());
        EXPECT_EQ(Count(*reader), c.kept);
    }
}

TEST(SqliteTransaction, AFailedStatementInsideRollsBackTheEarlierOnes) {
    TempDir dir;
    auto db = OpenWal(dir / "db");
    Insert(*db, "taken");
    // The second "taken" breaks the primary key and throws before Commit is reached. By default
    // SQLite undoes only the failing statement, so "fresh" goes away because the Transaction is
    // destroyed uncommitted.
    EXPECT_THROW(
        {
            Transaction tx(*db);
            Insert(*db, "fresh");
            Insert(*db, "taken");
            tx.Commit();
        },
        Error);
    EXPECT_EQ(Count(*db, "k = 'fresh'"), 0);
    EXPECT_EQ(Count(*db), 1);
}

TEST(SqliteStatement, IsPreparedOncePerTextAndStartsCleanOnEachUse) {
    TempDir dir;
    auto db = OpenWal(dir / "db");
    for (int i = 0; i < 50; ++i)
        Insert(*db, 'k' + std::to_string(i));
    EXPECT_EQ(Count(*db), 50);
    // The two statements of Insert and Count, each prepared once and kept.
    EXPECT_EQ(PreparedStatements(*db), 2);
    // All 50 runs are on one statement, which shows that it was reused and not prepared anew each
    // time.
    EXPECT_EQ(Runs(*db, "INSERT INTO t (k, v) VALUES (?, 1)"), 50);

    // ?1 appears twice but is bound once. The first column tells whether it is unbound, since an
    // unbound parameter is NULL, and the count is then 0 because k = NULL is not true for any row.
    const char* lookup = "SELECT ?1 IS NULL, COUNT(*) FROM t WHERE k = ?1";
    {
        Statement s(*db, lookup);
        s.Bind(1, "k7");
        ASSERT_TRUE(s.Step());
        EXPECT_EQ(s.Int(0), 0);
        EXPECT_EQ(s.Int(1), 1);
    }
    {
        Statement s(*db, lookup); // the binding of the last use is gone
        ASSERT_TRUE(s.Step());
        EXPECT_EQ(s.Int(0), 1);
        EXPECT_EQ(s.Int(1), 0);
    }
    // The two from before plus the lookup, although the lookup was used twice.
    EXPECT_EQ(PreparedStatements(*db), 3);
}

TEST(SqliteStatement, ANestedUseOfTheSameTextRunsOnItsOwn) {
    TempDir dir;
    auto db = OpenWal(dir / "db");
    for (const char* k : {"a", "b", "c"})
        Insert(*db, k);
    const char* all = "SELECT k FROM t ORDER BY k";
    std::string pairs;
    {
        // Outer is in the middle of its rows when inner asks for the same text. If they shared one
        // statement, inner would restart outer's walk.
        Statement outer(*db, all);
        while (outer.Step()) {
            Statement inner(*db, all);
            ASSERT_TRUE(inner.Step());
            pairs += outer.Text(0) + inner.Text(0) + " ";
        }
    }
    // Outer moves through a, b and c, while each new inner begins again at a.
    EXPECT_EQ(pairs, "aa ba ca ");
    // The nested ones were finalized; the outer one stays cached.
    EXPECT_EQ(PreparedStatements(*db), 2);
}

TEST(SqliteStatement, BindsAndReadsEachType) {
    TempDir dir;
    auto db = OpenWal(dir / "db");
    // The length is given because a C string would end at the zero byte: 4 letters, the zero and 3
    // more make 8. Binding and reading must both go by length to keep the tail.
    const std::string text("with\0nul", 8);
    {
        Statement s(*db, "INSERT INTO t (k, v) VALUES (?, ?)");
        // The value is -(2^53 + 1), which a double cannot hold, so it comes back unchanged only if
        // it stays an integer all the way.
        s.Bind(1, "int").Bind(2, int64_t{-9007199254740993}).Run();
    }
    {
        Statement s(*db, "INSERT INTO t (k, v) VALUES (?, ?)");
        s.Bind(1, "text").Bind(2, text).Run();
    }
    {
        Statement s(*db, "INSERT INTO t (k, v) VALUES (?, ?)");
        s.Bind(1, "double").Bind(2, 0.1).Run();
    }
    {
        Statement s(*db, "INSERT INTO t (k, v) VALUES (?, ?)");
        // An empty string must be stored as an empty text and not as NULL; the map below tells the
        // two apart.
        s.Bind(1, "empty").Bind(2, std::string()).Run();
    }
    {
        Statement s(*db, "INSERT INTO t (k, v) VALUES (?, ?)");
        s.Bind(1, "null").BindNull(2).Run();
    }
    Statement s(*db, "SELECT k, v FROM t ORDER BY k");
    // Records for each row whether v is NULL. Comparing the whole map also catches a missing row,
    // which the checks inside the loop would not.
    std::map<std::string, bool> nulls;
    while (s.Step()) {
        std::string k = s.Text(0);
        nulls[k] = s.IsNull(1);
        if (k == "int") {
            EXPECT_EQ(s.Int(1), -9007199254740993);
        } else if (k == "text") {
            EXPECT_EQ(s.Text(1), text);
        } else if (k == "double") {
            EXPECT_EQ(s.Double(1), 0.1);
        }
    }
    EXPECT_EQ(
        nulls,
        (std::map<std::string, bool>{
            {"double", false}, {"empty", false}, {"int", false}, {"null", true}, {"text", false}}));
}

TEST(SqliteErrors, CarrySqlitesMessageAndCode) {
    TempDir dir;
    auto db = OpenWal(dir / "db");
    Insert(*db, "taken");
    struct Case {
        const char* name;
        std::function<void()> run;
        // The plain result code: a repeated key gives SQLITE_CONSTRAINT, not one of SQLite's
        // extended codes.
        int code;
        const char* message;
    };
    // Each entry fails at a different stage. The bind case asks for parameter 2 of a statement
    // that has one. The message need only be a part of what(), so the wrapper may add to it.
    const Case cases[] = {
        {"prepare", [&] { Statement(*db, "SELECT * FROM nowhere"); }, SQLITE_ERROR,
         "sqlite prepare: no such table: nowhere"},
        {"exec", [&] { db->Exec("DROP TABLE nowhere"); }, SQLITE_ERROR,
         "sqlite exec: no such table: nowhere"},
        {"constraint", [&] { Insert(*db, "taken"); }, SQLITE_CONSTRAINT,
         "sqlite constraint: UNIQUE constraint failed: t.k"},
        {"bind", [&] { Statement(*db, "SELECT ?").Bind(2, 1); }, SQLITE_RANGE,
         "sqlite bind: column index out of range"},
        {"commit outside a transaction", [&] { db->Exec("COMMIT"); }, SQLITE_ERROR,
         "cannot commit - no transaction is active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            // Reached only if nothing was thrown. It records the failure without stopping, so the
            // remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Code(), c.code);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    Statement duplicate(*db, "INSERT INTO t (k, v) VALUES (?, 1)");
    // TryRun reports the repeated key by returning false, where Run throws for the same statement
    // in the table above.
    EXPECT_FALSE(duplicate.Bind(1, "taken").TryRun());
}

TEST(SqliteErrors, AWriterLockedOutGetsBusyWithTheMessage) {
    TempDir dir;
    auto holder = OpenWal(dir / "db");
    auto other = OpenWal(dir / "db"); // busy timeout 0: fails at once instead of waiting
    {
        // Immediate takes the write lock at the start, before the first insert.
        Transaction held(*holder, Transaction::Immediate);
        Insert(*holder, "held");
        // The plus signs turn both lambdas into plain function pointers of one type, which the
        // list needs. One attempt fails on beginning a transaction, the other on a single insert
        // outside one.
        for (auto attempt : {+[](Connection& c) { Transaction tx(c, Transaction::Immediate); },
                             +[](Connection& c) { Insert(c, "blocked"); }}) {
            try {
                attempt(*other);
                ADD_FAILURE() << "the lock was not held";
            } catch (const Error& e) {
                EXPECT_EQ(e.Code(), SQLITE_BUSY);
                EXPECT_NE(std::string(e.what()).find("database is locked"), std::string::npos)
                    << e.what();
            }
        }
        // The refused begin must not leave the connection believing that it is inside a
        // transaction.
        EXPECT_FALSE(other->InTransaction());
        EXPECT_EQ(Count(*other), 0) << "readers go on beside the writer";
        held.Commit();
    }
    Insert(*other, "after"); // the failed statement is reusable once the lock is free
    // "held" and "after" are there; "blocked" never got in.
    EXPECT_EQ(Count(*holder), 2);
}

TEST(SqliteConnection, OpensWithTheGivenFlagsAndFileMode) {
    TempDir dir;
    OpenOptions ownerOnly;
    ownerOnly.fileMode = 0600;
    {
        // The connection stays open during the checks, because closing the last one normally
        // removes the -wal and -shm files.
        auto db = Connection::Open(dir / "private.db", ownerOnly);
        db->Exec("PRAGMA journal_mode=WAL");
        db->Exec("CREATE TABLE t (k)");
        for (const std::string suffix : {"", "-wal", "-shm"}) {
            struct stat st {};
            ASSERT_EQ(stat((dir / ("private.db" + suffix)).c_str(), &st), 0) << suffix;
            // The mask drops the file type and keeps the permission bits. The two side files hold
            // database content as well, so they need the same mode.
            EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
        }
    }
    // An existing file keeps its permissions.
    ASSERT_EQ(chmod((dir / "private.db").c_str(), 0640), 0);
    Connection::Open(dir / "private.db", ownerOnly);
    struct stat st {};
    ASSERT_EQ(stat((dir / "private.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    OpenOptions existingOnly;
    existingOnly.create = false;
    try {
        Connection::Open(dir / "missing.db", existingOnly);
        ADD_FAILURE() << "opened a missing file";
    } catch (const Error& e) {
        EXPECT_EQ(e.Code(), SQLITE_CANTOPEN);
        EXPECT_NE(std::string(e.what()).find("unable to open database file"), std::string::npos)
            << e.what();
    }
    // The refused open must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));
    try {
        Connection::Open(dir / "no/such/folder/x.db", ownerOnly);
        ADD_FAILURE() << "created a file in a missing folder";
    } catch (const Error& e) {
        // Here the system's own reason is expected, which says more than the general SQLite
        // message checked above.
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
            << e.what();
    }
}
