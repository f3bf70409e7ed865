/*
 * Covers the log options and the guard against a trace that would overwrite its script, first on
 * the parser alone and then on the built game. The parser returns either options or an error text,
 * so a test looks at one or the other. The tests on the real game add what parsing cannot show:
 * which lines are printed, what the trace keeps, the exit status, and that a refused run leaves
 * the files alone.
 */
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/CommandLine.hpp"
#include "support/GameRun.hpp"

namespace app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// The views do not own their text, so the strings behind them must live at least until the call
// returns.
ParsedCommandLine parseLogOptions(std::vector<std::string_view> args) {
    return parseCommandLine(args);
}

TEST(LogOptions, LevelsQuietAndShortHelpAreRead) {
    struct Case {
        std::vector<std::string_view> args;
        platform::LogLevel level;
        bool help;
    };
    // Info is the level when nothing is said, and asking for help does not change it. The words
    // warn and warning mean the same level, and --quiet is another way to ask for Error.
    const Case cases[] = {
        {{}, platform::LogLevel::Info, false},
        {{"--log-level", "error"}, platform::LogLevel::Error, false},
        {{"--log-level=warn"}, platform::LogLevel::Warning, false},
        {{"--log-level", "warning"}, platform::LogLevel::Warning, false},
        {{"--log-level", "info"}, platform::LogLevel::Info, false},
        {{"--log-level", "debug"}, platform::LogLevel::Debug, false},
        {{"--quiet"}, platform::LogLevel::Error, false},
        {{"-h"}, platform::LogLevel::Info, true},
        {{"--headless", "-h"}, platform::LogLevel::Info, true},
    };
    for (const Case& c : cases) {
        // Calling front on an empty vector is undefined, so the row without arguments gets a name
        // of its own.
        SCOPED_TRACE(c.args.empty() ? "none" : std::string(c.args.front()));
        const auto parsed = parseLogOptions(c.args);
        // The test has to stop here on a parse error, because the next lines dereference the
        // options.
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->logLevel, c.level);
        EXPECT_EQ(parsed.options->help, c.help);
    }
}

TEST(LogOptions, BadOnesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    // The short and long help forms count as one option, so using both is a repeat and is reported
    // under the long name. --quiet and --log-level are refused together because both set the
    // level.
    const Case cases[] = {
        {{"--log-level", "loud"}, "--log-level: \"loud\" is not error, warn, info or debug"},
        {{"--log-level"}, "--log-level needs error, warn, info or debug"},
        {{"--quiet=yes"}, "--quiet takes no value"},
        {{"--quiet", "--log-level", "debug"}, "--quiet and --log-level do not go together"},
        {{"-h", "--help"}, "--help is given twice"},
        {{"-v"}, "unexpected argument \"-v\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const auto parsed = parseLogOptions(c.args);
        EXPECT_FALSE(parsed.options);
        EXPECT_THAT(parsed.error, HasSubstr(c.error));
    }
}

TEST(LogOptions, UsageNamesTheLogOptions) {
    for (const char* option : {"--log-level error|warn|info|debug", "--quiet", "-h, --help"}) {
        SCOPED_TRACE(option);
        EXPECT_THAT(usage(), HasSubstr(option));
    }
}

// A trace written over the script would destroy it, whatever the path looks like.
TEST(TraceAndScript, TheSameFileUnderAnyNameIsRefused) {
    // The same script is reached here through several spellings and links, and the check has to
    // recognise the file itself.
    platform::test::TempDir dir;
    const fs::path script = dir / "run.script";
    platform::test::writeFile(script, "frames 1\n");
    // The folder must exist for the path through sub/.. to lead back to the script on disk.
    fs::create_directory(dir / "sub");
    fs::create_symlink(script, dir / "link.script");
    // A hard link has its own name and nothing in its path points to the script, so tidying up
    // paths cannot reveal it; the files themselves must be compared.
    fs::create_hard_link(script, dir / "second-name.script");
    // An existing file that is not the script must be accepted, so mere existence is no reason to
    // refuse. The new.jsonl row covers a trace file that does not exist yet.
    platform::test::writeFile(dir / "other.jsonl", "");
    struct Case {
        std::string trace;
        bool refused;
    };
    const Case cases[] = {
        {script.string(), true},
        {(dir.path() / "." / "run.script").string(), true},
        {(dir.path() / "sub" / ".." / "run.script").string(), true},
        {(dir / "link.script").string(), true},
        {(dir / "second-name.script").string(), true},
        {(dir / "other.jsonl").string(), false},
        {(dir / "new.jsonl").string(), false},
        {"-", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        const std::string scriptArg = script.string();
        const auto parsed = parseLogOptions({"--trace", c.trace, "--script", scriptArg});
        EXPECT_EQ(!parsed.options, c.refused) << parsed.error;
        if (c.refused) {
            // The message quotes both paths as they were typed, not in a resolved form.
            EXPECT_EQ(parsed.error, "--trace: \"" + c.trace + "\" is the script file \"" +
                                        scriptArg + "\"; the trace would overwrite it");
        }
    }
}

// The real game: what each level prints, the refused trace, -h and the scene list.
class LogOptionsBinary : public ::testing::Test {
  protected:
    // Adds no options, so a test that starts the game for real must pass its own data folder.
    platform::test::GameRun run(std::vector<std::string> args) {
        return platform::test::runCommand(platform::test::gameCommand(GLOW_BINARY, args));
    }

    platform::test::TempDir dir_;
};

// The level filters what is printed but not what is traced. Debug lines stay out of the trace even
// when the level is debug.
TEST_F(LogOptionsBinary, EachLevelPrintsItsLinesAndTheTraceKeepsThemAll) {
    struct Case {
        std::vector<std::string> options;
        bool infoShown;
    };
    const Case cases[] = {
        {{}, true},
        {{"--log-level", "debug"}, true},
        {{"--log-level", "info"}, true},
        {{"--log-level", "warn"}, false},
        {{"--log-level", "error"}, false},
        {{"--quiet"}, false},
    };
    constexpr char packageLine[] = "Package Name IS :";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "default" : c.options.back());
        platform::test::TempDir dir;
        const platform::test::GameRun game =
            platform::test::playScript(dir, "frames 5\nsay done\n", [&] {
                std::vector<std::string> options = {"--network", "offline"};
                options.insert(options.end(), c.options.begin(), c.options.end());
                return options;
            }());
        EXPECT_EQ(game.status, 0) << game.output;
        // Output from the script's say is not a log line, so it appears even with --quiet.
        EXPECT_THAT(game.output, HasSubstr("done"));
        if (c.infoShown) {
            EXPECT_THAT(game.output, HasSubstr(std::string("[info] ") + packageLine));
        } else {
            // With info hidden, no line with the info or debug prefix may appear, whatever its
            // text.
            EXPECT_THAT(game.output, Not(HasSubstr("[info]")));
            EXPECT_THAT(game.output, Not(HasSubstr("[debug]")));
        }
        // The trace is the same at every level: scripts wait on these lines.
        EXPECT_THAT(game.trace,
                    HasSubstr(std::string("\"level\":\"info\",\"text\":\"") + packageLine));
        EXPECT_THAT(game.trace, Not(HasSubstr("\"level\":\"debug\"")));
    }
}

