#pragma once

#include "platform/render/Camera.hpp"
#include "platform/render/RenderFixture.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/sdl/SdlBackend.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace platform::test {

// Counts presses of the demo's button through a real binding.
struct DemoClicks : Component {
    int count = 0;
    void Clicked() { ++count; }
    template <class S>
    static void describe(S& s) {
        s.op("Clicked", &DemoClicks::Clicked);
    }
};

// A small scene that shows what the renderer must get right: layers, orders, scene order,
// tints, alpha, a half-filled bar, text and a button. World units are 108 pixels at 1080p.
struct DemoScene {
    static constexpr Color background{0.1f, 0.1f, 0.3f, 1};
    static constexpr Color textColor{1, 1, 0, 1};

    Camera* camera = nullptr;
    Image* bar = nullptr;
    Button* button = nullptr;
    DemoClicks* clicks = nullptr;

    DemoScene(World& world, SdlBackend& backend) {
        GameObject& cam = world.createObject("Main Camera");
        cam.setTag("MainCamera");
        camera = &cam.addComponent<Camera>();
        camera->backgroundColor = background;

        const Sprite white = loadSprite(backend, "sprites/test/square.svg");
        auto sprite = [&](const char* name, Vec3 at, Color color, const char* layer, int order,
                          const Sprite& art) -> SpriteRenderer& {
            GameObject& o = world.createObject(name);
            o.transform().setPosition(at);
            o.transform().setLocalScale({2, 2, 1});
            auto& r = o.addComponent<SpriteRenderer>();
            r.sprite = art;
            r.color = color;
            r.sortingLayerName = layer;
            r.sortingOrder = order;
            return r;
        };
        // Layer beats order: red on the drag layer over green with a far higher order.
        sprite("DragRed", {-6, 2}, {1, 0, 0, 1}, "Drag_Layer", 0, white);
        sprite("DefaultGreen", {-6, 2}, {0, 1, 0, 1}, "Default_Layer", 100, white);
        // Order beats scene order: blue (5) over the later yellow (3).
        sprite("Blue5", {-3, 2}, {0, 0, 1, 1}, "Default_Layer", 5, white);
        sprite("Yellow3", {-3, 2}, {1, 1, 0, 1}, "Default_Layer", 3, white);
        // Same layer and order: the later one in the scene is on top.
        sprite("MagentaFirst", {0, 2}, {1, 0, 1, 1}, "Default_Layer", 1, white);
        sprite("CyanSecond", {0, 2}, {0, 1, 1, 1}, "Default_Layer", 1, white);
        // Colour variants from the reference: a tint, and a palette swap of red art.
        sprite("Tinted", {3, 2}, {}, "Default_Layer", 0,
               loadSprite(backend, "sprites/test/square.svg?tint=ff8000"));
        sprite("Swapped", {-6, -1}, {}, "Default_Layer", 0,
               loadSprite(backend, "sprites/test/redsquare.svg?swap=ff0000:00ff00"));
        // Half transparent white over the background.
        sprite("HalfWhite", {6, 2}, {1, 1, 1, 0.5f}, "Default_Layer", 0, white);

        GameObject& canvas = world.createObject("Canvas");
        canvas.addComponent<Canvas>();
        GameObject& barObject = world.createObject("Bar", &canvas);
        barObject.transform().setLocalPosition({-400, -300, 0});
        barObject.addComponent<RectTransform>().size = {400, 100};
        bar = &barObject.addComponent<Image>();
        bar->sprite = white;
        bar->type = Image::Type::Filled;
        bar->setFillAmount(0.5f);

        GameObject& label = world.createObject("Label", &canvas);
        label.transform().setLocalPosition({400, -300, 0});
        label.addComponent<RectTransform>().size = {500, 150};
        auto& text = label.addComponent<Text>();
        text.text = "Glow";
        text.fontSize = 120;
        text.color = textColor;

        GameObject& buttonObject = world.createObject("PlayButton", &canvas);
        buttonObject.transform().setLocalPosition({0, -300, 0});
        buttonObject.addComponent<RectTransform>().size = {200, 120};
        buttonObject.addComponent<Image>().color = {0.9f, 0.4f, 0.6f, 1};
        button = &buttonObject.addComponent<Button>();
        clicks = &buttonObject.addComponent<DemoClicks>();
        button->onClick.push_back({buttonObject, "DemoClicks", "Clicked", std::nullopt});
    }
};

}  // namespace platform::test
