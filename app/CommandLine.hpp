#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Script.hpp"
#include "platform/device/Device.hpp"
#include "platform/device/Log.hpp"

namespace platform {
struct SceneEntry;
}

namespace app {

// What `glow-salon [options]` was asked to do; every option of the automation contract.
struct Options {
    static constexpr int defaultFps = 60;
    // A step of 1/1000 s is finer than anything the game times; more only makes `wait` endless.
    static constexpr int maxFps = 1000;

    // Largest window side --window-size takes, SDL's own limit.
    static constexpr int maxWindowSide = 16384;

    bool headless = false;
    // The window's start: desktop fullscreen, and its size in screen points when not.
    bool fullscreen = false;
    struct WindowSize {
        int width, height;
    };
    std::optional<WindowSize> windowSize;
    int fps = defaultFps;
    std::optional<std::filesystem::path> dataDir;
    // Nothing for `auto`: reachability is detected.
    std::optional<bool> online;
    platform::AdBehaviour ads = platform::AdBehaviour::Fill;
    std::optional<std::filesystem::path> script;
    // A file, or "-" for standard output.
    std::optional<std::filesystem::path> trace;
    std::optional<std::string> scene;
    std::optional<std::uint64_t> seed;
    std::optional<double> maxSeconds;
    // The number of monkey events; nothing for no monkey.
    std::optional<int> monkey;
    // The least level printed on standard error: --log-level, or error for --quiet.
    platform::LogLevel logLevel = platform::LogLevel::Info;
    bool help = false;
    bool version = false;

    // --seed; otherwise 1 headless, so headless runs repeat; otherwise `fromClock`.
    [[nodiscard]] std::uint64_t seedOr(std::uint64_t fromClock) const noexcept;
    // For Device::setReachabilityOverride: nothing for auto.
    [[nodiscard]] std::optional<platform::Reachability> reachabilityOverride() const noexcept;
};

// A bad command line exits with this status after printing `error` and a pointer to --help.
inline constexpr int badCommandLineStatus = 2;

struct ParsedCommandLine {
    std::optional<Options> options;
    std::string error;  // when options is empty: what is wrong, naming the option
};

// `args` without the program name. Values follow their option (`--fps 30`) or are joined to it
// with '=' (`--fps=30`); each option may be given once; `-h` is --help. A trace file that is the
// script file itself (under any spelling or link) is refused: the trace would overwrite it.
[[nodiscard]] ParsedCommandLine parseCommandLine(std::span<const std::string_view> args);
[[nodiscard]] ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

[[nodiscard]] std::string usage();

// The error for a --scene the build list does not have, naming the scenes it has.
[[nodiscard]] std::string unknownSceneError(std::string_view name,
                                            const std::vector<platform::SceneEntry>& scenes);

}  // namespace app
