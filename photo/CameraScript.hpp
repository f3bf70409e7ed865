#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/Assets.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Binding.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/ui/Button.hpp"

// The photo of the finished look, on the camera that takes it: a flash, one render of the
// camera's view with the buttons hidden, the photo in a frame that shrinks and tilts in, and the
// hand-back to the scene. The photo is saved as a file in the photo folder off the main thread.
class CameraScript : public platform::Component {
  public:
    enum class Format : std::int32_t { RAW = 0, JPG = 1, PNG = 2, PPM = 3 };
    using ObjectRef = platform::Ref<platform::GameObject>;

    int captureWidth = 0, captureHeight = 0;
    std::vector<ObjectRef> hideSceneObjects;
    ObjectRef frame;
    Format format = Format::PPM;
    std::string folder;
    int counter = 0;
    platform::AudioClip CameraPicClickSound;
    platform::Ref<platform::Button> forClicking;
    ObjectRef Flash;
    ObjectRef settingButton;
    // What runs once the photo sits in its frame: the scene's celebration and exit buttons (the
    // dress-up controller's TaskComplete and NextScene), bound in the scene.
    std::vector<platform::Binding> photoShown;

    void Start();
    void TakeScreenShot();
    // The next free photo name in the photo folder; `counter` moves past it.
    std::string UniqueFilename(int width, int height);
    void ScreenShotEffect();

    [[nodiscard]] static const char* extensionOf(Format format) noexcept;
    void validate(platform::FieldContext& ctx) const;

    template <class S>
    static void describe(S& s) {
        using platform::required;
        s.field("captureWidth", &CameraScript::captureWidth, platform::atLeast(1));
        s.field("captureHeight", &CameraScript::captureHeight, platform::atLeast(1));
        s.field("hideSceneObjects", &CameraScript::hideSceneObjects);
        s.field("frame", &CameraScript::frame, required);
        s.field("format", &CameraScript::format);
        s.field("folder", &CameraScript::folder);
        s.field("counter", &CameraScript::counter, platform::atLeast(0));
        s.field("CameraPicClickSound", &CameraScript::CameraPicClickSound);
        s.field("forClicking", &CameraScript::forClicking, required);
        s.field("Flash", &CameraScript::Flash, required.with<platform::Animator>("an Animator"));
        s.field("settingButton", &CameraScript::settingButton,
                required.with<platform::Button>("a Button"));
        s.field("photoShown", &CameraScript::photoShown);
        s.field("taken", &CameraScript::taken, platform::state);
        s.op("TakeScreenShot", &CameraScript::TakeScreenShot);
        s.op("ScreenShotEffect", &CameraScript::ScreenShotEffect);
    }

  private:
    void photoInFrame();

    platform::Ref<platform::Camera> camera;
    platform::Sprite photo;
    // One photo per scene: the camera button's press is taken once.
    bool taken = false;
    std::vector<int> alreadyHidden;
};
