#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/Collider2D.hpp"
#include "platform/scene/Object.hpp"

class b2World;
class b2Body;
class b2Fixture;

namespace platform {

class Engine;
class GameObject;

// The 2D physics world on Box2D. Every enabled collider on an active object has a body placed
// from its transform at each step: triggers as sensor bodies, other colliders as fixed bodies,
// so only pairs with a trigger are ever tested. Nothing is simulated; Box2D finds the overlaps.
//
// One step per frame with game time passing (none while the time scale is 0 or the app is in
// the background), at FrameStage::Physics:
//   1. bodies follow their objects (position, rotation about z, scale, size, trigger flag);
//   2. OnTriggerStay2D(other) on both objects of every overlap, in collider order;
//   3. OnTriggerExit2D(other) on both objects of every overlap that ended.
// So an object leaving one spot while still on another hears the stay before the exit.
// A collider that is disabled, deactivated or destroyed ends its overlaps at once (its
// partners hear the exit while it can still be named); switching a trigger off ends them at the
// next step. Then clicks: a press of the primary pointer sends OnMouseDown to every object with
// an enabled collider under it (clicks are input, so they also work while the time scale is 0).
class PhysicsService {
  public:
    // Screen pixels (origin bottom-left) to the world plane; nullopt when there is no camera.
    using ScreenToWorld = std::function<std::optional<Vec2>(Vec2 screen)>;

    explicit PhysicsService(Engine& engine);
    ~PhysicsService();
    PhysicsService(const PhysicsService&) = delete;
    PhysicsService& operator=(const PhysicsService&) = delete;

    // The app wires the main camera here; without it presses click nothing.
    void setScreenToWorld(ScreenToWorld mapping) { screenToWorld_ = std::move(mapping); }

    // The frame stage: a step when game time passes, then clicks.
    void update();
    // One step over `seconds` of game time (the benchmark drives this directly).
    void step(float seconds);
    void deliverClicks();

    // Colliders of active objects whose shape holds the point, in collider order.
    [[nodiscard]] std::vector<Collider2D*> overlapPoint(Vec2 world) const;
    [[nodiscard]] std::size_t colliderCount() const noexcept;
    // Trigger overlaps found by the last step and still going.
    [[nodiscard]] std::size_t overlapCount() const noexcept { return overlaps_.size(); }

    // Called by the colliders as they come on and go off.
    void add(Collider2D& collider);
    void remove(Collider2D& collider);

  private:
    struct Entry {
        Ref<Collider2D> collider;
        std::uint64_t order = 0;  // 0: free slot
        b2Body* body = nullptr;
        b2Fixture* fixture = nullptr;
        ColliderShape placed;
        bool trigger = false;
        bool outside = false;  // placed beyond the physics world, so it has no body
    };
    struct Pair {
        Ref<Collider2D> a, b;  // a registered first
        std::uint64_t orderA = 0, orderB = 0;
        friend bool operator<(const Pair& x, const Pair& y) {
            return x.orderA != y.orderA ? x.orderA < y.orderA : x.orderB < y.orderB;
        }
        friend bool operator==(const Pair& x, const Pair& y) {
            return x.orderA == y.orderA && x.orderB == y.orderB;
        }
    };
    class Filter;

    void sync(std::uint32_t slot);
    void buildBody(std::uint32_t slot, const ColliderShape& shape);
    void buildFixture(Entry& e, const ColliderShape& shape);
    void freeSlot(std::uint32_t slot);
    [[nodiscard]] std::vector<Pair> touchingPairs() const;
    [[nodiscard]] bool stillOverlapping(const Pair& p) const;
    void sendStay(const Pair& p);
    void sendExit(const Pair& p);

    Engine& engine_;
    std::vector<Entry> entries_{Entry{}};  // slot 0 is "none"
    std::vector<std::uint32_t> freeSlots_;
    std::uint64_t nextOrder_ = 1;
    std::vector<Pair> overlaps_;  // sorted
    ScreenToWorld screenToWorld_;
    std::unique_ptr<Filter> filter_;
    std::unique_ptr<b2World> world_;
};

// The world-space centre of the bounds of the object's first enabled collider (else its first
// collider); nullopt without one. The automation driver aims taps there.
[[nodiscard]] std::optional<Vec3> colliderCenter(const GameObject& object);

// Installs the physics service and its frame stage on the engine.
PhysicsService& installPhysics(Engine& engine);

}  // namespace platform
