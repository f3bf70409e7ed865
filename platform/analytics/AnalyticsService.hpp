#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class Engine;
class Logger;
class TraceRecorder;

// One value of an event's parameters: events carry a flat dictionary, never nested objects.
using AnalyticsValue = std::variant<std::string, std::int64_t, double, bool>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue, std::less<>>;

[[nodiscard]] nlohmann::ordered_json toJson(const AnalyticsParameters& parameters);

enum class AnalyticsResult { Ok, InvalidName };

// The analytics service the game reports to. Every event and every flush request is traced
// (`analytics` with event and params, `analytics-flush`), whatever the backend does with it.
// Main thread only.
class AnalyticsService {
  public:
    // The trace may be null.
    AnalyticsService(TraceRecorder* trace, bool initializeOnStartup) noexcept
        : trace_(trace), initializeOnStartup_(initializeOnStartup) {}
    virtual ~AnalyticsService() = default;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // Whether the service starts with the app; the game only reports it in a log line.
    [[nodiscard]] bool initializeOnStartup() const noexcept { return initializeOnStartup_; }

    // Queues one event; an empty name is refused.
    AnalyticsResult customEvent(std::string_view name, const AnalyticsParameters& parameters);
    // Sends what is queued.
    void flush();

  protected:
    virtual void queue(std::string_view name, const AnalyticsParameters& parameters) = 0;
    virtual void send() = 0;

  private:
    TraceRecorder* trace_;
    bool initializeOnStartup_;
};

// One event as it was written to the log.
struct AnalyticsRecord {
    std::string event;
    nlohmann::json params;
    double time = 0;  // seconds since 1970 (UTC)
};

// The backend of the desktop and headless builds: events queue in memory and each flush
// appends them to a JSON Lines file, one {"event","params","time"} object a line, then fsyncs
// it. A crash can leave at most a torn last line; the next run starts its first write on a
// fresh line, and readAnalyticsLog skips such a line with a warning. A name taken by a FIFO,
// a folder or a device is refused with one error line; the game then goes on without the log.
class EventLogAnalytics final : public AnalyticsService {
  public:
    using WallClock = std::function<double()>;

    EventLogAnalytics(std::filesystem::path file, Logger& log, TraceRecorder* trace,
                      bool initializeOnStartup = true, WallClock clock = {});
    ~EventLogAnalytics() override;

    [[nodiscard]] const std::filesystem::path& file() const noexcept { return file_; }
    [[nodiscard]] std::size_t queued() const noexcept { return pending_.size(); }

  protected:
    void queue(std::string_view name, const AnalyticsParameters& parameters) override;
    void send() override;

  private:
    bool open();
    void close() noexcept;
    void fail(const char* what);
    void refuse();

    std::filesystem::path file_;
    Logger& log_;
    WallClock clock_;
    std::vector<std::string> pending_;  // whole lines, newline included
    int fd_ = -1;
    bool needsNewline_ = false;  // the file ends in a torn line
    bool refused_ = false;       // the name is taken by something that is no file
};

// The records of an analytics log in order. Lines that are not a whole record (a torn last
// line after a crash, anything damaged) are skipped, each with a warning naming the file and
// the line. A missing file, or a name taken by something that is no file, has no records.
[[nodiscard]] std::vector<AnalyticsRecord> readAnalyticsLog(const std::filesystem::path& file,
                                                            Logger& log);

// Installs the event-log backend as the engine's AnalyticsService, writing analytics.jsonl in
// the persistent data folder.
AnalyticsService& installAnalytics(Engine& engine, bool initializeOnStartup = true);

}  // namespace platform
