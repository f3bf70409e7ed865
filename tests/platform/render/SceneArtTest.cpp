#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/Assets.hpp"
#include "platform/render/SceneArt.hpp"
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
        for (const char* name : {"a.svg", "b.svg", "c.svg", "d.svg", "e.svg"})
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
         "components": [{"type": "Image", "sprite": "art/d.svg"}]}]}
    ]})");
    const std::vector<RasterCache::Drawn> art = sceneArt(assets_, "Shop", 1080, true);
    // a: 1 x 0.5 units, x 2 x (1, 3), x 135; b: its rect; c: half its own 100 x 50 pixels; d
    // stretched, unknown.
    const std::vector<RasterCache::Drawn> expected = {
        {"art/a.svg", {270, 405}}, {"art/b.svg", {300, 120}}, {"art/c.svg", {50, 25}}};
    EXPECT_EQ(art, expected);
    // On a screen half as tall everything is drawn half as tall.
    EXPECT_EQ(sceneArt(assets_, "Shop", 540, true)[1].size, (RasterSize{150, 60}));
    // 1079 pixels show 134.875 a unit: a covers 269.75 x 404.625 pixels, which the software
    // renderer draws 269 x 404 and others over 270 x 405.
    EXPECT_EQ(sceneArt(assets_, "Shop", 1079, true)[0].size, (RasterSize{269, 404}));
    EXPECT_EQ(sceneArt(assets_, "Shop", 1079, false)[0].size, (RasterSize{270, 405}));
}

TEST_F(SceneArtFile, UnknownUnreadableOrOutsideScenesGiveNoArt) {
    writeFile(
        dir_ / "outside.json",
        R"({"objects": [{"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "art/a.svg"}]}]})");
    for (const char* scene : {"Nowhere", "Away", "Broken"})
        EXPECT_TRUE(sceneArt(assets_, scene, 1080, true).empty()) << scene;
}

}  // namespace
}  // namespace platform::test
