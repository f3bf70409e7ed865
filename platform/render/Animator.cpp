/*
 * Loads keyframe clips from JSON and plays one at a time on an object's transform and colours.
 * Loading rejects empty tracks and times that go backwards, and sampling relies on both. OnEnable
 * and Play choose the state and reset its time, Update moves the time on, and all three pose the
 * object through apply. Awake has to run before Rebind, because it records the scale, angle and
 * alphas that Rebind puts back.
 */
#include "platform/render/Animator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/Engine.hpp"
#include "platform/render/ColorTarget.hpp"

namespace platform {

namespace {
float lastTime(const std::vector<AnimationClip::Key>& keys) {
    return keys.empty() ? 0 : keys.back().time;
}

// The track must not be empty and its times must not fall. Times outside the keys take the nearest
// end's value. With keys (0, 10) and (2, 20), t = 0.5 gives a share of 0.25 and so 12.5. Two keys
// at one time make a jump: that exact time gives the first one's value, and later times blend from
// the second.
Vec3 sample(const std::vector<AnimationClip::Key>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            return lerp(keys[i - 1].value, keys[i].value,
                        span > 0 ? (t - keys[i - 1].time) / span : 1);
        }
    return keys.back().value;
}

bool loadTrack(const Json& json, std::size_t width, std::vector<AnimationClip::Key>& out,
               FieldContext& ctx) {
    if (!json.is_array() || json.empty()) {
        ctx.error("expected a non-empty list of keys");
        return false;
    }
    float previous = -1;
    for (std::size_t i = 0; i < json.size(); ++i) {
        FieldContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
        const Json& row = json[i];
        if (!row.is_array() || row.size() != width + 1 ||
            !std::all_of(row.begin(), row.end(), [](const Json& v) { return v.is_number(); })) {
            ctx.error("expected [time, " + std::string(width == 1 ? "value" : "x, y") + "]");
            return false;
        }
        AnimationClip::Key k;
        k.time = row[0].get<float>();
        if (k.time < previous) {
            ctx.error("key times must not go backwards");
            return false;
        }
        previous = k.time;
        k.value.x = row[1].get<float>();
        if (width > 1) k.value.y = row[2].get<float>();
        out.push_back(k);
    }
    return true;
}

template <class F>
void forEachColor(GameObject& o, F&& f) {
    for (const auto& c : o.components())
        if (auto* target = dynamic_cast<ColorTarget*>(c.get())) f(*target);
}
}  // namespace

float AnimationClip::length() const {
    return std::max({lastTime(position), lastTime(scale), lastTime(rotation), lastTime(alpha)});
}

bool FieldTraits<AnimationClip>::load(AnimationClip& out, const Json& json, FieldContext& ctx) {
    if (!json.is_object()) {
        ctx.error(
            "expected a clip {\"name\", \"loop\", \"position\", \"scale\", \"rotation\", "
            "\"alpha\"}");
        return false;
    }
    // Filled aside and moved out only at the end, so a clip that fails to load leaves `out` as it
    // was.
    AnimationClip clip;
    for (const auto& [key, value] : json.items()) {
        FieldContext::Scope scope(ctx, "." + key);
        bool ok = true;
        if (key == "name" && value.is_string())
            clip.name = value.get<std::string>();
        else if (key == "loop" && value.is_boolean())
            clip.loop = value.get<bool>();
        else if (key == "position")
            ok = loadTrack(value, 2, clip.position, ctx);
        else if (key == "scale")
            ok = loadTrack(value, 2, clip.scale, ctx);
        else if (key == "rotation")
            ok = loadTrack(value, 1, clip.rotation, ctx);
        else if (key == "alpha")
            ok = loadTrack(value, 1, clip.alpha, ctx);
        else {
            // A known name lands here only when its value failed the type test above.
            ctx.error(key == "name" || key == "loop" ? "wrong value type"
                                                     : "unknown clip entry \"" + key + "\"");
            ok = false;
        }
        if (!ok) return false;
    }
    if (clip.name.empty()) {
        ctx.error("a clip needs a name");
        return false;
    }
    out = std::move(clip);
    return true;
}

const AnimationClip* Animator::find(std::string_view name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

void Animator::validate(FieldContext& ctx) const {
    if (!defaultState.empty() && !find(defaultState))
        ctx.error("default state \"" + defaultState + "\" is not one of the clips");
}

void Animator::Awake() {
    const Transform& t = transform();
    restScale_ = t.localScale();
    restAngle_ = t.localEulerAngles().z;
    restAlpha_.clear();
    // The order of the components is the only link between an alpha and its owner, so Rebind has
    // to walk them the same way.
    forEachColor(gameObject(), [this](ColorTarget& c) { restAlpha_.push_back(c.color.a); });
}

void Animator::OnEnable() {
    state_ = defaultState;
    time_ = 0;
    if (!state_.empty()) apply();
}

bool Animator::Play(std::string_view state) {
    if (!find(state)) {
        log().warning("animator on \"" + gameObject().name() + "\" has no state \"" +
                      std::string(state) + "\"");
        return false;
    }
    state_ = std::string(state);
    time_ = 0;
    // An inactive animator takes the new state without touching the object.
    if (isActiveAndEnabled()) apply();
    return true;
}

void Animator::Rebind() {
    Transform& t = transform();
    // Only the animator's own offset comes off, so moves made by others stay. applied_ has to be
    // zeroed before OnEnable, whose apply would otherwise subtract it a second time.
    t.setLocalPosition(t.localPosition() - applied_);
    applied_ = {};
    t.setLocalScale(restScale_);
    Vec3 e = t.localEulerAngles();
    e.z = restAngle_;
    t.setLocalEulerAngles(e);
    std::size_t i = 0;
    forEachColor(gameObject(), [&](ColorTarget& c) {
        if (i < restAlpha_.size()) c.color.a = restAlpha_[i++];
    });
    OnEnable();
}

void Animator::Update() {
    if (state_.empty()) return;
    time_ += time().deltaTime();
    apply();
}

void Animator::apply() {
    const AnimationClip* clip = find(state_);
    if (!clip) return;
    const float length = clip->length();
    // A loop of length 1 at time 2.5 samples at 0.5; without looping it stays at 1. A clip of
    // length 0 skips fmod, which would give NaN for a zero divisor.
    const float t = clip->loop && length > 0 ? std::fmod(time_, length) : std::min(time_, length);
    Transform& tr = transform();
    if (!clip->position.empty()) {
        const Vec3 offset = sample(clip->position, t);
        // Trades the last offset for the new one: at x = 100 with 3 applied, a new offset of 5
        // gives 102.
        tr.setLocalPosition(tr.localPosition() - applied_ + offset);
        applied_ = offset;
    }
    if (!clip->scale.empty()) {
        const Vec3 s = sample(clip->scale, t);
        tr.setLocalScale({s.x, s.y, tr.localScale().z});
    }
    if (!clip->rotation.empty()) {
        Vec3 e = tr.localEulerAngles();
        // One-value tracks keep their number in x, where loadTrack put it.
        e.z = sample(clip->rotation, t).x;
        tr.setLocalEulerAngles(e);
    }
    if (!clip->alpha.empty()) {
        const float a = sample(clip->alpha, t).x;
        forEachColor(gameObject(), [a](ColorTarget& c) { c.color.a = a; });
    }
}

}  // namespace platform
