#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/automation/Script.hpp"
#include "platform/scene/Math.hpp"

namespace platform {

class Engine;
class GameObject;

// What the driver needs from the rest of the game; app/ wires them. Only runFrame is required:
// without the others, the commands and conditions that need them fail or read false with a
// message saying what is missing.
struct AutomationHooks {
    // Runs exactly one frame the way the app's loop does (headless or windowed), so the same
    // driver serves both.
    std::function<void()> runFrame;
    // The screen point (pixels, origin bottom-left) of an object's UI rectangle, collider or
    // sprite centre, in that order; nothing when it has none of them.
    std::function<std::optional<Vec2>(const GameObject&)> screenPoint;
    // Where a world position appears on screen: the fallback for objects without a point above.
    std::function<Vec2(Vec3)> worldToScreen;
    // Writes the current frame as PNG; false with `error` saying why.
    std::function<bool(const std::filesystem::path&, std::string& error)> screenshot;
    std::function<void(AdBehaviour)> setAds;
    // Close the ad shown now / pay out the shown rewarded ad and close it; no-ops without an ad.
    std::function<void()> closeAd;
    std::function<void()> rewardAd;
    // Whether the object's button or slider is interactable; nothing without either.
    std::function<std::optional<bool>(const GameObject&)> interactable;
    // What the object's text widget shows; nothing without one.
    std::function<std::optional<std::string>(const GameObject&)> text;
};

// The exit status and, for 1 and 2, the one line for standard error.
struct ScriptOutcome {
    static constexpr int passed = 0, failed = 1, malformed = 2;
    int status = passed;
    std::string message;
};

// Runs a parsed script against the running engine. Pointer and key commands go through
// engine.input(), like real events. The script's leading settings (pref-set, online, ads,
// ad close/reward, mark, say) take effect before the first frame: call runSetup() before the
// first scene loads, then run().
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

    Failure execute(const Command& c);
    Failure runWhile(const Command& c);
    Failure runUntil(const Command& c);
    Failure runMove(const Command& c, Vec2 vector, int frames);
    [[nodiscard]] Failure fail(const Command& c, const std::string& what) const;
    // One frame; false once the game has asked to quit (no more frames run).
    bool step();
    Failure stoppedByQuit(const Command& c) const;

    [[nodiscard]] Check evaluate(const Condition& c) const;
    [[nodiscard]] Check evaluatePositive(const Condition& c) const;
    [[nodiscard]] GameObject* find(const Selector& s, std::string& why) const;
    [[nodiscard]] GameObject* findBound(const Selector& s) const;
    Failure pointOf(const Command& c, const Selector& s, Vec2& out) const;

    Engine& engine_;
    Script script_;
    AutomationHooks hooks_;
    std::ostream& out_;
    std::size_t next_ = 0;
    bool setupDone_ = false;
    std::size_t traceMark_ = 0;
    Vec2 pointer_;
    int commandFrames_ = 0;
};

}  // namespace platform
