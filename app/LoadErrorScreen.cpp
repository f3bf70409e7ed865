/*
 * Builds a canvas in the running world, with a dimming image and a message naming the scene and
 * its first problem.
 */
#include "app/LoadErrorScreen.hpp"

#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

namespace app {

using namespace platform;

void showLoadError(World& world, const std::string& scene,
                   const std::vector<std::string>& problems) {
    GameObject& canvasObject = world.createObject("LoadErrorScreen");
    // The high sorting order puts the panel above every canvas with a lower one.
    canvasObject.addComponent<Canvas>().sortingOrder = 10000;
    GameObject& dim = world.createObject("Dim", &canvasObject);
    dim.addComponent<RectTransform>().size = {1920, 1080};
    dim.addComponent<Image>().color = {0.12f, 0.08f, 0.14f, 0.92f};  // blocks touches below
    GameObject& label = world.createObject("Message", &canvasObject);
    label.addComponent<RectTransform>().size = {1600, 800};
    auto& text = label.addComponent<Text>();
    text.text = "\"" + scene + "\" could not be loaded.";
    // With three problems the first is printed, followed by "(and 2 more in the log)"; with none,
    // the opening line stands alone.
    if (!problems.empty()) text.text += "\n\n" + problems.front();
    if (problems.size() > 1)
        text.text += "\n(and " + std::to_string(problems.size() - 1) + " more in the log)";
    text.fontSize = 40;
    text.color = {1, 0.85f, 0.9f, 1};
}

}  // namespace app
