#include "photo/CameraScript.hpp"

#include <algorithm>
#include <filesystem>

#include "audio/SoundManager.hpp"
#include "core/GameManager.hpp"
#include "core/LoadingScene.hpp"
#include "core/SceneObjects.hpp"
#include "photo/PhotoStore.hpp"
#include "platform/Engine.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/storage/Files.hpp"
#include "platform/tween/Tweens.hpp"

using platform::GameObject;

namespace {

// The photo sits above everything else of the world.
constexpr int photoSortingOrder = 1000;
constexpr float framedScale = 0.65f;
constexpr float framedTilt = 15;
// The object the photo never brings back: its one press is spent.
constexpr char cameraButtonName[] = "CameraButton";

platform::ImageFormat imageFormatOf(CameraScript::Format format) {
    switch (format) {
        case CameraScript::Format::RAW:
            return platform::ImageFormat::Raw;
        case CameraScript::Format::JPG:
            return platform::ImageFormat::Jpeg;
        case CameraScript::Format::PNG:
            return platform::ImageFormat::Png;
        case CameraScript::Format::PPM:
            break;
    }
    return platform::ImageFormat::Ppm;
}

std::string photoName(const std::string& folder, int width, int height, int number,
                      const char* extension) {
    return folder + "/screen_" + std::to_string(width) + "x" + std::to_string(height) + "_" +
           std::to_string(number) + "." + extension;
}

}  // namespace

const char* CameraScript::extensionOf(Format format) noexcept {
    switch (format) {
        case Format::RAW:
            return "raw";
        case Format::JPG:
            return "jpg";
        case Format::PNG:
            return "png";
        case Format::PPM:
            break;
    }
    return "ppm";
}

void CameraScript::Start() {
    camera = getComponent<platform::Camera>();
}

void CameraScript::TakeScreenShot() {
    if (taken || LoadingScene::sceneLeaving()) return;
    taken = true;
    Flash->getComponent<platform::Animator>()->Play("FlashAnimation");
    SceneObjects::hideAll(hideSceneObjects, alreadyHidden);

    // One render of the camera, now, so the photo shows the view without the hidden objects.
    std::optional<platform::RgbImage> image;
    std::string error = "the scene has no renderer";
    platform::Renderer* renderer = platform::renderer();
    if (!camera)
        error = "\"" + gameObject().name() + "\" has no Camera";
    else if (renderer)
        image = renderer->renderCamera(*camera, captureWidth, captureHeight, error);
    const std::string file = UniqueFilename(captureWidth, captureHeight);
    if (image) {
        photo = platform::Sprite::fromPixels(image->width, image->height, image->pixels);
        photoStore().store(std::move(*image), imageFormatOf(format), file);
    } else {
        platform::log().error("photo: cannot render the camera: " + error);
    }
    ScreenShotEffect();
}

// The count of the photos already there is only where the search starts: after one from the
// middle of the series was deleted it names a photo that exists, so names that exist are
// stepped over and no photo is ever overwritten.
std::string CameraScript::UniqueFilename(int width, int height) {
    const char* extension = extensionOf(format);
    if (folder.empty()) {
        folder = (platform::engine().dataDir() / "screenshots").string();
        if (!platform::createDirectory(folder))
            platform::log().warning("photo: cannot create the folder \"" + folder + "\"");
        counter = platform::countFiles(folder, "screen_" + std::to_string(width) + "x" +
                                                   std::to_string(height) + "*." + extension);
    }
    std::string name;
    std::error_code ignored;
    do {
        name = photoName(folder, width, height, counter++, extension);
    } while (std::filesystem::exists(name, ignored));
    return name;
}

void CameraScript::ScreenShotEffect() {
    if (SoundManager* sound = SoundManager::instance.get()) sound->PlayEffect(CameraPicClickSound);
    GameObject& shot = platform::world().createObject("Photo");
    auto& picture = shot.addComponent<platform::SpriteRenderer>();
    picture.sprite = photo;
    picture.sortingOrder = photoSortingOrder;
    forClicking->interactable = false;

    // The frame shrinks and tilts in with the photo in it.
    frame->setActive(true);
    shot.setParent(frame.get(), true);
    shot.transform().setPosition({0, 0, 0});
    const float d = GameManager::gameSpeed;
    platform::tween::scale(frame->transform(), framedScale, d);
    platform::tween::rotate(frame->transform(), {0, 0, framedTilt}, d)
        .onComplete(*this, [](CameraScript& c) { c.photoInFrame(); });
}

// The buttons come back, the camera's own excepted, and the scene takes over again.
void CameraScript::photoInFrame() {
    std::vector<int> keepHidden = alreadyHidden;
    for (std::size_t i = 0; i < hideSceneObjects.size(); ++i)
        if (hideSceneObjects[i] && hideSceneObjects[i]->name() == cameraButtonName)
            keepHidden.push_back(int(i));
    SceneObjects::showAllBut(hideSceneObjects, keepHidden);
    SceneObjects::setInteractable(*settingButton, true);
    for (const platform::Binding& next : photoShown) next.invoke();
}

void CameraScript::validate(platform::FieldContext& ctx) const {
    if (int(format) < int(Format::RAW) || int(format) > int(Format::PPM)) {
        platform::FieldContext::Scope scope(ctx, ".format");
        ctx.error("must be 0 (RAW), 1 (JPG), 2 (PNG) or 3 (PPM)");
    }
}
