#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/render/DemoScene.hpp"

namespace platform::test {
namespace {

bool onPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs in the child process that the test below starts under Xvfb: the demo in a real window,
// clicked on its button by xdotool.
TEST(WindowDemoChild, ButtonReactsToARealMouseClick) {
    if (!std::getenv("GLOW_WINDOW_DEMO")) GTEST_SKIP() << "runs only inside the Xvfb test";
    TempDir dir;
    Engine engine(quietConfig(dir.path()));
    BackendOptions options;
    options.title = "Glow Demo";
    options.width = 1280;
    options.height = 720;
    options.assetDir = GLOW_ASSET_DIR;
    std::string error;
    auto backend = SdlBackend::create(engine, options, error);
    ASSERT_TRUE(backend) << error;
    ASSERT_NE(backend->window(), nullptr);
    DemoScene demo(engine.world(), *backend);

    // The button sits 300 design pixels below the centre: at 1280x720 that is 200 pixels,
    // so window point (640, 560) from the top-left.
    bool clicked = false;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; demo.clicks->count == 0; ++frame) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) break;
        backend->pollEvents();
        engine.runFrame(1.0 / 60.0);
        backend->present();
        if (frame == 10 && !clicked) {
            clicked = true;
            ASSERT_EQ(std::system("xdotool search --sync --name 'Glow Demo' mousemove --window %1 "
                                  "640 560 click 1 >/dev/null 2>&1 &"),
                      0);
        }
        SDL_Delay(10);
    }
    EXPECT_EQ(demo.clicks->count, 1);
    EXPECT_FALSE(backend->quitRequested());
}

TEST(WindowDemo, OpensInARealWindowUnderXvfbAndReactsToAClick) {
    if (!onPath("xvfb-run") || !onPath("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
    // The X, GL and D-Bus libraries behind a real window keep allocations to the end, which the
    // leak checker of sanitizer builds would report; our own code is leak-checked headless.
    const std::string command =
        "GLOW_WINDOW_DEMO=1 ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x800x24' "
        "/proc/" +
        std::to_string(::getpid()) +
        "/exe --gtest_filter=WindowDemoChild.ButtonReactsToARealMouseClick 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
}  // namespace platform::test
