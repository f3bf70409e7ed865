/*
 * Owns the game objects and drives their life cycle: creation, copying, waking, per-frame hooks
 * and destruction. A parentless object sits in one of four lists (live roots, templates, and the
 * staged form of each), while a child is owned by its parent. Components wake only on live objects
 * in an active hierarchy; waking enters them in the lists for the hooks their type has and queues
 * their start. `destroy` only queues, and `processDestroys` later runs the teardown and frees the
 * memory. Hook lists keep raw pointers with handle ids, so each entry is checked before use.
 */
#include "platform/scene/World.hpp"

#include <algorithm>
#include <unordered_map>

#include "platform/device/Log.hpp"
#include "platform/time/Scheduler.hpp"

namespace platform {

// The stored pointer may outlive its component, so it is only compared here with what the id
// resolves to, not followed.
bool World::HookEntry::alive() const noexcept {
    return detail::HandleTable::instance().resolve(id) == component;
}

void World::HookList::compact() {
    // Erases only once a quarter of the entries are dead, to spread the cost: with 100 entries, 24
    // dead give 96 < 100 and nothing happens, while 25 dead trigger the sweep.
    if (dead == 0 || dead * 4 < entries.size()) return;
    std::erase_if(entries, [](const HookEntry& e) { return !e.alive(); });
    dead = 0;
}

World::World(Scheduler& scheduler, Logger& log) : scheduler_(scheduler), log_(log) {}

World::~World() {
    clear();
}

void World::clear() {
    staged_.clear();
    stagedTemplates_.clear();
    templates_.clear();
    roots_.clear();
}

// Takes ownership of a parentless object and picks its list from `live_`, so that flag must be
// right before the call. A live object goes to the roots even during staging.
GameObject& World::adoptRoot(std::unique_ptr<GameObject> object) {
    GameObject& o = *object;
    o.setParentLink(nullptr);
    if (o.live_)
        roots_.push_back(std::move(object));
    else
        (staging_ ? staged_ : templates_).push_back(std::move(object));
    return o;
}

GameObject& World::createObject(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name)));
    GameObject& o = *object;
    if (parent) {
        // A child follows its parent's liveness, not the staging flag, so an object created under
        // a live parent is live even while a scene is being staged.
        o.live_ = parent->live_;
        o.setParentLink(parent);
        parent->children_.push_back(std::move(object));
        o.activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        o.live_ = !staging_;
        adoptRoot(std::move(object));
    }
    if (o.live_ && o.activeInHierarchy_) wakeTree(o);
    return o;
}

GameObject& World::createTemplate(std::string name) {
    std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name)));
    GameObject& o = *object;
    (staging_ ? stagedTemplates_ : templates_).push_back(std::move(object));
    return o;
}

namespace {
// Copies the object tree without fields first, so every reference target exists before any
// field is copied and re-pointed.
GameObject& copyTree(World& world, const GameObject& from, GameObject* parent,
                     std::vector<std::pair<const Component*, Component*>>& pairs,
                     RemapTable& table) {
    // Each copy starts as a parentless template and is then moved under its parent. The local
    // values are left alone by that move because the field copy sets them later.
    GameObject& to = world.createTemplate(from.name());
    if (parent) to.setParent(parent, false);
    to.setTag(from.tag());
    to.setActive(from.activeSelf());
    table[&from] = &to;
    for (const auto& c : from.components()) {
        // The new object already has a Transform, so that one is paired up instead of adding a
        // second. Components whose type cannot be created are left out of the copy and out of the
        // table.
        Component* copy = dynamic_cast<const Transform*>(c.get())
                              ? &to.transform()
                              : (c->type().canCreate() ? &to.addComponent(c->type()) : nullptr);
        if (!copy) continue;
        copy->setEnabled(c->enabled());
        table[c.get()] = copy;
        pairs.emplace_back(c.get(), copy);
    }
    for (std::size_t i = 0; i < from.childCount(); ++i)
        copyTree(world, *from.child(i), &to, pairs, table);
    return to;
}
}  // namespace

