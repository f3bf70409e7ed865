/*
 * Pins down how arguments become either an Options value or an error text. Good command lines are
 * checked field by field, bad ones by tables of arguments and expected message parts. The checks
 * for errors look for a substring, so a table entry may give just the start of a message. Further
 * tests cover the window options, the usage text and the argc/argv form.
 */
#include <gmock/gmock.h>

#include <vector>

#include "app/CommandLine.hpp"

namespace app {
namespace {

using ::testing::HasSubstr;

// Lets the tests pass a braced list straight to the parser.
ParsedCommandLine parse(std::vector<std::string_view> args) {
    return parseCommandLine(args);
}

TEST(CommandLine, DefaultsWithoutOptions) {
    const auto parsed = parse({});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const Options& o = *parsed.options;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.fps, 60);
    // These options are optional values, so "not given" stays distinct from any value a user could
    // give.
    EXPECT_FALSE(o.dataDir || o.script || o.trace || o.scene || o.seed || o.maxSeconds || o.monkey);
    EXPECT_EQ(o.reachabilityOverride(), std::nullopt);
    EXPECT_EQ(o.ads, platform::AdBehaviour::Fill);
    EXPECT_FALSE(o.help || o.version);
    // Without a seed the caller's fallback comes back unchanged.
    EXPECT_EQ(o.seedOr(1234), 1234u);  // windowed: from the clock
}

TEST(CommandLine, EveryOptionIsRead) {
    // Mixes the two spellings, "--seed=N" and "--fps N". A lone "-" counts as a value for --trace,
    // and the data folder shows that a space within one argument is kept.
    const auto parsed = parse(
        {"--headless",        "--fps", "30",        "--data-dir",   "/tmp/glow data",
         "--network=offline", "--ads", "fail-show", "--script",     "demo.script",
         "--trace",           "-",     "--scene",   "2. Spa Scene", "--seed=18446744073709551615",
         "--max-seconds",     "12.5",  "--monkey",  "5000",         "--help",
         "--version"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const Options& o = *parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/glow data"));
    EXPECT_EQ(o.reachabilityOverride(), platform::Reachability::NotReachable);
    EXPECT_EQ(o.ads, platform::AdBehaviour::FailShow);
    EXPECT_EQ(o.script, std::filesystem::path("demo.script"));
    EXPECT_EQ(o.trace, std::filesystem::path("-"));
    EXPECT_EQ(o.scene, "2. Spa Scene");
    // This is the largest 64-bit unsigned value, 2^64 - 1, so the seed must not pass through a
    // signed or narrower type.
    EXPECT_EQ(o.seed, 18446744073709551615u);
    EXPECT_EQ(o.maxSeconds, 12.5);
    EXPECT_EQ(o.monkey, 5000);
    EXPECT_TRUE(o.help && o.version);

    const auto online = parse({"--network", "online", "--ads=no-fill", "--headless"});
    ASSERT_TRUE(online.options);
    EXPECT_EQ(online.options->reachabilityOverride(),
              platform::Reachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(online.options->ads, platform::AdBehaviour::NoFill);
    // With --headless and no --seed the fallback 1234 is ignored in favour of the fixed 1.
    EXPECT_EQ(online.options->seedOr(1234), 1u);  // headless runs repeat
    // "auto" gives the same result as leaving the option out: no override.
    EXPECT_EQ(parse({"--network", "auto"}).options->reachabilityOverride(), std::nullopt);
}

TEST(CommandLine, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string_view> args;
        const char* error;
    };
    // A following argument that starts with two dashes is not taken as a value, so "--script
    // --headless" reports a missing file. A single dash is taken, so "-5" reaches the range check
    // instead. Numbers must be used up entirely, which rules out "60fps" and "5k", and the range
    // of --fps ends at 1000, so 1001 is refused.
    const Case cases[] = {
        {{"--fast"}, "unknown option \"--fast\""},
        {{"demo.script"}, "unexpected argument \"demo.script\"; options start with --"},
        {{"--fps"}, "--fps needs a number of frames per second"},
        {{"--fps", "0"}, "--fps: \"0\" is not a whole number from 1 to 1000"},
        {{"--fps", "-5"}, "--fps: \"-5\" is not a whole number from 1 to 1000"},
        {{"--fps", "1001"}, "--fps: \"1001\" is not a whole number from 1 to 1000"},
        {{"--fps", "2147483647"}, "--fps: \"2147483647\" is not a whole number from 1 to 1000"},
        {{"--fps", "60fps"}, "--fps: \"60fps\" is not a whole number"},
        {{"--fps", "99999999999"}, "--fps: \"99999999999\" is not a whole number"},
        {{"--script", "--headless"}, "--script needs a script file"},
        {{"--trace="}, "--trace needs a file"},
        {{"--network", "wifi"}, "--network: \"wifi\" is not online, offline or auto"},
        {{"--ads", "always"}, "--ads: \"always\" is not fill, no-fill or fail-show"},
        {{"--seed", "-1"}, "--seed: \"-1\" is not a whole number of at least 0"},
        {{"--max-seconds", "0"}, "--max-seconds: \"0\" is not a number of seconds above 0"},
        {{"--max-seconds", "inf"}, "--max-seconds: \"inf\" is not a number of seconds"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--monkey"}, "--monkey needs a number of events"},
        {{"--monkey", "0"}, "--monkey: \"0\" is not a whole number of at least 1"},
        {{"--monkey", "5k"}, "--monkey: \"5k\" is not a whole number"},
        {{"--scene", "Spa", "--scene", "Menu"}, "--scene is given twice"},
    };
    for (const Case& c : cases) {
        const auto parsed = parse(c.args);
        // A failed parse leaves the options empty and explains itself in the error text.
        EXPECT_FALSE(parsed.options) << c.error;
        EXPECT_THAT(parsed.error, HasSubstr(c.error));
    }
}

TEST(CommandLine, WindowOptionsTakeFullscreenAndASizeAndRefuseBadOnes) {
    struct Good {
        std::vector<std::string_view> args;
        bool fullscreen;
        std::optional<Options::WindowSize> size;
    };
    // The sizes include both ends of the allowed range, 1 and 16384. Fullscreen and a window size
    // may be given together.
    const Good good[] = {
        {{}, false, std::nullopt},
        {{"--fullscreen"}, true, std::nullopt},
        {{"--window-size", "800x600"}, false, Options::WindowSize{800, 600}},
        {{"--window-size=1x16384", "--fullscreen"}, true, Options::WindowSize{1, 16384}},
    };
    for (const Good& g : good) {
        const auto parsed = parse(g.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->fullscreen, g.fullscreen);
        // Compares presence first, so the dereferences below happen just when both sides hold a
        // size.
        ASSERT_EQ(parsed.options->windowSize.has_value(), g.size.has_value());
        if (g.size) {
            EXPECT_EQ(parsed.options->windowSize->width, g.size->width);
            EXPECT_EQ(parsed.options->windowSize->height, g.size->height);
        }
    }

    struct Bad {
        std::vector<std::string_view> args;
        const char* error;
    };
    const char* notASize = "is not WIDTHxHEIGHT with whole numbers from 1 to 16384";
    // The conflict with --headless is tested with the window option after it and before it, so it
    // cannot depend on the order of the arguments.
    const Bad bad[] = {
        {{"--window-size"}, "--window-size needs a size WIDTHxHEIGHT"},
        {{"--window-size", "--fullscreen"}, "--window-size needs a size WIDTHxHEIGHT"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--fullscreen", "--fullscreen"}, "--fullscreen is given twice"},
        {{"--headless", "--fullscreen"},
         "--fullscreen is for a window; it does not go with --headless"},
        {{"--window-size", "800x600", "--headless"}, "--window-size is for a window"},
    };
    for (const Bad& b : bad) {
        const auto parsed = parse(b.args);
        EXPECT_FALSE(parsed.options) << b.error;
        EXPECT_THAT(parsed.error, HasSubstr(b.error));
    }
    // The sizes fail for different reasons: a missing part, a zero or negative side, a third part,
    // a capital X, one above the limit (16385), a number too big for 32 bits, and a leading space.
    for (std::string_view size : {"800", "800x", "x600", "0x600", "800x0", "-800x600", "800x600x2",
                                  "800X600", "16385x600", "800x99999999999", " 800x600"}) {
        const auto parsed = parse({"--window-size", size});
        EXPECT_FALSE(parsed.options) << size;
        // The message quotes the size exactly as typed, so the leading space in the last entry
        // must show up between the quotes.
        EXPECT_THAT(parsed.error,
                    HasSubstr("--window-size: \"" + std::string(size) + "\" " + notASize));
    }
}

// A new option needs an entry here as well as in the usage text for this test to cover it.
TEST(CommandLine, UsageNamesEveryOption) {
    for (const char* option :
         {"--headless", "--fullscreen", "--window-size WxH", "--fps N", "--data-dir DIR",
          "--network", "--ads", "--script FILE", "--trace FILE", "--scene NAME", "--seed N",
          "--max-seconds S", "--monkey EVENTS", "--help", "--version"})
        EXPECT_THAT(usage(), HasSubstr(option));
}

// The count of 4 includes the program name. If it were not skipped, "glow-salon" would be refused
// as an unexpected argument, as "demo.script" is above.
TEST(CommandLine, ArgvSkipsTheProgramName) {
    const char* argv[] = {"glow-salon", "--headless", "--fps", "120"};
    const auto parsed = parseCommandLine(4, argv);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->headless);
    EXPECT_EQ(parsed.options->fps, 120);
}

}  // namespace
}  // namespace app
