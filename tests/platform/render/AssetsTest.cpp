#include <gtest/gtest.h>

#include "platform/render/Assets.hpp"
#include "platform/render/RenderFixture.hpp"

namespace platform::test {
namespace {

class AssetFields : public EngineTest {
  protected:
    std::unique_ptr<SdlBackend> backend_ = headlessBackend(engine_);
};

TEST_F(AssetFields, BadSpriteReferencesGiveAnErrorNamingTheFile) {
    struct Case {
        const char* reference;
        const char* mentions;
    };
    const Case cases[] = {
        {"sprites/test/nothere.svg", "missing asset file \"sprites/test/nothere.svg\""},
        {"sprites/test/square.svg?tint=12", "tint \"12\""},
        {"sprites/test/square.svg?swap=ff0000", "swap \"ff0000\""},
        {"sprites/test/square.svg?glow=1", "unknown sprite option \"glow\""},
        {"../CMakeCache.txt", "stay inside"},
        {"/etc/passwd", "stay inside"},
    };
    for (const Case& c : cases) {
        FieldContext ctx;
        Sprite s;
        EXPECT_FALSE(FieldTraits<Sprite>::load(s, Json(c.reference), ctx)) << c.reference;
        ASSERT_EQ(ctx.errors().size(), 1u) << c.reference;
        EXPECT_NE(ctx.errors()[0].find(c.mentions), std::string::npos) << ctx.errors()[0];
        EXPECT_TRUE(s.empty());
    }
    // Broken files, in an asset folder of their own.
    Assets local(dir_.path());
    writeFile(dir_ / "broken.svg", "not an svg");
    writeFile(dir_ / "broken.png", "not a png");
    writeFile(dir_ / "broken.ttf", "not a font");
    std::string error;
    EXPECT_TRUE(local.sprite("broken.svg", error).empty());
    EXPECT_NE(error.find("broken SVG \"broken.svg\""), std::string::npos) << error;
    EXPECT_TRUE(local.sprite("broken.png", error).empty());
    EXPECT_NE(error.find("broken image \"broken.png\""), std::string::npos) << error;
    EXPECT_TRUE(local.font("broken.ttf", error).empty());
    EXPECT_NE(error.find("broken font \"broken.ttf\""), std::string::npos) << error;

    FieldContext ctx;
    Font font;
    EXPECT_FALSE(FieldTraits<Font>::load(font, Json("fonts/None.ttf"), ctx));
    EXPECT_NE(ctx.errors().at(0).find("fonts/None.ttf"), std::string::npos);
}

TEST_F(AssetFields, SpritesAndFontsLoadOnceAndNullMeansNone) {
    FieldContext ctx;
    Sprite a, b;
    ASSERT_TRUE(FieldTraits<Sprite>::load(a, Json("sprites/test/square.svg?tint=ff0000"), ctx));
    ASSERT_TRUE(FieldTraits<Sprite>::load(b, Json("sprites/test/square.svg?tint=ff0000"), ctx));
    EXPECT_EQ(a, b) << "cached by reference";
    EXPECT_EQ(a.pixelSize(), (Vec2{100, 100}));
    EXPECT_EQ(a.worldSize(), (Vec2{1, 1}));
    EXPECT_EQ(FieldTraits<Sprite>::text(a), "sprites/test/square.svg?tint=ff0000");
    ASSERT_TRUE(FieldTraits<Sprite>::load(a, Json(nullptr), ctx));
    EXPECT_TRUE(a.empty());
    Font f;
    EXPECT_TRUE(FieldTraits<Font>::load(f, Json("fonts/Comfortaa-Bold.ttf"), ctx));
    EXPECT_TRUE(ctx.errors().empty());
}

}  // namespace
}  // namespace platform::test
