#include <gmock/gmock.h>

#include <memory>

#include "platform/tween/Tweens.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

class Tweening : public EngineTest {
  protected:
    GameObject& soap = world().createObject("Soap");
    Transform& t = soap.transform();
};

TEST_F(Tweening, EndValueLandsExactlyAndChainLinksFollowWithoutLosingTime) {
    std::vector<std::string> stages;
    t.setPosition({0.1f, 0.2f, 0});
    tween::move(t, {1.7f, -3.3f, 0}, 0.5f).onComplete([&] {
        stages.push_back("moved@" + std::to_string(clock().frameCount()));
        EXPECT_EQ(t.position(), (Vec3{1.7f, -3.3f, 0}));  // exact, not nearly
        tween::scale(t, 0.3f, 0.25f).ease(Ease::OutBack).onComplete([&] {
            stages.push_back("scaled@" + std::to_string(clock().frameCount()));
        });
    });
    frames(60);
    EXPECT_THAT(stages, ::testing::ElementsAre("moved@29", "scaled@44"));
    EXPECT_EQ(t.localScale(), (Vec3{0.3f, 0.3f, 0.3f}));
    EXPECT_EQ(engine_.tweens().activeCount(), 0u);
}

TEST_F(Tweening, StartValueIsTakenAtFirstUpdateNotWhenMade) {
    tween::moveLocal(t, {10, 0, 0}, 1.0f).ease(Ease::Linear);
    t.setLocalPosition({5, 0, 0});  // moved again before the tween ever ran
    frames(30);
    EXPECT_NEAR(t.localPosition().x, 7.5f, 1e-4);
}

TEST_F(Tweening, TweenOfDestroyedTargetIsDroppedWithoutItsCallback) {
    bool completed = false;
    tween::move(t, {3, 3, 0}, 0.5f).onComplete([&] { completed = true; });
    frames(10);
    world().destroy(soap);
    frames(60);
    EXPECT_FALSE(completed);
    EXPECT_EQ(engine_.tweens().activeCount(), 0u);
}

// A frame looks the targets up only after something was destroyed: one destroyed while the
// frame's tweens run (here by a later tween's step) still ends its tween silently, next frame.
TEST_F(Tweening, TargetDestroyedWhileAFramesTweensRunEndsItsTweenSilently) {
    auto target = std::make_unique<Object>();
    bool destroyed = false, completed = false;
    int stepsAfter = 0, steps = 0;
    tween::value(*target, 0, 1, 1.0f, [&](float) { stepsAfter += destroyed; }).onComplete([&] {
        completed = true;
    });
    tween::value(soap, 0, 1, 1.0f, [&](float) {
        if (++steps == 5) {
            target.reset();
            destroyed = true;
        }
    });
    frames(90);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(stepsAfter, 0);
    EXPECT_FALSE(completed);
    EXPECT_EQ(engine_.tweens().activeCount(), 0u);
}

// A completion bound to the component that started the tween: the tween of a target that
// outlives the component lands, but the completion never reaches the component once it is gone.
TEST_F(Tweening, CompletionBoundToItsOwnerRunsOnlyWhileTheOwnerLives) {
    struct Starter : Component {
        int landed = 0;
    };
    GameObject& panel = world().createObject("Panel");
    auto& kept = panel.addComponent<Starter>();
    auto& gone = world().createObject("Gone").addComponent<Starter>();
    int goneLanded = 0;
    tween::move(t, {1, 0, 0}, 0.2f).onComplete(kept, [](Starter& s) { ++s.landed; });
    tween::scale(t, 2, 0.2f).onComplete(gone, [&goneLanded](Starter&) { ++goneLanded; });
    world().destroy(gone.gameObject());
    frames(30);
    EXPECT_EQ(kept.landed, 1);
    EXPECT_EQ(goneLanded, 0);
    EXPECT_EQ(t.localScale().x, 2) << "the tween itself still ran on its living target";
}

