// The real game's frames, scene by scene, beside the floor (sdl_floor): each workload of
// bench/workloads runs the game headless at 1920 x 1080 in a child process of its own, every
// frame drawn on the software renderer, and reports logic and draw per frame, the frames that
// enter a scene, start-up to the first frame and to the first drawn frame, and peak memory.
//
//   frame_harness [--json FILE] [--floor-frames N] [--no-window]
//
// Prints a table and writes every figure as JSON to FILE (scripts/perf turns it into
// docs/PERFORMANCE.md). Workloads share one fresh data folder and run in order, so every run
// after the first is a second start. Then, unless --no-window, each scene's workload plays
// again in a real window on the X display of $DISPLAY (SDL's software renderer, in real time),
// at the game's own window size and at 1920 x 1080.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.hpp"
#include "platform/Engine.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/sdl/SdlBackend.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

struct Workload {
    const char* name;
    // The scene whose frames are measured; empty for a play-through, which is not drawn.
    const char* scene;
    // --scene: the scene opened first (empty: the build list's first, the main menu).
    const char* start;
    // In bench/workloads, or relative to the source folder.
    const char* script;
    // Also played in a window (each scene once; the menu's first start is headless only).
    bool windowed;
};

// In order: the first run makes the data folder, so the second menu run is a second start.
// The loading run goes on into the spa and the makeover run into the dress-up scene, so those
// scenes' entry frames are measured.
constexpr Workload workloads[] = {
    {"menu, first start", "1. Main Menu Scene", "", "bench/workloads/menu.script", false},
    {"menu", "1. Main Menu Scene", "", "bench/workloads/menu.script", true},
    {"loading screen", "LoadingScene", "", "bench/workloads/loading.script", true},
    {"spa", "2. Spa Scene", "2. Spa Scene", "bench/workloads/spa.script", true},
    {"makeover", "3. Makeover Scene", "3. Makeover Scene", "bench/workloads/makeover.script", true},
    {"dress-up", "4. DressUp Scene", "4. DressUp Scene", "bench/workloads/dressup.script", true},
    {"spa play-through", "", "2. Spa Scene", "scripts/spa.script", false},
};

// The window sizes of the windowed runs: the game's own (no --window-size) and full HD.
struct WindowSize {
    const char* name;
    int width, height;  // 0 for the game's own size
};
constexpr WindowSize windowSizes[] = {{"default", 0, 0}, {"1920x1080", 1920, 1080}};

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Times every frame of a child run. The workload's `say` lines steer it: the driver prints them
// to standard output, which the child reads here. `say measure` starts the measured frames;
// `say pause` ends them and stops drawing (the way on to the next scene goes fast), until the
// next `say measure`. The first frame and every frame that enters a scene are always drawn.
// Frames of the play-through are never drawn. Windowed, the game draws and paces every frame
// itself: each measured frame's time from its start to its present (step, draw and present,
// the wait for its slot apart) and the time between its present and the one before.
class FrameTimer final : public app::FrameObserver {
  public:
    FrameTimer(Clock::time_point spawned, std::string scene, bool windowed)
        : spawned_(spawned),
          scene_(std::move(scene)),
          windowed_(windowed),
          paused_(scene_.empty()),
          stdout_(std::cout.rdbuf(said_.rdbuf())) {}
    ~FrameTimer() override { std::cout.rdbuf(stdout_); }
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    void frameStarting() override {
        readSaid();
        start_ = Clock::now();
    }

    void frameRan(platform::Engine& engine, platform::SdlBackend& backend) override {
        const auto ran = Clock::now();
        const double logic = msBetween(start_, ran);
        const std::string& scene = engine.scenes().activeSceneName();
        const bool entered = frames_ > 0 && scene != lastScene_;
        if (windowed_) {
            if (frames_ == 0) noteOutput(backend);
            // Counted once the frame is shown.
            countShown_ = measuring_ && !entered && scene == scene_;
            ran_ = ran;
            lastScene_ = scene;
            ++frames_;
            return;
        }
        const bool drawn = !scene_.empty() && (frames_ == 0 || entered || !paused_);
        double draw = 0;
        if (drawn) {
            backend.renderer().drawFrame();
            draw = msBetween(ran, Clock::now());
        }
        // The first draw after undrawn frames makes up for them (rasters of art that changed
        // size meanwhile): no frame of a real run, so it counts nowhere.
        const bool catchUp = drawn && frames_ > 0 && !entered && !drewLast_;
        drewLast_ = drawn;
        if (frames_ == 0) {
            result_["firstFrameMs"] = msBetween(spawned_, ran);
            result_["firstDrawnMs"] = msBetween(spawned_, Clock::now());
        } else if (!catchUp && logic + draw > worst_) {
            worst_ = logic + draw;
            result_["worstAfterFirst"] = {{"ms", worst_}, {"frame", frames_}, {"scene", scene}};
        }
        if (entered)
            result_["entries"].push_back({{"scene", scene}, {"logicMs", logic}, {"drawMs", draw}});
        if (measuring_ && !entered && !catchUp && scene == scene_) {
            logic_.push_back(logic);
            draws_.push_back(draw);
        }
        lastScene_ = scene;
        ++frames_;
        lastFrame_ = Clock::now();
    }

