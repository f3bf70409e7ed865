/*
 * Drives particles, animation clips, tweens, the GUI pass, cameras and screen-point lookup through
 * a headless backend, then checks component state or pixels of the captured screen. The tests
 * build objects in the fixture's world, set their fields, and advance simulated time with frames()
 * or seconds() before reading results back. Captures show what has been rendered, so a changed
 * field needs another frame before it can appear in a picture.
 */
#include <gtest/gtest.h>

#include "platform/render/Animator.hpp"
#include "platform/render/Gui.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/RenderFixture.hpp"
#include "platform/render/RenderTweens.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/ScreenPoint.hpp"
#include "platform/ui/UiTweens.hpp"

namespace platform::test {
namespace {

class WorldComponents : public EngineTest {
  protected:
    // Base classes are built before members, so engine_ exists when this initializer runs, and the
    // backend is destroyed before the engine it was made for.
    std::unique_ptr<SdlBackend> backend_ = headlessBackend(engine_);
};

TEST_F(WorldComponents, ParticlesBurstStreamStopAndRepeatWithTheSameSeed) {
    auto run = [this](int seed) {
        GameObject& o = world().createObject("completePS");
        auto& ps = o.addComponent<ParticleSystem>();
        ps.seed = seed;
        ps.burstCount = 30;
        ps.rateOverTime = 60;
        ps.duration = 0.5f;
        ps.startLifetime = 2;
        ps.Play();
        EXPECT_TRUE(ps.isPlaying());
        EXPECT_EQ(ps.particleCount(), 30u);
        // The burst gives 30 and 60 per second for 0.5 s gives 30 more, hence 60 below; the
        // tolerance of 2 leaves room for rounding at frame boundaries.
        frames(60);  // streams 0.5 s (about 30 more), then stops by itself
        EXPECT_FALSE(ps.isPlaying());
        EXPECT_NEAR(double(ps.particleCount()), 60, 2);
        frames(120);  // everything has lived its two seconds
        EXPECT_EQ(ps.particleCount(), 0u);
    };
    // Its object stays in the world, but it has run out of particles and so adds nothing to the
    // pictures compared below.
    run(7);

    // Same seed, same flight; Stop ends emitting at once but lets particles live.
    auto positions = [this](int seed) {
        GameObject& o = world().createObject("ps");
        auto& ps = o.addComponent<ParticleSystem>();
        ps.seed = seed;
        ps.looping = true;
        ps.rateOverTime = 100;
        ps.Play();
        frames(10);
        // Stopping before the count is taken means that an equal count one frame later shows both
        // that emission ended and that the living particles were kept.
        ps.Stop();
        const std::size_t n = ps.particleCount();
        frames(1);
        EXPECT_EQ(ps.particleCount(), n);
        const RgbImage shot = backend_->renderer().captureScreen();
        // Each run must start from an empty picture, or particles left by an earlier call would
        // spoil the pixel comparison.
        world().destroy(o);
        frames(1);
        return shot.pixels;
    };
    EXPECT_EQ(positions(3), positions(3));
    EXPECT_NE(positions(3), positions(4));
}

TEST_F(WorldComponents, AnimatorPlaysStatesFromDataAndRebindsToTheDefaultPose) {
    GameObject& o = world().createObject("playButton");
    o.transform().setLocalPosition({1, 1, 0});
    auto& sprite = o.addComponent<SpriteRenderer>();
    auto& anim = o.addComponent<Animator>();
    FieldContext ctx;
    // Keys are a time followed by values: scale goes from 1 to 2 and the y offset from 0 to 3 over
    // one second.
    ASSERT_TRUE(FieldTraits<AnimationClip>::load(
        anim.clips.emplace_back(),
        Json::parse(
            R"({"name": "idle", "scale": [[0, 1, 1], [1, 2, 2]], "position": [[0, 0, 0], [1, 0, 3]]})"),
        ctx));
    ASSERT_TRUE(FieldTraits<AnimationClip>::load(
        anim.clips.emplace_back(),
        Json::parse(R"({"name": "FlashAnimation", "loop": false, "alpha": [[0, 1], [0.5, 0]]})"),
        ctx));
    anim.defaultState = "idle";
    // The component was added before its clips and default state were set, so it is woken by hand
    // and enabled again now that they are in place.
    anim.setEnabled(false);
    anim.Awake();  // the rest pose, as when it first woke
    anim.setEnabled(true);
    // Halfway through idle the scale is 1.5, and the y offset of 1.5 added to the starting y of 1
    // gives 2.5.
    seconds(0.5);
    EXPECT_NEAR(o.transform().localScale().x, 1.5f, 0.05f);
    EXPECT_NEAR(o.transform().localPosition().y, 2.5f, 0.05f) << "offset on top of where it is";

    EXPECT_TRUE(anim.Play("FlashAnimation"));
    // Alpha reaches 0 at 0.5 s, so the second half of this wait tests the hold; a looping clip
    // would have started over.
    seconds(1);
    EXPECT_EQ(sprite.color.a, 0.0f) << "a clip that does not loop holds its end";
    EXPECT_FALSE(anim.Play("Missing"));

    anim.Rebind();
    EXPECT_EQ(o.transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(sprite.color.a, 1.0f);
    EXPECT_EQ(anim.currentState(), "idle");

    FieldContext bad;
    AnimationClip clip;
    // The key times run from 1 back to 0. Loading reports this by returning false and recording an
    // error in the context, not by throwing.
    EXPECT_FALSE(FieldTraits<AnimationClip>::load(
        clip, Json::parse(R"({"name": "x", "scale": [[1, 1, 1], [0, 2, 2]]})"), bad));
    EXPECT_NE(bad.errors().at(0).find("backwards"), std::string::npos);
}

TEST_F(WorldComponents, ColourAndAlphaTweensOfSpritesImagesAndTexts) {
    GameObject& o = world().createObject("faceCream");
    auto& sprite = o.addComponent<SpriteRenderer>();
    sprite.color.a = 0;
    GameObject& canvas = world().createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& w = world().createObject("Button", &canvas);
    w.addComponent<RectTransform>();
    auto& image = w.addComponent<Image>();
    auto& text = w.addComponent<Text>();
    // The completion callback captures this by reference, so the tween has to finish while the
    // local is still alive; the one-second wait outlasts the 0.5 s fade.
    bool done = false;
    tween::alpha(sprite, 1, 0.5f).onComplete([&] { done = true; });
    tween::color(image, {1, 0, 0, 1}, 0.5f);
    tween::alpha(text, 0, 0.25f);
    seconds(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(sprite.color.a, 1.0f);
    EXPECT_EQ(image.color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(text.color.a, 0.0f);
    // This fade lasts a full second, so an active count of zero after three frames comes from
    // destroying the widget and not from the fade running out.
    tween::alpha(image, 0, 1);
    world().destroy(w);
    frames(3);
    EXPECT_EQ(engine_.tweens().activeCount(), 0u) << "dies with its widget";
}

// Covers the whole screen with its texture at a chosen opacity. It replaces just the alpha of the
// current GUI colour, and sets colour and depth before the draw that is to use them.
struct Fader : Component {
    Sprite texture;
    float alpha = 0.5f;
    void OnGUI() {
        Color c = gui::color();
        c.a = alpha;
        gui::setColor(c);
        gui::setDepth(-1000);
        gui::drawTexture({0, 0, screenSize().x, screenSize().y}, texture);
    }
};

TEST_F(WorldComponents, GuiPassDrawsOverEverythingWithItsColourAndDepth) {
    world().createObject("Main Camera").addComponent<Camera>().backgroundColor = {0, 0, 1, 1};
    auto& fader = world().createObject("Fader").addComponent<Fader>();
    fader.texture = loadSprite(*backend_, "sprites/test/square.svg?tint=000000");
    frames(1);
    const RgbImage half = backend_->renderer().captureScreen();
    // Black at alpha 0.5 over the blue background leaves half the blue: 1 * (1 - 0.5) = 0.5.
    EXPECT_TRUE(near(half.at(10, 10), {0, 0, 0.5f, 1}));
    fader.alpha = 1;
    frames(1);
    EXPECT_TRUE(near(backend_->renderer().captureScreen().at(960, 540), {0, 0, 0, 1}));
}

// Two engines in one process (a test beside the game, a benchmark's quiet engine): each finds
// only its own cameras and canvases.
TEST_F(WorldComponents, EachEnginesWorldKeepsItsOwnCamerasAndCanvases) {
    GameObject& cam = world().createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    world().createObject("Canvas").addComponent<Canvas>();
    {
        // Declared before the engine so that it is destroyed after it, and the directory outlasts
        // the engine using it.
        const TempDir otherDir;
        Engine other(quietConfig(otherDir.path()));
        // Camera::main() takes no world, so its answer depends on which engine is current: the
        // newer one inside this block, and the fixture's again once the block ends.
        EXPECT_EQ(Camera::main(), nullptr);
        EXPECT_TRUE(enabledCanvases(other.world()).empty());
        // No tag is set here, yet main() still finds this camera, so the MainCamera tag is not a
        // requirement.
        other.world().createObject("Other Camera").addComponent<Camera>();
        ASSERT_NE(Camera::main(), nullptr);
        EXPECT_NE(Camera::main(), cam.getComponent<Camera>());
    }
    EXPECT_EQ(Camera::main(), cam.getComponent<Camera>());
    EXPECT_EQ(enabledCanvases(world()).size(), 1u);
}

TEST_F(WorldComponents, ScreenPointsOfUiAndSpriteObjects) {
    GameObject& cam = world().createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    cam.transform().setPosition({1, 0, -10});
    EXPECT_EQ(Camera::main(), cam.getComponent<Camera>());

    GameObject& canvas = world().createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& button = world().createObject("Play", &canvas);
    button.transform().setLocalPosition({100, -200, 0});
    button.addComponent<RectTransform>();
    GameObject& soap = world().createObject("soap");
    soap.transform().setPosition({3, -2, 0});
    soap.addComponent<SpriteRenderer>().sprite = loadSprite(*backend_, "sprites/test/square.svg");
    GameObject& empty = world().createObject("empty");
    frames(1);

    // UI offsets count from the screen centre (960, 540) with y upwards: 960 + 100 = 1060 and 540
    // - 200 = 340.
    const auto ui = renderScreenPoint(button);
    ASSERT_TRUE(ui);
    EXPECT_NEAR(ui->x, 1060, 1e-2);
    EXPECT_NEAR(ui->y, 340, 1e-2);
    // This local hides the fixture's world() for the rest of the test, so objects have to be
    // created above it. One world unit covers 108 pixels here.
    const auto world = renderScreenPoint(soap);
    ASSERT_TRUE(world);
    EXPECT_NEAR(world->x, 960 + 2 * 108, 1e-2) << "the camera is one unit to the right";
    EXPECT_NEAR(world->y, 540 - 2 * 108, 1e-2);
    // An object with nothing to draw has no screen point, so the result is empty and callers must
    // test it before use.
    EXPECT_FALSE(renderScreenPoint(empty));
    const Vec3 back = Camera::main()->screenToWorld(*world);
    EXPECT_NEAR(back.x, 3, 1e-4);
    EXPECT_NEAR(back.y, -2, 1e-4);
}

}  // namespace
}  // namespace platform::test
