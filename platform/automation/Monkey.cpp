#include "platform/automation/Monkey.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <span>
#include <thread>

#include "platform/Engine.hpp"
#include "platform/automation/SceneSearch.hpp"

namespace platform {

namespace {

// How many of the latest events the failure line names.
constexpr std::size_t lastEvents = 8;
// How long something that stayed put when dragged is left alone.
constexpr std::size_t stillForEvents = 300;

// The failure line as it stands, kept ready for the crash handler and the frame watchdog: they
// may only write bytes. The main thread fills the slot not in use and then flips to it, so a
// reader always sees a whole line.
struct ReadyLine {
    char before[256];  // "monkey: seed S, event N of M: "
    char after[2048];  // "; last events: ..."
};
ReadyLine readyLines[2];
std::atomic<int> readyLine{-1};  // -1 while no monkey plays

void copyInto(char* to, std::size_t size, const std::string& text) {
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// Async-signal-safe: write(2) and _exit only.
void writeText(const char* text) {
    std::size_t n = 0;
    while (text[n]) ++n;
    while (n > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, n);
        if (written <= 0) return;
        text += written;
        n -= static_cast<std::size_t>(written);
    }
}

[[noreturn]] void failNow(const char* what) {
    if (const int i = readyLine.load(); i >= 0) {
        writeText(readyLines[i].before);
        writeText(what);
        writeText(readyLines[i].after);
        writeText("\n");
    }
    ::_exit(MonkeyOutcome::failed);
}

std::string inSeconds(double s) {
    const long tenths = std::lround(s * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// The crash handler's own stack: a stack overflow leaves none to run it on.
alignas(16) char crashStack[64 * 1024];

extern "C" void onCrashSignal(int signal) {
    switch (signal) {
        case SIGSEGV:
            failNow("crash (SIGSEGV)");
        case SIGABRT:
            failNow("crash (SIGABRT)");
        case SIGBUS:
            failNow("crash (SIGBUS)");
        case SIGFPE:
            failNow("crash (SIGFPE)");
        default:
            failNow("crash (SIGILL)");
    }
}

// While a monkey plays: the crash handlers (on their own stack, so a stack overflow is caught
// too) and the watchdog thread that ends a run whose frame never finishes.
class CrashGuard {
  public:
    explicit CrashGuard(double frameHangSeconds) : limit_(frameHangSeconds) {
        stack_.ss_sp = crashStack;
        stack_.ss_size = sizeof crashStack;
        stack_.ss_flags = 0;
        sigaltstack(&stack_, &previousStack_);
        struct sigaction action {};
        action.sa_handler = onCrashSignal;
        action.sa_flags = SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(crashSignals); ++i)
            sigaction(crashSignals[i], &action, &previous_[i]);
        watchdog_ = std::thread([this] { watch(); });
    }
    ~CrashGuard() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        watchdog_.join();
        for (std::size_t i = 0; i < std::size(crashSignals); ++i)
            sigaction(crashSignals[i], &previous_[i], nullptr);
        sigaltstack(&previousStack_, nullptr);
    }
    CrashGuard(const CrashGuard&) = delete;
    CrashGuard& operator=(const CrashGuard&) = delete;

    void frameDone() noexcept { frames_.fetch_add(1, std::memory_order_relaxed); }

  private:
    void watch() {
        using Clock = std::chrono::steady_clock;
        const auto limit = std::chrono::duration<double>(limit_);
        const auto poll = std::min<Clock::duration>(
            std::chrono::duration_cast<Clock::duration>(limit / 4), std::chrono::seconds(1));
        std::uint64_t seen = frames_.load();
        auto since = Clock::now();
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, poll, [this] { return stop_; })) {
            const std::uint64_t now = frames_.load();
            if (now != seen) {
                seen = now;
                since = Clock::now();
            } else if (Clock::now() - since > limit) {
                const std::string what = "hang: a frame did not finish within " + inSeconds(limit_);
                failNow(what.c_str());
            }
        }
    }

    double limit_;
    stack_t stack_{}, previousStack_{};
    struct sigaction previous_[std::size(crashSignals)]{};
    std::atomic<std::uint64_t> frames_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread watchdog_;
};

