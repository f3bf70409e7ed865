#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.hpp"

namespace platform {

// One animation as data: keyframe tracks, each a list of (time, values) blended linearly.
// - position: an offset (x, y) added to where the object is, so tweens and animation combine;
// - scale: the local scale (x, y);
// - rotation: the local z angle in degrees;
// - alpha: the alpha of every sprite renderer and UI graphic on the object.
// Written in scenes as {"name": "idle", "loop": true, "position": [[t, x, y], ...],
// "scale": [[t, x, y], ...], "rotation": [[t, deg], ...], "alpha": [[t, a], ...]}.
struct AnimationClip {
    struct Key {
        float time = 0;
        Vec3 value;
    };
    std::string name;
    bool loop = true;
    std::vector<Key> position, scale, rotation, alpha;

    [[nodiscard]] float length() const;
};

template <>
struct FieldTraits<AnimationClip> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static std::string text(const AnimationClip& clip) { return clip.name; }
    static bool load(AnimationClip& out, const Json& json, FieldContext& ctx);
};

// Plays one clip (state) at a time on game time. Enabling it starts the default state; a state
// that does not loop holds its last frame. Disabling it leaves the object as it is.
class Animator : public Component {
  public:
    std::vector<AnimationClip> clips;
    std::string defaultState;

    // Plays the state from its start; false (logged) when there is no such state.
    bool Play(std::string_view state);
    // Puts the object back in the pose it had when the animator woke and restarts the default
    // state.
    void Rebind();
    [[nodiscard]] const std::string& currentState() const noexcept { return state_; }
    [[nodiscard]] float stateTime() const noexcept { return time_; }

    void Awake();
    void OnEnable();
    void Update();
    void validate(FieldContext& ctx) const;

    template <class S>
    static void describe(S& s) {
        s.field("clips", &Animator::clips);
        s.field("defaultState", &Animator::defaultState);
        s.op("Rebind", &Animator::Rebind);
    }

  private:
    [[nodiscard]] const AnimationClip* find(std::string_view name) const;
    void apply();

    std::string state_;
    float time_ = 0;
    Vec3 applied_{};  // the position offset now added to the object
    Vec3 restScale_{1, 1, 1};
    float restAngle_ = 0;
    std::vector<float> restAlpha_;
};

}  // namespace platform
