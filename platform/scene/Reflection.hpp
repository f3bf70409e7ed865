#pragma once

#include <array>
#include <concepts>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/GameObject.hpp"
#include "platform/scene/Math.hpp"
#include "platform/time/Routine.hpp"

namespace platform {

class Collider2D;
using Json = nlohmann::json;

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Color,
    Reference,
    Asset,
    Binding,
    List
};
[[nodiscard]] std::string_view toString(FieldKind kind) noexcept;

// Where field values being loaded resolve their references and report their problems. The
// current JSON path is kept as a stack so every message says where it comes from.
class FieldContext {
  public:
    virtual ~FieldContext() = default;
    // The object at a path of names from the scene root ("Girl/Face"), or null.
    virtual GameObject* resolveObject(std::string_view path);
    virtual const ComponentType* findType(std::string_view name) const;

    void error(std::string_view message);
    [[nodiscard]] const std::vector<std::string>& errors() const noexcept { return errors_; }
    [[nodiscard]] std::string path() const;

    // Appends a path element (".girl", "[2]") for the scope's lifetime.
    class Scope {
      public:
        Scope(FieldContext& ctx, std::string element) : ctx_(ctx) {
            ctx_.path_.push_back(std::move(element));
        }
        ~Scope() { ctx_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        FieldContext& ctx_;
    };

  private:
    std::vector<std::string> path_;
    std::vector<std::string> errors_;
};

// Source object or component -> its copy, while a template is instantiated.
using RemapTable = std::unordered_map<const Object*, Object*>;

// How a field type is loaded, shown and copied. Specialised per supported type; asset types
// add their own specialisations next to their loaders.
template <class T>
struct FieldTraits;

#define GLOW_PLAIN_FIELD_TRAITS(Type, Kind)                               \
    template <>                                                           \
    struct FieldTraits<Type> {                                            \
        static constexpr FieldKind kind = FieldKind::Kind;                \
        static std::string text(const Type& value);                       \
        static bool load(Type& out, const Json& json, FieldContext& ctx); \
    };
GLOW_PLAIN_FIELD_TRAITS(bool, Bool)
GLOW_PLAIN_FIELD_TRAITS(std::string, String)
GLOW_PLAIN_FIELD_TRAITS(Vec2, Vec2)
GLOW_PLAIN_FIELD_TRAITS(Vec3, Vec3)
GLOW_PLAIN_FIELD_TRAITS(Color, Color)
#undef GLOW_PLAIN_FIELD_TRAITS

template <>
struct FieldTraits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static std::string text(const int& value) { return std::to_string(value); }
    static std::optional<double> number(const int& value) { return value; }
    static bool load(int& out, const Json& json, FieldContext& ctx);
};

template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static std::string text(const float& value);
    static std::optional<double> number(const float& value) { return value; }
    static bool load(float& out, const Json& json, FieldContext& ctx);
};

// Enumerations are stored as their integer value.
template <class E>
requires std::is_enum_v<E>
struct FieldTraits<E> {
    static constexpr FieldKind kind = FieldKind::Int;
    static std::string text(const E& value) { return std::to_string(static_cast<int>(value)); }
    static std::optional<double> number(const E& value) { return static_cast<int>(value); }
    static bool load(E& out, const Json& json, FieldContext& ctx) {
        int v = 0;
        if (!FieldTraits<int>::load(v, json, ctx)) return false;
        out = static_cast<E>(v);
        return true;
    }
};

namespace detail {
GameObject* objectOf(Object* object) noexcept;
// Takes a trailing "#N" off `path` into `index` (0 without one); false when N is not a number.
bool splitComponentIndex(std::string& path, std::size_t& index);
std::string unqualifiedTypeName(const std::type_info& info);
}  // namespace detail