GameObject& World::instantiate(const GameObject& original, GameObject* parent) {
    std::vector<std::pair<const Component*, Component*>> pairs;
    RemapTable table;
    // Built as a template (dormant), so nothing wakes before the whole copy is in place.
    const bool wasStaging = staging_;
    // With staging off, `createTemplate` puts the copies in `templates_` rather than among the
    // staged templates. The flag is restored before it is used to decide where the finished copy
    // belongs.
    staging_ = false;
    // No parent is passed yet, so the copy stays outside the original's tree while that is walked.
    // Copying an object under itself therefore does not walk into the growing copy.
    GameObject& copy = copyTree(*this, original, nullptr, pairs, table);
    staging_ = wasStaging;
    for (auto [from, to] : pairs)
        for (const FieldInfo& f : from->type().fields()) f.copy(*to, *from, table);

    auto owned = detach(copy);
    // Under a parent the copy is as live as the parent; as a root it is live unless a scene is
    // being staged.
    const bool live = parent ? parent->live_ : !staging_;
    auto markLive = [live](auto& self, GameObject& o) -> void {
        o.live_ = live;
        for (auto& c : o.children_) self(self, *c);
    };
    // Must come before `adoptRoot`, which chooses the list by this flag.
    markLive(markLive, copy);
    if (parent) {
        copy.setParentLink(parent);
        parent->children_.push_back(std::move(owned));
    } else {
        adoptRoot(std::move(owned));
    }
    // Works from the top down, because each object's result depends on its parent's already being
    // settled.
    auto settle = [](auto& self, GameObject& o) -> void {
        o.activeInHierarchy_ = o.activeSelf_ && (!o.parent_ || o.parent_->activeInHierarchy_);
        for (auto& c : o.children_) self(self, *c);
    };
    settle(settle, copy);
    if (copy.live_ && copy.activeInHierarchy_) wakeTree(copy);
    return copy;
}

// Takes the object out of its parent's children or the root list that holds it, keeping the order
// of the others, and clears its parent link. Dropping the returned pointer frees the object; the
// result is null if no list held it.
std::unique_ptr<GameObject> World::detach(GameObject& object) {
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) -> std::unique_ptr<GameObject> {
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const auto& p) { return p.get() == &object; });
        if (it == list.end()) return nullptr;
        auto owned = std::move(*it);
        list.erase(it);
        return owned;
    };
    std::unique_ptr<GameObject> owned;
    if (object.parent_) {
        owned = take(object.parent_->children_);
    } else {
        for (auto* list : {&roots_, &templates_, &staged_, &stagedTemplates_})
            if ((owned = take(*list))) break;
    }
    object.setParentLink(nullptr);
    return owned;
}

void World::destroy(GameObject& object) {
    // The flag keeps an object from being queued twice.
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    pendingObjectDestroys_.emplace_back(object);
}

void World::destroy(Component& component) {
    if (dynamic_cast<Transform*>(&component)) {
        log_.error("cannot destroy the Transform of \"" + component.gameObject().name() +
                   "\"; destroy the object instead");
        return;
    }
    if (component.destroying_) return;
    component.destroying_ = true;
    pendingComponentDestroys_.emplace_back(component);
}

void World::dontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.root();
    if (&root != &object)
        log_.warning("\"" + object.name() + "\" is not a root; keeping its root \"" + root.name() +
                     "\" across scene loads");
    // The mark goes on the root because `unloadScene` looks only at roots, so the whole tree is
    // kept with it.
    root.kept_ = true;
}

void World::beginStaging() {
    staging_ = true;
}

