#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/AutomationHooks.hpp"
#include "platform/automation/PlayerInput.hpp"
#include "platform/device/Random.hpp"

namespace platform {

class Engine;
class GameObject;

// What the app tells the monkey about its game.
struct MonkeySettings {
    std::uint64_t seed = 1;
    int events = 1000;
    // Error-level log lines the game writes in normal play; any other one fails the run.
    std::vector<std::string> expectedErrors;
    // How often a control is picked, by an operation its bindings call: 1 when not listed, 0 for
    // never (a control that closes the app would end the play-through there). A control that
    // calls several operations takes the smallest weight.
    std::vector<std::pair<std::string, double>> operationWeights;
    // Real seconds without a scene change while the monkey keeps playing: the game is stuck.
    double sceneHangSeconds = 1800;
    // Wall-clock seconds one frame may take before the run counts as hung.
    double frameHangSeconds = 30;
};

struct MonkeyOutcome {
    static constexpr int passed = 0, failed = 4;
    int status = passed;
    // The failure line, or the summary of a run that passed.
    std::string message;
};

// Plays the running game with a seeded stream of player input: taps, double taps and slides on
// the active controls, taps on and drags between the objects a finger can touch in the world
// (a tool from its place onto a spot, scrubbing there), taps and drags anywhere, the back key,
// ad close and reward, network flips, focus loss and return, and pauses. The same seed and game
// give the same run: every choice comes from the monkey's own random source, seeded from
// `seed`, and from what the game shows; nothing comes from the clock.
//
// A run fails (status 4, one line with the seed, the event number and the last events) on an
// exception out of a frame, an error-level log line not in the expected list, or a hang: no
// scene change for sceneHangSeconds of real time, or a frame that does not finish within
// frameHangSeconds of wall-clock time. A crash signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
// SIGILL) prints the same line and ends the process with status 4 at once. One monkey plays at
// a time; run() owns the signal handlers while it plays.
class Monkey {
  public:
    Monkey(Engine& engine, AutomationHooks hooks, MonkeySettings settings);

    MonkeyOutcome run();

    // Every event played so far, as the failure line names them ("#12 tap PlayButton (960,186)").
    [[nodiscard]] const std::vector<std::string>& events() const noexcept { return events_; }

  private:
    struct Target {
        GameObject* object = nullptr;
        Vec2 point;
        double weight = 1;
    };
    struct Scene {
        std::vector<Target> controls, touchables;
        double controlWeight = 0;
    };

    void play(const Scene& scene);
    [[nodiscard]] Scene look() const;
    [[nodiscard]] double controlWeight(const GameObject& object) const;
    [[nodiscard]] bool pressable(Vec2 at) const;
    // The control a press at this point goes to, or null.
    [[nodiscard]] GameObject* controlAt(Vec2 at) const;
    [[nodiscard]] bool onScreen(Vec2 at) const;
    [[nodiscard]] std::optional<Vec2> anywhere();
    void dragTool(const Scene& scene);
    void drag(const Target& grab, const std::vector<const Target*>& over);
    void begin(std::string description);
    bool afterFrame();
    [[nodiscard]] std::string line(const std::string& what) const;
    void publishLine() const;

    [[nodiscard]] int below(int bound) { return random_.range(0, bound); }
    [[nodiscard]] float between(float min, float max) { return random_.range(min, max); }
    [[nodiscard]] bool chance(float p) { return random_.range(0.0f, 1.0f) < p; }
    template <class T>
    const T& pick(const std::vector<T>& list);
    // An index drawn with the given weights (none of them negative, one at least above 0).
    std::size_t weighted(std::span<const double> weights);

    Engine& engine_;
    PlayerInput input_;
    MonkeySettings settings_;
    Random random_;
    std::vector<std::string> events_;
    std::vector<std::string> scenesVisited_;
    // What happened when a touchable (by its path of names) was last dragged, the latest first:
    // whether it followed the pointer (a tool in play) and in which event.
    struct Handling {
        std::string path;
        bool follows = false;
        std::size_t event = 0;
    };
    std::vector<Handling> handled_;
    // The tool and the first spot of the last drag, by their paths of names.
    std::optional<std::pair<std::string, std::string>> lastDrag_;
    std::size_t traceSeen_ = 0;
    double lastSceneChange_ = 0;
    std::optional<std::string> failure_;
};

}  // namespace platform
