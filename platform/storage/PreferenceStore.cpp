#include "platform/storage/PreferenceStore.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/device/Log.hpp"

namespace platform {

namespace {

// Marks the file as ours, so a database some other program left under our name is never taken
// for the game's settings ("Glow" in ASCII).
constexpr int ourApplicationId = 0x476C6F77;
constexpr int ourSchemaVersion = 1;
// The pause before trying again when SQLite reports a lock busy without waiting for it itself.
constexpr auto retryPause = std::chrono::milliseconds(5);
constexpr std::string_view expectedColumns = "key TEXT 1,value INTEGER 0,";
constexpr const char* companionSuffixes[] = {"-wal", "-shm", "-journal"};

class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql) noexcept {
        result_ = sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    [[nodiscard]] int prepareResult() const noexcept { return result_; }
    [[nodiscard]] int step() noexcept { return sqlite3_step(stmt_); }
    [[nodiscard]] sqlite3_stmt* get() const noexcept { return stmt_; }

    [[nodiscard]] std::string text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return data ? std::string(data, std::size_t(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int result_ = SQLITE_OK;
};

// Damage to the file itself; anything else (locks, permissions, I/O) leaves the file alone.
[[nodiscard]] bool isDamage(int result) noexcept {
    const int primary = result & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

[[nodiscard]] bool isBusy(int result) noexcept {
    return (result & 0xff) == SQLITE_BUSY;
}

// The busy timeout covers most waits, but SQLite reports some at once instead (a lock taken while
// another connection recovers the WAL or switches the journal), so `tryOnce` (true while busy)
// goes again after a pause until `waitMs` are over.
template <class TryOnce>
void retryWhileBusy(int waitMs, TryOnce tryOnce) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (tryOnce() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(retryPause);
    }
}

[[nodiscard]] std::string twoDigits(long value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

[[nodiscard]] std::string utcStamp() {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    return std::to_string(int(date.year())) + twoDigits(long(unsigned(date.month()))) +
           twoDigits(long(unsigned(date.day()))) + "-" + twoDigits(long(time.hours().count())) +
           twoDigits(long(time.minutes().count())) + twoDigits(long(time.seconds().count()));
}

[[nodiscard]] std::filesystem::path withSuffix(const std::filesystem::path& file,
                                               std::string_view suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

// Moves the file and its companions to an unused `<file>.corrupt-<time>` name, companions keeping
// their suffix so SQLite can still open the pair. Returns the new name, or nullopt with `error`.
[[nodiscard]] std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file,
                                                             std::string& error) {
    namespace fs = std::filesystem;
    const fs::path base = withSuffix(file, ".corrupt-" + utcStamp());
    fs::path aside = base;
    std::error_code ec;
    for (int n = 1; fs::exists(aside, ec) || fs::exists(withSuffix(aside, "-wal"), ec); ++n) {
        aside = withSuffix(base, "-" + std::to_string(n));
    }
    fs::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    // A -wal left behind would be replayed into the fresh file, so a companion that cannot move
    // stops the fresh start too.
    for (const char* suffix : companionSuffixes) {
        const fs::path companion = withSuffix(file, suffix);
        if (!fs::exists(companion, ec)) continue;
        fs::rename(companion, withSuffix(aside, suffix), ec);
        if (ec) {
            error = "moved the file to '" + aside.string() + "' but not its " + suffix +
                    " file: " + ec.message();
            return std::nullopt;
        }
    }
    return aside;
}

// Whether a file that is there starts like an SQLite database. Checked before SQLite opens it:
// SQLite takes a one-byte file for an empty database, and on a file that is not one it may remove
// the -wal and -shm beside it before they could be moved aside.
[[nodiscard]] bool looksLikeSqlite(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0) {
        return true;  // missing or empty: SQLite starts a database there, or reports why not
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return true;  // unreadable: let SQLite name the reason, and leave the file alone
    constexpr std::string_view magic{"SQLite format 3\0", 16};
    std::string head(magic.size(), '\0');
    in.read(head.data(), std::streamsize(head.size()));
    return in.gcount() == std::streamsize(head.size()) && head == magic;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file, Logger& logger, int lockWaitMs)
    : file_(std::move(file)), logger_(logger), lockWaitMs_(lockWaitMs) {}

PreferenceStore::~PreferenceStore() {
    close();
}

std::unique_ptr<PreferenceStore> PreferenceStore::open(const std::filesystem::path& file,
                                                       Logger& logger, int lockWaitMs) {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore(file, logger, lockWaitMs));
    const std::string name = "'" + file.string() + "'";
    Attempt attempt;
    retryWhileBusy(lockWaitMs, [&] {
        attempt = store->connect();
        return attempt.outcome == Outcome::Busy;
    });
    if (attempt.outcome == Outcome::Corrupt) {
        std::string moveError;
        const auto aside = moveAside(file, moveError);
        if (!aside) {
            logger.error("preferences: " + name + " is unreadable (" + attempt.reason +
                         ") and could not be moved aside (" + moveError +
                         "); settings last for this run only");
            return store;
        }
        logger.warning("preferences: " + name + " is unreadable (" + attempt.reason +
                       "); moved it to '" + aside->string() + "' and started with no settings");
        attempt = store->connect();
    }
    if (attempt.outcome != Outcome::Ready) {
        logger.error("preferences: cannot use " + name + " (" + attempt.reason +
                     "); settings last for this run only");
    }
    return store;
}

PreferenceStore::Attempt PreferenceStore::fail(Outcome outcome, std::string reason) {
    close();
    values_.clear();
    return {outcome, std::move(reason)};
}

PreferenceStore::Attempt PreferenceStore::connect() {
    close();
    if (!looksLikeSqlite(file_)) return fail(Outcome::Corrupt, "not an SQLite database");
    const auto outcomeOf = [](int code) {
        return isDamage(code) ? Outcome::Corrupt : isBusy(code) ? Outcome::Busy : Outcome::Failed;
    };
    int result = sqlite3_open_v2(file_.string().c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(result);
        return fail(outcomeOf(result), reason);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, lockWaitMs_);
    const auto sqliteFailure = [&](int code) { return fail(outcomeOf(code), sqlite3_errmsg(db_)); };

    // Check before writing anything, journal mode included: the file may not be ours. The checks
    // share one snapshot, as another game starting on the same new file may create the table
    // between two of them.
    if (result = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr); result != SQLITE_OK) {
        return sqliteFailure(result);
    }
    {
        Statement check(db_, "PRAGMA quick_check");
        if (check.prepareResult() != SQLITE_OK) return sqliteFailure(check.prepareResult());
        result = check.step();
        if (result != SQLITE_ROW) return sqliteFailure(result);
        std::string verdict = check.text(0);
        if (verdict != "ok") {
            // The report spans lines; the log wants one.
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');
            return fail(Outcome::Corrupt, "integrity check: " + verdict);
        }
    }

    long long applicationId = 0, schemaVersion = 0, objects = 0;
    for (auto [sql, out] : {std::pair{"PRAGMA application_id", &applicationId},
                            std::pair{"PRAGMA user_version", &schemaVersion},
                            std::pair{"SELECT count(*) FROM sqlite_schema", &objects}}) {
        Statement query(db_, sql);
        if (query.prepareResult() != SQLITE_OK) return sqliteFailure(query.prepareResult());
        result = query.step();
        if (result != SQLITE_ROW) return sqliteFailure(result);
        *out = sqlite3_column_int64(query.get(), 0);
    }
    const bool fresh = objects == 0 && applicationId == 0 && schemaVersion == 0;
    if (!fresh) {
        if (applicationId != ourApplicationId) {
            return fail(Outcome::Corrupt, "an SQLite database of some other program");
        }
        if (schemaVersion != ourSchemaVersion) {
            return fail(Outcome::Corrupt,
                        "unknown preference schema version " + std::to_string(schemaVersion));
        }
        Statement columns(db_,
                          "SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid");
        if (columns.prepareResult() != SQLITE_OK) return sqliteFailure(columns.prepareResult());
        std::string shape;
        while ((result = columns.step()) == SQLITE_ROW) {
            shape += columns.text(0) + " " + columns.text(1) + " " + columns.text(2) + ",";
        }
        if (result != SQLITE_DONE) return sqliteFailure(result);
        if (shape != expectedColumns) {
            return fail(Outcome::Corrupt, "no preference table of the expected shape");
        }
    }
    if (result = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); result != SQLITE_OK) {
        return sqliteFailure(result);
    }

