#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/GameObject.hpp"

namespace platform {

class Scheduler;
class Logger;

// Owns every game object of the loaded scenes (plus the kept ones and the scene's templates) and
// runs their lifecycle: Awake and OnEnable when an object goes live and active, Start before its
// first Update, OnDisable and OnDestroy on the way out.
class World {
  public:
    World(Scheduler& scheduler, Logger& log);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // Drops every object at once, without notifications, as when the app ends.
    void clear();

    // A new active object under `parent`, or a root of the current scene. Components added to it
    // wake at once, unless a scene is being staged.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // A dormant root that runs nothing and is never found; copied with instantiate().
    GameObject& createTemplate(std::string name);
    // Deep copy of `original` and its children with their components and described fields;
    // references into the copied tree point to the copy. Local placement is kept.
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Both happen at the destroy stage at the end of the frame.
    void destroy(GameObject& object);
    void destroy(Component& component);
    // Roots only; a child is kept through its root.
    void dontDestroyOnLoad(GameObject& object);

    // Scene loads build the next scene here while the current one still runs; nothing of it is
    // live until commitStaged(), and discardStaged() drops it without a trace.
    void beginStaging();
    [[nodiscard]] bool isStaging() const noexcept { return staging_; }
    void commitStaged();
    void discardStaged();

    // Finds look at live objects only, depth first in scene order, kept objects included.
    // By name: active objects first, then inactive ones.
    [[nodiscard]] GameObject* find(std::string_view name) const;
    // "A/B/C": names from a root down.
    [[nodiscard]] GameObject* findPath(std::string_view path) const;
    // Active objects with the tag, in scene order.
    [[nodiscard]] std::vector<GameObject*> findWithTag(std::string_view tag) const;
    template <class T>
    [[nodiscard]] std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& root : roots_)
            if (root->isLive()) root->getComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    [[nodiscard]] Component* findFirstComponent(const ComponentType& type,
                                                bool includeInactive = true) const;
    [[nodiscard]] std::vector<GameObject*> roots() const;

    // Components looked up every frame (cameras, canvases) keep themselves here while enabled,
    // in the order they were enabled, so nothing walks the scene for them; each world has its
    // own. Entries of destroyed components read empty.
    template <class T>
    [[nodiscard]] std::vector<Ref<Component>>& enabledList() {
        return enabledLists_[std::type_index(typeid(T))];
    }

    // Frame stages.
    void runStarts();
    void runUpdates();
    void runGUI();
    void processDestroys();
    void notifySceneLoaded(std::string_view sceneName);
    // Sends OnMouseDown / trigger notifications to an object's active components.
    void sendMouseDown(GameObject& object);
    void sendTriggerStay(GameObject& object, Collider2D& other);
    void sendTriggerExit(GameObject& object, Collider2D& other);

    [[nodiscard]] std::size_t objectCount() const;
    [[nodiscard]] Scheduler& scheduler() const noexcept { return scheduler_; }

  private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct HookEntry {
        Component* component;
        HandleId id;
        [[nodiscard]] bool alive() const noexcept;
    };
    struct HookList {
        std::vector<HookEntry> entries;
        std::size_t dead = 0;
        void compact();
    };

    GameObject& adoptRoot(std::unique_ptr<GameObject> object);
    void componentAttached(Component& c);
    void activeChanged(GameObject& object);
    void componentEnabledChanged(Component& c);
    void wakeTree(GameObject& object);
    void wake(Component& c);
    void disable(Component& c);
    void teardown(GameObject& object);
    void teardown(Component& c);
    void unloadScene();
    std::unique_ptr<GameObject> detach(GameObject& object);
    template <class F>
    void dispatch(HookList& list, F&& call);

    Scheduler& scheduler_;
    Logger& log_;
    bool staging_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_, templates_;
    std::vector<std::unique_ptr<GameObject>> staged_, stagedTemplates_;
    std::vector<Ref<GameObject>> pendingObjectDestroys_;
    std::vector<Ref<Component>> pendingComponentDestroys_;
    std::vector<HookEntry> pendingStarts_;
    HookList updates_, guis_, sceneLoaded_;
    std::unordered_map<std::type_index, std::vector<Ref<Component>>> enabledLists_;
};

}  // namespace platform
