/*
 * Turns each event into one line of JSON stamped with the clock's frame and times, writes it out
 * when there is an output, and keeps it in memory. record() checks the fields, builds the line,
 * passes it to writeLine() and then appends it to the list that has() searches through lookup()
 * and matches(). A failed write does not stop recording, so script conditions still see records
 * that never reached the file.
 */
#include "platform/automation/TraceRecorder.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

// An absolute margin, whatever the size of the number: 2.00005 matches "2", while 2.0002 does not.
constexpr double numberTolerance = 1e-4;
constexpr std::string_view leadingKeys[] = {"frame", "time", "real", "kind"};

// A literal key wins ("a.b" as one name); otherwise each dot steps into a nested object.
[[nodiscard]] const nlohmann::ordered_json* lookup(const nlohmann::ordered_json& object,
                                                   std::string_view key) {
    if (!object.is_object()) return nullptr;
    if (const auto it = object.find(key); it != object.end()) return &*it;
    // For "a.b.c" the split after "a" is tried first, then the one after "a.b". A prefix that
    // exists but leads nowhere does not end the search.
    for (std::size_t dot = key.find('.'); dot != std::string_view::npos;
         dot = key.find('.', dot + 1)) {
        const auto it = object.find(key.substr(0, dot));
        if (it == object.end()) continue;
        if (const auto* found = lookup(*it, key.substr(dot + 1))) return found;
    }
    return nullptr;
}

// The whole text must be a number: "3s" stops before the end and fails, and so does empty text.
[[nodiscard]] bool parseNumber(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

[[nodiscard]] bool matches(const nlohmann::ordered_json& value, std::string_view expected) {
    if (value.is_string()) return value.get_ref<const std::string&>() == expected;
    if (value.is_boolean()) return expected == (value.get<bool>() ? "true" : "false");
    if (value.is_number()) {
        double wanted = 0;
        if (!parseNumber(expected, wanted)) return false;
        return std::fabs(value.get<double>() - wanted) <= numberTolerance;
    }
    // Null, arrays and objects compare by their compact JSON, so an array matches "[1,2]" but not
    // "[1, 2]".
    return value.dump() == expected;
}

}  // namespace

TraceRecorder::TraceRecorder(const std::filesystem::path& target) : targetName_(target.string()) {
    if (targetName_ == "-") {
        out_ = stdout;
        targetName_ = "standard output";
        return;
    }
    out_ = std::fopen(targetName_.c_str(), "wb");
    if (!out_) {
        throw std::runtime_error("trace: cannot write trace file '" + targetName_ +
                                 "': " + std::strerror(errno));
    }
    // Set only for a file opened here, so the destructor leaves standard output open.
    ownsOut_ = true;
}

TraceRecorder::~TraceRecorder() {
    if (ownsOut_) std::fclose(out_);
}

void TraceRecorder::record(std::string_view kind, Fields fields) {
    if (!fields.is_null() && !fields.is_object()) {
        throw std::invalid_argument("trace: fields of record '" + std::string(kind) +
                                    "' must be a JSON object, not " + fields.type_name());
    }
    // A clash would overwrite the stamp when the fields are copied in below. Null fields contain
    // no key and pass.
    for (const auto key : leadingKeys) {
        if (fields.contains(key)) {
            throw std::invalid_argument("trace: record '" + std::string(kind) +
                                        "' must not set its own '" + std::string(key) + "'");
        }
    }

    // Until a clock is set, records are stamped with zeros.
    const TraceClock now = clock_ ? clock_() : TraceClock{};
    Fields line = Fields::object();
    line["frame"] = now.frame;
    line["time"] = now.time;
    line["real"] = now.real;
    line["kind"] = kind;
    if (fields.is_object()) {
        for (auto& [key, value] : fields.items()) line[key] = std::move(value);
    }

    if (out_) {
        // Text from scene data or logs may not be valid UTF-8; replace it rather than lose the
        // record to an exception.
        writeLine(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                  '\n');
    }
    // Moved only after the dump above has read it. Its index here is what mark() returned just
    // before.
    records_.push_back(std::move(line));
}

void TraceRecorder::writeLine(const std::string& line) noexcept {
    // The whole line in one write and flushed at once, so a crash leaves only whole lines.
    const bool ok =
        std::fwrite(line.data(), 1, line.size(), out_) == line.size() && std::fflush(out_) == 0;
    // Later lines are still tried, but their failures stay silent.
    if (!ok && !writeFailed_) {
        // Said once on standard error, not through the logger, whose lines come back here.
        writeFailed_ = true;
        const std::string message = "[error] trace: cannot write to " + targetName_ + ": " +
                                    std::strerror(errno) + " (records stay in memory)\n";
        std::fwrite(message.data(), 1, message.size(), stderr);
    }
}

bool TraceRecorder::has(std::size_t since, std::string_view kind, const Expected& expected) const {
    for (std::size_t i = since; i < records_.size(); ++i) {
        const auto& record = records_[i];
        // record() gives every stored line a string kind, so this lookup cannot miss.
        if (record["kind"].get_ref<const std::string&>() != kind) continue;
        bool all = true;
        for (const auto& [key, value] : expected) {
            // The search covers the whole record, so a condition may also name frame or time.
            const auto* found = lookup(record, key);
            if (!found || !matches(*found, value)) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

}  // namespace platform
