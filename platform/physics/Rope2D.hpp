#pragma once

#include <cstddef>
#include <vector>

#include "platform/scene/Math.hpp"
#include "platform/scene/Object.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/time/Clock.hpp"

namespace platform {

class FieldContext;

// A cord through a chain of point objects (the shower's hose): the first and last points are
// placed by others each frame; the ones between swing under gravity and keep their spacing.
// Simulated in the world's x-y plane with Verlet steps and distance constraints, on game time,
// in fixed steps of 1/120 s, so every frame rate (and a headless run) moves it the same way.
//
// - Points are read and written in world space whatever their parent; each keeps its own z.
// - The ends are taken as they are when the rope updates; a pinner that updates later is seen
//   one frame late. Their moves since the last frame are spread over the frame's steps.
// - A middle point that someone else moved (its parent moved, a reset) is carried there over
//   the frame's steps without gaining speed from the move.
// - A point whose object is gone is left out: its neighbours join across the gap at the length
//   of the missing segments. A gone end leaves that end of the chain hanging free; with both
//   ends gone the chain stays where it is.
// - Giving `points` another length at run time restarts the chain at rest where they are.
// - A chain that has come to rest sleeps, as physics engines sleep bodies: no steps until
//   anything it depends on changes at all (an end or a point moved by others, a point gone, a
//   field changed), and then it steps on from rest in that same frame.
class Rope2D : public Component {
  public:
    static constexpr double stepTime = 1.0 / 120.0;
    // Enough steps for the longest frame the clock lets through at time scale 1; time beyond it
    // (a larger time scale in a slow frame) is dropped rather than owed to later frames.
    static constexpr int maxStepsPerFrame = static_cast<int>(Clock::maxFrameTime / stepTime + 0.5);
    // At rest: every point moved less than this (world units) in each of the last `quietSteps`
    // steps while the ends held still. A pixel of the spa's full-HD picture is 0.009 units; the
    // spa's hose, settling into its sag, slows by under 1% a step at the end, so what it would
    // still creep from here is about 130 steps' worth: 0.0013 units, a seventh of a pixel.
    // Half a second, so the turn of a visible swing, where the chain stops for a step or two,
    // is no rest.
    static constexpr float restMotion = 1e-5f;
    static constexpr int quietSteps = 60;

    // First to last, usually the children of the rope object.
    std::vector<Ref<Transform>> points;
    // World units between neighbours; 0: the mean spacing of the points when the rope starts,
    // which is then written here.
    float segmentLength = 0;
    // World units per second squared.
    Vec2 gravity{0, -9.81f};
    // Share of a point's velocity kept per step of 1/120 s (0..1).
    float damping = 0.98f;
    // Constraint passes per step.
    int iterations = 12;

    void Start();
    void Update();
    void validate(FieldContext& ctx) const;

    // Asleep: at rest, stepping nothing until something changes.
    [[nodiscard]] bool asleep() const noexcept { return asleep_; }

    template <class S>
    static void describe(S& s) {
        s.field("points", &Rope2D::points);
        s.field("segmentLength", &Rope2D::segmentLength);
        s.field("gravity", &Rope2D::gravity);
        s.field("damping", &Rope2D::damping);
        s.field("iterations", &Rope2D::iterations);
    }

  private:
    struct Node {
        Vec2 position;  // where the rope last left it (or found it)
        Vec2 previous;  // one step earlier: its velocity
        Vec2 moved;     // this frame: how far others moved it since the rope left it
        Vec2 asleepAt;  // while asleep: where its object was when the rope fell asleep
        float z = 0;    // the point's own, kept
    };
    // The fields a sleeping chain was at rest under.
    struct Settings {
        float segmentLength;
        Vec2 gravity;
        float damping;
        int iterations;
        bool operator==(const Settings&) const = default;
    };

    // The first and last points are placed by others (while their objects exist).
    [[nodiscard]] bool isEnd(std::size_t i) const noexcept {
        return i == 0 || i + 1 == nodes_.size();
    }
    void restart();
    void measureSegmentLength();
    void gather();
    void step(Vec2 firstEnd, Vec2 lastEnd, float share);
    void writeBack();
    [[nodiscard]] Settings settings() const noexcept {
        return {segmentLength, gravity, damping, iterations};
    }
    void fallAsleep();
    [[nodiscard]] bool changedInSleep() const;

    std::vector<Node> nodes_;        // one per entry of `points`
    std::vector<std::size_t> live_;  // this frame: indices of the points whose object exists
    std::vector<Vec2> chain_;        // this step: the live points' positions, in order
    std::vector<float> rests_;       // this frame: the length of each link of `chain_`
    Vec2 firstFrom_{}, lastFrom_{};  // the ends as the previous frame left them
    double owed_ = 0;                // game time not yet stepped
    int quiet_ = 0;                  // steps in a row at rest
    bool asleep_ = false;
    Settings asleepWith_{};
};

}  // namespace platform
