/*
 * Adds the UI components to the registry by type alone, so a new widget needs its header included
 * above and one more line in the function below.
 */
#include "platform/ui/UiTypes.hpp"

#include "platform/scene/ComponentRegistry.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/ScrollRect.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"

namespace platform {

void registerUiTypes(ComponentRegistry& registry) {
    registry.add<Canvas>();
    registry.add<RectTransform>();
    registry.add<Image>();
    registry.add<Text>();
    registry.add<Button>();
    registry.add<Slider>();
    registry.add<Scrollbar>();
    registry.add<ScrollRect>();
}

}  // namespace platform