std::string at(Vec2 p) {
    return "(" + std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)) + ")";
}

bool isWithin(const GameObject& object, const GameObject& root) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

// Names from the root down: how the monkey knows an object again when its scene comes back.
std::string pathOf(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* o = object.parent(); o; o = o->parent()) path = o->name() + "/" + path;
    return path;
}

float distance(Vec2 a, Vec2 b) {
    const Vec2 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

}  // namespace

Monkey::Monkey(Engine& engine, AutomationHooks hooks, MonkeySettings settings)
    : engine_(engine),
      input_(engine, std::move(hooks)),
      settings_(std::move(settings)),
      // Its own stream, so the game's use of the engine's random numbers does not shift it.
      random_(settings_.seed ^ 0x6d6f6e6b6579ULL) {}

template <class T>
const T& Monkey::pick(const std::vector<T>& list) {
    return list[static_cast<std::size_t>(below(static_cast<int>(list.size())))];
}

std::size_t Monkey::weighted(std::span<const double> weights) {
    double total = 0;
    for (double w : weights) total += w;
    double roll = static_cast<double>(between(0, static_cast<float>(total)));
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (weights[i] > 0 && (roll -= weights[i]) <= 0) return i;
    for (std::size_t i = weights.size(); i > 0; --i)
        if (weights[i - 1] > 0) return i - 1;
    return 0;
}

MonkeyOutcome Monkey::run() {
    CrashGuard guard(settings_.frameHangSeconds);
    traceSeen_ = engine_.trace().records().size();
    lastSceneChange_ = engine_.clock().realtime();
    scenesVisited_ = {engine_.scenes().activeSceneName()};
    input_.setFrameWatcher([this, &guard] {
        guard.frameDone();
        return afterFrame();
    });
    publishLine();
    // A player looks before the first touch: the scene's start-up runs first.
    input_.step();
    while (static_cast<int>(events_.size()) < settings_.events && !input_.stopped() && !failure_) {
        try {
            // The player's reaction time, then a look at what the screen offers now.
            input_.frames(below(11));
            if (input_.stopped()) break;
            play(look());
        } catch (const std::exception& e) {
            failure_ = std::string("fatal error: ") + e.what();
        }
    }
    readyLine = -1;
    input_.setFrameWatcher({});
    if (failure_) return {MonkeyOutcome::failed, line(*failure_)};
    std::string summary = "monkey: seed " + std::to_string(settings_.seed) + ": " +
                          std::to_string(events_.size()) + " events, " +
                          std::to_string(input_.framesRun()) + " frames";
    if (engine_.quitRequested()) summary += ", then the game quit";
    summary += "; scenes:";
    for (std::size_t i = 0; i < scenesVisited_.size(); ++i)
        summary += (i ? ", " : " ") + scenesVisited_[i];
    return {MonkeyOutcome::passed, summary};
}

// A hang here means the game is stuck behind something no input gets it out of (a frozen time
// scale, a panel with no way on) while the monkey keeps touching. Half an hour of real time by
// default: well over twice the longest stay measured in one scene over many 5,000-event runs
// (about 11 minutes for a whole spa treatment; the other scenes take under 4), so a slow monkey
// never counts as stuck, and at headless speed a stuck run still ends within a minute of
// wall-clock time.
bool Monkey::afterFrame() {
    const auto& records = engine_.trace().records();
    for (; traceSeen_ < records.size() && !failure_; ++traceSeen_) {
        const auto& r = records[traceSeen_];
        const std::string kind = r.value("kind", "");
        if (kind == "scene") {
            lastSceneChange_ = engine_.clock().realtime();
            const std::string name = r.value("name", "");
            if (std::find(scenesVisited_.begin(), scenesVisited_.end(), name) ==
                scenesVisited_.end())
                scenesVisited_.push_back(name);
        } else if (kind == "log" && r.value("level", "") == "error") {
            const std::string text = r.value("text", "");
            const auto& expected = settings_.expectedErrors;
            if (std::find(expected.begin(), expected.end(), text) == expected.end())
                failure_ = "unexpected error log \"" + text + "\"";
        }
    }
    const double still = engine_.clock().realtime() - lastSceneChange_;
    if (!failure_ && still > settings_.sceneHangSeconds)
        failure_ = "hang: no scene change for " + inSeconds(still) + " while playing (still in \"" +
                   engine_.scenes().activeSceneName() + "\")";
    return !failure_;
}

