#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "app/Game.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/render/Assets.hpp"
#include "platform/render/RenderFixture.hpp"
#include "platform/render/SceneArt.hpp"
#include "platform/scene/SceneLoader.hpp"
#include "styling/DressUpScript.hpp"
#include "styling/MakeoverScript.hpp"
#include "support/TempDir.hpp"

namespace platform::test {
namespace {

// Art 100 x 50 pixels, two shapes so it is not flat.
constexpr std::string_view sceneArtSvg =
    R"(<svg width="100" height="50"><rect width="100" height="50" fill="#123456"/><circle cx="9" cy="9" r="4"/></svg>)";

class SceneArtFile : public ::testing::Test {
  protected:
    TempDir dir_;
    Assets assets_{dir_.path()};

    void SetUp() override {
        std::filesystem::create_directories(dir_ / "art");
        std::filesystem::create_directories(dir_ / "scenes");
        for (const char* name : {"a.svg", "b.svg", "c.svg", "d.svg", "e.svg", "f.svg"})
            writeFile(dir_ / "art" / name, sceneArtSvg);
        writeFile(
            dir_ / "art" / "flat.svg",
            R"(<svg width="10" height="10"><rect width="10" height="10" fill="#ffffff"/></svg>)");
        writeFile(dir_ / "scenes" / "build.json",
                  R"({"scenes": [{"name": "Shop", "file": "shop.json"},
                                 {"name": "Away", "file": "../outside.json"},
                                 {"name": "Broken", "file": "broken.json"}]})");
        writeFile(dir_ / "scenes" / "broken.json", R"({"objects": [)");
    }
};

TEST_F(SceneArtFile, ArtIsSizedByTransformsCameraAndCanvasAndHiddenArtLeftOut) {
    // Camera 4 units to the top: 1080 pixels show 8 units, 135 pixels a unit.
    writeFile(dir_ / "scenes" / "shop.json", R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera", "orthographicSize": 4}]},
      {"name": "Root", "transform": {"localScale": [2, 2, 1]}, "children": [
        {"name": "A", "transform": {"localScale": [1, 3, 1]},
         "components": [{"type": "SpriteRenderer", "sprite": "art/a.svg"}]}]},
      {"name": "Off", "active": false,
       "components": [{"type": "SpriteRenderer", "sprite": "art/e.svg"}]},
      {"name": "Disabled", "components": [
        {"type": "SpriteRenderer", "enabled": false, "sprite": "art/e.svg"},
        {"type": "SpriteRenderer", "sprite": "art/flat.svg"},
        {"type": "SpriteRenderer", "sprite": "art/missing.svg"},
        {"type": "SpriteRenderer", "sprite": 7}]},
      {"name": "Canvas", "transform": {"localScale": [9, 9, 1]},
       "components": [{"type": "Canvas"}], "children": [
        {"name": "B", "rect": {"size": [300, 120]}, "components": [{"type": "Image", "sprite": "art/b.svg"}]},
        {"name": "C", "transform": {"localScale": [0.5, 0.5, 1]},
         "components": [{"type": "Image", "sprite": "art/c.svg"}]},
        {"name": "D", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
         "components": [{"type": "Image", "sprite": "art/d.svg"}]},
        {"name": "Bar", "rect": {"size": [18, 740]},
         "components": [{"type": "Scrollbar", "handleRect": "Canvas/Bar/Handle"}], "children": [
          {"name": "Handle", "rect": {"size": [18, 200]},
           "components": [{"type": "Image", "sprite": "art/f.svg"}]}]}]}
    ]})");
    const std::vector<RasterCache::Drawn> art = sceneArt(assets_, "Shop", 1080, true);
    // a: 1 x 0.5 units, x 2 x (1, 3), x 135; b: its rect, which the canvas's scale (8 / 1080
    // units a design pixel) times 135 makes 299.99997 x 120 pixels, drawn 299 x 120 on the
    // software renderer; c: half its own 100 x 50 pixels; d stretched, and f, which its scrollbar
    // stretches, unknown.
    const std::vector<RasterCache::Drawn> expected = {
        {"art/a.svg", {270, 405}}, {"art/b.svg", {299, 120}}, {"art/c.svg", {50, 25}}};
    EXPECT_EQ(art, expected);
    EXPECT_EQ(sceneArt(assets_, "Shop", 1080, false)[1].size, (RasterSize{300, 120}));
    // On a screen half as tall everything is drawn half as tall.
    EXPECT_EQ(sceneArt(assets_, "Shop", 540, true)[1].size, (RasterSize{149, 60}));
    // 1079 pixels show 134.875 a unit: a covers 269.75 x 404.625 pixels, which the software
    // renderer draws 269 x 404 and others over 270 x 405.
    EXPECT_EQ(sceneArt(assets_, "Shop", 1079, true)[0].size, (RasterSize{269, 404}));
    EXPECT_EQ(sceneArt(assets_, "Shop", 1079, false)[0].size, (RasterSize{270, 405}));
}

