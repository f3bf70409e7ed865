#pragma once

#include "platform/render/Assets.hpp"
#include "platform/scene/GameObject.hpp"

// The full-screen fader of a scene: starts opaque and fades the scene in; `sceneLoaded(1)`
// turns it round to cover the scene before it is left.
class ScreenFader : public platform::Component {
  public:
    static constexpr float defaultFadingSpeed = 0.8f;

    static inline platform::Ref<ScreenFader> instance;
    platform::Sprite FadingTexture;
    // Opacity change per second; also how long the scene-leaving sequence waits for the fade.
    float FadingSpeed = defaultFadingSpeed;

  private:
    float a = 1.0f;
    // Lower depths draw on top: the fader covers every other GUI draw.
    int Depth = -1000;
    // -1 fades in, +1 fades out.
    int FadingDirection = -1;

  public:
    void Awake() { instance = this; }
    void OnGUI();
    void sceneLoaded(int direction) noexcept { FadingDirection = direction; }

    [[nodiscard]] float alpha() const noexcept { return a; }
    [[nodiscard]] int fadingDirection() const noexcept { return FadingDirection; }

    template <class S>
    static void describe(S& s) {
        s.staticField("instance", &instance);
        s.field("FadingTexture", &ScreenFader::FadingTexture);
        s.field("FadingSpeed", &ScreenFader::FadingSpeed);
        s.field("a", &ScreenFader::a, platform::state);
        s.field("Depth", &ScreenFader::Depth);
        s.field("FadingDirection", &ScreenFader::FadingDirection, platform::state);
        s.op("sceneLoaded", &ScreenFader::sceneLoaded);
    }
};
