#include "spa/PlaySoundScript.hpp"
#include "spa/SpaFixture.hpp"
#include "spa/Thread.hpp"

namespace platform::test {
namespace {

constexpr char scrubClip[] = "sounds/spa/scrub-loop.json";

using SpaPieces = SpaSceneTest;

// The soap's scrubbing loop, with the soap put straight onto a spot and taken off again.
TEST_F(SpaPieces, ScrubbingLoopsOnlyForTheSoapOnDirtAndAnyContactEndStopsIt) {
    struct Case {
        const char* what;
        const char* name;
        const char* spotTag;
        bool loops;
    };
    const Case cases[] = {
        {"the soap on a dirt spot", "soap", "dirt", true},
        {"another object on a dirt spot", "sponge", "dirt", false},
        {"the soap on an untagged spot", "soap", "Untagged", false},
    };
    for (const Case& c : cases) {
        load();
        frames(1);
        GameObject& soap = *spa().soap;
        GameObject& spot = *spa().dirt.front();
        soap.setName(c.name);
        spot.setTag(c.spotTag);
        const std::size_t mark = engine_.trace().mark();
        const Vec3 home = soap.transform().position();
        soap.transform().setPosition(centre(spot));
        frames(3);
        EXPECT_EQ(sounds(scrubClip, "play", mark), c.loops ? 1 : 0) << c.what;
        EXPECT_EQ(soap.getComponent<PlaySoundScript>()->isPlaying, c.loops) << c.what;
        soap.transform().setPosition(home);
        frames(2);
        EXPECT_GE(sounds("", "stop", mark), 1) << c.what << ": leaving stops the loop channel";
        EXPECT_FALSE(soap.getComponent<PlaySoundScript>()->isPlaying) << c.what;
    }
}

TEST_F(SpaPieces, HoseHangsFromItsAnchorAndFollowsTheShower) {
    load();
    frames(2);
    const std::vector<GameObject*> threads = world().findWithTag("Thread");
    ASSERT_EQ(threads.size(), 1u);
    auto& thread = *threads.front()->getComponent<ThreadRenderer>();
    auto& line = *threads.front()->getComponent<LineRenderer>();
    auto& attacher = *spa().shower->getComponent<AttacherObjects>();
    const Vec3 anchor = object("HoseAnchor").transform().position();
    EXPECT_EQ(thread.arrayOfThreadPoints.front()->position(), anchor);
    EXPECT_EQ(line.positionCount(), thread.length);
    EXPECT_EQ(line.startWidth, attacher.threadWidth);

    // The shower moves; the hose's end follows it and the middle sags below the straight line.
    GameObject& shower = *spa().shower;
    shower.transform().setPosition({0, 1, 0});
    seconds(3);
    const Vec3 socket = shower.child(1)->transform().position();
    EXPECT_EQ(line.getPosition(line.positionCount() - 1), socket);
    EXPECT_EQ(line.getPosition(0), anchor);
    const Vec3 middle = line.getPosition(line.positionCount() / 2);
    const float chordY =
        anchor.y + (socket.y - anchor.y) * (middle.x - anchor.x) / (socket.x - anchor.x);
    EXPECT_LT(middle.y, chordY - 0.5f) << "the hose sags";

    // The anchor is taken once; points added to the template later are not drawn.
    object("HoseAnchor").transform().setPosition({0, 0, 0});
    thread.arrayOfThreadPoints.push_back(thread.arrayOfThreadPoints.back());
    frames(2);
    EXPECT_EQ(line.getPosition(0), anchor);
    EXPECT_EQ(line.positionCount(), thread.length);

    // Pressing the shower lifts the hose onto the drag layer, for good.
    EXPECT_EQ(line.sortingLayerName, "Default_Layer");
    press(centre(shower));
    release();
    EXPECT_EQ(line.sortingLayerName, "Drag_Layer");

    // Enabled again, the shower gets a second hose and the first one stays.
    shower.setActive(false);
    shower.setActive(true);
    frames(1);
    EXPECT_EQ(world().findWithTag("Thread").size(), 2u);
}

}  // namespace
}  // namespace platform::test