// The trace path is a link to the script, so opening it for writing would empty the script.
// Reading the script afterwards shows that the refusal comes before that.
TEST_F(LogOptionsBinary, ATraceOverTheScriptIsRefusedAndTheScriptKept) {
    const fs::path script = dir_ / "run.script";
    platform::test::writeFile(script, "frames 1\n");
    fs::create_symlink(script, dir_ / "trace.jsonl");
    const platform::test::GameRun game =
        run({"--headless", "--data-dir", (dir_ / "data").string(), "--script", script.string(),
             "--trace", (dir_ / "trace.jsonl").string()});
    EXPECT_EQ(game.status, 2);
    EXPECT_THAT(game.output, HasSubstr("the trace would overwrite it"));
    EXPECT_EQ(platform::test::readFile(script), "frames 1\n");
}

TEST_F(LogOptionsBinary, ShortHelpIsTheHelp) {
    const platform::test::GameRun shortHelp = run({"-h"});
    EXPECT_EQ(shortHelp.status, 0);
    // The whole output is compared, so a log line printed beside the help would fail this.
    EXPECT_EQ(shortHelp.output, usage());
}

TEST_F(LogOptionsBinary, AnUnknownSceneListsTheScenesOfTheBuildList) {
    const auto build = nlohmann::json::parse(
        platform::test::readFile(fs::path(GLOW_ASSET_DIR) / "scenes" / "build.json"));
    // The expected list is built from the same build.json the game ships with, so adding a scene
    // needs no change here. Two scenes A and B give "A", "B", since the first name gets just an
    // opening quote and later ones a comma before it.
    std::string names;
    for (const auto& scene : build["scenes"])
        names += (names.empty() ? "\"" : ", \"") + scene["name"].get<std::string>() + "\"";
    // --quiet is given to show that it does not hide the message about the bad option.
    const platform::test::GameRun game =
        run({"--headless", "--data-dir", (dir_ / "data").string(), "--scene", "spa", "--quiet"});
    EXPECT_EQ(game.status, 2);
    EXPECT_THAT(
        game.output,
        HasSubstr("--scene: no scene \"spa\" in the build list; its scenes are " + names + "\n"));
}

}  // namespace
}  // namespace app