// References are written as paths from the scene root; a component reference names the object
// that carries the component.
template <class U>
struct FieldTraits<Ref<U>> {
    static constexpr FieldKind kind = FieldKind::Reference;
    static std::string text(const Ref<U>& value) {
        GameObject* o = referenced(value);
        return o ? o->name() : "none";
    }
    static GameObject* referenced(const Ref<U>& value) { return detail::objectOf(value.get()); }
    static bool load(Ref<U>& out, const Json& json, FieldContext& ctx) {
        if (json.is_null()) {
            out.reset();
            return true;
        }
        if (!json.is_string()) {
            ctx.error("expected a path to an object (text) or null");
            return false;
        }
        std::string path = json.get<std::string>();
        // "Holder#1": the second component of the field's type on that object, for objects
        // that carry more than one (a sound manager's two audio sources).
        std::size_t nth = 0;
        if constexpr (!std::is_same_v<U, GameObject> && !std::is_same_v<U, Transform>)
            if (!detail::splitComponentIndex(path, nth)) {
                ctx.error("bad component number in \"" + path + "\"");
                return false;
            }
        GameObject* target = ctx.resolveObject(path);
        if (!target) {
            ctx.error("no object at path \"" + path + "\"");
            return false;
        }
        if constexpr (std::is_same_v<U, GameObject>) {
            out = target;
        } else if constexpr (std::is_same_v<U, Transform>) {
            out = &target->transform();
        } else {
            const auto found = target->template getComponents<U>();
            if (nth >= found.size()) {
                ctx.error("object \"" + path + "\" has " +
                          (found.empty() ? std::string("no ")
                                         : "no " + std::to_string(nth + 1) + " of ") +
                          detail::unqualifiedTypeName(typeid(U)));
                return false;
            }
            out = found[nth];
        }
        return true;
    }
    static void remap(Ref<U>& value, const RemapTable& table) {
        if (auto it = table.find(value.get()); it != table.end())
            value = static_cast<U*>(it->second);
    }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static constexpr FieldKind kind = FieldKind::List;
    static constexpr FieldKind elementKind = FieldTraits<E>::kind;
    static std::string text(const std::vector<E>& value) { return std::to_string(value.size()); }
    static std::optional<double> number(const std::vector<E>& value) {
        return static_cast<double>(value.size());
    }
    static bool load(std::vector<E>& out, const Json& json, FieldContext& ctx) {
        if (!json.is_array()) {
            ctx.error("expected a list");
            return false;
        }
        std::vector<E> items(json.size());
        bool ok = true;
        for (std::size_t i = 0; i < json.size(); ++i) {
            FieldContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
            ok = FieldTraits<E>::load(items[i], json[i], ctx) && ok;
        }
        if (ok) out = std::move(items);
        return ok;
    }
    static void remap(std::vector<E>& value, const RemapTable& table) {
        if constexpr (requires(E & e) { FieldTraits<E>::remap(e, table); })
            for (E& e : value) FieldTraits<E>::remap(e, table);
    }
    static GameObject* referenced(const std::vector<E>& value, std::size_t index) {
        if constexpr (requires(const E& e) { FieldTraits<E>::referenced(e); })
            return index < value.size() ? FieldTraits<E>::referenced(value[index]) : nullptr;
        return nullptr;
    }
};

// What a field holds, as the automation driver compares it.
struct FieldReading {
    FieldKind kind;
    std::string text;              // a reference: its object's name or "none"; a list: length
    std::optional<double> number;  // ints, floats and list lengths
    GameObject* object = nullptr;  // a reference's object
    std::string operation;         // a binding's operation
};

// What the loader checks of a field beside its type, given with the field in `describe`:
//   s.field("girl", &SpaScript::girl, platform::required.with<Animator>("an Animator"));
//   s.field("timerSpeed", &SpaScript::timerSpeed, platform::above(0));
//   s.field("stop", &SpaScript::stop, platform::state);
// A broken rule is an error naming the field when the scene loads; `validate` keeps only the
// rules across fields.
struct FieldRules {
    // What a referenced object (or every object of a list) must carry, and how the message
    // names it ("an Image").
    struct Carry {
        bool (*test)(const GameObject&) = nullptr;
        const char* what = nullptr;
    };

    // A reference must be set; a list must have entries, every one set.
    bool required = false;
    // Run-time state: readable by scripts, but scene files cannot set it.
    bool state = false;
    // A number's limits; for a list, its length.
    std::optional<double> min{}, max{};
    bool minExclusive = false;
    std::array<Carry, 2> carries{};
    // The referenced object is a template the component copies at run time: the loader refuses
    // a template that would, through such fields, copy itself again without end.
    bool copied = false;

    [[nodiscard]] FieldRules copiedAtRunTime() const {
        FieldRules r = *this;
        r.copied = true;
        return r;
    }

    [[nodiscard]] static FieldRules limits(std::optional<double> min, bool exclusive) {
        FieldRules r;
        r.min = min;
        r.minExclusive = exclusive;
        return r;
    }