void World::commitStaged() {
    // Cleared first, so roots created by hooks during the unload or the wake-up go live instead of
    // into the staged list.
    staging_ = false;
    unloadScene();
    // Follows `unloadScene`, which empties `templates_`; the other order would lose the new
    // scene's templates.
    templates_ = std::move(stagedTemplates_);
    stagedTemplates_.clear();
    auto staged = std::move(staged_);
    staged_.clear();
    std::vector<GameObject*> woken;
    for (auto& root : staged) {
        auto markLive = [](auto& self, GameObject& o) -> void {
            o.live_ = true;
            for (auto& c : o.children_) self(self, *c);
        };
        markLive(markLive, *root);
        woken.push_back(root.get());
        roots_.push_back(std::move(root));
    }
    // Waking waits until every staged root is live and in `roots_`, so an awake hook can find
    // objects from the whole scene. The separate pointer list stays valid when a hook adds roots
    // and `roots_` reallocates.
    for (GameObject* root : woken)
        if (root->activeInHierarchy_) wakeTree(*root);
}

// Staged objects were not live and so have not been woken; they are dropped without teardown.
void World::discardStaged() {
    staging_ = false;
    staged_.clear();
    stagedTemplates_.clear();
}

void World::unloadScene() {
    // Leaving roots are moved out before any hook runs, so searches no longer find them and
    // `roots_` holds no null entries when hooks look through it.
    std::vector<std::unique_ptr<GameObject>> leaving;
    for (auto& root : roots_)
        if (!root->kept_) leaving.push_back(std::move(root));
    std::erase(roots_, nullptr);
    // Every leaving tree is torn down before any is freed, so an onDestroy hook can still reach
    // objects in the other trees.
    for (auto& root : leaving) teardown(*root);
    leaving.clear();
    templates_.clear();
}

void World::componentAttached(Component& c) {
    GameObject& o = c.gameObject();
    if (o.live_ && o.activeInHierarchy_) wake(c);
}

void World::activeChanged(GameObject& object) {
    if (!object.live_) return;
    if (object.activeInHierarchy_) {
        // Loops by index because a hook may add components and make the vector reallocate.
        for (std::size_t i = 0; i < object.components_.size(); ++i) wake(*object.components_[i]);
    } else {
        for (std::size_t i = 0; i < object.components_.size(); ++i) {
            Component& c = *object.components_[i];
            disable(c);
            scheduler_.stopAll(c);  // timed sequences end with their object's activity
        }
    }
}

void World::componentEnabledChanged(Component& c) {
    GameObject& o = c.gameObject();
    if (!o.live_ || !o.activeInHierarchy_) return;
    if (c.enabled_)
        wake(c);
    else
        disable(c);
}

// Wakes an object's own components before its children. Each child's active state is read when its
// turn comes, since an earlier hook may have changed it.
void World::wakeTree(GameObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) wake(*object.components_[i]);
    for (std::size_t i = 0; i < object.children_.size(); ++i)
        if (object.children_[i]->activeInHierarchy_) wakeTree(*object.children_[i]);
}

void World::wake(Component& c) {
    if (c.destroying_) return;
    const Hooks& h = c.type().hooks();
    if (!c.awoken_) {
        // Set before the hook runs, so a nested `wake` from inside awake cannot run awake twice or
        // add the entries again.
        c.awoken_ = true;
        const HookEntry entry{&c, c.handleId()};
        if (h.update) updates_.entries.push_back(entry);
        if (h.onGUI) guis_.entries.push_back(entry);
        if (h.onSceneLoaded) sceneLoaded_.entries.push_back(entry);
        if (h.awake) h.awake(c);
    }
    // Awake may have switched the object or the component off again.
    if (c.enabled_ && !c.enableNotified_ && c.owner_->activeInHierarchy_ && !c.destroying_) {
        c.enableNotified_ = true;
        // Start is queued, not called here. Switching off and on before it runs queues the
        // component again; `runStarts` skips the extra entry through `started_`.
        if (!c.started_) pendingStarts_.push_back({&c, c.handleId()});
        if (h.onEnable) h.onEnable(c);
    }
}

// Calls onDisable only if the component was last notified as enabled, so the two notifications
// stay paired and repeated calls do nothing.
void World::disable(Component& c) {
    if (!c.enableNotified_) return;
    c.enableNotified_ = false;
    if (auto fn = c.type().hooks().onDisable) fn(c);
}