TEST_F(SceneArtFile, ListedArtIsForeseenWhereRenderersOfItsFilesDrawHiddenOrNot) {
    // 1080 pixels show 10 units: 108 pixels a unit, the canvas 0.01 units a design pixel.
    writeFile(dir_ / "scenes" / "shop.json", R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera"},
        {"type": "Picks", "layer": "Root/Layer", "picks": ["art/a.svg?tint=ff0000", "art/b.svg"],
         "icons": ["art/c.svg", "art/d.svg?tint=00ff00"], "unshown": ["art/e.svg"],
         "names": ["Root", "Canvas"]}]},
      {"name": "Root", "transform": {"localScale": [2, 2, 1]}, "children": [
        {"name": "Layer", "components": [
          {"type": "SpriteRenderer", "enabled": false, "sprite": "art/a.svg"}]}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Toggle", "active": false, "rect": {"size": [200, 100]},
         "components": [{"type": "Image", "sprite": "art/d.svg"}]}]}
    ]})");
    // a's and b's 1 x 0.5 units, x 2, x 108; c and d in the toggle's rect, 200 x 100 design
    // pixels; e no renderer draws.
    const std::vector<RasterCache::Drawn> expected = {{"art/a.svg?tint=ff0000", {216, 108}},
                                                      {"art/b.svg", {216, 108}},
                                                      {"art/c.svg", {200, 100}},
                                                      {"art/d.svg?tint=00ff00", {200, 100}}};
    EXPECT_EQ(sceneArt(assets_, "Shop", 1080, true), expected);
}

TEST_F(SceneArtFile, UnknownUnreadableOrOutsideScenesGiveNoArt) {
    writeFile(
        dir_ / "outside.json",
        R"({"objects": [{"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "art/a.svg"}]}]})");
    for (const char* scene : {"Nowhere", "Away", "Broken"})
        EXPECT_TRUE(sceneArt(assets_, scene, 1080, true).empty()) << scene;
}

// What the game's scenes draw as they open is made ahead at exactly its size: a raster a pixel
// off would be made again, on the frame that enters the scene.
TEST_F(EngineTest, EachShippedScenesArtIsForeseenAtTheSizeItsFirstFrameDraws) {
    const std::filesystem::path scenes = std::filesystem::path(GLOW_ASSET_DIR) / "scenes";
    std::vector<std::string> names;
    std::map<std::string, std::vector<RasterCache::Drawn>> foreseen;
    {
        auto backend = headlessBackend(engine_);
        ASSERT_TRUE(backend);
        installAudio(engine_, {GLOW_ASSET_DIR, true});
        app::registerGameTypes(engine_.registry());
        BuildList list = loadBuildList(scenes, engine_.registry());
        ASSERT_THAT(list.problems, ::testing::IsEmpty());
        for (const auto& s : list.scenes) names.push_back(s.name);
        engine_.scenes().setBuildList(std::move(list.scenes));
        for (const std::string& name : names) {
            foreseen[name] = sceneArt(backend->assets(), name, 1080, true);
            ASSERT_THAT(engine_.scenes().loadNow(name), ::testing::IsEmpty()) << name;
            frames(1);
            (void)backend->renderer().captureScreen();
        }
        // Leaving for the loading screen writes the scenes' index.
        backend->renderer().prefetchScene("LoadingScene");
        backend->renderer().finishPrefetch();
    }
    // What each scene drew at rest is in the cache's index. Sized by the scenes' code, not their
    // files: a line's texture (by its points) and a scrollbar's handle (stretched by its bar).
    const RasterCache::Drawn sizedByCode[] = {{"sprites/spa/hose-texture.svg", {43, 22}},
                                              {"sprites/ui/slider-knob.svg", {36, 422}}};
    const RasterCache index(dir_ / "cache" / "rasters");
    for (const std::string& name : names) {
        const std::vector<RasterCache::Drawn>& art = foreseen[name];
        const std::vector<RasterCache::Drawn> drawn = index.drawnIn(name);
        EXPECT_FALSE(drawn.empty()) << name;
        for (const RasterCache::Drawn& d : drawn)
            if (std::find(std::begin(sizedByCode), std::end(sizedByCode), d) ==
                std::end(sizedByCode)) {
                EXPECT_NE(std::find(art.begin(), art.end(), d), art.end())
                    << name << ": " << d.reference << " drawn at " << d.size.width << " x "
                    << d.size.height;
            }
    }
}

// Each layer of a styling controller and the sprites its picks put on it.
template <class Controller>
std::vector<std::pair<GameObject*, const std::vector<Sprite>*>> sceneArtLayersOf(Controller& c) {
    std::vector<std::pair<GameObject*, const std::vector<Sprite>*>> layers = {
        {c.cheekShades.get(), &c.cheekShadesSprite},
        {c.eyeShades.get(), &c.eyeShadesSprite},
        {c.lens.get(), &c.lensSprite},
        {c.lips.get(), &c.lipsSprite}};
    if constexpr (requires { c.crownSprite; })
        for (auto layer : {std::pair{c.crown.get(), &c.crownSprite},
                           std::pair{c.earings.get(), &c.earingsSprite},
                           std::pair{c.necklace.get(), &c.necklaceSprite}})
            layers.push_back(layer);
    return layers;
}

