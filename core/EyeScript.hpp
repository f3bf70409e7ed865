#pragma once

#include "platform/scene/GameObject.hpp"

// Makes a character blink: sits on the closed-eyelid overlay and shows it for 0.25 s after
// each open period of random length, on game time.
class EyeScript : public platform::Component {
  public:
    static constexpr float blinkSeconds = 0.25f;

    // How long the eyes stay open, seconds.
    float minDelay = 1;
    float maxDelay = 3;
    bool IsSpriteRendererBased = false;
    // Used only when IsSpriteRendererBased is clear.
    bool IsImageBased = false;

    void Start() { OpenEyeLid(); }
    void OpenEyeLid();
    void CloseEyeLid();
    void validate(platform::FieldContext& ctx) const;

    template <class S>
    static void describe(S& s) {
        s.field("minDelay", &EyeScript::minDelay);
        s.field("maxDelay", &EyeScript::maxDelay);
        s.field("IsSpriteRendererBased", &EyeScript::IsSpriteRendererBased);
        s.field("IsImageBased", &EyeScript::IsImageBased);
        s.op("OpenEyeLid", &EyeScript::OpenEyeLid);
        s.op("CloseEyeLid", &EyeScript::CloseEyeLid);
    }

  private:
    void showOverlay(bool shown);
};
