/*
 * Checks that the game refuses to start in a window when there is no display to show it, and that
 * headless play still works there. Each run gets its environment from an env command in front of
 * the game's command line, so the test process keeps its own.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "support/GameRun.hpp"

namespace platform::test {
namespace {

using ::testing::HasSubstr;

// Runs the built game with this environment prefix (an `env` command line) and options.
GameRun noDisplayRun(const TempDir& dir, const std::string& environment,
                     std::vector<std::string> options) {
    // The data folder lies in the caller's temporary folder, which has to outlive the run.
    options.insert(options.end(), {"--data-dir", (dir / "data").string(), "--network", "offline"});
    return runCommand(environment + " " + gameCommand(GLOW_BINARY, options));
}

TEST(NoDisplay, AWindowWhereNoneCanShowIsRefusedAndHeadlessIsNamed) {
    struct Case {
        const char* environment;
        const char* message;
    };
    // Without the refusal each would play unseen until --max-seconds and end with status 0.
    const Case cases[] = {
        {"env SDL_VIDEODRIVER=offscreen",
         "glow-salon: no display reachable (SDL video driver \"offscreen\"); run with --headless "
         "to play without a window\n"},
        {"env SDL_VIDEODRIVER=dummy", "no display reachable (SDL video driver \"dummy\")"},
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "no display reachable ("},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const GameRun run = noDisplayRun(dir, c.environment, {"--max-seconds", "5"});
        // Status 2 tells the refusal apart from a run that was ended by its five-second limit.
        EXPECT_EQ(run.status, 2) << c.environment << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.message)) << c.environment;
        EXPECT_THAT(run.output, HasSubstr("; run with --headless to play without a window"))
            << c.environment;
    }

    TempDir dir;
    // The same kind of environment with --headless added must play to its limit, which shows that
    // the refusal depends on wanting a window.
    const GameRun headless =
        noDisplayRun(dir, "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen",
                     {"--headless", "--max-seconds", "0.5"});
    EXPECT_EQ(headless.status, 0) << headless.output;
    EXPECT_THAT(headless.output, ::testing::Not(HasSubstr("no display reachable")));
}

}  // namespace
}  // namespace platform::test
