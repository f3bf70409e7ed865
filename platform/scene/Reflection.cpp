/*
 * Loads field values from JSON, formats them as text and checks components against the rules of
 * their fields. A loader that meets the wrong shape records a message in the FieldContext and
 * returns false. Messages are prefixed with the context's current path, which nested scopes
 * extend, so the reader can tell which field or list entry is meant. Validation reports through
 * the same context, and it goes on after a problem so that one pass can collect several.
 */
#include "platform/scene/Reflection.hpp"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform {

std::string_view toString(FieldKind kind) noexcept {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "integer";
        case FieldKind::Float:
            return "number";
        case FieldKind::String:
            return "text";
        case FieldKind::Vec2:
            return "2D vector";
        case FieldKind::Vec3:
            return "3D vector";
        case FieldKind::Color:
            return "colour";
        case FieldKind::Reference:
            return "reference";
        case FieldKind::Asset:
            return "asset";
        case FieldKind::Binding:
            return "binding";
        case FieldKind::List:
            return "list";
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // warn when a new kind is left out.
    return "?";
}

// The base context knows no objects or types. A context that can resolve them overrides these two,
// as WorldContext does.
GameObject* FieldContext::resolveObject(std::string_view) {
    return nullptr;
}
const ComponentType* FieldContext::findType(std::string_view) const {
    return nullptr;
}

void FieldContext::error(std::string_view message) {
    std::string p = path();
    errors_.push_back(p.empty() ? std::string(message) : p + ": " + std::string(message));
}

std::string FieldContext::path() const {
    std::string out;
    // Parts are joined without a separator because they bring their own, such as ".targets"
    // followed by "[2]".
    for (const auto& e : path_) out += e;
    return out;
}

namespace detail {

// A component stands for the object that owns it. Null gives null, since dynamic_cast passes it
// through.
GameObject* objectOf(Object* object) noexcept {
    if (auto* o = dynamic_cast<GameObject*>(object)) return o;
    if (auto* c = dynamic_cast<Component*>(object)) return &c->gameObject();
    return nullptr;
}

// Takes an optional index off the end: "a/b#2" leaves "a/b" with index 2, and a path without a
// hash gets index 0. For "a#" or "a#2x" it returns false and leaves the path as it was.
bool splitComponentIndex(std::string& path, std::size_t& index) {
    index = 0;
    const auto hash = path.rfind('#');
    if (hash == std::string::npos) return true;
    const char* first = path.data() + hash + 1;
    const char* last = path.data() + path.size();
    auto [end, ec] = std::from_chars(first, last, index);
    if (ec != std::errc{} || end != last || first == last) return false;
    path.erase(hash);
    return true;
}

std::string unqualifiedTypeName(const std::type_info& info) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    // If demangling fails, the raw type name is used instead.
    std::string name = status == 0 && demangled ? demangled : info.name();
    // The demangler allocates its result with malloc, so it is released with free, which also
    // accepts null.
    std::free(demangled);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

}  // namespace detail