std::string Monkey::line(const std::string& what) const {
    std::string text = "monkey: seed " + std::to_string(settings_.seed) + ", event " +
                       std::to_string(events_.size()) + " of " + std::to_string(settings_.events) +
                       ": " + what + "; last events:";
    const std::size_t from = events_.size() > lastEvents ? events_.size() - lastEvents : 0;
    for (std::size_t i = from; i < events_.size(); ++i)
        text += (i == from ? " " : " | ") + events_[i];
    if (events_.empty()) text += " none";
    return text;
}

void Monkey::publishLine() const {
    const std::string full = line("");
    const std::size_t cut = full.find("; last events:");
    const int slot = readyLine.load() == 0 ? 1 : 0;
    copyInto(readyLines[slot].before, sizeof readyLines[slot].before, full.substr(0, cut));
    copyInto(readyLines[slot].after, sizeof readyLines[slot].after, full.substr(cut));
    readyLine = slot;
}

void Monkey::begin(std::string description) {
    events_.push_back("#" + std::to_string(events_.size() + 1) + " " + std::move(description));
    publishLine();
}

double Monkey::controlWeight(const GameObject& object) const {
    std::optional<double> weight;
    for (const auto& component : object.components())
        for (const std::string& operation : boundOperations(*component))
            for (const auto& [name, w] : settings_.operationWeights)
                if (name == operation) weight = weight ? std::min(*weight, w) : w;
    return weight.value_or(1);
}

bool Monkey::onScreen(Vec2 p) const {
    const auto& size = input_.hooks().screenSize;
    if (!size) return true;
    const Vec2 s = size();
    return p.x >= 0 && p.y >= 0 && p.x < s.x && p.y < s.y;
}

// A press lands on the control under it; one the monkey never presses must not get it by a
// touch that was aimed elsewhere.
bool Monkey::pressable(Vec2 p) const {
    const GameObject* control = controlAt(p);
    return !control || controlWeight(*control) > 0;
}

GameObject* Monkey::controlAt(Vec2 p) const {
    const AutomationHooks& hooks = input_.hooks();
    if (!hooks.uiTargetAt || !hooks.interactable) return nullptr;
    for (GameObject* o = hooks.uiTargetAt(p); o; o = o->parent())
        if (hooks.interactable(*o)) return o;
    return nullptr;
}

std::optional<Vec2> Monkey::anywhere() {
    const auto& size = input_.hooks().screenSize;
    if (!size) return std::nullopt;
    const Vec2 s = size();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const Vec2 p{between(0, s.x - 1), between(0, s.y - 1)};
        if (pressable(p)) return p;
    }
    return std::nullopt;
}

Monkey::Scene Monkey::look() const {
    const AutomationHooks& hooks = input_.hooks();
    Scene scene;
    auto visit = [&](GameObject& o) {
        if (hooks.interactable) {
            if (const auto live = hooks.interactable(o)) {
                // Only what a press at its point reaches: not one covered by a pop-up or shrunk
                // to nothing.
                const auto point = input_.screenPoint(o);
                const double weight = controlWeight(o);
                if (*live && point && weight > 0 && onScreen(*point) &&
                    (!hooks.uiTargetAt || controlAt(*point) == &o)) {
                    scene.controls.push_back({&o, *point, weight});
                    scene.controlWeight += weight;
                }
                return false;
            }
        }
        // Under a panel or a pop-up the world takes no touch.
        if (hooks.colliderPoint)
            if (const auto point = hooks.colliderPoint(o);
                point && onScreen(*point) && !(hooks.uiTargetAt && hooks.uiTargetAt(*point)))
                scene.touchables.push_back({&o, *point, 1});
        return false;
    };
    for (GameObject* root : engine_.world().roots()) visitActive(*root, visit);
    return scene;
}