    void framePresented(double waitedSeconds) override {
        if (!windowed_) return;
        const auto shown = Clock::now();
        if (countShown_ && frames_ > 1) {
            const double waited = waitedSeconds * 1000;
            work_.push_back(msBetween(start_, shown) - waited);
            presents_.push_back(msBetween(ran_, shown) - waited);
            intervals_.push_back(msBetween(lastShown_, shown));
        }
        lastShown_ = lastFrame_ = shown;
    }

    json result(int status) {
        result_["status"] = status;
        result_["frames"] = frames_;
        result_["logicMs"] = logic_;
        result_["drawMs"] = draws_;
        result_["frameMs"] = work_;
        result_["intervalMs"] = intervals_;
        result_["presentMs"] = presents_;
        result_["lastFrameMs"] = msBetween(spawned_, lastFrame_);
        if (!result_.contains("entries")) result_["entries"] = json::array();
        return result_;
    }

  private:
    // Which of SDL's renderers draws the window, at what size: the run's figures are only the
    // software renderer's at the size asked for if that is what it got.
    void noteOutput(platform::SdlBackend& backend) {
        SDL_RendererInfo info{};
        int w = 0, h = 0;
        SDL_Renderer* sdl = backend.renderer().sdl();
        if (SDL_GetRendererInfo(sdl, &info) == 0) result_["renderer"] = info.name;
        if (SDL_GetRendererOutputSize(sdl, &w, &h) == 0) result_["output"] = {w, h};
    }

    void readSaid() {
        const std::string text = said_.str();
        for (std::size_t end; (end = text.find('\n', read_)) != std::string::npos;
             read_ = end + 1) {
            const std::string_view line(text.data() + read_, end - read_);
            if (line == "measure" || line == "pause") {
                measuring_ = line == "measure";
                paused_ = !measuring_;
            }
        }
    }

    Clock::time_point spawned_, start_, ran_, lastFrame_, lastShown_;
    std::string scene_;
    bool windowed_;
    std::ostringstream said_;
    std::size_t read_ = 0;
    bool measuring_ = false, paused_, drewLast_ = false, countShown_ = false;
    std::streambuf* stdout_;
    std::string lastScene_;
    long frames_ = 0;
    double worst_ = 0;
    std::vector<double> logic_, draws_, work_, intervals_, presents_;
    json result_ = json::object();
};

int runChild(const Workload& w, const fs::path& script, const fs::path& dataDir,
             Clock::time_point spawned, const fs::path& out, const WindowSize* window) {
    app::Options options;
    options.headless = window == nullptr;
    options.dataDir = dataDir;
    options.online = true;
    options.script = script;
    if (*w.start) options.scene = w.start;
    if (window) {
        // SDL's software renderer, as on a machine without a graphics driver.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        if (window->width > 0) options.windowSize = {{window->width, window->height}};
    }
    FrameTimer timer(spawned, w.scene, window != nullptr);
    const int status = app::runGame(options, &timer);
    std::ofstream(out) << timer.result(status).dump() << '\n';
    return status;
}

struct Child {
    json result;
    double wallMs = 0;
    long maxRssKb = 0;
};

