#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class Logger;

// Integer preferences by case-sensitive key, kept in an SQLite file (prefs.db in the data
// folder). Reads come from a copy in memory; every set is written and committed at once, with
// WAL and synchronous=FULL, because the game never asks for a save and expects an unlock or a
// consent answer to survive a crash or a flat battery.
//
// A file that is not a database, fails its integrity check or holds some other schema is moved
// aside (prefs.db.corrupt-<time>, with its -wal and -shm files) and the store starts empty: the
// player loses saved choices but the game starts, and the old file is still there to look at.
// A file that cannot be opened for any other reason (no permission, locked for longer than the
// wait below) is left alone and the store keeps values for this run only. Both are logged.
//
// Two games may share the file (a double-click on the icon, a second window on one data folder):
// start-up and every set wait up to `lockWaitMs` for the other's lock, so neither loses a write.
// Each reads its own copy from its start-up, and the later set of a key wins in the file.
// Main thread only.
class PreferenceStore {
  public:
    using Listener = std::function<void(const std::string& key, int value)>;

    // The other game holds the lock only for its own commit; a developer's sqlite3 shell may
    // hold it for longer.
    static constexpr int defaultLockWaitMs = 5000;

    // Never null and never throws for a bad file; see above.
    [[nodiscard]] static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& file,
                                                               Logger& logger,
                                                               int lockWaitMs = defaultLockWaitMs);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    [[nodiscard]] bool hasKey(const std::string& key) const { return values_.contains(key); }
    [[nodiscard]] int getInt(const std::string& key, int fallback = 0) const;
    // A value that cannot be written is logged as an error and still holds for this run.
    void setInt(const std::string& key, int value);

    // Told of every set, after the value is stored (the engine traces `pref` records with it).
    void setListener(Listener listener) { listener_ = std::move(listener); }

    // False when the file could not be used and values last for this run only.
    [[nodiscard]] bool isPersistent() const noexcept { return db_ != nullptr; }
    [[nodiscard]] const std::filesystem::path& file() const noexcept { return file_; }

  private:
    PreferenceStore(std::filesystem::path file, Logger& logger, int lockWaitMs);

    enum class Outcome { Ready, Corrupt, Busy, Failed };
    struct Attempt {
        Outcome outcome = Outcome::Failed;
        std::string reason;
    };

    [[nodiscard]] Attempt connect();
    [[nodiscard]] Attempt fail(Outcome outcome, std::string reason);
    void close() noexcept;

    std::filesystem::path file_;
    Logger& logger_;
    int lockWaitMs_;
    Listener listener_;
    std::unordered_map<std::string, int> values_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace platform
