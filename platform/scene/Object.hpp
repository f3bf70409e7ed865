#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace platform {

// Identity of a live engine object: a slot plus a serial that is never reused in this process,
// so a handle to a destroyed object can never see whatever takes its slot next.
struct HandleId {
    std::uint32_t slot = 0;
    std::uint64_t serial = 0;

    friend constexpr bool operator==(HandleId, HandleId) = default;
};

class Object;

namespace detail {
// The table every Ref resolves through. Engine objects live on the main thread only.
class HandleTable {
  public:
    static HandleTable& instance() noexcept;

    HandleId acquire(Object* object);
    void release(HandleId id) noexcept;

    [[nodiscard]] Object* resolve(HandleId id) const noexcept {
        if (id.slot == 0 || id.slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.slot];
        return s.serial == id.serial ? s.object : nullptr;
    }
    // Counts the handles released so far: while it stands still, every handle that resolved
    // still does (a frame of tweens checks its targets only after something was destroyed).
    [[nodiscard]] std::uint64_t releases() const noexcept { return releases_; }

  private:
    struct Slot {
        Object* object = nullptr;
        std::uint64_t serial = 0;
    };
    std::vector<Slot> slots_{Slot{}};  // slot 0 is the empty handle
    std::vector<std::uint32_t> free_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t releases_ = 0;
};

[[noreturn]] void emptyRefAccess(const char* typeName);
}  // namespace detail

// Base of everything a Ref can point at: game objects and components.
class Object {
  public:
    Object() : id_(detail::HandleTable::instance().acquire(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { detail::HandleTable::instance().release(id_); }

    [[nodiscard]] HandleId handleId() const noexcept { return id_; }

  private:
    HandleId id_;
};

// Weak, generation-checked handle: reads as empty once its target is destroyed. The only way
// anything stored across frames refers to an object or a component.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const Object*>(target)->handleId() : HandleId{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires(std::derived_from<U, T> && !std::same_as<U, T>) Ref(const Ref<U>& other)
        : Ref(other.get()) {}

    [[nodiscard]] T* get() const noexcept {
        // The slot was filled from a T (or something derived from it), so the downcast holds.
        return static_cast<T*>(detail::HandleTable::instance().resolve(id_));
    }
    [[nodiscard]] explicit operator bool() const noexcept { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        if (!p) detail::emptyRefAccess(typeid(T).name());
        return p;
    }
    T& operator*() const { return *operator->(); }

    void reset() noexcept { id_ = {}; }
    [[nodiscard]] HandleId id() const noexcept { return id_; }
    // True when the handle never pointed at anything (as opposed to pointing at a dead object).
    [[nodiscard]] bool isUnset() const noexcept { return id_.slot == 0; }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.id_ == b.id_; }

  private:
    HandleId id_;
};

}  // namespace platform
