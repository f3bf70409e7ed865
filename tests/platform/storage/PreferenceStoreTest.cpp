/*
 * Runs a PreferenceStore against a real SQLite file in a temporary folder and checks what reaches
 * that file, what the store answers and what it logs. The fixture supplies the path, the logger
 * and a list of logged lines; a test opens a store through it, sets values, then usually closes
 * and reopens, so that the values read come from disk. A separate raw connection to the same file
 * plays the other process: it reads committed values, builds databases the store has to reject, or
 * holds a lock. Damaged files are expected to be moved aside under a new name, while locked or
 * unopenable ones stay where they are and values last in memory.
 */
#include "platform/storage/PreferenceStore.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/Log.hpp"
#include "support/TempDir.hpp"

namespace platform {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

// A second connection to the file, as another process (or a crash-surviving reader) sees it.
class OtherConnection {
  public:
    // sqlite3_open creates a database that does not exist yet, so this class can also build a
    // foreign file or lock a brand-new one.
    explicit OtherConnection(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    }
    // Closing rolls back a transaction that is still open and drops its locks; the held-lock test
    // lets go in this way, without a ROLLBACK.
    ~OtherConnection() { sqlite3_close(db_); }
    // The destructor closes the raw handle, so a copy would close it twice.
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // Runs one or more statements separated by semicolons. A failure is reported with SQLite's own
    // message, but the test goes on.
    void exec(const char* sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        // The message is allocated by SQLite and has to go back to it; freeing null does nothing.
        sqlite3_free(error);
    }

    // The first column of the first row, as text; "" when there is none.
    [[nodiscard]] std::string query(const char* sql, const std::string& parameter = {}) {
        // Stays null if preparing fails; the step then returns an error instead of a row, and the
        // result is "".
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
        // An empty parameter binds nothing, so SQL without a ?1 can use the same call. It also
        // means that an empty key cannot be looked up here.
        if (!parameter.empty()) {
            sqlite3_bind_text(stmt, 1, parameter.data(), int(parameter.size()), SQLITE_TRANSIENT);
        }
        std::string result;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // The pointer is null for an SQL NULL, which also reads as "". Integers are converted,
            // so a stored 1 comes back as "1".
            if (const auto* text = sqlite3_column_text(stmt, 0)) {
                result = reinterpret_cast<const char*>(text);
            }
        }
        sqlite3_finalize(stmt);
        return result;
    }

  private:
    sqlite3* db_ = nullptr;
};

class PreferenceStoreTest : public ::testing::Test {
  protected:
    PreferenceStoreTest() {
        logger.setEcho(false);
        // Each entry becomes "level: text", which lets tests tell a "warning: " from an "error: "
        // by its start, and an empty list prove a quiet run.
        logger.addListener([this](LogLevel level, std::string_view text) {
            logs.push_back(std::string(toString(level)) + ": " + std::string(text));
        });
    }

    // Each call makes a new store on the same file. A test that wants a true reopening must first
    // destroy the store it has.
    [[nodiscard]] std::unique_ptr<PreferenceStore> open(
        int lockWaitMs = PreferenceStore::defaultLockWaitMs) {
        return PreferenceStore::open(file, logger, lockWaitMs);
    }

    // Short, for the cases where the lock is never let go.
    static constexpr int giveUpMs = 100;

    // Files in the data folder whose names start with `prefix`.
    [[nodiscard]] std::vector<std::filesystem::path> filesStartingWith(std::string_view prefix) {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
        }
        // Directory order is unspecified. Sorting puts a name before the longer names that extend
        // it, so a moved file comes ahead of its "-shm" and "-wal".
        std::sort(found.begin(), found.end());
        return found;
    }

    // Declared before `file`, whose initializer uses it.
    test::TempDir dir;
    std::filesystem::path file = dir / "prefs.db";
    Logger logger;
    std::vector<std::string> logs;
};