    template <class C>
    [[nodiscard]] FieldRules with(const char* what) const {
        FieldRules r = *this;
        for (Carry& c : r.carries)
            if (!c.test) {
                c = {[](const GameObject& o) { return o.getComponent<C>() != nullptr; }, what};
                break;
            }
        return r;
    }
};
inline const FieldRules required = [] {
    FieldRules r;
    r.required = true;
    return r;
}();
inline const FieldRules state = [] {
    FieldRules r;
    r.state = true;
    return r;
}();
// Set or not; when set, the object carries a `C`.
template <class C>
[[nodiscard]] FieldRules carrying(const char* what) {
    return FieldRules{}.with<C>(what);
}
[[nodiscard]] inline FieldRules atLeast(double min) {
    return FieldRules::limits(min, false);
}
[[nodiscard]] inline FieldRules above(double min) {
    return FieldRules::limits(min, true);
}

struct FieldInfo {
    std::string name;
    FieldRules rules;
    FieldKind kind = FieldKind::Int;
    FieldKind elementKind = FieldKind::Int;  // for lists
    bool isStatic = false;
    // `owner` is ignored (may be null) for static fields.
    std::function<FieldReading(const Component* owner)> read;
    std::function<bool(Component* owner, const Json&, FieldContext&)> load;
    // Instance fields only: copies the value from a template and re-points its references.
    std::function<void(Component& to, const Component& from, const RemapTable&)> copy;
    // The object referenced by the field, or by list entry `index`.
    std::function<GameObject*(const Component* owner, std::optional<std::size_t> index)> referenced;
    // Lists only: what entry `index` holds (nothing past the end or for other kinds); the
    // automation driver reads the operations of a list of bindings this way.
    std::function<std::optional<FieldReading>(const Component* owner, std::size_t index)> readEntry;
};

struct OpInfo {
    std::string name;
    bool takesInt = false;
    std::function<void(Component&, int)> call;
};

struct Hooks {
    using Plain = void (*)(Component&);
    using Trigger = void (*)(Component&, Collider2D&);
    using SceneLoaded = void (*)(Component&, std::string_view);
    Plain awake = nullptr, start = nullptr, update = nullptr, onEnable = nullptr,
          onDisable = nullptr, onDestroy = nullptr, onGUI = nullptr, onMouseDown = nullptr;
    SceneLoaded onSceneLoaded = nullptr;
    Trigger onTriggerStay2D = nullptr, onTriggerExit2D = nullptr;
};

// Everything the engine knows about a component class: its name (the class name), how to make
// one, its notifications and its described fields, operations and static fields.
class ComponentType {
  public:
    template <class T>
    [[nodiscard]] static const ComponentType& of();

    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    [[nodiscard]] std::type_index typeIndex() const noexcept { return typeIndex_; }
    [[nodiscard]] bool canCreate() const noexcept { return create_ != nullptr; }
    [[nodiscard]] std::unique_ptr<Component> create() const { return create_(); }
    [[nodiscard]] const Hooks& hooks() const noexcept { return hooks_; }
    [[nodiscard]] bool isInstance(const Component& c) const { return typeid(c) == typeIndex_; }

    [[nodiscard]] const std::vector<FieldInfo>& fields() const noexcept { return fields_; }
    [[nodiscard]] const std::vector<OpInfo>& ops() const noexcept { return ops_; }
    [[nodiscard]] const std::vector<FieldInfo>& staticFields() const noexcept {
        return staticFields_;
    }
    [[nodiscard]] const FieldInfo* field(std::string_view name) const noexcept;
    [[nodiscard]] const OpInfo* op(std::string_view name) const noexcept;
    [[nodiscard]] const FieldInfo* staticField(std::string_view name) const noexcept;

    // The component's data limits: the rules of its described fields, then its own `validate`
    // (for example lists that must be as long as each other).
    void validate(const Component& c, FieldContext& ctx) const;

  private:
    template <class T>
    friend class TypeDescriber;

    explicit ComponentType(std::type_index index) : typeIndex_(index) {}
    template <class T>
    static ComponentType build();

    std::string name_;
    std::type_index typeIndex_;
    std::unique_ptr<Component> (*create_)() = nullptr;
    void (*validate_)(const Component&, FieldContext&) = nullptr;
    Hooks hooks_;
    std::vector<FieldInfo> fields_;
    std::vector<OpInfo> ops_;
    std::vector<FieldInfo> staticFields_;
};

