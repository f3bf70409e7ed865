/*
 * Turns the program's arguments into an Options value or one error text. parseInto walks the
 * arguments once, converting and range-checking each value as it meets it, and checks combinations
 * of options after the loop. Helpers report trouble by throwing BadOption, which parseCommandLine
 * catches, so callers see only the returned result. The rest derives the seed and reachability
 * from the parsed options and builds the help and unknown-scene texts.
 */
#include "app/CommandLine.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "platform/scene/SceneManager.hpp"

namespace app {

namespace {

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Thrown inside the parser only; parseCommandLine turns it into its error text.
struct BadOption {
    std::string why;
};

// The bounds are inclusive. When most is left at the type's maximum, the error speaks only of a
// lower bound; otherwise it names both ends.
template <class T>
T wholeNumber(std::string_view option, std::string_view text, T least,
              T most = std::numeric_limits<T>::max()) {
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Parsing must consume the whole text, so 30x fails on the end pointer although 30 was read.
    // Overflow and text without digits come back in ec, and an unsigned T does not accept a minus
    // sign.
    if (ec != std::errc{} || end != text.data() + text.size() || v < least || v > most)
        throw BadOption{std::string(option) + ": " + inQuotes(text) + " is not a whole number " +
                        (most == std::numeric_limits<T>::max()
                             ? "of at least " + std::to_string(least)
                             : "from " + std::to_string(least) + " to " + std::to_string(most))};
    return v;
}

double positiveNumber(std::string_view option, std::string_view text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also reads inf and nan as doubles, so the finite test is needed to keep them out.
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v) || v <= 0)
        throw BadOption{std::string(option) + ": " + inQuotes(text) +
                        " is not a number of seconds above 0"};
    return v;
}

Options::WindowSize windowSize(std::string_view text) {
    const auto x = text.find('x');
    // Checks one side but quotes the whole text in its error, so the user sees what was typed.
    const auto side = [&](std::string_view part) {
        int v = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        if (part.empty() || ec != std::errc{} || end != part.data() + part.size() || v < 1 ||
            v > Options::maxWindowSide)
            throw BadOption{"--window-size: " + inQuotes(text) +
                            " is not WIDTHxHEIGHT with whole numbers from 1 to " +
                            std::to_string(Options::maxWindowSide) + ", such as 1280x720"};
        return v;
    };
    // Without an x the height becomes empty and side rejects it. With 1280x720x2 the split is at
    // the first x, and the height 720x2 fails because it is not all digits.
    const std::string_view height = x == std::string_view::npos ? "" : text.substr(x + 1);
    return {side(text.substr(0, x)), side(height)};
}

// Whether the trace would be written over the script: the same file under another spelling, a
// link or a second name counts too. A trace file that is not there yet is no script.
bool traceIsTheScript(const Options& o) {
    // A dash means standard output, which can never be the script file.
    if (!o.trace || !o.script || *o.trace == "-") return false;
    std::error_code ec;
    return std::filesystem::equivalent(*o.trace, *o.script, ec) && !ec;
}

