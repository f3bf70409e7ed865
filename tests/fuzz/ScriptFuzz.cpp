// libFuzzer target: any bytes as an automation script must parse or give one "FILE:LINE: why"
// naming a line of the script, never a crash or a sanitizer report. Built only with clang (see
// README.md).
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.hpp"
#include "platform/automation/Script.hpp"

namespace {

using platform::Command;

// Commands in the order they were written: each line after its while's.
void checkLines(const std::vector<Command>& commands, int& last, int lines) {
    for (const Command& c : commands) {
        fuzzCheck(c.line > last && c.line <= lines, "commands keep their lines, in order");
        fuzzCheck(!c.text.empty(), "every command keeps its text for messages");
        last = c.line;
        checkLines(c.body, last, lines);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
                      (text.empty() || text.back() == '\n' ? 0 : 1);
    const auto parsed = platform::parseScript(text, "fuzz.script");
    fuzzCheck(parsed.script.has_value() == parsed.error.empty(), "a script or an error, not both");
    if (parsed.script) {
        int last = 0;
        checkLines(parsed.script->commands, last, lines);
        return 0;
    }
    // "fuzz.script:LINE: why", LINE a line of the script.
    constexpr std::string_view file = "fuzz.script:";
    const std::string_view error = parsed.error;
    fuzzCheck(error.starts_with(file), "the error names the file");
    int line = 0;
    const char* digits = error.data() + file.size();
    const auto [end, ec] = std::from_chars(digits, error.data() + error.size(), line);
    fuzzCheck(ec == std::errc{} && line >= 1 && line <= lines, "the error names a line of it");
    const std::string_view why = error.substr(static_cast<std::size_t>(end - error.data()));
    fuzzCheck(why.starts_with(": ") && why.size() > 2, "the error says why");
    return 0;
}
