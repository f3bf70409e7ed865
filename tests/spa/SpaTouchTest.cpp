/*
 * Checks what a finger does in the spa: picking tools up, dragging, dropping and stroking, with
 * the lock and the pause in between. Input goes to the engine as pointer events, and the script
 * sees them when the next frame runs, so how events are spread over frames is part of what is
 * tested. A test for a later task first plays the earlier ones with the fixture's helpers, since
 * each task opens only after the one before. The script's stop flag is the shared lock: a pick-up
 * sets it, and it clears when the next touch may begin.
 */
#include "spa/SpaFixture.hpp"

namespace platform::test {
namespace {

constexpr char clickClip[] = "sounds/ui/click.json";

using SpaTouch = SpaSceneTest;

TEST_F(SpaTouch, PressDoesNothingWhileLockedOrOnEmptySkin) {
    load();
    // Before the pop-up is closed no tool is ready: the lock holds from start-up.
    runUntil([this] { return clock().timeScale() == 0; });
    GameObject& remover = *spa().pimpleRemover;
    press(centre(remover));
    release();
    EXPECT_FALSE(spa().selectedItem);
    spa().PopUpClose();
    untilReady();

    struct Case {
        const char* what;
        bool locked;
        std::function<Vec3()> where;
    };
    const Case cases[] = {
        {"locked, on the remover", true, [&] { return centre(remover); }},
        {"on empty skin", false, [this] { return spa().face->transform().position(); }},
    };
    for (const Case& c : cases) {
        // Set in both cases, since the second would otherwise inherit the first one's lock and
        // pass without testing the empty skin.
        spa().stop = c.locked;
        const std::size_t mark = engine_.trace().mark();
        const Vec3 before = remover.transform().position();
        press(c.where());
        // The finger moves while still down, so a remover wrongly taken would be dragged along and
        // fail the position check.
        glide(remover, {0, 0, 0});
        EXPECT_FALSE(spa().selectedItem) << c.what;
        EXPECT_EQ(spa().stop, c.locked) << c.what;
        EXPECT_EQ(remover.transform().position(), before) << c.what;
        EXPECT_EQ(sounds(clickClip, "oneshot", mark), 0) << c.what;
        EXPECT_FALSE(spa().faceIndicator->activeSelf()) << c.what;
        release();
    }
}

TEST_F(SpaTouch, OnlyTheFirstRemoverPickUpShowsTheFaceMarker) {
    load();
    closeIntro();
    GameObject& remover = *spa().pimpleRemover;
    press(centre(remover));
    EXPECT_EQ(spa().selectedItem.get(), &remover);
    EXPECT_TRUE(spa().stop);
    EXPECT_TRUE(spa().faceIndicator->activeSelf());
    EXPECT_EQ(remover.getComponent<SpriteRenderer>()->sortingLayerName, "Drag_Layer");
    // A drag that misses every pimple and lets go puts the remover back.
    const Vec3 rest = remover.transform().position();
    // Nothing is hit, so the drag lasts until the release, which has to undo all of the pick-up:
    // place, marker, lock and sorting layer.
    glide(remover, {6, 2, 0});
    release();
    EXPECT_EQ(remover.transform().position(), rest);
    EXPECT_FALSE(spa().faceIndicator->activeSelf());
    EXPECT_FALSE(spa().stop);
    EXPECT_EQ(remover.getComponent<SpriteRenderer>()->sortingLayerName, "Default_Layer");
    for (const auto& pimple : spa().pimples)
        EXPECT_TRUE(pimple->getComponent<Animator>()->enabled()) << "pimple hints keep running";

    // The marker was shown by the first pick-up, and putting the remover back does not make it
    // appear again.
    press(centre(remover));
    EXPECT_EQ(spa().selectedItem.get(), &remover);
    EXPECT_FALSE(spa().faceIndicator->activeSelf());
    release();
}

TEST_F(SpaTouch, RemoverTipOnAPimpleEndsTheDragAndTheRemoverWaitsBesideIt) {
    load();
    closeIntro();
    GameObject& remover = *spa().pimpleRemover;
    // The pimple nearest to the tip, so that the glide passes over no other one.
    const Vec3 tip = remover.child(0)->transform().position();
    // A copy of the reference, because the pimple leaves the list when it is removed but is still
    // checked afterwards.
    SpaScript::ObjectRef pimple = spa().pimples.front();
    for (const auto& p : spa().pimples)
        if ((p->transform().position() - tip).length() <
            (pimple->transform().position() - tip).length())
            pimple = p;
    const Vec3 at = pimple->transform().position();
    press(centre(remover));
    // The tip, child 0, is brought onto the pimple, not the middle of the remover.
    glide(*remover.child(0), at);
    EXPECT_FALSE(spa().selectedItem) << "the hit ends the drag with the finger still down";
    EXPECT_TRUE(spa().stop);
    seconds(0.3);
    release();
    // The pimple is taken off the list some time after the hit, so the test waits for the count
    // instead of checking it at once.
    runUntil([&] { return spa().pimples.size() == 3; });
    EXPECT_FALSE(SpaSceneTest::contains(spa().pimples, pimple));
    untilReady();
    // The remover comes to rest 1.25 units to the right of the pimple, at the same height, and not
    // where it was picked up.
    EXPECT_NEAR(remover.transform().position().x, at.x + 1.25f, 1e-4);
    EXPECT_NEAR(remover.transform().position().y, at.y, 1e-4);
    EXPECT_NEAR(pimple->transform().localScale().x, 0, 1e-6);
    press(centre(remover));
    EXPECT_EQ(spa().selectedItem.get(), &remover) << "picked up again from its new place";
    release();
}

TEST_F(SpaTouch, SoapFoamsOnlyWhileMovingAndEverySecondFrame) {
    load();
    closeIntro();
    playPimples();
    GameObject& soap = *spa().soap;
    GameObject& foam = *spa().soapFoam.front();
    press(centre(soap));
    glide(soap, centre(*spa().dirt.front()));
    frames(2);  // the last step of the glide may still count
    const float start = alphaOf(foam);
    // The finger stays down on the spot without moving, so 60 frames of mere contact must add
    // nothing.
    frames(60);
    EXPECT_FLOAT_EQ(alphaOf(foam), start) << "a still soap adds no foam";

    // A steady drag across the spot: one pixel a frame.
    std::vector<int> steps;
    float before = alphaOf(foam);
    for (int i = 1; i <= 12; ++i) {
        engine_.input().pointerMove(engine_.input().pointerPosition() + Vec2{1, 0});
        frames(1);
        // Turned into whole hundredths, so float error in the alpha does not matter: a rise of
        // about 0.01 gives 1, none gives 0.
        steps.push_back(int(std::lround((alphaOf(foam) - before) * 100)));
        before = alphaOf(foam);
    }
    // Both patterns are right, because the glide and the waiting may end on either half of the
    // two-frame rhythm. In each, 12 moving frames add 6 steps, 0.06 in all.
    EXPECT_THAT(steps, ::testing::AnyOf(::testing::ElementsAre(1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0),
                                        ::testing::ElementsAre(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1)))
        << "0.01 every second frame";
    release();
}

TEST_F(SpaTouch, ShowerStaysWithinItsRangeWhileOtherToolsFollowTheFinger) {
    load();
    closeIntro();
    playPimples();
    // The soap follows the finger anywhere.
    GameObject& soap = *spa().soap;
    press(centre(soap));
    moveTo({-7, 0, 0});
    // Left of the shower's lower limit, which shows that the range does not apply to the soap.
    EXPECT_LT(soap.transform().position().x, spa().minX);
    release();
    playSoap();
    ASSERT_TRUE(spa().useShower);

    GameObject& shower = *spa().shower;
    press(centre(shower));
    // Each move is a single frame's jump, also from one side straight to the other and far out to
    // -20, so the limit has to hold in the same frame and not be approached gradually.
    for (const Vec3 to : {Vec3{-8.5f, 1, 0}, Vec3{8.5f, -1, 0}, Vec3{-20, 2, 0}, Vec3{0, 0, 0}}) {
        moveTo(to);
        const float x = shower.transform().position().x;
        EXPECT_GE(x, spa().minX);
        EXPECT_LE(x, spa().maxX);
    }
    // The checks above would also pass for a shower that hardly moves; these two show that it
    // reaches both ends of its range exactly.
    moveTo({-8.5f, 1, 0});
    EXPECT_FLOAT_EQ(shower.transform().position().x, spa().minX);
    moveTo({8.5f, 1, 0});
    EXPECT_FLOAT_EQ(shower.transform().position().x, spa().maxX);
    release();
}

TEST_F(SpaTouch, RinseVisitsTheSpotsAgainInTheirStartOrder) {
    load();
    closeIntro();
    playPimples();
    // Copies, because the script takes spots off its own lists as they are finished.
    const SpaScript::ObjectList spots = spa().dirt;
    const SpaScript::ObjectList foam = spa().soapFoam;
    const SpaScript::ObjectList markers = spa().indicator;
    // Foamed in the order 3, 1, 0, 2, so lists refilled in the order of foaming would differ from
    // the copies below.
    playSoap({3, 1, 0, 2});
    ASSERT_TRUE(spa().useShower);
    EXPECT_EQ(spa().dirt, spots);
    EXPECT_EQ(spa().soapFoam, foam);
    EXPECT_EQ(spa().indicator, markers);
    for (const auto& f : foam) EXPECT_GE(alphaOf(*f), 1.0f);

    playRinse();
    for (const auto& spot : spots) {
        // A rinsed spot is no longer a trigger and has faded out completely.
        EXPECT_FALSE(spot->getComponent<Collider2D>()->isTrigger) << spot->name();
        EXPECT_LE(alphaOf(*spot), 0.0f) << spot->name();
    }
    EXPECT_FALSE(spa().useShower);
    EXPECT_TRUE(spa().faceCreamButton);
}

TEST_F(SpaTouch, CreamGrowsOnlyWithStrokesInsideTheFace) {
    load();
    closeIntro();
    playPimples();
    playSoap();
    playRinse();
    GameObject& cream = *spa().faceCream;
    press(centre(*spa().faceCreamButton));
    release();
    ASSERT_TRUE(spa().putCream);
    moveTo({7.5f, 3, 0});
    // The finger changes place in each of these 30 frames, so only its position outside the face
    // can keep the cream from growing.
    scrub(30);
    EXPECT_FLOAT_EQ(alphaOf(cream), 0) << "strokes outside the face";
    press(spa().face->transform().position());
    // The finger came from outside the face, so its first frame here is a change of place and adds
    // 0.01; the 29 still frames after it add nothing.
    frames(30);
    EXPECT_NEAR(alphaOf(cream), 0.01f, 1e-6) << "the first frame back inside counts as a move";
    scrub(20);
    // Unlike the foam, cream grows in every moving frame: 0.01 from before plus 20 strokes of 0.01
    // make 0.21.
    EXPECT_NEAR(alphaOf(cream), 0.21f, 1e-4);
    runWhileHeld([&] { return spa().putCream; });
    release();
    EXPECT_FLOAT_EQ(alphaOf(cream), 1);
}

TEST_F(SpaTouch, SliceOverTwoAreasGoesToTheFirstAndAMissGoesBack) {
    load();
    closeIntro();
    playPimples();
    playSoap();
    playRinse();
    playCream();
    ASSERT_TRUE(spa().tapCucumber);
    ASSERT_EQ(spa().tmpCucumber.size(), 2u);
    // Both areas are kept by reference, since a filled area is taken off the list and the indexes
    // shift.
    const SpaScript::ObjectRef first = spa().cucumberArea[0];
    const SpaScript::ObjectRef second = spa().cucumberArea[1];
    // The areas brought side by side so that a slice between them overlaps both.
    second->transform().setPosition(first->transform().position() + Vec3{0.8f, 0, 0});
    // Half of the 0.8 units between the two areas, so neither is nearer and only their order in
    // the list can decide.
    const Vec3 between = first->transform().position() + Vec3{0.4f, 0, 0};

    GameObject& slice = *spa().tmpCucumber.front();
    const Vec3 home = slice.transform().position();
    press(centre(slice));
    moveTo({7, 3, 0});
    release();
    EXPECT_EQ(slice.transform().position(), home) << "a miss goes back where it was taken";

    press(centre(slice));
    engine_.input().pointerMove(screen(between));
    frames(1);
    // The slice is placed by touching the area, with the finger still down; no release is needed.
    EXPECT_FALSE(spa().selectedItem);
    untilReady();
    EXPECT_EQ(slice.transform().position(), first->transform().position());
    // Only the area that was used is taken off; the other stays free for the second slice.
    EXPECT_THAT(spa().cucumberArea, ::testing::ElementsAre(second));
    release();
}

TEST_F(SpaTouch, PauseFreezesTouchesAndTheMinuteHandButNotTheTicks) {
    load();
    closeIntro();
    spa().NextItem();
    runUntil([this] { return spa().startTimer; });
    GameObject& hand = *spa().minuteHand;
    // Sets the flag alone and leaves the time scale as it is, which is why the ticks go on while
    // touches and the minute hand stand still.
    GameManager::gamePaused = true;
    const float angle = hand.transform().eulerAngles().z;
    const int count = spa().timeCount;
    press(centre(*spa().pimpleRemover));
    seconds(3);
    EXPECT_FALSE(spa().selectedItem);
    EXPECT_FLOAT_EQ(hand.transform().eulerAngles().z, angle);
    EXPECT_LT(spa().timeCount, count) << "the ticks run on game time";
    release();

    // The flag is static and would also hold up the touches of tests that run later.
    GameManager::gamePaused = false;
    seconds(1);
    EXPECT_NE(hand.transform().eulerAngles().z, angle);
}

TEST_F(SpaTouch, PressAndReleaseInOneFrameKeepTheToolTaken) {
    load();
    closeIntro();
    GameObject& remover = *spa().pimpleRemover;
    engine_.input().pointerDown(screen(centre(remover)));
    engine_.input().pointerUp(screen(centre(remover)));
    // Both events reach the script in this one frame. The press takes the tool, but the release
    // does not put it back, so the remover stays selected and the lock stays on with no finger
    // down.
    frames(1);
    EXPECT_EQ(spa().selectedItem.get(), &remover);
    EXPECT_TRUE(spa().stop);
    // A press and a release in separate frames let go of the tool and open the lock again.
    press(centre(remover));
    release();
    EXPECT_FALSE(spa().selectedItem);
    EXPECT_FALSE(spa().stop);
}

}  // namespace
}  // namespace platform::test
