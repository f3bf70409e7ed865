// The real game's frames, scene by scene, beside the floor (sdl_floor): each workload of
// bench/workloads runs the game headless at 1920 x 1080 in a child process of its own, every
// frame drawn on the software renderer, and reports logic and draw per frame, the frames that
// enter a scene, start-up to the first frame and to the first drawn frame, and peak memory.
//
//   frame_harness [--json FILE] [--floor-frames N]
//
// Prints a table and writes every figure as JSON to FILE (scripts/perf turns it into
// docs/PERFORMANCE.md). Workloads share one fresh data folder and run in order, so every run
// after the first is a second start.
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
};

// In order: the first run makes the data folder, so the second menu run is a second start.
// The loading run goes on into the spa and the makeover run into the dress-up scene, so those
// scenes' entry frames are measured.
constexpr Workload workloads[] = {
    {"menu, first start", "1. Main Menu Scene", "", "bench/workloads/menu.script"},
    {"menu", "1. Main Menu Scene", "", "bench/workloads/menu.script"},
    {"loading screen", "LoadingScene", "", "bench/workloads/loading.script"},
    {"spa", "2. Spa Scene", "2. Spa Scene", "bench/workloads/spa.script"},
    {"makeover", "3. Makeover Scene", "3. Makeover Scene", "bench/workloads/makeover.script"},
    {"dress-up", "4. DressUp Scene", "4. DressUp Scene", "bench/workloads/dressup.script"},
    {"spa play-through", "", "2. Spa Scene", "scripts/spa.script"},
};

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Times every frame of a child run. The workload's `say` lines steer it: the driver prints them
// to standard output, which the child reads here. `say measure` starts the measured frames;
// `say pause` ends them and stops drawing (the way on to the next scene goes fast), until the
// next `say measure`. The first frame and every frame that enters a scene are always drawn.
// Frames of the play-through are never drawn.
class FrameTimer final : public app::FrameObserver {
  public:
    FrameTimer(Clock::time_point spawned, std::string scene)
        : spawned_(spawned),
          scene_(std::move(scene)),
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

    json result(int status) {
        result_["status"] = status;
        result_["frames"] = frames_;
        result_["logicMs"] = logic_;
        result_["drawMs"] = draws_;
        result_["lastFrameMs"] = msBetween(spawned_, lastFrame_);
        if (!result_.contains("entries")) result_["entries"] = json::array();
        return result_;
    }

  private:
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

    Clock::time_point spawned_, start_, lastFrame_;
    std::string scene_;
    std::ostringstream said_;
    std::size_t read_ = 0;
    bool measuring_ = false, paused_, drewLast_ = false;
    std::streambuf* stdout_;
    std::string lastScene_;
    long frames_ = 0;
    double worst_ = 0;
    std::vector<double> logic_, draws_;
    json result_ = json::object();
};

int runChild(const Workload& w, const fs::path& script, const fs::path& dataDir,
             Clock::time_point spawned, const fs::path& out) {
    app::Options options;
    options.headless = true;
    options.dataDir = dataDir;
    options.online = true;
    options.script = script;
    if (*w.start) options.scene = w.start;
    FrameTimer timer(spawned, w.scene);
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

int runParent(const fs::path& self, const fs::path& source, const std::optional<fs::path>& jsonOut,
              int floorFrames) {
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
    if (jsonOut) std::ofstream(*jsonOut) << report.dump(1) << '\n';
    fs::remove_all(work);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = Clock::now();
    std::optional<std::size_t> child;
    std::optional<fs::path> jsonOut, dataDir, out;
    fs::path source = GLOW_SOURCE_DIR;
    Clock::time_point spawned = started;
    int floorFrames = 300;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
        return runChild(workloads[*child], source / workloads[*child].script, *dataDir, spawned,
                        *out);
    }
    char* base = SDL_GetBasePath();
    const fs::path self = fs::path(base ? base : "./") / "frame_harness";
    SDL_free(base);
    return runParent(self, source, jsonOut, floorFrames);
}
