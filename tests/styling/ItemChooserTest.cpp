/*
 * Plays the makeover and dress-up scenes headless through simulated taps and checks which buttons
 * take them, how the panels switch and what reaches the preferences. A test loads a scene, closes
 * the intro, then opens groups and taps items, stepping frames until a button becomes live. That
 * order matters, because the intro and each panel switch leave the group buttons frozen for a
 * while. The flag and index keys written on leaving the makeover are the ones the dress-up test
 * sets by hand before loading. The last test plays nothing and hands edited scene JSON to the
 * loader.
 */
#include <gmock/gmock.h>

#include "core/LoadingScene.hpp"
#include "platform/Engine.hpp"
#include "platform/ui/Scrollbar.hpp"
#include "styling/StylingFixture.hpp"
#include "support/TempDir.hpp"

namespace platform::test {
namespace {

class MakeoverChooser : public StylingSceneTest {
  protected:
    // The scene loads before the test body runs, so preferences set in a body arrive after
    // loading.
    MakeoverChooser() { load("3. Makeover Scene"); }
    MakeoverScript& makeover() { return script<MakeoverScript>(); }
    GameObject& itemArea() { return object("Canvas/ItemArea"); }
    GameObject& tick() { return object("Canvas/TickButton"); }
};

TEST_F(MakeoverChooser, FirstGroupPressSwapsPanelsAtOnceAndSlidesTheAreaInBy350) {
    closeIntro();
    // Taken before the tap, because the slide is measured relative to where the area rests.
    const float startX = itemArea().transform().localPosition().x;
    tap(group(1));
    EXPECT_TRUE(panel("EyeContent").activeSelf()) << "swapped in the press";
    EXPECT_FALSE(panel("CheekContent").activeSelf());
    // The tap has run only two frames, so this sees the switch while it is still under way.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(live(group(i))) << "every group frozen";
    // Group 0 marks the end of the slide; waiting on group 1 would time out, as the shown group
    // stays frozen.
    runUntil([this] { return live(group(0)); });
    EXPECT_NEAR(itemArea().transform().localPosition().x, startX - 350, 1e-3);
    EXPECT_FALSE(live(group(1))) << "the shown group stays frozen";
}

TEST_F(MakeoverChooser, ShowcaseRunsOncePerGroupAndTheTickComesOnceAfterTheLastGroupSettles) {
    closeIntro();
    auto& bar = *object("Canvas/ItemArea/ScrollView/ScrollBar").getComponent<Scrollbar>();
    float lowest = 1;
    // Called after each frame that runs through the fixture. It holds references to locals, so no
    // frame may run with it once this body has ended.
    watchBar = [&] { lowest = std::min(lowest, bar.value()); };
    // Stops at three of the four groups, so the tick must still have scale 0 afterwards.
    for (int g = 0; g < 3; ++g) openGroup(g);
    EXPECT_LT(lowest, 0.5f) << "the first showings scrolled";
    EXPECT_EQ(tick().transform().localScale().x, 0) << "not before the last group";
    // Starts the minimum afresh; if it is still exactly 1 after the revisit, the bar never dipped
    // in any frame.
    lowest = 1;
    openGroup(0);
    EXPECT_EQ(lowest, 1) << "a revisit shows no showcase";
    EXPECT_TRUE(live(item("CheekContent", 0))) << "items live as soon as it arrives";
    openGroup(3);
    runUntil([this] { return live(tick()); });
    EXPECT_NEAR(tick().transform().localScale().x, 0.7f, 1e-4) << "shown without any pick";
    openGroup(1);
    EXPECT_NEAR(tick().transform().localScale().x, 0.7f, 1e-4) << "never grown twice";
}

TEST_F(MakeoverChooser, PicksDefaultsAndLocksFreezeTheRightItems) {
    closeIntro();
    openGroup(0);
    EXPECT_FALSE(live(item("CheekContent", 2))) << "locked while its key reads 0";
    tap(item("CheekContent", 3));
    EXPECT_FALSE(live(item("CheekContent", 3)));
    EXPECT_TRUE(rendererOf("Girl/Bust/CheekShades").enabled());
    openGroup(3);
    EXPECT_FALSE(live(item("LipstickContent", 0))) << "she wears lipstick 0 already";
    EXPECT_FALSE(live(item("LipstickContent", 5))) << "the second lock";
    // Key number 3 belongs to item index 2, as the keys count from one. It is set while another
    // group is showing, so the unlock has to be picked up when group 0 is opened again.
    prefs().setInt("VideoCheekShade3", 1);
    openGroup(0);
    EXPECT_FALSE(live(item("CheekContent", 3))) << "the pick stays frozen on a later showing";
    EXPECT_TRUE(live(item("CheekContent", 0))) << "the old default position is live again";
    EXPECT_TRUE(live(item("CheekContent", 2))) << "unlocked once its key reads 1";
    openGroup(3);
    tap(item("LipstickContent", 3));
    EXPECT_TRUE(live(item("LipstickContent", 0))) << "live once another lipstick is picked";
}

TEST_F(MakeoverChooser, ATapOnTheTickDuringASwitchWaitsAndGroupTapsInFlightAreIgnored) {
    closeIntro();
    for (int g = 0; g < 4; ++g) openGroup(g);
    runUntil([this] { return live(tick()); });
    // The first tap starts the switch to group 0. The repeat and the tap on group 1 land while
    // every group is frozen, so the index must end at 0 and not 1.
    tap(group(0));
    tap(group(0));
    tap(group(1));
    EXPECT_FALSE(live(tick())) << "the tick waits for the panel to settle";
    tap(tick());
    runUntil([this] { return live(group(1)); });
    EXPECT_TRUE(live(tick()));
    EXPECT_EQ(makeover().chooser.currentIndex, 0) << "one switch for the taps in flight";
}

TEST_F(MakeoverChooser, NextWritesEachFlagBeforeItsIndexInGroupOrderAndHomeWritesNone) {
    // An index with no pick behind it: Next must write EyeShades=0 and leave this 6 alone.
    prefs().setInt("eyeShadesIndex", 6);
    closeIntro();
    for (int g = 0; g < 4; ++g) openGroup(g);
    openGroup(0);
    tap(item("CheekContent", 1));
    // A second pick in the same panel replaces the first, so only index 3 may be written.
    tap(item("CheekContent", 3));
    openGroup(2);
    tap(item("LensContent", 2));
    // One lens pick has to change both eyes.
    EXPECT_EQ(rendererOf("Girl/Bust/Lens/LeftLens").sprite.reference(),
              makeover().lensSprite[2].reference());
    EXPECT_EQ(rendererOf("Girl/Bust/Lens/RightLens").sprite.reference(),
              makeover().lensSprite[2].reference());
    runUntil([this] { return live(tick()); });
    // Remembers the trace length so that only preference writes made from the tick tap onwards are
    // collected.
    const std::size_t from = engine_.trace().records().size();
    tap(tick());
    runUntil([this] { return live(object("Canvas/NextButton")); });
    tap(object("Canvas/NextButton"));
    // The second press must add nothing; a repeated write would break the exact list below.
    tap(object("Canvas/NextButton"));
    std::vector<std::string> writes;
    for (std::size_t i = from; i < engine_.trace().records().size(); ++i) {
        const auto& r = engine_.trace().records()[i];
        if (r["kind"] == "pref")
            writes.push_back(r["key"].get<std::string>() + "=" +
                             std::to_string(r["value"].get<int>()));
    }
    // Groups 0 and 2 have picks and give a flag of 1 followed by the index. Groups 1 and 3 have
    // none and give only a flag of 0. ElementsAre fails on an extra, missing or reordered write.
    EXPECT_THAT(writes, ::testing::ElementsAre("CheekShades=1", "cheekShadesIndex=3", "EyeShades=0",
                                               "Lens=1", "lensIndex=2", "Lips=0"));
    EXPECT_EQ(prefs().getInt("eyeShadesIndex"), 6) << "no pick keeps the old index";
    runUntil([] { return LoadingScene::sceneNumber() == 3; }, 10);
}

TEST_F(MakeoverChooser, LeavingByHomeWritesNoPick) {
    closeIntro();
    openGroup(0);
    tap(item("CheekContent", 1));
    tap(object("Canvas/SettingsButton"));
    frames(2);
    tap(object("Canvas/SettingsPanel/HomeButton"));
    runUntil([] { return LoadingScene::sceneLeaving() && LoadingScene::sceneNumber() == 0; }, 10);
    // Asks for the key and not its value, so even a written 0 would fail.
    EXPECT_FALSE(prefs().hasKey("CheekShades"));
    EXPECT_FALSE(prefs().hasKey("cheekShadesIndex"));
}

// Loads nothing itself, because its tests need to set preferences or edit the scene data first.
class DressUpChooser : public StylingSceneTest {
  protected:
    DressUpScript& dressUp() { return script<DressUpScript>(); }
};

TEST_F(DressUpChooser, TheFaceIsRebuiltFromTheSavedPicksAndFromAbsentKeys) {
    load("4. DressUp Scene");
    frames(1);
    EXPECT_FALSE(rendererOf("Girl/Bust/CheekShades").enabled()) << "no keys: no layer";
    EXPECT_FALSE(rendererOf("Girl/Bust/EyeShades").enabled());
    EXPECT_FALSE(rendererOf("Girl/Bust/Lens/LeftLens").enabled());
    // Lips differ from the other layers: without keys they show sprite 0 and are not hidden.
    EXPECT_EQ(rendererOf("Girl/Bust/Lips").sprite.reference(), dressUp().lipsSprite[0].reference());

    prefs().setInt("CheekShades", 1);
    prefs().setInt("cheekShadesIndex", 4);
    prefs().setInt("EyeShades", 0);
    prefs().setInt("eyeShadesIndex", 2);
    prefs().setInt("Lens", 1);
    prefs().setInt("lensIndex", 6);
    prefs().setInt("Lips", 1);
    prefs().setInt("lipsIndex", 3);
    // The keys were set after the first load, so the scene is loaded again to rebuild the face
    // from them.
    load("4. DressUp Scene");
    frames(1);
    EXPECT_EQ(rendererOf("Girl/Bust/CheekShades").sprite.reference(),
              dressUp().cheekShadesSprite[4].reference());
    EXPECT_TRUE(rendererOf("Girl/Bust/CheekShades").enabled());
    EXPECT_FALSE(rendererOf("Girl/Bust/EyeShades").enabled())
        << "flag 0 hides it whatever the index";
    EXPECT_EQ(rendererOf("Girl/Bust/Lens/RightLens").sprite.reference(),
              dressUp().lensSprite[6].reference());
    EXPECT_EQ(rendererOf("Girl/Bust/Lips").sprite.reference(), dressUp().lipsSprite[3].reference());
}

TEST_F(DressUpChooser, TheFirstDressPickTakesOffTheFirstDressAndTheCameraLeadsToHomeAndReplay) {
    load("4. DressUp Scene");
    closeIntro();
    openGroup(1);
    EXPECT_FALSE(live(item("dressContent", 0)));
    tap(item("dressContent", 3));
    EXPECT_FALSE(object("Girl/Bust/Dresses/Dress1").activeSelf());
    // Item indexes count from 0 and the dress objects from 1, so item 3 is Dress4.
    EXPECT_TRUE(object("Girl/Bust/Dresses/Dress4").activeSelf());
    tap(item("dressContent", 0));
    EXPECT_TRUE(object("Girl/Bust/Dresses/Dress1").activeSelf()) << "back on";
    EXPECT_FALSE(object("Girl/Bust/Dresses/Dress4").activeSelf());
    // Group 1 is already open, so these three complete the four that the tick waits for.
    for (int g : {0, 2, 3}) openGroup(g);
    runUntil([this] { return live(object("Canvas/TickButton")); });
    tap(object("Canvas/TickButton"));
    runUntil([this] { return live(object("Canvas/CameraButton")); });
    tap(object("Canvas/CameraButton"));
    tap(object("Canvas/CameraButton"));
    runUntil([this] { return live(object("Canvas/ReplayButton")); });
    EXPECT_TRUE(live(object("Canvas/HomeButton")));
    tap(object("Canvas/HomeButton"));
    runUntil([] { return LoadingScene::sceneNumber() == 0; }, 10);
}

// Styling data the chooser cannot work with is refused when the scene loads, naming the field.
TEST_F(DressUpChooser, BrokenStylingDataIsRefusedNamingTheField) {
    // One way to break a scene file, with the field and message that the loader must report
    // together in one problem.
    struct Case {
        const char* file;
        const char* field;
        std::function<void(nlohmann::json&)> breakIt;
        const char* message;
    };
    // Finds the script by position: second component of the first object. The explicit reference
    // return is needed, since a deduced type would copy the JSON and the edit would be lost.
    auto scriptOf = [](nlohmann::json& scene) -> nlohmann::json& {
        return scene["objects"][0]["components"][1];
    };
    auto canvasChild = [](nlohmann::json& scene, const char* name) -> nlohmann::json& {
        for (auto& o : scene["objects"])
            if (o["name"] == "Canvas")
                for (auto& c : o["children"])
                    if (c["name"] == name) return c;
        // There is no element to return a reference to, so a renamed child stops the test here.
        throw std::logic_error("no such canvas child");
    };
    // The erased positions must exist: removing entry 7, the last of 8, leaves the 7 that the
    // message reports.
    const Case cases[] = {
        {"makeover.json", "lipsSprite",
         [&](nlohmann::json& s) { scriptOf(s)["lipsSprite"].erase(7); },
         "needs an entry for each of the 8 items of \"LipstickContent\", has 7"},
        {"makeover.json", "selectionScrollObject",
         [&](nlohmann::json& s) {
             canvasChild(s, "SelectionScroll")["children"][0]["children"].erase(3);
         },
         "needs 4 group buttons, has 3"},
        {"dressup.json", "dress", [&](nlohmann::json& s) { scriptOf(s)["dress"].erase(2); },
         "needs an entry for each of the 8 items of \"dressContent\", has 7"},
        {"dressup.json", "currentIndex",
         [&](nlohmann::json& s) { scriptOf(s)["currentIndex"] = 2; }, "run-time state"},
    };
    for (const Case& c : cases) {
        // Parsed afresh for each case, so one breakage does not carry over into the next.
        nlohmann::json scene = nlohmann::json::parse(
            readFile(std::filesystem::path(GLOW_ASSET_DIR) / "scenes" / c.file));
        c.breakIt(scene);
        const auto problems =
            SceneLoader(engine_.registry()).loadText(world(), scene.dump(), c.file);
        // Other problems may be reported too, but a single one must hold both texts. The dot and
        // colon pin the whole field name, so ".dress: " does not match a longer name that starts
        // the same.
        EXPECT_THAT(problems, ::testing::Contains(::testing::AllOf(
                                  ::testing::HasSubstr(std::string(".") + c.field + ": "),
                                  ::testing::HasSubstr(c.message))))
            << c.field;
    }
}

}  // namespace
}  // namespace platform::test
