#include "platform/physics/PhysicsService.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/Engine.hpp"

namespace platform {

namespace {
// Box2D cannot hold a shape of no size; a collapsed object keeps a speck of one.
constexpr float minExtent = 1e-4f;
}  // namespace

// Pairs worth testing: at least one trigger, and not two colliders of the same object.
class PhysicsService::Filter final : public b2ContactFilter {
  public:
    explicit Filter(const std::vector<Entry>& entries) : entries_(entries) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (!a->IsSensor() && !b->IsSensor()) return false;
        const Collider2D* ca = entries_[a->GetBody()->GetUserData().pointer].collider.get();
        const Collider2D* cb = entries_[b->GetBody()->GetUserData().pointer].collider.get();
        return ca && cb && &ca->gameObject() != &cb->gameObject();
    }

  private:
    const std::vector<Entry>& entries_;
};

PhysicsService::PhysicsService(Engine& engine)
    : engine_(engine),
      filter_(std::make_unique<Filter>(entries_)),
      world_(std::make_unique<b2World>(b2Vec2(0, 0))) {
    world_->SetContactFilter(filter_.get());
}

PhysicsService::~PhysicsService() = default;

void PhysicsService::add(Collider2D& collider) {
    if (collider.slot_ != 0) return;
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[slot];
    e.collider = &collider;
    e.order = nextOrder_++;
    collider.slot_ = slot;
    // Its body is built by the next step, which is the first that can report it.
}

void PhysicsService::remove(Collider2D& collider) {
    const std::uint32_t slot = collider.slot_;
    if (slot == 0) return;
    const std::uint64_t order = entries_[slot].order;
    std::vector<Pair> ended;
    std::erase_if(overlaps_, [&](const Pair& p) {
        if (p.orderA != order && p.orderB != order) return false;
        ended.push_back(p);
        return true;
    });
    freeSlot(slot);
    collider.slot_ = 0;
    // Handlers may switch colliders on and off again; the books are already straight.
    for (const Pair& p : ended) sendExit(p);
}

void PhysicsService::freeSlot(std::uint32_t slot) {
    Entry& e = entries_[slot];
    if (e.body) world_->DestroyBody(e.body);
    e = Entry{};
    freeSlots_.push_back(slot);
}

std::size_t PhysicsService::colliderCount() const noexcept {
    return entries_.size() - 1 - freeSlots_.size();
}

void PhysicsService::buildBody(std::uint32_t slot, const ColliderShape& shape) {
    Entry& e = entries_[slot];
    if (e.body) world_->DestroyBody(e.body);
    b2BodyDef def;
    // Triggers are sensor bodies that Box2D tests against everything; the rest never move by
    // themselves and are only placed, so pairs without a trigger are never even looked at.
    def.type = e.trigger ? b2_dynamicBody : b2_staticBody;
    def.position.Set(shape.position.x, shape.position.y);
    def.angle = shape.angle;
    def.gravityScale = 0;
    def.allowSleep = false;  // a resting trigger must go on reporting
    def.userData.pointer = slot;
    e.body = world_->CreateBody(&def);
    e.fixture = nullptr;
    buildFixture(e, shape);
}

void PhysicsService::buildFixture(Entry& e, const ColliderShape& shape) {
    if (e.fixture) e.body->DestroyFixture(e.fixture);
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    if (shape.kind == ColliderShape::Kind::Circle) {
        circle.m_p.Set(shape.localCenter.x, shape.localCenter.y);
        circle.m_radius = std::max(shape.radius, minExtent);
        def.shape = &circle;
    } else {
        box.SetAsBox(std::max(shape.halfSize.x, minExtent), std::max(shape.halfSize.y, minExtent),
                     b2Vec2(shape.localCenter.x, shape.localCenter.y), 0);
        box.m_radius = 0;  // no skin: the overlap is the box itself, as its bounds are
        def.shape = &box;
    }
    def.isSensor = e.trigger;
    def.density = 0;
    e.fixture = e.body->CreateFixture(&def);
}

