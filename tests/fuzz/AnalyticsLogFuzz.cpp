// libFuzzer target: any bytes as an existing analytics log. Reading it gives every whole record
// and one warning naming the file and the line for each other line; an event the game then
// appends reads back after them, with nothing before it lost or glued on. Built only with clang
// (see README.md).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzCheck.hpp"
#include "platform/analytics/AnalyticsService.hpp"
#include "platform/device/Log.hpp"

namespace {

using namespace platform;

// In memory where the system has a folder for it: every input's flush syncs the file. Removed
// when the run ends.
const std::filesystem::path& logFile() {
    static const std::filesystem::path file = [] {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        std::string dir = (base / "glow-fuzz-XXXXXX").string();
        fuzzCheck(::mkdtemp(dir.data()) != nullptr, "a folder for the log");
        static const std::filesystem::path folder = dir;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return folder / "analytics.jsonl";
    }();
    return file;
}

// Lines getline sees that hold anything.
std::size_t filledLines(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) ++count;
        start = end + 1;
    }
    return count;
}

struct Reading {
    std::vector<AnalyticsRecord> records;
    std::vector<std::string> warnings;
};

Reading read(const std::filesystem::path& file) {
    Logger log;
    log.setEcho(false);
    Reading out;
    log.addListener([&](LogLevel level, std::string_view text) {
        fuzzCheck(level == LogLevel::Warning, "a damaged line is a warning, not an error");
        out.warnings.emplace_back(text);
    });
    out.records = readAnalyticsLog(file, log);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto& file = logFile();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(text.data(), std::streamsize(size));

    const Reading before = read(file);
    fuzzCheck(before.records.size() + before.warnings.size() == filledLines(text),
              "every line is a record or a warning");
    for (const auto& warning : before.warnings)
        fuzzCheck(warning.find(file.string() + " line ") != std::string::npos,
                  "a warning names the file and the line");

    {
        Logger log;
        log.setEcho(false);
        EventLogAnalytics analytics(file, log, nullptr, true, [] { return 1234.5; });
        analytics.customEvent("Fuzz", {{"after", std::string("crash")}});
        analytics.flush();
        fuzzCheck(analytics.queued() == 0, "the appended event is written");
    }
    const Reading after = read(file);
    fuzzCheck(after.records.size() == before.records.size() + 1,
              "the new event is one record more");
    fuzzCheck(after.warnings.size() == before.warnings.size(), "nothing is glued onto a torn line");
    for (std::size_t i = 0; i < before.records.size(); ++i)
        fuzzCheck(after.records[i].event == before.records[i].event &&
                      after.records[i].params == before.records[i].params,
                  "the records before it stay as they were");
    const AnalyticsRecord& added = after.records.back();
    fuzzCheck(added.event == "Fuzz" && added.params == nlohmann::json{{"after", "crash"}} &&
                  added.time == 1234.5,
              "the new event reads back as it was sent");
    return 0;
}