TEST_F(PreferenceStoreTest, ValuesSurviveClosingAndReopening) {
    {
        // The block destroys this store before the second one opens, so the values below have to
        // come from the file.
        auto store = open();
        EXPECT_TRUE(store->isPersistent());
        store->setInt("ConsentSet", 1);
        store->setInt("Lips", 3);
        store->setInt("Lips", 5);
        // The two ends of int would show a value narrowed or losing its sign on the way to the
        // file and back.
        store->setInt("Low", INT_MIN);
        store->setInt("High", INT_MAX);
    }
    auto store = open();
    EXPECT_EQ(store->getInt("ConsentSet"), 1);
    EXPECT_EQ(store->getInt("Lips"), 5);
    EXPECT_EQ(store->getInt("Low"), INT_MIN);
    EXPECT_EQ(store->getInt("High"), INT_MAX);
    EXPECT_THAT(logs, IsEmpty());
}

// The game never asks for a save: a set must already be committed to the file when it returns,
// as another connection (or the next start after a crash) would read it.
TEST_F(PreferenceStoreTest, SetIsCommittedBeforeItReturns) {
    auto store = open();
    store->setInt("MoreGames_Unlocked", 1);
    // Opened while the store is still alive, so the "1" cannot be the result of a flush at
    // closing.
    OtherConnection reader(file);
    EXPECT_EQ(reader.query("SELECT value FROM prefs WHERE key = ?1", "MoreGames_Unlocked"), "1");
    // WAL mode is recorded in the database file itself, which is why a different connection can
    // see what the store chose.
    EXPECT_EQ(reader.query("PRAGMA journal_mode"), "wal");
}

TEST_F(PreferenceStoreTest, KeysAreCaseSensitiveAndAbsentKeysReadZero) {
    auto store = open();
    store->setInt("Consent", 1);
    store->setInt("consent", 2);
    EXPECT_FALSE(store->hasKey("CONSENT"));
    EXPECT_EQ(store->getInt("CONSENT"), 0);
    // The second argument is returned just for an absent key; "Consent" below is present and gives
    // its 1 despite the 9.
    EXPECT_EQ(store->getInt("CONSENT", 9), 9);
    EXPECT_TRUE(store->hasKey("Consent"));
    EXPECT_EQ(store->getInt("Consent", 9), 1);

    // Plain assignment would run open() while the old store still had the file, so the old one
    // goes first.
    store.reset();
    store = open();
    EXPECT_EQ(store->getInt("Consent"), 1);
    EXPECT_EQ(store->getInt("consent"), 2);
    EXPECT_FALSE(store->hasKey("CONSENT"));
}

// Keys come from scene data and scripts: whatever their bytes, they are data, never SQL.
TEST_F(PreferenceStoreTest, AnyKeyTextIsStoredExactly) {
    const std::vector<std::string> keys = {
        "",   "with space", "it's",  "\"quoted\"", "x'); DROP TABLE prefs; --",
        "?1", "%_",         "Crème", "口紅",       std::string(300, 'k'),
    };
    {
        auto store = open();
        // Values start at 1 because an absent key reads 0: the empty key at index 0 must come back
        // as 1, so its loss would show.
        for (std::size_t i = 0; i < keys.size(); ++i) store->setInt(keys[i], int(i) + 1);
    }
    auto store = open();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(store->getInt(keys[i]), int(i) + 1);
    }
    // "x" would exist if the DROP TABLE key had been cut off at its quote.
    EXPECT_FALSE(store->hasKey("x"));
    EXPECT_THAT(logs, IsEmpty());
}

// Setting the same value twice must notify twice, and the listener reads the store from inside the
// call to show that the new value is already there.
TEST_F(PreferenceStoreTest, ListenerHearsEverySetAfterTheValueIsStored) {
    auto store = open();
    std::vector<std::string> heard;
    store->setListener([&](const std::string& key, int value) {
        heard.push_back(key + "=" + std::to_string(value) + " reads " +
                        std::to_string(store->getInt(key)));
    });
    store->setInt("Cheek", 2);
    store->setInt("Cheek", 2);
    EXPECT_THAT(heard, ElementsAre("Cheek=2 reads 2", "Cheek=2 reads 2"));
}

// What can be found at prefs.db instead of a preference file of ours.
struct Damage {
    // Also becomes the test's name suffix, so it has to be made of letters and digits.
    const char* name;
    std::function<void(const std::filesystem::path& file)> make;

