#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/AutomationHooks.hpp"
#include "platform/automation/PlayerInput.hpp"
#include "platform/automation/Script.hpp"

namespace platform {

class Engine;
class GameObject;

// The exit status and, for 1 and 2, the one line for standard error.
struct ScriptOutcome {
    static constexpr int passed = 0, failed = 1, malformed = 2;
    int status = passed;
    std::string message;
};

// Runs a parsed script against the running engine. Pointer and key commands go through
// engine.input(), like real events. The script's leading settings (pref-set, online, ads,
// ad close/reward, mark, say) take effect before the first frame: call runSetup() before the
// first scene loads, then run(). After runSetup(), run() lets the frame in which that scene
// starts up (its Start calls) run before the first command that runs frames, so a first tap
// lands on the scene as its start-up left it, as a player's first touch would.
class ScriptDriver {
  public:
    ScriptDriver(Engine& engine, Script script, AutomationHooks hooks, std::ostream& out);

    ScriptOutcome runSetup();
    // Runs the rest of the script (the setup too, when runSetup() was not called).
    ScriptOutcome run();

  private:
    struct Check {
        bool holds = false;
        std::string seen;
    };
    using Failure = std::optional<std::string>;

    ScriptOutcome runSettings();
    ScriptOutcome runCommands();
    // The first screenshot of this script that could not be written, once all are.
    Failure finishScreenshots();
    Failure execute(const Command& c);
    Failure runWhile(const Command& c);
    Failure runUntil(const Command& c);
    [[nodiscard]] Failure fail(const Command& c, const std::string& what) const;
    Failure stoppedByQuit(const Command& c) const;

    [[nodiscard]] Check evaluate(const Condition& c) const;
    [[nodiscard]] Check evaluatePositive(const Condition& c) const;
    [[nodiscard]] GameObject* find(const Selector& s, std::string& why) const;
    [[nodiscard]] GameObject* findBound(const Selector& s) const;
    Failure pointOf(const Command& c, const Selector& s, Vec2& out) const;

    Engine& engine_;
    Script script_;
    PlayerInput input_;
    std::ostream& out_;
    std::size_t next_ = 0;
    bool setupDone_ = false;
    bool startUpPending_ = false;
    std::size_t traceMark_ = 0;
    std::int64_t commandStart_ = 0;  // input_.framesRun() when the command began
    // `while` rounds since a frame last ran: the game cannot change between frames, so a loop
    // going on this long without one would spin until its limit, deaf to --max-seconds and
    // SIGTERM.
    static constexpr int maxFramelessRounds = 100000;
    int framelessRounds_ = 0;
    std::vector<const Command*> screenshots_;  // taken and not yet known to be written
};

}  // namespace platform
