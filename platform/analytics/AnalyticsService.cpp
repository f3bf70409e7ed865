#include "platform/analytics/AnalyticsService.hpp"

// The log is appended through POSIX descriptors: O_APPEND keeps the lines of two games on one
// folder whole and O_NONBLOCK lets a pipe be refused. A Windows build takes these from <io.h>.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#include "platform/Engine.hpp"
#include "platform/storage/Durable.hpp"

namespace platform {

nlohmann::ordered_json toJson(const AnalyticsParameters& parameters) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& entry : parameters)
        std::visit([&](const auto& v) { out[entry.first] = v; }, entry.second);
    return out;
}

AnalyticsResult AnalyticsService::customEvent(std::string_view name,
                                              const AnalyticsParameters& parameters) {
    if (trace_) trace_->record("analytics", {{"event", name}, {"params", toJson(parameters)}});
    if (name.empty()) return AnalyticsResult::InvalidName;
    queue(name, parameters);
    return AnalyticsResult::Ok;
}

void AnalyticsService::flush() {
    if (trace_) trace_->record("analytics-flush");
    send();
}

namespace {
double systemSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

EventLogAnalytics::EventLogAnalytics(std::filesystem::path file, Logger& log, TraceRecorder* trace,
                                     bool initializeOnStartup, WallClock clock)
    : AnalyticsService(trace, initializeOnStartup),
      file_(std::move(file)),
      log_(log),
      clock_(clock ? std::move(clock) : WallClock(systemSeconds)) {}

EventLogAnalytics::~EventLogAnalytics() {
    close();
}

void EventLogAnalytics::queue(std::string_view name, const AnalyticsParameters& parameters) {
    if (refused_) return;
    nlohmann::ordered_json line = {
        {"event", name}, {"params", toJson(parameters)}, {"time", clock_()}};
    // Invalid UTF-8 from a caller is replaced rather than losing the event.
    pending_.push_back(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

bool EventLogAnalytics::open() {
    if (fd_ >= 0) return true;
    if (refused_) return false;
    const bool existed = std::filesystem::exists(file_);
    // Not blocking: opening a FIFO for writing would wait for a reader forever.
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd_ < 0 && (errno == ENXIO || errno == EISDIR)) {
        refuse();
        return false;
    }
    if (fd_ < 0) {
        fail("cannot open");
        return false;
    }
    if (struct stat kind{}; ::fstat(fd_, &kind) == 0 && !S_ISREG(kind.st_mode)) {
        refuse();
        return false;
    }
    if (!existed) syncFolder(file_.parent_path());
    // A crash during an earlier write may have left half a line; the next record must not be
    // glued onto it.
    struct stat st {};
    char last = '\n';
    if (::fstat(fd_, &st) == 0 && st.st_size > 0) {
        const int rd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (rd >= 0) {
            if (::pread(rd, &last, 1, st.st_size - 1) != 1) last = '\n';
            ::close(rd);
        }
    }
    needsNewline_ = last != '\n';
    return true;
}

void EventLogAnalytics::close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void EventLogAnalytics::fail(const char* what) {
    log_.error("analytics: " + std::string(what) + " " + file_.string() + ": " +
               std::strerror(errno) + "; " + std::to_string(pending_.size()) +
               " event(s) kept for the next flush");
    close();
}

void EventLogAnalytics::refuse() {
    log_.error("analytics: " + file_.string() + " is not a regular file; " +
               std::to_string(pending_.size()) +
               " event(s) dropped and no events are logged this run");
    close();
    pending_.clear();
    refused_ = true;
}

void EventLogAnalytics::send() {
    if (pending_.empty() || !open()) return;
    // One write per line, never finished by a second one: with O_APPEND, another game on the same
    // folder can then only append between whole lines, never inside one.
    std::size_t done = 0;
    for (; done < pending_.size(); ++done) {
        const std::string line = (needsNewline_ ? "\n" : "") + pending_[done];
        ssize_t n = -1;
        do n = ::write(fd_, line.data(), line.size());
        while (n < 0 && errno == EINTR);
        if (n != ssize_t(line.size())) {
            // A part-written line goes again, on a fresh line.
            if (n > 0) needsNewline_ = true;
            break;
        }
        needsNewline_ = false;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
    if (!pending_.empty()) {
        fail("cannot write");
        return;
    }
    if (!syncFile(fd_)) fail("cannot sync");
}

namespace {
// Events carry a flat dictionary: anything nested is damage, and copying a deeply nested value
// would overflow the stack.
bool isFlat(const nlohmann::json& params) {
    if (!params.is_object()) return false;
    for (const auto& entry : params.items())
        if (!entry.value().is_primitive()) return false;
    return true;
}
}  // namespace

std::vector<AnalyticsRecord> readAnalyticsLog(const std::filesystem::path& file, Logger& log) {
    std::vector<AnalyticsRecord> out;
    if (std::error_code ec;
        std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
        log.warning("analytics: " + file.string() + " is not a regular file; no records read");
        return out;
    }
    std::ifstream in(file, std::ios::binary);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        const auto json = nlohmann::json::parse(line, nullptr, false);
        const bool whole = !json.is_discarded() && json.is_object() && json.contains("event") &&
                           json["event"].is_string() && json.contains("params") &&
                           isFlat(json["params"]) && json.contains("time") &&
                           json["time"].is_number();
        if (!whole) {
            log.warning("analytics: " + file.string() + " line " + std::to_string(number) +
                        " is not a whole event record; skipped");
            continue;
        }
        out.push_back(
            {json["event"].get<std::string>(), json["params"], json["time"].get<double>()});
    }
    return out;
}

AnalyticsService& installAnalytics(Engine& engine, bool initializeOnStartup) {
    return engine.install<AnalyticsService>(std::make_unique<EventLogAnalytics>(
        engine.dataDir() / "analytics.jsonl", engine.log(), &engine.trace(), initializeOnStartup));
}

}  // namespace platform