    // GoogleTest finds this through the argument's type and prints the name for a failing case
    // instead of raw bytes.
    friend void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }
};

// A healthy SQLite database that belongs to something else: it opens without an error, so only its
// content can give it away.
void writeForeignDatabase(const std::filesystem::path& file) {
    OtherConnection other(file);
    other.exec(
        "CREATE TABLE scores (player TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
}

// The table has the name and columns that the reader query above uses, yet the file must still be
// moved aside: a matching table alone does not make it the store's own.
void writeOurTableWithoutOurMark(const std::filesystem::path& file) {
    OtherConnection other(file);
    other.exec("CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER)");
}

void damagePagesOfAStore(const std::filesystem::path& file) {
    {
        // A logger of its own keeps this preparation out of the fixture's `logs`, where the test
        // expects exactly one entry.
        Logger quiet;
        quiet.setEcho(false);
        auto store = PreferenceStore::open(file, quiet);
        // Enough rows to spread the table over many pages, so that the junk lands on pages in use.
        for (int i = 0; i < 2000; ++i) store->setInt("Item" + std::to_string(i), i);
    }
    // Page 1 (the header and schema) stays, the b-tree pages after it are overwritten.
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    // With 4096-byte pages, offset 8192 is the start of page 3 and the 16384 bytes of junk run to
    // the end of page 6. The store is closed by now, so its content is not waiting in a -wal file.
    io.seekp(4096 * 2);
    const std::string junk(4096 * 4, '\x5a');
    io.write(junk.data(), std::streamsize(junk.size()));
}

class PreferenceStoreDamage : public PreferenceStoreTest,
                              public ::testing::WithParamInterface<Damage> {};

TEST_P(PreferenceStoreDamage, CorruptFileIsMovedAsideAndStartsFresh) {
    GetParam().make(file);
    // Read before the store touches the file, to compare with the copy moved aside.
    const std::string damagedBytes = test::readFile(file);
    {
        auto store = open();
        EXPECT_TRUE(store->isPersistent());
        // "Item5" is among the keys written by the damaged-pages case; finding it would mean that
        // old content was carried over.
        EXPECT_FALSE(store->hasKey("Item5"));
        store->setInt("ConsentSet", 1);
    }
    ASSERT_THAT(logs, ElementsAre(AllOf(StartsWith("warning: "), HasSubstr(file.string()),
                                        HasSubstr("moved it to"))));

    const auto aside = filesStartingWith("prefs.db.corrupt-");
    ASSERT_THAT(aside, SizeIs(1));
    EXPECT_EQ(test::readFile(aside[0]), damagedBytes) << "the damaged file must be kept as it was";
    EXPECT_THAT(logs[0], HasSubstr(aside[0].string()));

    logs.clear();
    // The second start finds the fresh file and must log nothing: the damage is dealt with once.
    auto store = open();
    EXPECT_EQ(store->getInt("ConsentSet"), 1);
    EXPECT_THAT(logs, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    PreferenceStore, PreferenceStoreDamage,
    ::testing::Values(Damage{"GarbageBytes",
                             [](const auto& file) {
                                 // Longer than SQLite's 100-byte header but without its signature;
                                 // the one-byte case is shorter than the header.
                                 test::writeFile(file, std::string(8192, '\x7f') + "not sqlite");
                             }},
                      Damage{"ShortGarbage", [](const auto& file) { test::writeFile(file, "x"); }},
                      Damage{"ForeignDatabase", writeForeignDatabase},
                      Damage{"OurTableWithoutOurMark", writeOurTableWithoutOurMark},
                      Damage{"DamagedPages", damagePagesOfAStore}),
    [](const auto& info) { return std::string(info.param.name); });

// SQLite pairs a -wal and -shm with a database by name, so leftovers of the corrupt file would be
// taken for those of the new prefs.db.
TEST_F(PreferenceStoreTest, CompanionFilesMoveAsideWithTheCorruptFile) {
    test::writeFile(file, std::string(4096, '\x01'));
    test::writeFile(dir / "prefs.db-wal", std::string(4096, '\x02'));
    test::writeFile(dir / "prefs.db-shm", std::string(4096, '\x03'));
    auto store = open();
    store->setInt("Rated", 1);

    const auto aside = filesStartingWith("prefs.db.corrupt-");
    ASSERT_THAT(aside, SizeIs(3));
    // Sorted: the file itself, then its -shm and -wal under the same new name.
    EXPECT_EQ(test::readFile(aside[0]), std::string(4096, '\x01'));
    EXPECT_EQ(aside[1].string(), aside[0].string() + "-shm");
    EXPECT_EQ(aside[2].string(), aside[0].string() + "-wal");
    EXPECT_EQ(test::readFile(aside[2]), std::string(4096, '\x02'));
}

// Each pass closes its store and then overwrites the fresh database with new garbage. The second
// move must pick another name, or it would replace the first file kept.
TEST_F(PreferenceStoreTest, RepeatedCorruptionKeepsEveryAsideFile) {
    for (const char* bytes : {"first garbage", "second garbage"}) {
        test::writeFile(file, bytes);
        auto store = open();
        EXPECT_TRUE(store->isPersistent());
    }
    const auto aside = filesStartingWith("prefs.db.corrupt-");
    ASSERT_THAT(aside, SizeIs(2));
    // Which file sorts first depends on the generated names, so the test just asks that the
    // contents differ.
    EXPECT_NE(test::readFile(aside[0]), test::readFile(aside[1]));
}

// A file that is fine but cannot be used right now (another process holds it, the name is taken
// by a folder) must not be moved aside: the player's settings would silently vanish.
TEST_F(PreferenceStoreTest, UnusableFileIsLeftAloneAndValuesLastForThisRun) {
    {
        auto store = open();
        store->setInt("ConsentSet", 1);
    }
    {
        OtherConnection holder(file);
        // In WAL mode BEGIN EXCLUSIVE still lets others read; the exclusive locking mode shuts
        // readers out too, so the store cannot even look at the file.
        holder.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = 1");
        auto store = open(giveUpMs);
        EXPECT_FALSE(store->isPersistent());
        // The store keeps working from memory: the set is readable at once but does not outlive
        // this object.
        store->setInt("Lips", 2);
        EXPECT_EQ(store->getInt("Lips"), 2);
        holder.exec("ROLLBACK");
    }
    // One error covers the whole run, although a set followed the failed opening.
    ASSERT_THAT(logs, ElementsAre(AllOf(StartsWith("error: "), HasSubstr(file.string()))));
    EXPECT_THAT(filesStartingWith("prefs.db.corrupt-"), IsEmpty());
    logs.clear();

    auto store = open();
    EXPECT_EQ(store->getInt("ConsentSet"), 1);
    // Values held in memory are not written to the file later, even though the lock is gone.
    EXPECT_FALSE(store->hasKey("Lips"));

    const auto folder = dir / "folder.db";
    std::filesystem::create_directory(folder);
    auto onFolder = PreferenceStore::open(folder, logger);
    EXPECT_FALSE(onFolder->isPersistent());
    onFolder->setInt("Lips", 2);
    EXPECT_EQ(onFolder->getInt("Lips"), 2);
    EXPECT_THAT(logs, ElementsAre(AllOf(StartsWith("error: "), HasSubstr(folder.string()))));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// Another game on the same folder, or a developer's sqlite3 shell, holds the lock for a moment:
// the store waits for it, at start-up and at a set, rather than lose the player's settings.
struct HeldLock {
    const char* name;
    bool saved;        // the file already holds settings
    bool storeFirst;   // the store is open before the holder takes the lock
    const char* take;  // what the holder runs; it lets go a second later by closing

    friend void PrintTo(const HeldLock& lock, std::ostream* out) { *out << lock.name; }
};

// Runs one body for each held lock; `storeFirst` decides whether open() or setInt() is the call
// that meets it.
class PreferenceStoreHeldLock : public PreferenceStoreTest,
                                public ::testing::WithParamInterface<HeldLock> {};

TEST_P(PreferenceStoreHeldLock, StoreWaitsForTheLockAndKeepsTheWrite) {
    const HeldLock& lock = GetParam();
    // The temporary store is destroyed at the end of this statement, so the file is closed again
    // before the holder comes.
    if (lock.saved) open()->setInt("ConsentSet", 1);
    std::unique_ptr<PreferenceStore> store = lock.storeFirst ? open() : nullptr;
    auto holder = std::make_unique<OtherConnection>(file);
    holder->exec(lock.take);
    // The lock is already held when this thread starts. Letting go after one second means the
    // store's default wait has to be longer than that for the test to pass.
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        holder.reset();
    });
    if (!store) store = open();
    store->setInt("Lips", 2);
    // The thread uses `holder` by reference, so it must finish before that variable goes out of
    // scope.
    release.join();

    EXPECT_TRUE(store->isPersistent());
    EXPECT_THAT(logs, IsEmpty());
    store.reset();
    store = open();
    EXPECT_EQ(store->getInt("Lips"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    PreferenceStore, PreferenceStoreHeldLock,
    ::testing::Values(
        // A new file still in its first transaction: the switch to WAL has to wait.
        HeldLock{"NewFileAtWalSetup", false, false, "BEGIN IMMEDIATE"},
        HeldLock{"ExclusiveAtStartUp", true, false,
                 "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = 1"},
        HeldLock{"WriteLockAtSet", true, true, "BEGIN IMMEDIATE; UPDATE prefs SET value = 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two games started at once on a new data folder: both create the table, both write.
TEST_F(PreferenceStoreTest, TwoStoresStartingTogetherKeepEveryWrite) {
    // The outcome depends on timing, so the race is repeated, each round on a new file.
    constexpr int rounds = 10, kKeys = 40;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto roundFile = dir / ("round" + std::to_string(round) + ".db");
        std::atomic<int> ready{0};
        // One list per thread, so the two listeners never write to the same vector.
        std::vector<std::string> heard[2];
        const auto game = [&](int who) {
            Logger own;
            own.setEcho(false);
            own.addListener([&heard, who](LogLevel level, std::string_view text) {
                heard[who].push_back(std::string(toString(level)) + ": " + std::string(text));
            });
            // Each thread announces itself and spins until both have arrived, which brings the two
            // open() calls as close together as possible.
            ++ready;
            while (ready < 2) std::this_thread::yield();
            auto store = PreferenceStore::open(roundFile, own);
            for (int i = 0; i < kKeys; ++i) {
                store->setInt("Game" + std::to_string(who) + "Item" + std::to_string(i), i);
            }
        };
        std::thread first(game, 0), second(game, 1);
        first.join();
        second.join();
        EXPECT_THAT(heard[0], IsEmpty());
        EXPECT_THAT(heard[1], IsEmpty());

        auto store = PreferenceStore::open(roundFile, logger);
        for (int who = 0; who < 2; ++who) {
            for (int i = 0; i < kKeys; ++i) {
                const std::string key = "Game" + std::to_string(who) + "Item" + std::to_string(i);
                // The fallback -1 tells a lost key from a stored 0, which is the value of each
                // game's item 0.
                ASSERT_EQ(store->getInt(key, -1), i) << key;
            }
        }
    }
    EXPECT_THAT(logs, IsEmpty());
}

TEST_F(PreferenceStoreTest, WriteFailureIsLoggedAndTheValueHoldsForThisRun) {
    auto store = open(giveUpMs);
    store->setInt("Lips", 1);
    {
        OtherConnection holder(file);
        // Blocks other writers but not readers. The set below waits about 100 ms for the lock,
        // then fails.
        holder.exec("BEGIN IMMEDIATE");
        store->setInt("Lips", 2);
        holder.exec("ROLLBACK");
    }
    EXPECT_EQ(store->getInt("Lips"), 2);
    ASSERT_THAT(logs, ElementsAre(AllOf(StartsWith("error: "), HasSubstr("'Lips'"),
                                        HasSubstr(file.string()))));

    // The next set goes through again.
    store->setInt("Cheek", 4);
    store.reset();
    store = open();
    // The file still has 1: the failed 2 lived in memory, and the later successful set of "Cheek"
    // did not write it out.
    EXPECT_EQ(store->getInt("Lips"), 1);
    EXPECT_EQ(store->getInt("Cheek"), 4);
}

}  // namespace
}  // namespace platform
