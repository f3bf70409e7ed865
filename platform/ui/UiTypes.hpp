#pragma once

namespace platform {

class ComponentRegistry;

// Canvas, RectTransform, Image, Text, Button, Slider, Scrollbar, ScrollRect.
void registerUiTypes(ComponentRegistry& registry);

}  // namespace platform
