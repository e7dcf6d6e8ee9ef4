/*
 * Checks that preferences keep their values, types and deletions through reopening, sudden death
 * of the process, failed writes and damaged files. Most tests write through one store, let it
 * close or kill a child that owns it, then open the same file again and compare, since reading
 * back from the same store would not prove that the file holds the value. The later tests cover
 * the engine-wide PlayerPrefs, the per-user folder set up by UseUserStorage, and batches, whose
 * writes take effect together or not at all.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/objects/UserData.h"
#include "host/store/Prefs.h"
#include "host/store/SecureStorage.h"

using namespace host;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// A failed open is recorded with the store's own message and null is returned; gtest's ASSERT
// macros cannot be used in a function that returns a value.
std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file) {
    std::string error;
    auto store = PreferenceStore::OpenFile(file, &error);
    EXPECT_TRUE(store) << error;
    return store;
}

// Runs `work` in a child process that reports progress through a pipe and is then killed
// with SIGKILL by the parent once `reports` lines have arrived and `after` has passed. Returns
// the last report the child made before it died.
template <class Work>
std::string RunChildAndKill(Work work, int reports,
                            std::chrono::microseconds after = std::chrono::microseconds(0)) {
    // fds[0] is the read end, kept by the parent, and fds[1] the write end, kept by the child.
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        work([&](const std::string& line) {
            std::string l = line + "\n";
            // _exit leaves without running destructors or exit handlers copied from the parent. It
            // also makes the test fail, because the parent accepts death by SIGKILL alone.
            if (write(fds[1], l.data(), l.size()) != ssize_t(l.size())) _exit(3);
        });
        for (;;)
            pause(); // wait to be killed
    }
    // The parent must give up its copy of the write end, or the reads below would never see the
    // end of the pipe and would block after the child is dead.
    close(fds[1]);
    std::string buffer, last;
    int seen = 0;
    char c;
    // Stops early if the child exits before making enough reports, since read then returns 0. With
    // `reports` at 0 the loop is skipped and the kill depends on `after` alone.
    while (seen < reports && read(fds[0], &c, 1) == 1) {
        if (c != '\n') {
            buffer += c;
            continue;
        }
        last = std::exchange(buffer, {});
        ++seen;
    }
    if (after.count() > 0) usleep(useconds_t(after.count()));
    kill(pid, SIGKILL);
    int status = 0;
    // Waiting here reaps the child and ensures its write end is closed, so the drain that follows
    // comes to an end.
    waitpid(pid, &status, 0);
    // What the child reported before it died is still in the pipe: the last complete line is
    // the last write known to have returned.
    while (read(fds[0], &c, 1) == 1) {
        if (c != '\n') {
            buffer += c;
            continue;
        }
        // An unfinished line stays in `buffer` and is never returned, so a report cut off by the
        // kill does not count.
        last = std::exchange(buffer, {});
    }
    close(fds[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    return last;
}

} // namespace

TEST(PreferenceStore, StoresEachTypeAndAnswersDefaultsForMissingOrOtherTypes) {
    auto store = PreferenceStore::InMemory();
    // In memory there is no file format between the write and the read, so the float can be
    // compared exactly and this test is about types and defaults alone.
    store->SetInt("Level", 7);
    store->SetFloat("Volume", 0.18f);
    store->SetString("LastSpinTime", "1766400000");
    EXPECT_EQ(store->GetInt("Level"), 7);
    EXPECT_EQ(store->GetFloat("Volume"), 0.18f);
    EXPECT_EQ(store->GetString("LastSpinTime"), "1766400000");
    EXPECT_EQ(store->GetInt("CoinsAmount", 100), 100);
    EXPECT_EQ(store->GetString("auth_token"), "");
    // A key read as another type than it holds gives the default, as a missing one does.
    EXPECT_EQ(store->GetInt("Volume", -1), -1);
    EXPECT_EQ(store->GetString("Level", "none"), "none");
    // A key holds one value of one type: setting it as text replaces the number, which is why the
    // int read below falls back to -1.
    store->SetString("Level", "now text");
    EXPECT_EQ(store->GetInt("Level", -1), -1);
    EXPECT_EQ(store->GetString("Level"), "now text");
    EXPECT_TRUE(store->File().empty());
}

TEST(PreferenceStore, DeleteKeyRemovesOneAndDeleteAllRemovesEvery) {
    TempDir dir;
    // The same steps run on both kinds of store, so that they cannot drift apart in behaviour.
    for (bool onDisk : {false, true}) {
        SCOPED_TRACE(onDisk ? "file" : "memory");
        auto store = onDisk ? Open(dir / "prefs.db") : PreferenceStore::InMemory();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetString("c", "3");
        store->DeleteKey("a");
        // Deleting a key that does not exist is allowed and changes nothing.
        store->DeleteKey("never there");
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_TRUE(store->HasKey("b"));
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_FALSE(store->HasKey("c"));
        // Writing after DeleteAll shows that the store is emptied but still usable.
        store->SetInt("d", 4);
        EXPECT_EQ(store->GetInt("d"), 4);
    }
    // The store of the file pass closed at the end of its loop turn, so these reads come from
    // disk: the deletions reached it, and so did the write made after them.
    auto reopened = Open(dir / "prefs.db");
    EXPECT_FALSE(reopened->HasKey("a"));
    EXPECT_FALSE(reopened->HasKey("b"));
    EXPECT_EQ(reopened->GetInt("d"), 4);
}

TEST(PreferenceStore, SurvivesReopenWithExactValues) {
    TempDir dir;
    // The explicit length carries the string past its embedded zero, where a plain C string would
    // end. Together with the non-ASCII characters it shows that text is stored by length and byte
    // for byte.
    const std::string text = std::string("{\"orders\":[\"é€\"]}\0tail", 23);
    {
        auto store = Open(dir / "prefs.db");
        store->SetInt("Level", 839);
        // The smallest int is written as a subtraction because 2147483648 does not fit an int
        // before the minus sign is applied.
        store->SetInt("Negative", -2147483647 - 1);
        // One third has no exact short decimal form, so a store that rounded it on the way to disk
        // would fail the exact comparison below.
        store->SetFloat("Third", 1.f / 3.f);
        store->SetString("google_sdk_order_cache", text);
        store->SetString("Empty", "");
        store->SetInt("Overwritten", 1);
        // The second write changes type as well as value; after reopening, the float alone must be
        // left.
        store->SetFloat("Overwritten", 2.5f);
    }
    auto store = Open(dir / "prefs.db");
    EXPECT_EQ(store->GetInt("Level"), 839);
    EXPECT_EQ(store->GetInt("Negative"), -2147483647 - 1);
    EXPECT_EQ(store->GetFloat("Third"), 1.f / 3.f);
    EXPECT_EQ(store->GetString("google_sdk_order_cache"), text);
    // An empty string is a stored value. GetString would answer "" for a missing key too, so
    // HasKey is needed to tell them apart.
    EXPECT_TRUE(store->HasKey("Empty"));
    EXPECT_EQ(store->GetFloat("Overwritten"), 2.5f);
    EXPECT_EQ(store->GetInt("Overwritten", -1), -1);
}

TEST(PreferenceStore, CreatesItsFolderAndAnOwnerOnlyFile) {
    TempDir dir;
    // Neither folder exists yet, so opening has to create two levels.
    auto file = dir / "deep/er/prefs.db";
    auto store = Open(file);
    store->SetInt("x", 1);
    store->Save();
    store->SetInt("y", 2); // the write-ahead log now holds a write
    // The store must still be open here: SQLite normally removes the -wal and -shm files when the
    // last connection closes. Both can hold or describe stored values, so they need the same
    // permissions as the main file.
    for (const std::string suffix : {"", "-wal", "-shm"}) {
        struct stat st {};
        ASSERT_EQ(stat((file.string() + suffix).c_str(), &st), 0) << suffix;
        // The mask drops the file type bits and leaves the permissions, which must be read and
        // write for the owner and nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
    }
    EXPECT_EQ(store->File(), file);
}

TEST(PreferenceStore, EachWriteSurvivesAKillTheMomentItReturns) {
    // The child's last act is the write; SIGKILL follows at once, so nothing the store might
    // have put off (a later flush, a destructor, Save) ever runs. The process dies, the machine
    // does not: this proves each write reaches the file before it returns, not that the disk
    // has synced it.
    struct Case {
        const char* name;
        // Runs in the child on a store the child opened; `check` runs later in the parent on a
        // store opened anew.
        std::function<void(PreferenceStore&)> write;
        std::function<void(const PreferenceStore&)> check;
    };
    // Ten bytes: six before the zero, the zero itself and three after it, so a value cut at the
    // zero would be noticed.
    const std::string token("v1:abc\0def", 10);
    const Case cases[] = {
        {"int", [](auto& s) { s.SetInt("CoinsAmount", 250); },
         [](auto& s) { EXPECT_EQ(s.GetInt("CoinsAmount"), 250); }},
        {"float", [](auto& s) { s.SetFloat("Volume", 0.25f); },
         [](auto& s) { EXPECT_EQ(s.GetFloat("Volume"), 0.25f); }},
        {"string", [&](auto& s) { s.SetString("auth_token", token); },
         [&](auto& s) { EXPECT_EQ(s.GetString("auth_token"), token); }},
        {"another type", [](auto& s) { s.SetString("Level", "text now"); },
         [](auto& s) {
             EXPECT_EQ(s.GetInt("Level", -1), -1);
             EXPECT_EQ(s.GetString("Level"), "text now");
         }},
        {"delete", [](auto& s) { s.DeleteKey("Level"); },
         [](auto& s) {
             EXPECT_FALSE(s.HasKey("Level"));
             EXPECT_EQ(s.GetString("Name"), "kept");
         }},
        {"delete all", [](auto& s) { s.DeleteAll(); },
         [](auto& s) {
             EXPECT_FALSE(s.HasKey("Level"));
             EXPECT_FALSE(s.HasKey("Name"));
         }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dir / (std::string(c.name) + ".db");
        {
            // This store closes before the fork, because an SQLite connection must not be carried
            // into a child process. The child opens its own.
            auto store = Open(file);
            store->SetInt("Level", 3);
            store->SetString("Name", "kept");
        }
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto store = PreferenceStore::OpenFile(file, nullptr);
            // Exit codes 2 and 3 appear in the status message below and tell a failed open from a
            // child that outlived its own kill.
            if (!store) _exit(2);
            c.write(*store);
            kill(getpid(), SIGKILL);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        // The temporary store lives until the end of the full expression, so it is still open
        // while `check` reads from it.
        c.check(*Open(file));
    }
}

TEST(PreferenceStore, AKillWhileWritingLosesNoWriteThatReturned) {
    TempDir dir;
    auto file = dir / "prefs.db";
    // The child reports after each write returns; the parent kills it mid-stream, most likely
    // inside a write, and the file must still open with every reported write in it.
    std::string last = RunChildAndKill(
        [&](auto report) {
            auto store = PreferenceStore::OpenFile(file, nullptr);
            if (!store) _exit(2);
            // A fresh key for each write means that a lost one leaves a gap, which a later write
            // cannot cover up.
            for (int i = 0;; ++i) {
                store->SetInt("key" + std::to_string(i), i);
                report(std::to_string(i));
            }
        },
        300);
    // Reports count from 0, so after 300 of them this is at least 299, and more if the child got
    // further before the kill. A write beyond it may or may not be in the file, so it is not
    // checked.
    int written = std::stoi(last);
    auto store = Open(file);
    for (int i = 0; i <= written; ++i)
        ASSERT_EQ(store->GetInt("key" + std::to_string(i), -1), i) << "lost write " << i;
}

// The value written the i-th time: its number and a body whose length and letter depend on
// it, so a value cut short or mixed from two writes shows.
std::string Written(int i) {
    // For i = 100 this gives "100:" followed by 700 times 'w', as 3700 % 3000 is 700 and 100 % 26
    // is 22. For i = 0 the body is empty.
    return std::to_string(i) + ":" + std::string(size_t(i * 37 % 3000), char('a' + i % 26));
}

// Reads the number before the colon, builds the value that write would have made and compares the
// whole. Anything else gives nullopt, including an empty string, which has no colon. Text that is
// not a number reads as 0 and then fails the comparison.
std::optional<int> WriteNumber(const std::string& value) {
    auto colon = value.find(':');
    if (colon == std::string::npos) return std::nullopt;
    int i = std::atoi(value.substr(0, colon).c_str());
    if (Written(i) != value) return std::nullopt;
    return i;
}

// Asks SQLite itself through a separate read-only connection, independent of the store under test.
// The answer is "ok" for a sound file and otherwise the first problem found; "cannot open" also
// stands for a check that could not be prepared or run.
std::string IntegrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        // The text belongs to the statement, so it was copied into `result` before this frees it.
        // Finalizing a null statement, left when preparing failed, does nothing.
        sqlite3_finalize(check);
    }
    // Runs after a failed open as well, since SQLite usually hands out a handle even then and it
    // has to be released.
    sqlite3_close(db);
    return result;
}

TEST(PreferenceStore, KillsAtRandomPointsLeaveASoundFileWithAWholeValueThatWasWritten) {
    // 50 kills by default; TANGLE_PREFS_KILLS=1000 for the full run.
    const char* wanted = std::getenv("TANGLE_PREFS_KILLS");
    // Text that is not a number reads as 0 and is raised to 1, so the loop cannot be skipped by a
    // bad setting.
    const int kills = wanted ? std::max(1, std::atoi(wanted)) : 50;
    // The fixed seed repeats the same draws in each run, though where a kill lands still depends
    // on the scheduler.
    std::mt19937 random(15);
    // Waiting for some reports and then a little longer spreads the kills over the opening of the
    // file, the writes and the pauses between them.
    std::uniform_int_distribution<int> reportsBeforeKill(0, 30), microsecondsAfter(0, 3000);
    TempDir dir;
    auto file = dir / "prefs.db";
    int returned = -1; // the number of the last write known to have returned
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        std::string last = RunChildAndKill(
            [&](auto report) {
                auto store = PreferenceStore::OpenFile(file, nullptr);
                if (!store) _exit(2);
                // Continues from what the file holds, so numbers keep growing across kills: a file
                // with write 41 goes on at 42, and one without a value starts at -1 + 1 = 0.
                int next = WriteNumber(store->GetString("value")).value_or(-1) + 1;
                for (int i = next;; ++i) {
                    store->SetString("value", Written(i));
                    report(std::to_string(i));
                }
            },
            reportsBeforeKill(random), std::chrono::microseconds(microsecondsAfter(random)));
        // Checked before a store opens the file again, so that nothing the store does on opening
        // comes first.
        ASSERT_EQ(IntegrityCheck(file), "ok");
        std::string error;
        auto store = PreferenceStore::OpenFile(file, &error);
        ASSERT_TRUE(store) << error;
        // A child killed before its first report leaves `last` empty. The number from earlier
        // rounds then still holds as the lower bound, because this child began from it.
        if (!last.empty()) returned = std::stoi(last);
        const std::string value = store->GetString("value");
        if (returned < 0 && value.empty()) continue; // killed before the first write ended
        auto number = WriteNumber(value);
        ASSERT_TRUE(number) << "a value no write wrote: " << value.substr(0, 40);
        // Every write that returned is there; at most one more ended before the kill came.
        EXPECT_GE(*number, returned);
        // With 41 reported, write 42 may have ended before its report was made, but 43 starts only
        // once 42 is reported. So 41 and 42 are the two values allowed.
        EXPECT_LE(*number, returned + 1);
        // Takes over a write that ended unreported, since the next child continues after it and
        // the bound must match.
        returned = *number;
    }
}

TEST(PreferenceStore, WritesFlushedBeforeAKillAreAllThere) {
    TempDir dir;
    auto file = dir / "prefs.db";
    RunChildAndKill(
        [&](auto report) {
            auto store = PreferenceStore::OpenFile(file, nullptr);
            if (!store) _exit(2);
            // The value for i = 0 is empty and its key is deleted further down, so the checks in
            // the parent start at 1.
            for (int i = 0; i < 200; ++i)
                store->SetString('s' + std::to_string(i), std::string(size_t(i), 'x'));
            store->SetFloat("f", 0.75f);
            store->DeleteKey("s0");
            store->Save();
            // The one report comes after Save, so the parent cannot kill the child until Save has
            // returned.
            report("saved");
        },
        1);
    auto store = Open(file);
    EXPECT_FALSE(store->HasKey("s0"));
    for (int i = 1; i < 200; ++i)
        ASSERT_EQ(store->GetString('s' + std::to_string(i)), std::string(size_t(i), 'x'));
    EXPECT_EQ(store->GetFloat("f"), 0.75f);
}

TEST(PreferenceStore, SaveMovesEverythingIntoTheMainFile) {
    TempDir dir;
    auto file = dir / "prefs.db";
    // Kept open to the end of the test: closing could move the log into the main file by itself
    // and hide a Save that did not.
    auto store = Open(file);
    store->SetString("token", "value-that-must-reach-the-main-file");
    store->Save();
    // After the checkpoint the main file alone holds the value (the log may be reset).
    EXPECT_NE(ReadBytes(file).find("value-that-must-reach-the-main-file"), std::string::npos);
}

TEST(PreferenceStore, ACorruptFileIsReportedAndLeftAsItWas) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string damaged;
    {
        // A real store whose table page is then overwritten with noise.
        auto good = dir / "good.db";
        {
            auto store = Open(good);
            for (int i = 0; i < 50; ++i)
                store->SetString('k' + std::to_string(i), std::string(100, 'v'));
            // Brings the rows into the main file, which is the one that gets read and damaged
            // below.
            store->Save();
        }
        damaged = ReadBytes(good);
        // Overwrites bytes 4104 to 4695 and leaves those before them alone, so the file still
        // begins like a real store and the damage shows only further in. The size test keeps the
        // loop inside a shorter file.
        for (size_t i = 4096 + 8; i < damaged.size() && i < 4096 + 600; ++i)
            damaged[i] = char(0xA5 ^ i);
    }
    const Case cases[] = {
        {"text", "this is not a preference store, just some notes\n"},
        {"binary", std::string("\x00\x01\x02\x03garbage\xff\xfe", 14) + std::string(5000, 'z')},
        {"damaged", damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dir / (std::string(c.name) + ".db");
        WriteBytes(file, c.bytes);
        std::string error;
        auto store = PreferenceStore::OpenFile(file, &error);
        // Without a third argument a damaged file is refused, not replaced: the caller gets null
        // and an error naming the file.
        EXPECT_EQ(store, nullptr);
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_EQ(ReadBytes(file), c.bytes);
        // Even a refused open must not leave a write-ahead log beside the file.
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
    }
}

TEST(PreferenceStore, AnUnknownValueTypeIsReportedNotGuessed) {
    TempDir dir;
    auto file = dir / "prefs.db";
    // The temporary store closes at the end of this statement and leaves a file with the prefs
    // table, ready for the raw connection below.
    Open(file)->SetInt("ok", 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "INSERT INTO prefs VALUES ('odd', 9, x'00')", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    std::string error;
    // A single row of unknown type makes the whole open fail, and the error names its key, so no
    // value is dropped silently.
    EXPECT_EQ(PreferenceStore::OpenFile(file, &error), nullptr);
    EXPECT_NE(error.find("\"odd\""), std::string::npos) << error;
}

TEST(PreferenceStore, AFolderThatCannotBeMadeIsAClearError) {
    TempDir dir;
    // A regular file takes the place of the parent folder, so creating that folder must fail.
    WriteBytes(dir / "blocker", "a file where a folder should be");
    std::string error;
    EXPECT_EQ(PreferenceStore::OpenFile(dir / "blocker/prefs.db", &error), nullptr);
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;
}

TEST(PlayerPrefs, WorksOnTheCurrentEnginesStore) {
    TempDir dir;
    Engine first;
    PlayerPrefs::SetInt("Level", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 3);
    EXPECT_TRUE(PlayerPrefs::Store().File().empty()); // in memory until given a file
    {
        Engine second; // current while it lives, with a store of its own
        EXPECT_FALSE(PlayerPrefs::HasKey("Level"));
        // Ownership of the store moves to the engine, and PlayerPrefs calls made while that engine
        // is current go to the file from here on.
        PlayerPrefs::Use(second, Open(dir / "prefs.db"));
        PlayerPrefs::SetString("auth_user_id", "u1");
        PlayerPrefs::Save();
    }
    // PlayerPrefs takes no engine argument and works on the current one, so the first engine has
    // to be made current again before its store can be read.
    first.MakeCurrent();
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 3);
    EXPECT_FALSE(PlayerPrefs::HasKey("auth_user_id"));
    EXPECT_EQ(Open(dir / "prefs.db")->GetString("auth_user_id"), "u1");
}

TEST(PreferenceStore, AFailedWriteIsKeptAndRetriedBySave) {
    TempDir dir;
    auto file = dir / "prefs.db";
    auto store = Open(file);
    store->SetInt("kept", 1);
    // Another connection takes the table away, so the next writes cannot reach the file.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // Renaming keeps the rows, including "kept", so they come back unchanged when the table gets
    // its name back.
    ASSERT_EQ(sqlite3_exec(other, "ALTER TABLE prefs RENAME TO away", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        LogCapture log;
        store->SetInt("CoinsAmount", 250);
        store->DeleteKey("kept");
        // One error for each failed write; a failed delete counts like a failed set.
        EXPECT_EQ(log.Count(LogLevel::Error), 2u);
        EXPECT_TRUE(log.ContainsSubstring("PreferenceStore: could not write key=CoinsAmount"));
    }
    EXPECT_EQ(store->GetInt("CoinsAmount"), 250); // still visible at once
    // Both changes wait in memory: the new value and the deletion.
    EXPECT_EQ(store->PendingWrites(), 2u);
    {
        LogCapture log;
        store->Save(); // still failing: kept for the next try
        EXPECT_TRUE(log.ContainsSubstring("PreferenceStore: could not save"));
        EXPECT_EQ(store->PendingWrites(), 2u);
    }
    ASSERT_EQ(sqlite3_exec(other, "ALTER TABLE away RENAME TO prefs", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    // The old row for "kept" returned with the table, so the deletion really has to be carried out
    // now for the last check to pass.
    store->Save();
    EXPECT_EQ(store->PendingWrites(), 0u);
    // Closes the store first, so that the values below come from the file and not from the writes
    // held in memory.
    store.reset();
    auto reopened = Open(file);
    EXPECT_EQ(reopened->GetInt("CoinsAmount"), 250);
    EXPECT_FALSE(reopened->HasKey("kept"));
}

TEST(UserStorage, GivesTheEngineDurableFilesOrSaysWhyNot) {
    TempDir dir;
    {
        Engine engine;
        std::string error;
        EXPECT_TRUE(UseUserStorage(engine, dir.path(), &error)) << error;
        EXPECT_EQ(PlayerPrefs::Store().File(), dir / PreferenceStore::FileName);
        // The sealed text is read and opened by the next engine, so both the text and whatever is
        // needed to open it must outlast this one.
        PlayerPrefs::SetString("auth_token", SecureStorage::Current().Seal("secret"));
    }
    {
        Engine engine; // the next run finds both
        ASSERT_TRUE(UseUserStorage(engine, dir.path()));
        EXPECT_EQ(SecureStorage::Current().Open(PlayerPrefs::GetString("auth_token")), "secret");
    }
    // Both engines are gone by now, so no open connection is using the file as it is overwritten.
    WriteBytes(dir / PreferenceStore::FileName, "damaged");
    {
        Engine engine; // a damaged store is moved aside and saving goes on in a fresh one
        LogCapture log;
        std::string error;
        EXPECT_TRUE(UseUserStorage(engine, dir.path(), &error)) << error;
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_EQ(PlayerPrefs::Store().File(), dir / PreferenceStore::FileName);
        // Moving a store aside counts as success for UseUserStorage, so this notice and the
        // warning are how the loss becomes known.
        EXPECT_TRUE(PlayerPrefs::Store().TakeDamageNotice());
        PlayerPrefs::SetInt("Level", 2);
    }
    // The following run finds the fresh store sound: the value saved after the damage is there and
    // the notice does not return.
    Engine engine;
    ASSERT_TRUE(UseUserStorage(engine, dir.path()));
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 2);
    EXPECT_FALSE(PlayerPrefs::Store().TakeDamageNotice());
    // A store that cannot be opened at all stays in memory for the run.
    WriteBytes(dir / "blocker", "a file where a folder should be");
    // Becomes the current engine on creation, so PlayerPrefs::Store() below is its store and not
    // that of the engine above.
    Engine other;
    LogCapture log;
    std::string error;
    EXPECT_FALSE(UseUserStorage(other, dir / "blocker", &error));
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;
    EXPECT_TRUE(PlayerPrefs::Store().File().empty());
}

TEST(PreferenceStore, ADamagedFileIsMovedAsideAndAFreshStoreKeepsSaving) {
    TempDir dir;
    std::string real;
    {
        auto good = dir / "good.db";
        {
            auto store = Open(good);
            for (int i = 0; i < 50; ++i)
                store->SetString("k" + std::to_string(i), std::string(100, 'v'));
            store->Save();
        }
        real = ReadBytes(good);
    }
    std::string badPage = real;
    // The same stretch of noise as in the corrupt file test, here to be moved aside and not
    // refused.
    for (size_t i = 4096 + 8; i < badPage.size() && i < 4096 + 600; ++i)
        badPage[i] = char(0xA5 ^ i);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases differ in what is left of a real store: half of it, 60 bytes of SQLite's 100-byte
    // header, nothing, or everything except one overwritten stretch.
    const Case cases[] = {
        {"truncated", real.substr(0, real.size() / 2)},
        {"truncated in the header", real.substr(0, 60)},
        {"garbage", std::string("\x00\x01garbage\xff", 10) + std::string(5000, 'z')},
        {"bad page", badPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that exactly one file moved aside can be expected in it.
        TempDir here;
        auto file = here / "prefs.db";
        WriteBytes(file, c.bytes);
        LogCapture log;
        std::string error;
        // MoveAside turns a refusal into a rename and a new, empty store under the old name.
        auto store = PreferenceStore::OpenFile(file, &error, PreferenceStore::IfDamaged::MoveAside);
        ASSERT_TRUE(store) << error;
        auto notice = store->TakeDamageNotice();
        ASSERT_TRUE(notice);
        EXPECT_FALSE(store->TakeDamageNotice()) << "told once";
        std::vector<std::filesystem::path> aside;
        // The rest of the name after the prefix is not fixed, so the folder is searched. rfind
        // from position 0 can match only at the start, which makes it a prefix test.
        for (const auto& entry : std::filesystem::directory_iterator(here.path()))
            if (entry.path().filename().string().rfind("prefs.db.damaged-", 0) == 0)
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), c.bytes) << "kept as it was";
        EXPECT_NE(notice->find(aside[0].string()), std::string::npos) << *notice;
        EXPECT_TRUE(log.ContainsSubstring("moved to " + aside[0].string()));
        // "k1" was in the real store, yet nothing is rescued from the damaged file, not even from
        // the half that is left.
        EXPECT_FALSE(store->HasKey("k1"));
        store->SetInt("Level", 4);
        store.reset();
        // Opened without MoveAside, so this would fail if the fresh file were itself damaged.
        EXPECT_EQ(Open(file)->GetInt("Level"), 4) << "saving goes on";
    }
}

// ---------------------------------------------------------------- batches

TEST(PreferenceStoreBatch, CommitsAllWritesTogetherAndAnUncommittedBatchLeavesNothing) {
    TempDir dir;
    // Both turns make the same writes to separate files, so the difference in outcome comes from
    // Commit alone.
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "dropped");
        std::filesystem::path file = dir / (commit ? "a.db" : "b.db");
        {
            auto store = Open(file);
            store->SetInt("CoinsAmount", 100);
            store->SetString("google_sdk_order_cache", "{\"pending\":1}");
            store->SetInt("ItemShuffleCount", 2);
            {
                // Ending this object's scope without Commit takes back what was written since it
                // began. The three changes below overwrite, delete and create a key, each of which
                // needs a different undo.
                PreferenceStore::Batch batch(*store);
                store->SetInt("CoinsAmount", 1100);
                store->DeleteKey("google_sdk_order_cache");
                store->SetInt("ItemForceCollectCount", 1); // a key that did not exist
                EXPECT_TRUE(store->InBatch());
                if (commit) {
                    EXPECT_TRUE(batch.Commit());
                }
            }
            EXPECT_FALSE(store->InBatch());
            // What is read back matches the file at once, before any reopen.
            EXPECT_EQ(store->GetInt("CoinsAmount"), commit ? 1100 : 100);
            EXPECT_EQ(store->HasKey("google_sdk_order_cache"), !commit);
            EXPECT_EQ(store->HasKey("ItemForceCollectCount"), commit);
        }
        auto reopened = Open(file);
        EXPECT_EQ(reopened->GetInt("CoinsAmount"), commit ? 1100 : 100);
        EXPECT_EQ(reopened->HasKey("google_sdk_order_cache"), !commit);
        EXPECT_EQ(reopened->HasKey("ItemForceCollectCount"), commit);
        // A key the batch did not touch stays the same either way.
        EXPECT_EQ(reopened->GetInt("ItemShuffleCount"), 2);
    }
}

// Nested batches form one unit: the outermost decides when writes become final, and a batch that
// ends without Commit spoils the whole. This lets a function use a batch without knowing whether
// its caller already has one.
TEST(PreferenceStoreBatch, AnInnerBatchJoinsTheOuterOneAndGivingUpInsideUndoesBoth) {
    auto store = PreferenceStore::InMemory();
    store->SetInt("CoinsAmount", 100);
    {
        PreferenceStore::Batch outer(*store);
        store->SetInt("CoinsAmount", 200);
        {
            PreferenceStore::Batch inner(*store);
            store->SetInt("ItemShuffleCount", 3);
            EXPECT_TRUE(inner.Commit()); // joined: nothing is final yet
        }
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(store->GetInt("CoinsAmount"), 200);
    EXPECT_EQ(store->GetInt("ItemShuffleCount"), 3);
    {
        PreferenceStore::Batch outer(*store);
        store->SetInt("CoinsAmount", 900);
        { PreferenceStore::Batch inner(*store); } // gives up
        // Commit reports false because the inner batch gave up, so callers have to check the
        // result even when their own writes went well.
        EXPECT_FALSE(outer.Commit());
    }
    // Back to the 200 of the first block, not the 100 from before it: a failed batch undoes its
    // own writes and leaves earlier commits alone.
    EXPECT_EQ(store->GetInt("CoinsAmount"), 200);
}

TEST(PreferenceStoreBatch, AProcessKilledInsideABatchLeavesTheStoreAsBeforeAndAfterCommitAsAfter) {
    TempDir dir;
    for (bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "killed after commit" : "killed inside the batch");
        std::filesystem::path file = dir / (commit ? "after.db" : "inside.db");
        // Closed again at the end of the statement, so no connection is open across the fork and
        // 100 is the state to fall back to.
        Open(file)->SetInt("CoinsAmount", 100);
        RunChildAndKill(
            [&](auto report) {
                auto store = Open(file);
                auto* batch = new PreferenceStore::Batch(*store); // never ended: the kill ends it
                store->SetInt("CoinsAmount", 1100);
                store->SetString("google_sdk_order_cache", "{}");
                // The sole difference between the two turns; the report follows the writes in
                // both, so the kill cannot come before them.
                if (commit) batch->Commit();
                report("written");
            },
            1);
        auto reopened = Open(file);
        EXPECT_EQ(reopened->GetInt("CoinsAmount"), commit ? 1100 : 100);
        // The coins and the order text must agree: 1100 with the key present, or 100 without it. A
        // mix would mean that half a batch had reached the file.
        EXPECT_EQ(reopened->HasKey("google_sdk_order_cache"), commit);
    }
}