// Runs `args` as a child process, its output to `log`, and reads the JSON it writes to `out`.
std::optional<Child> spawnChild(std::vector<std::string> args, const fs::path& out,
                                const fs::path& log) {
    const auto spawned = Clock::now();
    args.push_back("--spawned-at");
    args.push_back(std::to_string(
        std::chrono::duration_cast<std::chrono::nanoseconds>(spawned.time_since_epoch()).count()));
    args.push_back("--out");
    args.push_back(out.string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        std::fprintf(stderr, "frame_harness: cannot run %s: %s\n", argv[0],
                     std::strerror(spawnError));
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
    Child child;
    child.wallMs = msBetween(spawned, Clock::now());
    child.maxRssKb = usage.ru_maxrss;
    std::ifstream in(out);
    child.result = json::parse(in, nullptr, false);
    if (!WIFEXITED(status) || child.result.is_discarded()) {
        std::ifstream text(log);
        std::fprintf(stderr, "frame_harness: %s failed; its output:\n%s\n", args[0].c_str(),
                     std::string(std::istreambuf_iterator<char>(text), {}).c_str());
        return std::nullopt;
    }
    return child;
}

json stats(std::vector<double> v) {
    if (v.empty()) return nullptr;
    std::sort(v.begin(), v.end());
    const auto rank = [&v](double q) {
        return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
    };
    return {{"median", rank(0.5)}, {"p99", rank(0.99)}, {"max", v.back()}, {"frames", v.size()}};
}

std::string cell(const json& s, const char* key, double floor) {
    if (s.is_null() || !s.contains(key)) return "-";
    const double v = s[key].get<double>();
    char text[64];
    if (floor > 0)
        std::snprintf(text, sizeof text, "%.2f (%.1fx)", v, v / floor);
    else
        std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// Windowed, a workload plays until its measured part ends: what follows its first `say pause`
// after a `say measure` only leads on to the next scene, which would take real time.
std::string measuredPart(const fs::path& script) {
    std::ifstream in(script);
    std::string text, line;
    bool measured = false;
    while (std::getline(in, line)) {
        if (line == "say measure")
            measured = true;
        else if (measured && line == "say pause")
            break;
        text += line + '\n';
    }
    return text;
}

// Each scene's workload in a real window on SDL's software renderer, at every size of
// windowSizes, in real time: the frames per second shown over the measured part and the time of
// each of its frames. Nothing when a run fails; {"why": ...} when no window can be opened.
std::optional<json> runWindowed(const fs::path& self, const fs::path& source,
                                const fs::path& work) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return json{{"why", "no X server"}};
    json rows = json::array();
    for (const WindowSize& size : windowSizes) {
        for (std::size_t i = 0; i < std::size(workloads); ++i) {
            const Workload& w = workloads[i];
            if (!w.windowed) continue;
            const std::string tag = "window-" + std::string(size.name) + "-" + std::to_string(i);
            const fs::path script = work / (tag + ".script");
            std::ofstream(script) << measuredPart(source / w.script);
            const auto child = spawnChild({self.string(), "--child", std::to_string(i), "--window",
                                           size.name, "--script", script.string(), "--data-dir",
                                           (work / "data").string(), "--source", source.string()},
                                          work / (tag + ".json"), work / (tag + ".log"));
            if (!child) return std::nullopt;
            const json& r = child->result;
            // The game refuses a window where it reaches no display, before any frame.
            if (r["status"] == app::badCommandLineStatus && r["frames"] == 0)
                return json{{"why", "no X server"}};
            if (r["status"] != 0 || r["frameMs"].empty() || r.value("renderer", "") != "software") {
                std::fprintf(stderr,
                             "frame_harness: windowed workload \"%s\" (%s) ended with status %d, "
                             "%zu measured frames on renderer \"%s\"; see %s\n",
                             w.name, size.name, r["status"].get<int>(), r["frameMs"].size(),
                             r.value("renderer", "").c_str(), (work / (tag + ".log")).c_str());
                return std::nullopt;
            }
            const auto intervals = r["intervalMs"].get<std::vector<double>>();
            double shownMs = 0;
            for (double ms : intervals) shownMs += ms;
            json row = {{"name", w.name},
                        {"scene", w.scene},
                        {"window", size.name},
                        {"output", r["output"]},
                        {"fps", double(intervals.size()) * 1000 / shownMs},
                        {"seconds", shownMs / 1000},
                        {"frame", stats(r["frameMs"].get<std::vector<double>>())},
                        {"between", stats(intervals)},
                        {"present", stats(r["presentMs"].get<std::vector<double>>())}};
            const std::string output = std::to_string(r["output"][0].get<int>()) + "x" +
                                       std::to_string(r["output"][1].get<int>());
            if (rows.empty())
                std::printf(
                    "\nwindowed, software renderer, X display %s\n%-10s %-18s %10s %8s %16s "
                    "%16s %16s %16s\n",
                    display, "window", "scene", "output", "fps", "frame median", "frame p99",
                    "frame max", "between p99");
            std::printf("%-10s %-18s %10s %8.1f %16s %16s %16s %16s\n", size.name, w.name,
                        output.c_str(), row["fps"].get<double>(),
                        cell(row["frame"], "median", 0).c_str(),
                        cell(row["frame"], "p99", 0).c_str(), cell(row["frame"], "max", 0).c_str(),
                        cell(row["between"], "p99", 0).c_str());
            rows.push_back(row);
        }
    }
    return json{{"display", display}, {"runs", rows}};
}

int runParent(const fs::path& self, const fs::path& source, const std::optional<fs::path>& jsonOut,
              int floorFrames, bool windowed) {
    const fs::path work =
        fs::temp_directory_path() / ("glow-frame-harness-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "data");

    const auto floor = spawnChild(
        {(self.parent_path() / "sdl_floor").string(), "--frames", std::to_string(floorFrames)},
        work / "floor.json", work / "floor.log");
    if (!floor) return 1;
    json report;
    const json floorDraw = stats(floor->result["drawMs"].get<std::vector<double>>());
    report["floor"] = {{"draw", floorDraw},
                       {"startUpMs", floor->result["startUpMs"]},
                       {"firstFrameMs", floor->result["firstFrameMs"]},
                       {"maxRssKb", floor->maxRssKb}};
    const double floorBlit = floorDraw["median"].get<double>();
    const double floorFirst = floor->result["firstFrameMs"].get<double>();
    const double floorRss = double(floor->maxRssKb);

    std::printf("%-18s %16s %16s %16s %16s %16s %12s %12s %12s\n", "scene", "logic median",
                "logic p99", "draw median", "draw p99", "draw max", "first frame", "first drawn",
                "peak MB");
    std::printf("%-18s %16s %16s %16s %16s %16s %12.0f %12.0f %12.1f\n", "floor", "-", "-",
                cell(floorDraw, "median", 0).c_str(), cell(floorDraw, "p99", 0).c_str(),
                cell(floorDraw, "max", 0).c_str(), floorFirst, floorFirst, floorRss / 1024);

    json rows = json::array();
    json entries = json::object();
    for (std::size_t i = 0; i < std::size(workloads); ++i) {
        const Workload& w = workloads[i];
        const auto child = spawnChild({self.string(), "--child", std::to_string(i), "--data-dir",
                                       (work / "data").string(), "--source", source.string()},
                                      work / ("run-" + std::to_string(i) + ".json"),
                                      work / ("run-" + std::to_string(i) + ".log"));
        if (!child) return 1;
        const json& r = child->result;
        if (r["status"] != 0) {
            std::fprintf(stderr, "frame_harness: workload \"%s\" ended with status %d; see %s\n",
                         w.name, r["status"].get<int>(),
                         (work / ("run-" + std::to_string(i) + ".log")).c_str());
            return 1;
        }
        if (*w.scene && r["logicMs"].empty()) {
            std::fprintf(stderr,
                         "frame_harness: workload \"%s\" measured no frame of \"%s\": its script "
                         "%s says no `measure` while that scene runs\n",
                         w.name, w.scene, w.script);
            return 1;
        }
        // A play-through draws nothing, so its entry frames are no measure of one.
        for (const json& e : *w.scene ? r["entries"] : json::array()) {
            const std::string scene = e["scene"];
            const double ms = e["logicMs"].get<double>() + e["drawMs"].get<double>();
            if (!entries.contains(scene) || entries[scene]["ms"].get<double>() < ms)
                entries[scene] = {{"ms", ms},
                                  {"logicMs", e["logicMs"]},
                                  {"drawMs", e["drawMs"]},
                                  {"from", w.name}};
        }
        json row = {{"name", w.name},
                    {"scene", w.scene},
                    {"frames", r["frames"]},
                    {"firstFrameMs", r["firstFrameMs"]},
                    {"firstDrawnMs", r["firstDrawnMs"]},
                    {"wallMs", child->wallMs},
                    {"exitMs", child->wallMs - r["lastFrameMs"].get<double>()},
                    {"maxRssKb", child->maxRssKb}};
        if (r.contains("worstAfterFirst")) row["worstAfterFirst"] = r["worstAfterFirst"];
        if (*w.scene) {
            row["logic"] = stats(r["logicMs"].get<std::vector<double>>());
            row["draw"] = stats(r["drawMs"].get<std::vector<double>>());
            std::printf(
                "%-18s %16s %16s %16s %16s %16s %12.0f %12.0f %12.1f\n", w.name,
                cell(row["logic"], "median", 0).c_str(), cell(row["logic"], "p99", 0).c_str(),
                cell(row["draw"], "median", floorBlit).c_str(),
                cell(row["draw"], "p99", floorBlit).c_str(),
                cell(row["draw"], "max", floorBlit).c_str(), r["firstFrameMs"].get<double>(),
                r["firstDrawnMs"].get<double>(), double(child->maxRssKb) / 1024);
        } else {
            // Headless frames step 1/60 s of game time each.
            row["gameSeconds"] = r["frames"].get<double>() / app::Options::defaultFps;
            row["realTimeFactor"] = row["gameSeconds"].get<double>() * 1000 / child->wallMs;
            std::printf("%-18s %.1f s of game in %.2f s: %.0fx real time\n", w.name,
                        row["gameSeconds"].get<double>(), child->wallMs / 1000,
                        row["realTimeFactor"].get<double>());
        }
        rows.push_back(row);
    }
    for (auto& [scene, e] : entries.items())
        std::printf("entering %-18s %8.1f ms (logic %.1f, draw %.1f; %s run)\n", scene.c_str(),
                    e["ms"].get<double>(), e["logicMs"].get<double>(), e["drawMs"].get<double>(),
                    e["from"].get<std::string>().c_str());
    std::printf("floor: blit %.2f ms, first frame %.0f ms, peak %.1f MB\n", floorBlit, floorFirst,
                floorRss / 1024);
    report["workloads"] = rows;
    report["entries"] = entries;
    if (windowed) {
        const auto runs = runWindowed(self, source, work);
        if (!runs) return 1;
        report["windowed"] = *runs;
        if (runs->contains("why"))
            std::printf("windowed: not measured (%s)\n", (*runs)["why"].get<std::string>().c_str());
    }
    if (jsonOut) std::ofstream(*jsonOut) << report.dump(1) << '\n';
    fs::remove_all(work);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = Clock::now();
    std::optional<std::size_t> child;
    std::optional<fs::path> jsonOut, dataDir, out;
    std::optional<fs::path> script;
    const WindowSize* window = nullptr;
    fs::path source = GLOW_SOURCE_DIR;
    Clock::time_point spawned = started;
    int floorFrames = 300;
    bool windowed = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-window") {
            windowed = false;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "frame_harness: %s needs a value\n", arg.c_str());
            return 2;
        }
        const std::string value = argv[++i];
        if (arg == "--json") {
            jsonOut = value;
        } else if (arg == "--floor-frames") {
            floorFrames = std::max(1, std::atoi(value.c_str()));
        } else if (arg == "--source") {
            source = value;
        } else if (arg == "--child") {
            child = std::size_t(std::strtoul(value.c_str(), nullptr, 10));
        } else if (arg == "--data-dir") {
            dataDir = value;
        } else if (arg == "--out") {
            out = value;
        } else if (arg == "--script") {
            script = value;
        } else if (arg == "--window") {
            const auto* found =
                std::find_if(std::begin(windowSizes), std::end(windowSizes),
                             [&value](const WindowSize& s) { return value == s.name; });
            if (found == std::end(windowSizes)) {
                std::fprintf(stderr, "frame_harness: unknown window size %s\n", value.c_str());
                return 2;
            }
            window = found;
        } else if (arg == "--spawned-at") {
            spawned = Clock::time_point(std::chrono::nanoseconds(std::stoll(value)));
        } else {
            std::fprintf(stderr, "frame_harness: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (child) {
        if (*child >= std::size(workloads) || !dataDir || !out) {
            std::fprintf(stderr, "frame_harness: --child needs a workload, --data-dir and --out\n");
            return 2;
        }
        return runChild(workloads[*child], script.value_or(source / workloads[*child].script),
                        *dataDir, spawned, *out, window);
    }
    char* base = SDL_GetBasePath();
    const fs::path self = fs::path(base ? base : "./") / "frame_harness";
    SDL_free(base);
    return runParent(self, source, jsonOut, floorFrames, windowed);
}