// The mix of a player's touches. Controls weigh by their number and weights, so a screen of
// buttons gets pressed and a lone settings button does not swallow the play; tools get dragged
// most, since the treatment is played with them.
void Monkey::play(const Scene& scene) {
    enum Kind {
        TapControl,
        DoubleTap,
        SlideControl,
        TapTouchable,
        DragTool,
        TapAnywhere,
        DragAnywhere,
        Back,
        Wait,
        AdClose,
        AdReward,
        Network,
        Focus,
        Kinds
    };
    const AutomationHooks& hooks = input_.hooks();
    const bool adShown = hooks.adShown && hooks.adShown();
    double weights[Kinds] = {};
    weights[TapControl] = 10 * scene.controlWeight;
    weights[DoubleTap] = 2 * scene.controlWeight;
    weights[SlideControl] = 1.5 * scene.controlWeight;
    weights[TapTouchable] = scene.touchables.empty() ? 0 : 6;
    weights[DragTool] = scene.touchables.size() < 2 ? 0 : 25;
    weights[TapAnywhere] = hooks.screenSize ? 4 : 0;
    weights[DragAnywhere] = hooks.screenSize ? 2 : 0;
    weights[Back] = 1.5;
    weights[Wait] = 6;
    weights[AdClose] = !hooks.closeAd ? 0 : adShown ? 60 : 1;
    weights[AdReward] = !hooks.rewardAd ? 0 : adShown ? 30 : 0.5;
    weights[Network] = 0.5;
    weights[Focus] = hooks.setFocus ? 0.5 : 0;
    const std::size_t kind = weighted(weights);
    auto pickControl = [&]() -> const Target& {
        std::vector<double> controlWeights;
        for (const Target& t : scene.controls) controlWeights.push_back(t.weight);
        return scene.controls[weighted(controlWeights)];
    };
    switch (kind) {
        case TapControl: {
            const Target& t = pickControl();
            begin("tap " + t.object->name() + " " + at(t.point));
            input_.tap(t.point);
            return;
        }
        case DoubleTap: {
            const Target& t = pickControl();
            const int gap = below(31);
            begin("double-tap " + t.object->name() + " " + at(t.point) + " " + std::to_string(gap) +
                  " frames apart");
            if (input_.tap(t.point) && input_.frames(gap)) input_.tap(t.point);
            return;
        }
        case SlideControl: {
            const Target& t = pickControl();
            const Vec2 by{between(-400, 400), between(-60, 60)};
            begin("slide " + t.object->name() + " " + at(t.point) + " by " + at(by));
            if (input_.press(t.point) && input_.move(by, 5 + below(16))) input_.release();
            return;
        }
        case TapTouchable: {
            const Target& t = pick(scene.touchables);
            begin("tap " + t.object->name() + " " + at(t.point));
            input_.tap(t.point);
            return;
        }
        case DragTool:
            dragTool(scene);
            return;
        case TapAnywhere:
        case DragAnywhere: {
            const auto from = anywhere();
            const auto to = kind == DragAnywhere ? anywhere() : from;
            if (!from || !to) break;
            if (kind == TapAnywhere) {
                begin("tap " + at(*from));
                input_.tap(*from);
            } else {
                begin("drag " + at(*from) + " to " + at(*to));
                if (input_.press(*from) && input_.move(*to - *from, 5 + below(36)))
                    input_.release();
            }
            return;
        }
        case Back:
            begin("back");
            input_.backKey();
            return;
        case AdClose:
            begin("ad close");
            hooks.closeAd();
            input_.step();
            return;
        case AdReward:
            begin("ad reward");
            hooks.rewardAd();
            input_.step();
            return;
        case Network: {
            const bool online = !engine_.device().isInternetReachable();
            begin(online ? "online true" : "online false");
            engine_.device().setReachabilityOverride(reachabilityForOnline(online));
            input_.step();
            return;
        }
        case Focus: {
            const float away = between(0.2f, 4);
            begin("focus lost for " + inSeconds(away));
            input_.setFocus(false);
            input_.wait(away);
            input_.setFocus(true);
            return;
        }
        default:
            break;
    }
    const float pause = chance(0.1f) ? between(2, 8) : between(0.1f, 2);
    begin("wait " + inSeconds(pause));
    input_.wait(pause);
}

