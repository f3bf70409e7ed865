/*
 * Runs the blink as two methods that schedule each other by name through invoke, so the single
 * OpenEyeLid call in Start keeps the cycle going. A chosen overlay component that is missing is
 * reported by validate, while showOverlay passes over it silently.
 */
#include "core/EyeScript.hpp"

#include "platform/Engine.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/ui/Image.hpp"

void EyeScript::OpenEyeLid() {
    showOverlay(false);
    invoke("CloseEyeLid", platform::random().range(minDelay, maxDelay));
}

void EyeScript::CloseEyeLid() {
    showOverlay(true);
    invoke("OpenEyeLid", blinkSeconds);
}

// With neither kind of overlay set nothing changes, but the blinking rhythm goes on.
void EyeScript::showOverlay(bool shown) {
    if (IsSpriteRendererBased) {
        if (auto* sprite = getComponent<platform::SpriteRenderer>()) sprite->setEnabled(shown);
    } else if (IsImageBased) {
        if (auto* image = getComponent<platform::Image>()) image->setEnabled(shown);
    }
}

// Follows the choice in showOverlay: with both flags set only the sprite renderer is demanded, and
// with neither set there is no error.
void EyeScript::validate(platform::FieldContext& ctx) const {
    if (IsSpriteRendererBased && !getComponent<platform::SpriteRenderer>())
        ctx.error("IsSpriteRendererBased needs a SpriteRenderer on \"" + gameObject().name() +
                  "\"");
    else if (!IsSpriteRendererBased && IsImageBased && !getComponent<platform::Image>())
        ctx.error("IsImageBased needs an Image on \"" + gameObject().name() + "\"");
}
