#include "core/ScreenFader.hpp"

#include <algorithm>

#include "platform/Engine.hpp"
#include "platform/render/Gui.hpp"

void ScreenFader::OnGUI() {
    a = std::clamp(
        a + FadingSpeed * static_cast<float>(FadingDirection) * platform::time().deltaTime(), 0.0f,
        1.0f);
    platform::Color color = platform::gui::color();
    color.a = a;
    platform::gui::setColor(color);
    platform::gui::setDepth(Depth);
    // Drawn even when clear, so a fade-out can start from any pass.
    const platform::Vec2 screen = platform::screenSize();
    platform::gui::drawTexture({0, 0, screen.x, screen.y}, FadingTexture);
}