    {
        Statement journal(db_, "PRAGMA journal_mode=WAL");
        if (journal.prepareResult() != SQLITE_OK) return sqliteFailure(journal.prepareResult());
        result = journal.step();
        if (result != SQLITE_ROW) return sqliteFailure(result);
        if (const std::string mode = journal.text(0); mode != "wal") {
            // Some file systems cannot share WAL memory; the default journal is still safe.
            logger_.warning("preferences: '" + file_.string() + "' runs in journal mode " + mode +
                            " instead of wal");
        }
    }
    if (result = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        result != SQLITE_OK) {
        return sqliteFailure(result);
    }
    if (fresh) {
        // Another game starting on the same new file may have created the table since the check.
        result = sqlite3_exec(db_,
                              "BEGIN IMMEDIATE;"
                              "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL,"
                              " value INTEGER NOT NULL) STRICT, WITHOUT ROWID;"
                              "PRAGMA application_id = 1198288759;"
                              "PRAGMA user_version = 1;"
                              "COMMIT;",
                              nullptr, nullptr, nullptr);
        static_assert(ourApplicationId == 1198288759 && ourSchemaVersion == 1);
        if (result != SQLITE_OK) return sqliteFailure(result);
    }

    {
        Statement rows(db_, "SELECT key, value FROM prefs");
        if (rows.prepareResult() != SQLITE_OK) return sqliteFailure(rows.prepareResult());
        while ((result = rows.step()) == SQLITE_ROW) {
            const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
            std::string key = rows.text(0);
            if (value < std::numeric_limits<int>::min() ||
                value > std::numeric_limits<int>::max()) {
                logger_.warning("preferences: ignored '" + key + "' in '" + file_.string() +
                                "': " + std::to_string(value) + " is not an int");
                continue;
            }
            values_[std::move(key)] = int(value);
        }
        if (result != SQLITE_DONE) return sqliteFailure(result);
    }