namespace {

// The game's world spans a few units; far beyond this Box2D's bounding boxes overflow.
constexpr float maxPlacement = 1e6f;

bool placeable(const ColliderShape& s) {
    const auto fits = [](float v) { return std::isfinite(v) && std::abs(v) <= maxPlacement; };
    return fits(s.position.x) && fits(s.position.y) && fits(s.angle) && fits(s.localCenter.x) &&
           fits(s.localCenter.y) && fits(s.halfSize.x) && fits(s.halfSize.y) && fits(s.radius);
}

// Six significant digits: a scale of 1e38 reads as 1e+38, not as 39 digits.
std::string shortNumber(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

std::string pathOf(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

}  // namespace

void PhysicsService::sync(std::uint32_t slot) {
    Entry& e = entries_[slot];
    const Collider2D& c = *e.collider;
    const ColliderShape s = c.worldShape();
    // A collider scaled or moved out of any sane world (a huge scale in a scene file) stays out
    // of contacts until it comes back, with one error line naming it.
    if (!placeable(s)) {
        if (!e.outside)
            engine().log().error("physics: " + pathOf(c.gameObject()) +
                                 ": the collider is placed at (" + shortNumber(s.position.x) +
                                 ", " + shortNumber(s.position.y) + ") with half size (" +
                                 shortNumber(std::max(s.halfSize.x, s.radius)) + ", " +
                                 shortNumber(std::max(s.halfSize.y, s.radius)) +
                                 "), outside the physics world of +-1e6 units; it takes no part "
                                 "in contacts");
        e.outside = true;
        if (e.body) world_->DestroyBody(e.body);
        e.body = nullptr;
        e.fixture = nullptr;
        return;
    }
    e.outside = false;
    if (!e.body || c.isTrigger != e.trigger) {
        e.trigger = c.isTrigger;
        buildBody(slot, s);
    } else {
        const ColliderShape& was = e.placed;
        if (s.kind != was.kind || s.halfSize != was.halfSize || s.radius != was.radius ||
            s.localCenter != was.localCenter)
            buildFixture(e, s);
        if (s.position != was.position || s.angle != was.angle)
            e.body->SetTransform(b2Vec2(s.position.x, s.position.y), s.angle);
    }
    e.placed = s;
}

std::vector<PhysicsService::Pair> PhysicsService::touchingPairs() const {
    std::vector<Pair> pairs;
    for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        const Entry& a = entries_[c->GetFixtureA()->GetBody()->GetUserData().pointer];
        const Entry& b = entries_[c->GetFixtureB()->GetBody()->GetUserData().pointer];
        if (a.order < b.order)
            pairs.push_back({a.collider, b.collider, a.order, b.order});
        else
            pairs.push_back({b.collider, a.collider, b.order, a.order});
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

bool PhysicsService::stillOverlapping(const Pair& p) const {
    return std::binary_search(overlaps_.begin(), overlaps_.end(), p);
}

void PhysicsService::sendStay(const Pair& p) {
    World& world = engine_.world();
    if (Collider2D* a = p.a.get(), *b = p.b.get(); a && b)
        world.sendTriggerStay(a->gameObject(), *b);
    // The first handler may have switched one of the two off, which ended the overlap.
    if (!stillOverlapping(p)) return;
    if (Collider2D* a = p.a.get(), *b = p.b.get(); a && b)
        world.sendTriggerStay(b->gameObject(), *a);
}

void PhysicsService::sendExit(const Pair& p) {
    World& world = engine_.world();
    if (Collider2D* a = p.a.get(), *b = p.b.get(); a && b)
        world.sendTriggerExit(a->gameObject(), *b);
    if (Collider2D* a = p.a.get(), *b = p.b.get(); a && b)
        world.sendTriggerExit(b->gameObject(), *a);
}

void PhysicsService::step(float seconds) {
    if (seconds <= 0) return;
    for (std::uint32_t slot = 1; slot < entries_.size(); ++slot) {
        if (entries_[slot].order == 0) continue;
        // Gone without a word (the world was cleared): nothing left to tell.
        if (!entries_[slot].collider)
            freeSlot(slot);
        else
            sync(slot);
    }
    // Nothing in this world moves by itself (triggers are only placed), so the solver would move
    // nothing: a step of no time only brings the contacts up to date with the placements above.
    world_->Step(0, 1, 1);

    std::vector<Pair> previous = std::move(overlaps_);
    overlaps_ = touchingPairs();
    const std::vector<Pair> current = overlaps_;
    for (const Pair& p : current)
        if (stillOverlapping(p)) sendStay(p);
    for (const Pair& p : previous)
        if (!std::binary_search(current.begin(), current.end(), p)) sendExit(p);
}

std::vector<Collider2D*> PhysicsService::overlapPoint(Vec2 world) const {
    std::vector<std::pair<std::uint64_t, Collider2D*>> hits;
    for (const Entry& e : entries_) {
        Collider2D* c = e.collider.get();
        if (e.order != 0 && c && c->isActiveAndEnabled() && c->overlapPoint(world))
            hits.emplace_back(e.order, c);
    }
    std::sort(hits.begin(), hits.end());
    std::vector<Collider2D*> out;
    for (auto [order, c] : hits) out.push_back(c);
    return out;
}

void PhysicsService::deliverClicks() {
    const Input& input = engine_.input();
    if (!input.pointerPressed() || !screenToWorld_) return;
    const std::optional<Vec2> point = screenToWorld_(input.pressPosition());
    if (!point) return;
    std::vector<Ref<GameObject>> objects;
    for (Collider2D* c : overlapPoint(*point)) {
        Ref<GameObject> o = &c->gameObject();
        if (std::find(objects.begin(), objects.end(), o) == objects.end()) objects.push_back(o);
    }
    for (const Ref<GameObject>& o : objects)
        if (GameObject* object = o.get()) engine_.world().sendMouseDown(*object);
}

void PhysicsService::update() {
    step(engine_.clock().deltaTime());
    deliverClicks();
}

std::optional<Vec3> colliderCenter(const GameObject& object) {
    const std::vector<Collider2D*> colliders = object.getComponents<Collider2D>();
    if (colliders.empty()) return std::nullopt;
    const auto enabled = std::find_if(colliders.begin(), colliders.end(),
                                      [](const Collider2D* c) { return c->enabled(); });
    return (enabled != colliders.end() ? *enabled : colliders.front())->bounds().center;
}

PhysicsService& installPhysics(Engine& engine) {
    PhysicsService& physics = engine.install(std::make_unique<PhysicsService>(engine));
    engine.addStage(FrameStage::Physics, [&physics] { physics.update(); });
    return physics;
}

}  // namespace platform