// A tool from its place over one to four other things a finger can touch, often scrubbing at
// each: the spa's treatment is played this way. What followed the pointer last time is likely
// the tool in play, so it is taken again more often, and what stayed put is left alone for a
// while; both are remembered by their path of names, so a scene that comes back is known. The tool
// is aimed with its first touchable child when it has one (a remover's tip, a shower's spray).
void Monkey::dragTool(const Scene& scene) {
    const auto& touchables = scene.touchables;
    const auto byPath = [&](const std::string& path) -> const Target* {
        for (const Target& t : touchables)
            if (pathOf(*t.object) == path) return &t;
        return nullptr;
    };
    // An impatient player does the same again: the same tool onto the same spot.
    if (lastDrag_ && chance(0.3f)) {
        const Target* grab = byPath(lastDrag_->first);
        const Target* target = byPath(lastDrag_->second);
        if (grab && target) {
            drag(*grab, {target});
            return;
        }
    }
    std::vector<double> weights;
    for (const Target& t : touchables) {
        const std::string path = pathOf(*t.object);
        const auto seen = std::find_if(handled_.begin(), handled_.end(),
                                       [&](const Handling& h) { return h.path == path; });
        double w = 1;
        if (seen != handled_.end() && seen->follows)
            w = seen == handled_.begin() ? 10 : 3;
        else if (seen != handled_.end() && events_.size() - seen->event < stillForEvents)
            w = 0.05;
        weights.push_back(w);
    }
    const Target& grab = touchables[weighted(weights)];
    std::vector<const Target*> targets;
    for (const Target& t : touchables)
        if (!isWithin(*t.object, *grab.object)) targets.push_back(&t);
    if (targets.empty()) {
        begin("tap " + grab.object->name() + " " + at(grab.point));
        input_.tap(grab.point);
        return;
    }
    std::vector<const Target*> stops(static_cast<std::size_t>(1 + below(4)));
    for (const Target*& stop : stops) stop = pick(targets);
    drag(grab, stops);
}

void Monkey::drag(const Target& grab, const std::vector<const Target*>& over) {
    Vec2 offset{};
    std::string via = grab.object->name();
    if (chance(0.7f))
        for (std::size_t i = 0; i < grab.object->childCount(); ++i) {
            const GameObject& child = *grab.object->child(i);
            if (!child.activeInHierarchy()) continue;
            if (const auto point = input_.hooks().colliderPoint(child)) {
                offset = *point - grab.point;
                via = child.name();
                break;
            }
        }
    struct Stop {
        const Target* target;
        int frames, scrub;
    };
    std::vector<Stop> stops;
    std::string description =
        "drag " + grab.object->name() + " " + at(grab.point) + " by " + via + " over";
    for (const Target* target : over) {
        stops.push_back({target, 6 + below(25), chance(0.35f) ? 0 : 10 + below(141)});
        description += " " + target->object->name() + " " + at(target->point) + " scrub " +
                       std::to_string(stops.back().scrub);
    }
    lastDrag_.emplace(pathOf(*grab.object), pathOf(*over.front()->object));
    const float radius = between(3, 25);
    begin(description);
    const Ref<GameObject> tool(grab.object);
    const std::string toolPath = pathOf(*grab.object);
    if (!input_.press(grab.point)) return;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const Vec2 to = stops[i].target->point - offset;
        if (!input_.move(to - input_.pointer(), stops[i].frames)) return;
        if (i == 0 && tool) {
            const auto now = input_.screenPoint(*tool);
            std::erase_if(handled_, [&](const Handling& h) { return h.path == toolPath; });
            const bool follows = now && distance(*now, grab.point) > 10;
            handled_.insert(handled_.begin(), {toolPath, follows, events_.size()});
        }
        if (!input_.scrub(stops[i].scrub, radius)) return;
    }
    input_.release();
}

}  // namespace platform