void World::teardown(Component& c) {
    // Marked first, so hooks called below cannot wake the component again.
    c.destroying_ = true;
    disable(c);
    const Hooks& h = c.type().hooks();
    // A component that never awoke gets no onDestroy and has no list entries. The dead counts
    // mirror the entries added in `wake`, and `compact` relies on them.
    if (c.awoken_) {
        if (h.onDestroy) h.onDestroy(c);
        if (h.update) ++updates_.dead;
        if (h.onGUI) ++guis_.dead;
        if (h.onSceneLoaded) ++sceneLoaded_.dead;
    }
    scheduler_.forget(c);
}

void World::teardown(GameObject& object) {
    // Also marks each descendant as the recursion reaches it, so a hook calling `destroy` on a
    // marked object queues nothing.
    object.destroyPending_ = true;
    for (std::size_t i = 0; i < object.components_.size(); ++i) teardown(*object.components_[i]);
    for (std::size_t i = 0; i < object.children_.size(); ++i) teardown(*object.children_[i]);
}

void World::processDestroys() {
    // Handlers of OnDestroy may destroy more; keep going until nothing is left.
    while (!pendingObjectDestroys_.empty() || !pendingComponentDestroys_.empty()) {
        // The queue is moved out before the loop, because hooks may add to it while the batch is
        // handled; the outer loop picks those up.
        auto components = std::move(pendingComponentDestroys_);
        pendingComponentDestroys_.clear();
        for (const auto& ref : components) {
            Component* c = ref.get();
            // The target may already have gone, for example with its owner earlier in this run.
            if (!c) continue;
            teardown(*c);
            auto& list = c->owner_->components_;
            std::erase_if(list, [c](const auto& p) { return p.get() == c; });
        }
        auto objects = std::move(pendingObjectDestroys_);
        pendingObjectDestroys_.clear();
        for (const auto& ref : objects) {
            GameObject* o = ref.get();
            if (!o) continue;
            // Detached before teardown, so hooks no longer find it through the tree; `owned` frees
            // it at the end of the iteration.
            auto owned = detach(*o);
            teardown(*o);
        }
    }
    // Compacting shifts entries that `dispatch` addresses by index, so this must not run from
    // inside a dispatched hook.
    updates_.compact();
    guis_.compact();
    sceneLoaded_.compact();
}

template <class F>
void World::dispatch(HookList& list, F&& call) {
    // Entries added while dispatching wait for the next round.
    for (std::size_t i = 0, n = list.entries.size(); i < n; ++i) {
        // Copied, because the call may wake components and reallocate the list.
        const HookEntry e = list.entries[i];
        if (!e.alive()) continue;
        call(*e.component);
    }
}

void World::runStarts() {
    // Components woken by a start hook land in the fresh queue and start on the next call.
    auto starts = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (const HookEntry& e : starts) {
        if (!e.alive()) continue;
        Component& c = *e.component;
        // One that was switched off again starts when it is next enabled.
        if (c.started_ || !c.isActiveAndEnabled()) continue;
        c.started_ = true;
        if (auto fn = c.type().hooks().start) fn(c);
    }
}

void World::runUpdates() {
    dispatch(updates_, [](Component& c) {
        // `started_` is set in `runStarts` even for types without a start hook, so a component
        // gets no update before its start turn has passed.
        if (c.started_ && c.isActiveAndEnabled()) c.type().hooks().update(c);
    });
}

void World::runGUI() {
    dispatch(guis_, [](Component& c) {
        if (c.started_ && c.isActiveAndEnabled()) c.type().hooks().onGUI(c);
    });
}

// Does not ask for `started_`, so components woken by the commit are told even though their start
// is still queued. Kept objects are told too.
void World::notifySceneLoaded(std::string_view sceneName) {
    dispatch(sceneLoaded_, [sceneName](Component& c) {
        if (c.isActiveAndEnabled()) c.type().hooks().onSceneLoaded(c, sceneName);
    });
}