// A pick shows art its scene's first frame does not: in a window of another size than the
// headless runs' it is drawn at that window's size, which the scene's file foresees, so the art
// is made ahead of the pick's frame.
TEST_F(EngineTest, EachShippedPickIsForeseenAtTheSizeAWindowOfAnotherSizeDrawsIt) {
    const std::filesystem::path scenes = std::filesystem::path(GLOW_ASSET_DIR) / "scenes";
    const std::string styling[] = {"3. Makeover Scene", "4. DressUp Scene"};
    std::map<std::string, std::vector<RasterCache::Drawn>> foreseen;
    std::set<std::string> picks;
    {
        auto backend = headlessBackend(engine_, 1280, 720);
        ASSERT_TRUE(backend);
        installAudio(engine_, {GLOW_ASSET_DIR, true});
        app::registerGameTypes(engine_.registry());
        BuildList list = loadBuildList(scenes, engine_.registry());
        ASSERT_THAT(list.problems, ::testing::IsEmpty());
        engine_.scenes().setBuildList(std::move(list.scenes));
        for (const std::string& name : styling) {
            foreseen[name] = sceneArt(backend->assets(), name, 720, true);
            ASSERT_THAT(engine_.scenes().loadNow(name), ::testing::IsEmpty()) << name;
            seconds(3);  // the girl comes up into the picture
            std::vector<std::pair<GameObject*, const std::vector<Sprite>*>> layers;
            for (GameObject* root : engine_.world().roots()) {
                if (auto* m = root->getComponent<MakeoverScript>()) layers = sceneArtLayersOf(*m);
                if (auto* d = root->getComponent<DressUpScript>()) layers = sceneArtLayersOf(*d);
            }
            ASSERT_FALSE(layers.empty()) << name;
            for (const auto& [layer, sprites] : layers)
                for (const Sprite& sprite : *sprites) {
                    picks.insert(sprite.reference());
                    if (StylingLayers::hasTwoEyes(*layer))
                        StylingLayers::showLens(*layer, sprite);
                    else
                        StylingLayers::show(*layer, sprite);
                    (void)backend->renderer().captureScreen();
                }
            // Leaving, as a scene does, for the loading screen: which writes the scenes' index.
            backend->renderer().prefetchScene("LoadingScene");
            backend->renderer().finishPrefetch();
        }
    }
    const RasterCache index(dir_ / "cache" / "rasters");
    for (const std::string& name : styling) {
        const std::vector<RasterCache::Drawn>& art = foreseen[name];
        std::size_t drawnPicks = 0;
        for (const RasterCache::Drawn& d : index.drawnIn(name)) {
            if (!picks.contains(d.reference)) continue;
            ++drawnPicks;
            EXPECT_NE(std::find(art.begin(), art.end(), d), art.end())
                << name << ": " << d.reference << " drawn at " << d.size.width << " x "
                << d.size.height;
        }
        EXPECT_GE(drawnPicks, 32u) << name;
    }
}

// A window that opens a scene directly, at a size no run drew it at, makes the art the scene's
// picks show, at the window's size, while the scene is on screen and before any pick.
TEST_F(EngineTest, AWindowMakesTheArtOfASceneOpenedDirectlyAtItsOwnSizeBeforeAnyPick) {
    auto backend = headlessBackend(engine_, 1280, 720);
    ASSERT_TRUE(backend);
    installAudio(engine_, {GLOW_ASSET_DIR, true});
    app::registerGameTypes(engine_.registry());
    BuildList list =
        loadBuildList(std::filesystem::path(GLOW_ASSET_DIR) / "scenes", engine_.registry());
    engine_.scenes().setBuildList(std::move(list.scenes));
    // A window's renderer on SDL's software renderer, drawing every frame.
    SDL_Surface* screen =
        SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(screen);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    Renderer window(sdl, {1280, 720}, false);
    window.setOutputRelease([sdl, screen] {
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(screen);
    });
    window.attach(engine_);
    // The girl's layers, the picks' among them, are rasters of her whole canvas.
    const auto canvasRasters = [this] {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir_ / "cache" / "rasters"))
            n += e.path().filename().string().ends_with("-756x972.argb");
        return n;
    };
    ASSERT_THAT(engine_.scenes().loadNow("3. Makeover Scene"), ::testing::IsEmpty());
    frames(1);
    const std::size_t drawn = canvasRasters();
    for (int i = 0; i < 2000 && (i < 2 || window.prefetchPending() > 0); ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Eight cheek shades, eight eye shades, the seven lipsticks not on yet and the eyelids,
    // which blink later (the lenses are rasters of their own size).
    EXPECT_GE(canvasRasters(), drawn + 24) << drawn << " drawn at first";
}

}  // namespace
}  // namespace platform::test
