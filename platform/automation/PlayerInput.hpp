#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/automation/AutomationHooks.hpp"

namespace platform {

class Engine;
class GameObject;

// The player's hands, shared by the script driver and the monkey: runs frames through the hooks
// and puts pointer, back key and focus changes into engine input the way real events arrive.
// Every call that runs frames returns false once the game has asked to quit (no more frames
// run) or the frame watcher has said stop.
class PlayerInput {
  public:
    PlayerInput(Engine& engine, AutomationHooks hooks);

    [[nodiscard]] const AutomationHooks& hooks() const noexcept { return hooks_; }
    // Told after every frame; returning false stops the calls that run frames.
    void setFrameWatcher(std::function<bool()> watcher) { watcher_ = std::move(watcher); }

    // One frame.
    bool step();
    bool frames(int count);
    // Frames until `seconds` of real time have passed.
    bool wait(double seconds);
    // Pressed in one frame, released in the next.
    bool tap(Vec2 at);
    // Pressed and held (one frame runs).
    bool press(Vec2 at);
    // The pointer moves by `vector` in a straight line over `frames` frames.
    bool move(Vec2 vector, int frames);
    // Back and forth around where the pointer is, `radius` pixels each way, never the same place
    // twice in a row.
    bool scrub(int frames, float radius);
    bool release();
    // Held for one frame.
    bool backKey();
    // False when the app wires no focus changes.
    bool setFocus(bool focused);

    // Whether `seconds` of real time have passed since the real time `start`.
    [[nodiscard]] bool passed(double start, double seconds) const;

    [[nodiscard]] Vec2 pointer() const noexcept { return pointer_; }
    [[nodiscard]] std::int64_t framesRun() const noexcept { return framesRun_; }
    [[nodiscard]] bool stopped() const;

    // Where a touch on the object lands: its UI rectangle, collider or sprite centre, else its
    // position through the world-to-screen mapping; nothing without any of them.
    [[nodiscard]] std::optional<Vec2> screenPoint(const GameObject& object) const;

  private:
    Engine& engine_;
    AutomationHooks hooks_;
    std::function<bool()> watcher_;
    Vec2 pointer_;
    std::int64_t framesRun_ = 0;
    bool watcherStopped_ = false;
};

}  // namespace platform
