#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/ads/AdBehaviour.hpp"
#include "platform/scene/Math.hpp"

namespace platform {

class GameObject;

// What the script driver and the monkey need from the rest of the game; app/ wires them. Only
// runFrame is required: without the others, the commands and conditions that need them fail or
// read false with a message saying what is missing, and the monkey leaves out what they serve.
struct AutomationHooks {
    // Runs exactly one frame the way the app's loop does (headless or windowed), so the same
    // driver serves both.
    std::function<void()> runFrame;
    // The screen point (pixels, origin bottom-left) of an object's UI rectangle, collider or
    // sprite centre, in that order; nothing when it has none of them.
    std::function<std::optional<Vec2>(const GameObject&)> screenPoint;
    // Where a world position appears on screen: the fallback for objects without a point above.
    std::function<Vec2(Vec3)> worldToScreen;
    // Takes the current frame to be written as PNG (maybe after it returns); false with `error`
    // saying why it cannot be taken.
    std::function<bool(const std::filesystem::path&, std::string& error)> screenshot;
    // Waits until every screenshot taken is written; false with the first file that could not
    // be and why.
    std::function<bool(std::filesystem::path& file, std::string& error)> finishScreenshots;
    std::function<void(AdBehaviour)> setAds;
    // Close the ad shown now / pay out the shown rewarded ad and close it; no-ops without an ad.
    std::function<void()> closeAd;
    std::function<void()> rewardAd;
    // Whether a full-screen ad is on screen (it takes every touch until it is closed).
    std::function<bool()> adShown;
    // Whether the object's button or slider is interactable; nothing without either.
    std::function<std::optional<bool>(const GameObject&)> interactable;
    // What the object's text widget shows; nothing without one.
    std::function<std::optional<std::string>(const GameObject&)> text;
    // The app loses focus (false) or gets it back (true), as the window reports it.
    std::function<void(bool focused)> setFocus;
    // The screen point of the object's 2D collider: what a finger can touch in the world;
    // nothing without one.
    std::function<std::optional<Vec2>(const GameObject&)> colliderPoint;
    // The screen's size in pixels: where a finger can touch at all.
    std::function<Vec2()> screenSize;
    // The topmost UI object a touch at this screen point lands on, or null.
    std::function<GameObject*(Vec2)> uiTargetAt;
};

}  // namespace platform