// Fills o as it goes, so after a throw o is half set and must be discarded, as parseCommandLine
// does.
void parseInto(Options& o, std::span<const std::string_view> args) {
    std::set<std::string, std::less<>> seen;
    bool quiet = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Rewritten before the checks below, so -h passes the prefix test and counts as a repeat
        // of --help.
        std::string_view arg = args[i] == "-h" ? "--help" : args[i];
        if (!arg.starts_with("--"))
            throw BadOption{"unexpected argument " + inQuotes(arg) + "; options start with --"};
        std::optional<std::string_view> joined;
        // Splits at the first equals sign only, so a value may contain more of them:
        // --data-dir=a=b gives the folder a=b.
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            joined = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // The name is recorded without its value, so --fps 30 --fps=60 is refused as a repeat.
        if (!seen.insert(std::string(arg)).second)
            throw BadOption{std::string(arg) + " is given twice"};

        auto flag = [&](bool& into) {
            if (joined) throw BadOption{std::string(arg) + " takes no value"};
            into = true;
        };
        // Must be called at most once per option, since taking a separate value advances i to keep
        // the loop from reading it as an option.
        auto value = [&](std::string_view what) -> std::string_view {
            std::string_view v;
            if (joined) {
                // The next argument is refused as a value only if it starts with two dashes, so
                // --trace - works. A value that does start with them has to be joined with an
                // equals sign.
                v = *joined;
            } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                v = args[++i];
            } else {
                throw BadOption{std::string(arg) + " needs " + std::string(what)};
            }
            // Catches --fps= as well as an empty argument passed from the shell.
            if (v.empty()) throw BadOption{std::string(arg) + " needs " + std::string(what)};
            return v;
        };

        if (arg == "--headless") {
            flag(o.headless);
        } else if (arg == "--fullscreen") {
            flag(o.fullscreen);
        } else if (arg == "--window-size") {
            o.windowSize = windowSize(value("a size WIDTHxHEIGHT"));
        } else if (arg == "--help") {
            flag(o.help);
        } else if (arg == "--version") {
            flag(o.version);
        } else if (arg == "--fps") {
            o.fps =
                wholeNumber<int>(arg, value("a number of frames per second"), 1, Options::maxFps);
        } else if (arg == "--data-dir") {
            o.dataDir = std::filesystem::path(value("a folder"));
        } else if (arg == "--network") {
            const std::string_view v = value("online, offline or auto");
            // With auto, o.online stays empty, which reachabilityOverride passes on as no
            // override.
            if (v == "online" || v == "offline")
                o.online = v == "online";
            else if (v != "auto")
                throw BadOption{"--network: " + inQuotes(v) + " is not online, offline or auto"};
        } else if (arg == "--ads") {
            const std::string_view v = value("fill, no-fill or fail-show");
            const auto fill = platform::parseAdBehaviour(v);
            if (!fill)
                throw BadOption{"--ads: " + inQuotes(v) + " is not fill, no-fill or fail-show"};
            o.ads = *fill;
        } else if (arg == "--script") {
            o.script = std::filesystem::path(value("a script file"));
        } else if (arg == "--trace") {
            o.trace = std::filesystem::path(value("a file (or - for standard output)"));
        } else if (arg == "--scene") {
            // Only stored here: the build list is not loaded yet, so runGame checks the name
            // later.
            o.scene = std::string(value("a scene name"));
        } else if (arg == "--seed") {
            o.seed = wholeNumber<std::uint64_t>(arg, value("a whole number"), 0);
        } else if (arg == "--max-seconds") {
            o.maxSeconds = positiveNumber(arg, value("a number of seconds"));
        } else if (arg == "--log-level") {
            const std::string_view v = value("error, warn, info or debug");
            const auto level = platform::parseLogLevel(v);
            if (!level)
                throw BadOption{"--log-level: " + inQuotes(v) +
                                " is not error, warn, info or debug"};
            o.logLevel = *level;
        } else if (arg == "--quiet") {
            flag(quiet);
            o.logLevel = platform::LogLevel::Error;
        } else if (arg == "--monkey") {
            o.monkey = wholeNumber<int>(arg, value("a number of events"), 1);
        } else {
            throw BadOption{"unknown option " + inQuotes(arg)};
        }
    }
    // Tested after the loop so that the order of the two options does not matter; otherwise the
    // later one would silently win.
    if (quiet && seen.contains("--log-level"))
        throw BadOption{"--quiet and --log-level do not go together; --quiet is --log-level error"};
    if (traceIsTheScript(o))
        throw BadOption{"--trace: " + inQuotes(o.trace->string()) + " is the script file " +
                        inQuotes(o.script->string()) + "; the trace would overwrite it"};
    // If both window options are given, the error names --fullscreen.
    if (o.headless && (o.fullscreen || o.windowSize))
        throw BadOption{std::string(o.fullscreen ? "--fullscreen" : "--window-size") +
                        " is for a window; it does not go with --headless"};
}

}  // namespace

std::uint64_t Options::seedOr(std::uint64_t fromClock) const noexcept {
    // An explicit --seed 0 counts as given, because the test is for presence and not for a nonzero
    // value.
    if (seed) return *seed;
    return headless ? 1 : fromClock;
}

std::optional<platform::Reachability> Options::reachabilityOverride() const noexcept {
    if (!online) return std::nullopt;
    return platform::reachabilityForOnline(*online);
}

ParsedCommandLine parseCommandLine(std::span<const std::string_view> args) {
    Options options;
    try {
        parseInto(options, args);
    } catch (const BadOption& bad) {
        // Options stay empty on failure, which is how callers tell it from success.
        return {std::nullopt, bad.why};
    }
    return {options, {}};
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    // Starts at 1 to skip the program name. The views point into argv, but Options copies paths
    // and names into its own strings, so the result does not depend on argv afterwards.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseCommandLine(args);
}

std::string usage() {
    // The defaults and limits are written out by hand here, so a change to defaultFps, maxFps or
    // an option in parseInto needs the same change in this text.
    return R"(usage: glow-salon [options]

  --headless                   no window and no audio device; frames advance on a fixed step
  --fullscreen                 start in desktop fullscreen (F11 or Alt+Enter toggles it)
  --window-size WxH            the window's size in screen points (default 1280x720)
  --fps N                      frames per second of the headless step, 1 to 1000 (default 60)
  --data-dir DIR               folder for preferences, the analytics log and photos
  --network online|offline|auto
                               what internet reachability reports (default auto: detected)
  --ads fill|no-fill|fail-show behaviour of the built-in test ad network (default fill)
  --script FILE                run an automation script; the game exits when it ends
  --trace FILE                 write the trace as JSON Lines; - for standard output
  --scene NAME                 open this scene of the build list first
  --seed N                     seed of the random numbers (default: the clock; headless 1)
  --max-seconds S              quit after S seconds (virtual seconds when headless)
  --monkey EVENTS              play EVENTS seeded random player inputs (after --script, if
                               given); the same --seed replays the same run
  --log-level error|warn|info|debug
                               the least level of log lines printed on standard error
                               (default info); the trace records every level from info up
  --quiet                      print only errors (--log-level error)
  -h, --help, --version        print this help or the version and exit

Exit status: 0 normal end, 1 a script expectation failed, 2 bad command line or script,
3 the game could not start, 4 a monkey run failed (crash, fatal error, unexpected error log
line or hang; one line with the seed, the event number and the last events).
)";
}

std::string unknownSceneError(std::string_view name,
                              const std::vector<platform::SceneEntry>& scenes) {
    std::string error =
        "--scene: no scene " + inQuotes(name) + " in the build list; its scenes are";
    // The first name follows a space and later ones a comma, giving a list such as "A", "B" after
    // the word are.
    for (std::size_t i = 0; i < scenes.size(); ++i)
        error += (i == 0 ? " " : ", ") + inQuotes(scenes[i].name);
    return error;
}

}  // namespace app