    constexpr std::string_view upsert =
        "INSERT INTO prefs (key, value) VALUES (?1, ?2)"
        " ON CONFLICT (key) DO UPDATE SET value = excluded.value";
    result = sqlite3_prepare_v2(db_, upsert.data(), int(upsert.size()), &upsert_, nullptr);
    if (result != SQLITE_OK) return sqliteFailure(result);
    return {Outcome::Ready, {}};
}

void PreferenceStore::close() noexcept {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    // The last connection to close checkpoints the WAL back into the file and removes it.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

int PreferenceStore::getInt(const std::string& key, int fallback) const {
    const auto it = values_.find(key);
    return it != values_.end() ? it->second : fallback;
}

void PreferenceStore::setInt(const std::string& key, int value) {
    values_[key] = value;
    if (db_) {
        if (key.find('\0') != std::string::npos) {
            logger_.error(
                "preferences: a key with a NUL character cannot be saved; it holds for "
                "this run only");
        } else {
            // Autocommit: this one statement is its own transaction, durable when step returns.
            sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(upsert_, 2, value);
            int result = SQLITE_OK;
            retryWhileBusy(lockWaitMs_, [&] {
                sqlite3_reset(upsert_);
                result = sqlite3_step(upsert_);
                return isBusy(result);
            });
            const std::string reason = result == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
            sqlite3_reset(upsert_);
            sqlite3_clear_bindings(upsert_);
            if (result != SQLITE_DONE) {
                logger_.error("preferences: could not save '" + key + "' to '" + file_.string() +
                              "' (" + reason + "); it holds for this run only");
            }
        }
    }
    if (listener_) listener_(key, value);
}

}  // namespace platform