namespace {

std::string formatFloat(float v) {
    char buf[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float, so
    // 0.1f becomes "0.1".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : std::to_string(v);
}

// A JSON number as a float; false for one beyond the float range, which would read as infinity.
bool toFloat(const Json& json, float& out) {
    const double v = json.get<double>();
    // The comparison is negated so that NaN, for which every ordering is false, is refused as
    // well.
    if (!(std::abs(v) <= std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(v);
    return true;
}

constexpr const char* outOfFloatRange = "number out of range (at most 3.4e38 either way)";

// The caller fills out with defaults first, since entries missing from the JSON keep what is
// there. It needs room for maxCount floats, and keys must list one letter per slot in the same
// order. A failure can leave out partly written, so callers pass a temporary and copy it only on
// success.
bool loadFloats(const Json& json, FieldContext& ctx, float* out, std::size_t minCount,
                std::size_t maxCount, const char* keys, const char* what) {
    if (json.is_array()) {
        if (json.size() < minCount || json.size() > maxCount) {
            ctx.error(std::string("expected ") + what);
            return false;
        }
        for (std::size_t i = 0; i < json.size(); ++i) {
            if (!json[i].is_number()) {
                ctx.error(std::string("expected ") + what + "; entry " + std::to_string(i) +
                          " is not a number");
                return false;
            }
            if (!toFloat(json[i], out[i])) {
                ctx.error(std::string("entry ") + std::to_string(i) + ": " + outOfFloatRange);
                return false;
            }
        }
        return true;
    }
    if (json.is_object()) {
        for (const auto& [key, value] : json.items()) {
            // The position of the letter in keys is the slot: "y" in "xyz" is slot 1. Longer keys
            // are refused before the search.
            const char* slot = key.size() == 1 ? std::strchr(keys, key[0]) : nullptr;
            if (!slot || !value.is_number()) {
                ctx.error(std::string("expected ") + what + "; bad entry \"" + key + "\"");
                return false;
            }
            if (!toFloat(value, out[slot - keys])) {
                ctx.error("entry \"" + key + "\": " + outOfFloatRange);
                return false;
            }
        }
        return true;
    }
    ctx.error(std::string("expected ") + what);
    return false;
}

bool parseHexColor(const std::string& text, Color& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha keeps its 1 when the text has only six digits.
    float channels[4] = {1, 1, 1, 1};
    // Seven characters give three rounds and nine give four. "#FF8000" becomes 1, about 0.502, and
    // 0.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        unsigned v = 0;
        auto first = text.data() + 1 + i * 2;
        auto [end, ec] = std::from_chars(first, first + 2, v, 16);
        // The end is checked too, because from_chars accepts "1g" and merely stops after the 1.
        if (ec != std::errc{} || end != first + 2) return false;
        channels[i] = static_cast<float>(v) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace

std::string FieldTraits<bool>::text(const bool& value) {
    return value ? "true" : "false";
}
bool FieldTraits<bool>::load(bool& out, const Json& json, FieldContext& ctx) {
    if (!json.is_boolean()) {
        ctx.error("expected true or false");
        return false;
    }
    out = json.get<bool>();
    return true;
}

bool FieldTraits<int>::load(int& out, const Json& json, FieldContext& ctx) {
    // The JSON type decides, not the value: 3 passes, but 3.0 is stored as a floating-point number
    // and is refused.
    if (!json.is_number_integer()) {
        ctx.error("expected a whole number");
        return false;
    }
    const auto v = json.get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) {
        ctx.error("number out of range for a 32-bit integer");
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

std::string FieldTraits<float>::text(const float& value) {
    return formatFloat(value);
}
bool FieldTraits<float>::load(float& out, const Json& json, FieldContext& ctx) {
    if (!json.is_number()) {
        ctx.error("expected a number");
        return false;
    }
    if (!toFloat(json, out)) {
        ctx.error(outOfFloatRange);
        return false;
    }
    return true;
}

std::string FieldTraits<std::string>::text(const std::string& value) {
    return value;
}
bool FieldTraits<std::string>::load(std::string& out, const Json& json, FieldContext& ctx) {
    if (!json.is_string()) {
        ctx.error("expected a text");
        return false;
    }
    out = json.get<std::string>();
    return true;
}

std::string FieldTraits<Vec2>::text(const Vec2& v) {
    return "(" + formatFloat(v.x) + ", " + formatFloat(v.y) + ")";
}
bool FieldTraits<Vec2>::load(Vec2& out, const Json& json, FieldContext& ctx) {
    // Starting from the current value lets the object form change one axis: {"y": 5} leaves x
    // alone. The array form must give both.
    float f[2] = {out.x, out.y};
    if (!loadFloats(json, ctx, f, 2, 2, "xy", "a 2D vector [x, y]")) return false;
    out = {f[0], f[1]};
    return true;
}

std::string FieldTraits<Vec3>::text(const Vec3& v) {
    return "(" + formatFloat(v.x) + ", " + formatFloat(v.y) + ", " + formatFloat(v.z) + ")";
}
bool FieldTraits<Vec3>::load(Vec3& out, const Json& json, FieldContext& ctx) {
    // A two-entry array means z is 0, while an object without z keeps the old one. On (5, 6, 7),
    // [1, 2] gives (1, 2, 0) and {"x": 1} gives (1, 6, 7).
    float f[3] = {out.x, out.y, json.is_array() ? 0.0f : out.z};
    if (!loadFloats(json, ctx, f, 2, 3, "xyz", "a vector [x, y] or [x, y, z]")) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

std::string FieldTraits<Color>::text(const Color& c) {
    return "(" + formatFloat(c.r) + ", " + formatFloat(c.g) + ", " + formatFloat(c.b) + ", " +
           formatFloat(c.a) + ")";
}
bool FieldTraits<Color>::load(Color& out, const Json& json, FieldContext& ctx) {
    if (json.is_string()) {
        if (parseHexColor(json.get<std::string>(), out)) return true;
        ctx.error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return false;
    }
    // Unlike the other channels, alpha starts from 1 rather than its current value, so leaving it
    // out makes the colour opaque in both forms.
    float f[4] = {out.r, out.g, out.b, 1.0f};
    if (!loadFloats(json, ctx, f, 3, 4, "rgba", "a colour [r, g, b] or [r, g, b, a] (0 to 1)"))
        return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

namespace {

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void checkObject(const FieldRules& rules, const GameObject* object, FieldContext& ctx) {
    if (!object) {
        // An empty reference is an error only when the field is required; there is then no object
        // to run the carry tests on.
        if (rules.required) ctx.error("must be set");
        return;
    }
    // The loop does not stop at the first miss, so each failed test gets its own message.
    for (const FieldRules::Carry& carry : rules.carries)
        if (carry.test && !carry.test(*object))
            ctx.error(std::string("needs ") + carry.what + " on \"" + object->name() + "\"");
}

void checkLimits(const FieldRules& rules, double value, bool isList, FieldContext& ctx) {
    // For a list the value is its entry count. An exclusive minimum of 0 therefore refuses an
    // empty list, and the message adds 1 to say "needs at least 1 entries".
    const bool low = rules.min && (rules.minExclusive ? value <= *rules.min : value < *rules.min);
    if (low && isList)
        ctx.error("needs at least " + numberText(*rules.min + (rules.minExclusive ? 1 : 0)) +
                  " entries");
    else if (low)
        ctx.error(std::string(rules.minExclusive ? "must be greater than " : "must be at least ") +
                  numberText(*rules.min));
    // The maximum is inclusive, with no exclusive form as the minimum has.
    if (rules.max && value > *rules.max)
        ctx.error(isList ? "may have at most " + numberText(*rules.max) + " entries"
                         : "must be at most " + numberText(*rules.max));
}

void checkRules(const FieldInfo& field, const Component& c, FieldContext& ctx) {
    const FieldRules& rules = field.rules;
    // The scope lasts until the function returns, so whatever is reported below carries the
    // field's name.
    FieldContext::Scope scope(ctx, "." + field.name);
    const FieldReading reading = field.read(&c);
    if (field.kind == FieldKind::Reference) checkObject(rules, reading.object, ctx);
    if (field.kind == FieldKind::List) {
        // The reading of a list carries its length as the number; a missing one counts as empty.
        const auto entries = static_cast<std::size_t>(reading.number.value_or(0));
        if (rules.required && entries == 0) ctx.error("must not be empty");
        if (field.elementKind == FieldKind::Reference)
            for (std::size_t i = 0; i < entries; ++i) {
                FieldContext::Scope entry(ctx, "[" + std::to_string(i) + "]");
                // The rules of a reference list apply to each entry as well: when required is set,
                // the list must have entries and none may be empty.
                checkObject(rules, field.referenced(&c, i), ctx);
            }
    }
    // Kinds whose reading has no number skip the limits.
    if (reading.number) checkLimits(rules, *reading.number, field.kind == FieldKind::List, ctx);
}

}  // namespace

void ComponentType::validate(const Component& c, FieldContext& ctx) const {
    for (const FieldInfo& field : fields_) checkRules(field, c, ctx);
    // The type's own check is optional. It runs even when the field rules have just reported
    // errors, so it must cope with required references that are still unset.
    if (validate_) validate_(c, ctx);
}

// The result points into this type's own list, so it must not be kept beyond the type. An unknown
// name gives null.
const FieldInfo* ComponentType::field(std::string_view name) const noexcept {
    for (const auto& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

const OpInfo* ComponentType::op(std::string_view name) const noexcept {
    for (const auto& o : ops_)
        if (o.name == name) return &o;
    return nullptr;
}

// Statics live in a list of their own, so a name may occur both here and among the instance
// fields. The caller chooses which list to ask first.
const FieldInfo* ComponentType::staticField(std::string_view name) const noexcept {
    for (const auto& f : staticFields_)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace platform
