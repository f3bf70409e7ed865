#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// When a record happens: the frame number (0 for the first frame), game seconds and real
// seconds since start.
struct TraceClock {
    std::int64_t frame = 0;
    double time = 0;
    double real = 0;
};

// The JSON Lines trace of a run. Every record starts with frame, time, real and kind, followed by
// its own fields in the order given. Records are also kept in memory so the script driver can
// check `trace` conditions. Main thread only.
class TraceRecorder {
  public:
    using Fields = nlohmann::ordered_json;
    using Expected = std::vector<std::pair<std::string, std::string>>;

    // Keeps records in memory only.
    TraceRecorder() = default;
    // Writes to the file at `target` (replacing it), or to standard output when it is "-".
    // Throws std::runtime_error naming the file when it cannot be opened for writing.
    explicit TraceRecorder(const std::filesystem::path& target);
    ~TraceRecorder();
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    void setClock(std::function<TraceClock()> clock) { clock_ = std::move(clock); }

    // `fields` must be a JSON object (or null for none) and must not reuse the four leading keys;
    // anything else is a programming error and throws std::invalid_argument naming the kind.
    void record(std::string_view kind, Fields fields = Fields::object());

    // The number of records so far: the start point for has().
    [[nodiscard]] std::size_t mark() const noexcept { return records_.size(); }

    // Whether a record of `kind` from index `since` on holds every key=value in `expected`. Values
    // compare as text: strings raw, numbers within 1e-4, bools as true/false, anything else by
    // its JSON text. A dotted key ("params.level") looks inside nested objects.
    [[nodiscard]] bool has(std::size_t since, std::string_view kind,
                           const Expected& expected = {}) const;

    [[nodiscard]] const std::vector<Fields>& records() const noexcept { return records_; }

  private:
    void writeLine(const std::string& line) noexcept;

    std::vector<Fields> records_;
    std::function<TraceClock()> clock_;
    std::string targetName_;
    std::FILE* out_ = nullptr;
    bool ownsOut_ = false;
    bool writeFailed_ = false;
};

}  // namespace platform