namespace detail {
template <class M>
std::optional<double> numberOf(const M& value) {
    if constexpr (requires { FieldTraits<M>::number(value); })
        return FieldTraits<M>::number(value);
    else
        return std::nullopt;
}

template <class M>
GameObject* referencedBy(const M& value, std::optional<std::size_t> index) {
    if constexpr (requires { FieldTraits<M>::referenced(value, std::size_t{}); })
        return index ? FieldTraits<M>::referenced(value, *index) : nullptr;
    else if constexpr (requires { FieldTraits<M>::referenced(value); })
        return index ? nullptr : FieldTraits<M>::referenced(value);
    else
        return nullptr;
}

template <class M>
FieldReading readingOf(const M& value) {
    FieldReading r{FieldTraits<M>::kind,
                   FieldTraits<M>::text(value),
                   numberOf(value),
                   referencedBy(value, std::nullopt),
                   {}};
    if constexpr (requires { FieldTraits<M>::operation(value); })
        r.operation = FieldTraits<M>::operation(value);
    return r;
}

template <class M>
std::optional<FieldReading> entryReadingOf(const M& value, std::size_t index) {
    if constexpr (requires { FieldTraits<M>::elementKind; })
        if (index < value.size()) return readingOf<typename M::value_type>(value[index]);
    return std::nullopt;
}

template <class M>
constexpr FieldKind elementKindOf() {
    if constexpr (requires { FieldTraits<M>::elementKind; })
        return FieldTraits<M>::elementKind;
    else
        return FieldTraits<M>::kind;
}
}  // namespace detail

// The `S` handed to a component's `describe`: records fields, operations and static fields.
template <class T>
class TypeDescriber {
  public:
    explicit TypeDescriber(ComponentType& type) : type_(type) {}

    template <class M, class C>
    requires std::derived_from<T, C>
    void field(std::string name, M C::*member, FieldRules rules = {}) {
        addField<M>(std::move(name), rules,
                    [member](Component* c) -> M& { return static_cast<T*>(c)->*member; });
    }

    // A field of a part the component owns, described under the component's name:
    //   s.field("currentIndex", &MakeoverScript::chooser, &ItemChooser::currentIndex);
    template <class M, class P, class C>
    requires std::derived_from<T, C>
    void field(std::string name, P C::*part, M P::*member, FieldRules rules = {}) {
        addField<M>(std::move(name), rules, [part, member](Component* c) -> M& {
            return (static_cast<T*>(c)->*part).*member;
        });
    }

    template <class M>
    void staticField(std::string name, M* variable) {
        FieldInfo info = makeInfo<M>(std::move(name), true);
        info.read = [variable](const Component*) { return detail::readingOf(*variable); };
        info.load = [variable](Component*, const Json& json, FieldContext& ctx) {
            return FieldTraits<M>::load(*variable, json, ctx);
        };
        info.referenced = [variable](const Component*, std::optional<std::size_t> index) {
            return detail::referencedBy(*variable, index);
        };
        info.readEntry = [variable](const Component*, std::size_t index) {
            return detail::entryReadingOf(*variable, index);
        };
        type_.staticFields_.push_back(std::move(info));
    }

    template <class C, class R>
    requires std::derived_from<T, C>
    void op(std::string name, R (C::*fn)()) {
        type_.ops_.push_back({std::move(name), false, [fn](Component& c, int) {
                                  call(static_cast<T&>(c), [&](T& t) { return (t.*fn)(); });
                              }});
    }

    template <class C, class R>
    requires std::derived_from<T, C>
    void op(std::string name, R (C::*fn)(int)) {
        type_.ops_.push_back({std::move(name), true, [fn](Component& c, int arg) {
                                  call(static_cast<T&>(c), [&](T& t) { return (t.*fn)(arg); });
                              }});
    }