namespace {
// Reaches the object's own components, not its children. Each is checked at its turn, so one that
// an earlier hook disabled is skipped.
template <class F>
void sendToActive(GameObject& object, F&& call) {
    if (!object.isLive() || !object.activeInHierarchy()) return;
    const auto& list = object.components();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->isActiveAndEnabled()) call(*list[i]);
}
}  // namespace

void World::sendMouseDown(GameObject& object) {
    sendToActive(object, [](Component& c) {
        if (auto fn = c.type().hooks().onMouseDown) fn(c);
    });
}

void World::sendTriggerStay(GameObject& object, Collider2D& other) {
    sendToActive(object, [&](Component& c) {
        if (auto fn = c.type().hooks().onTriggerStay2D) fn(c, other);
    });
}

void World::sendTriggerExit(GameObject& object, Collider2D& other) {
    sendToActive(object, [&](Component& c) {
        if (auto fn = c.type().hooks().onTriggerExit2D) fn(c, other);
    });
}

namespace {
// Visits a parent before its children; a true result from `f` ends the whole walk.
template <class F>
bool visitDepthFirst(GameObject& o, F& f) {
    if (f(o)) return true;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (visitDepthFirst(*o.child(i), f)) return true;
    return false;
}
}  // namespace

GameObject* World::find(std::string_view name) const {
    // The first pass accepts only active objects and the second accepts any, so an active match
    // wins over an inactive one that comes earlier in the tree.
    for (bool wantActive : {true, false}) {
        GameObject* found = nullptr;
        auto match = [&](GameObject& o) {
            if (o.name() != name || (wantActive && !o.activeInHierarchy())) return false;
            found = &o;
            return true;
        };
        for (const auto& root : roots_)
            if (visitDepthFirst(*root, match)) return found;
    }
    return nullptr;
}

// Walks one name per level, inactive objects included. "Canvas/Panel" gives "Canvas" at 0, then
// "Panel" at 7, and ends when `start` becomes 13, past the length of 12. The first match at each
// level is final, with no return to try a sibling of the same name.
GameObject* World::findPath(std::string_view path) const {
    GameObject* current = nullptr;
    std::size_t start = 0;
    // The `<=` lets an empty last part through, so "Canvas/" looks for a child with an empty name.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(start, slash - start);
        GameObject* next = nullptr;
        if (!current) {
            for (const auto& root : roots_)
                if (root->name() == part) {
                    next = root.get();
                    break;
                }
        } else {
            for (std::size_t i = 0; i < current->childCount() && !next; ++i)
                if (current->child(i)->name() == part) next = current->child(i);
        }
        if (!next) return nullptr;
        current = next;
        start = slash + 1;
    }
    return current;
}

std::vector<GameObject*> World::findWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto collect = [&](GameObject& o) {
        if (o.activeInHierarchy() && o.compareTag(tag)) out.push_back(&o);
        // Returning false keeps the walk going, so every match is collected.
        return false;
    };
    for (const auto& root : roots_) visitDepthFirst(*root, collect);
    return out;
}

Component* World::findFirstComponent(const ComponentType& type, bool includeInactive) const {
    Component* found = nullptr;
    auto match = [&](GameObject& o) {
        // Skips only this object; the walk still goes on to its children.
        if (!includeInactive && !o.activeInHierarchy()) return false;
        found = o.getComponent(type);
        return found != nullptr;
    };
    for (const auto& root : roots_)
        if (visitDepthFirst(*root, match)) return found;
    return nullptr;
}

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (const auto& r : roots_) out.push_back(r.get());
    return out;
}

// Counts the live roots and all their descendants; templates and staged objects are left out.
std::size_t World::objectCount() const {
    std::size_t n = 0;
    auto count = [&](GameObject&) {
        ++n;
        return false;
    };
    for (const auto& root : roots_) visitDepthFirst(*root, count);
    return n;
}

}  // namespace platform