TEST_F(Tweening, CallbackMayDestroyItsOwnTargetAndKillStopsWithoutCallback) {
    Ref<GameObject> ref = soap;
    tween::scale(t, 0, 0.1f).onComplete([&] { world().destroy(soap); });
    bool killedRan = false;
    GameObject& other = world().createObject("Other");
    Tween killed =
        tween::move(other.transform(), {1, 0, 0}, 0.1f).onComplete([&] { killedRan = true; });
    frames(2);
    killed.kill();
    EXPECT_FALSE(killed.isActive());
    frames(10);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(killedRan);
    EXPECT_EQ(other.transform().position().x < 1, true);
}

// Tweens ending in the same frame complete in the order they were made, also after earlier ones
// were killed; a completion may kill a later tween of that frame, which then never completes.
TEST_F(Tweening, CompletionsOfAFrameRunInTheOrderMadeAndMayKillLaterOnes) {
    std::vector<std::string> order;
    std::vector<Tween> tweens;
    for (int i = 0; i < 5; ++i) {
        auto& target = world().createObject("Item" + std::to_string(i)).transform();
        tweens.push_back(tween::moveLocal(target, {1, 0, 0}, 0.2f).onComplete([&order, &tweens, i] {
            order.push_back(std::to_string(i));
            if (i == 0) tweens[3].kill();
        }));
    }
    frames(2);
    tweens[1].kill();
    frames(30);
    EXPECT_THAT(order, ::testing::ElementsAre("0", "2", "4"));
    EXPECT_EQ(engine_.tweens().activeCount(), 0u);
}

// A handle's slot is reused by later tweens: the old handle must never reach the new tween.
TEST_F(Tweening, DeadHandleNeverReachesTheTweenInItsPlace) {
    Tween old = tween::moveLocal(t, {1, 0, 0}, 0.5f);
    old.kill();
    bool landed = false, wrongCompletion = false;
    Tween next =
        tween::moveLocal(t, {2, 0, 0}, 0.5f).ease(Ease::Linear).onComplete([&] { landed = true; });
    old.ease(Ease::OutBounce).onComplete([&] { wrongCompletion = true; });
    old.kill();
    EXPECT_FALSE(old.isActive());
    EXPECT_TRUE(next.isActive());
    frames(15);
    EXPECT_NEAR(t.localPosition().x, 1.0f, 0.05f) << "still linear, half way";
    frames(30);
    EXPECT_TRUE(landed);
    EXPECT_FALSE(wrongCompletion);
    EXPECT_EQ(t.localPosition().x, 2.0f);
}

TEST_F(Tweening, RunsOnGameTimeAndStopsAtTimeScaleZero) {
    tween::moveLocal(t, {1, 0, 0}, 0.5f);
    frames(10);
    const float x = t.localPosition().x;
    clock().setTimeScale(0);
    frames(100);
    EXPECT_EQ(t.localPosition().x, x);
}

TEST_F(Tweening, RotationTakesTheShortWayRound) {
    struct Case {
        float from, to, midway;
    };
    for (const Case c : {Case{350, 10, 0}, Case{10, 350, 0}, Case{90, 270, 180}, Case{0, 90, 45}}) {
        t.setLocalEulerAngles({0, 0, c.from});
        tween::rotateLocal(t, {0, 0, c.to}, 1.0f).ease(Ease::Linear);
        frames(30);
        EXPECT_NEAR(normalizeAngle(t.localEulerAngles().z), c.midway, 1e-3)
            << c.from << " -> " << c.to;
        frames(30);
        EXPECT_EQ(t.localEulerAngles().z, c.to);
    }
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (Ease e :
         {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
          Ease::InOutCubic, Ease::InOutSine, Ease::OutBack, Ease::OutBounce}) {
        EXPECT_EQ(applyEase(e, 0), 0) << static_cast<int>(e);
        EXPECT_EQ(applyEase(e, 1), 1) << static_cast<int>(e);
        EXPECT_GT(applyEase(e, 0.6f), applyEase(e, 0.2f)) << static_cast<int>(e);
    }
    EXPECT_FLOAT_EQ(applyEase(Ease::OutQuad, 0.5f), 0.75f);
}

}  // namespace
}  // namespace platform::test