  private:
    template <class M, class Access>
    void addField(std::string name, FieldRules rules, Access getMut) {
        FieldInfo info = makeInfo<M>(std::move(name), false);
        info.rules = rules;
        auto get = [getMut](const Component* c) -> const M& {
            return getMut(const_cast<Component*>(c));
        };
        info.read = [get](const Component* c) { return detail::readingOf(get(c)); };
        info.load = [getMut](Component* c, const Json& json, FieldContext& ctx) {
            return FieldTraits<M>::load(getMut(c), json, ctx);
        };
        info.copy = [get, getMut](Component& to, const Component& from, const RemapTable& table) {
            M& value = getMut(&to);
            value = get(&from);
            if constexpr (requires { FieldTraits<M>::remap(value, table); })
                FieldTraits<M>::remap(value, table);
        };
        info.referenced = [get](const Component* c, std::optional<std::size_t> index) {
            return detail::referencedBy(get(c), index);
        };
        info.readEntry = [get](const Component* c, std::size_t index) {
            return detail::entryReadingOf(get(c), index);
        };
        type_.fields_.push_back(std::move(info));
    }

    template <class M>
    static FieldInfo makeInfo(std::string name, bool isStatic) {
        FieldInfo info;
        info.name = std::move(name);
        info.kind = FieldTraits<M>::kind;
        info.elementKind = detail::elementKindOf<M>();
        info.isStatic = isStatic;
        return info;
    }

    // An operation that is a timed sequence starts on its component, as if started by itself.
    template <class F>
    static void call(T& target, F&& f) {
        if constexpr (std::is_same_v<decltype(f(target)), Routine>)
            target.startCoroutine(f(target));
        else
            f(target);
    }

    ComponentType& type_;
};

template <class T>
ComponentType ComponentType::build() {
    static_assert(std::derived_from<T, Component>, "components derive from platform::Component");
    ComponentType type{std::type_index(typeid(T))};
    type.name_ = detail::unqualifiedTypeName(typeid(T));
    if constexpr (std::is_default_constructible_v<T>)
        type.create_ = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    Hooks& h = type.hooks_;
    if constexpr (requires(T & t) { t.Awake(); })
        h.awake = [](Component& c) { static_cast<T&>(c).Awake(); };
    if constexpr (requires(T & t) { t.Start(); })
        h.start = [](Component& c) { static_cast<T&>(c).Start(); };
    if constexpr (requires(T & t) { t.Update(); })
        h.update = [](Component& c) { static_cast<T&>(c).Update(); };
    if constexpr (requires(T & t) { t.OnEnable(); })
        h.onEnable = [](Component& c) { static_cast<T&>(c).OnEnable(); };
    if constexpr (requires(T & t) { t.OnDisable(); })
        h.onDisable = [](Component& c) { static_cast<T&>(c).OnDisable(); };
    if constexpr (requires(T & t) { t.OnDestroy(); })
        h.onDestroy = [](Component& c) { static_cast<T&>(c).OnDestroy(); };
    if constexpr (requires(T & t) { t.OnGUI(); })
        h.onGUI = [](Component& c) { static_cast<T&>(c).OnGUI(); };
    if constexpr (requires(T & t) { t.OnMouseDown(); })
        h.onMouseDown = [](Component& c) { static_cast<T&>(c).OnMouseDown(); };
    if constexpr (requires(T & t, std::string_view s) { t.OnSceneLoaded(s); })
        h.onSceneLoaded = [](Component& c, std::string_view s) {
            static_cast<T&>(c).OnSceneLoaded(s);
        };
    if constexpr (requires(T & t, Collider2D & other) { t.OnTriggerStay2D(other); })
        h.onTriggerStay2D = [](Component& c, Collider2D& o) {
            static_cast<T&>(c).OnTriggerStay2D(o);
        };
    if constexpr (requires(T & t, Collider2D & other) { t.OnTriggerExit2D(other); })
        h.onTriggerExit2D = [](Component& c, Collider2D& o) {
            static_cast<T&>(c).OnTriggerExit2D(o);
        };
    if constexpr (requires(const T& t, FieldContext& ctx) { t.validate(ctx); })
        type.validate_ = [](const Component& c, FieldContext& ctx) {
            static_cast<const T&>(c).validate(ctx);
        };
    if constexpr (requires(TypeDescriber<T> & s) { T::describe(s); }) {
        TypeDescriber<T> describer(type);
        T::describe(describer);
    }
    return type;
}

template <class T>
const ComponentType& ComponentType::of() {
    static const ComponentType type = build<T>();
    return type;
}

template <class T>
T& GameObject::addComponent() {
    auto component = std::make_unique<T>();
    T& result = *component;
    attach(std::move(component), ComponentType::of<T>());
    return result;
}

}  // namespace platform
