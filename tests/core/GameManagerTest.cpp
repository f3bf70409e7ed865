/*
 * Checks the game-wide static state both directly and through the component registry, which reads
 * and writes it as text under qualified names. Because the state is static, all managers share it,
 * and the instance handle follows the newest one. Other tests step the pacing of ads over scene
 * changes and check how preference keys are derived from object names. The fixture registers the
 * core types first, since the lookups depend on them.
 */
#include "core/GameManager.hpp"

#include <gmock/gmock.h>

#include "core/CoreTypes.hpp"
#include "core/PreferenceKeys.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

class GameManagerTest : public EngineTest {
  protected:
    GameManagerTest() { registerCoreTypes(engine_.registry()); }

    // Overrides what the device reports, so the pacing does not depend on the network of the
    // machine running the tests.
    void setOnline(bool online) {
        engine_.device().setReachabilityOverride(reachabilityForOnline(online));
    }
    // A failed lookup leaves the field null and its reason in error. The expectation does not end
    // the function, so the null check keeps the read from running, and an empty text comes back.
    [[nodiscard]] std::string fieldText(std::string_view qualified) {
        std::string error;
        const auto found = engine_.registry().lookupField(world(), qualified, error);
        EXPECT_NE(found.field, nullptr) << error;
        return found.field ? found.field->read(found.owner).text : "";
    }
};

TEST_F(GameManagerTest, StaticsStartAtTheirStartValuesAndReadThroughTheRegistry) {
    // No manager exists yet, so instance reads as none. Values are compared as text, so their
    // formatting counts too: 0.5 and 1, not 0.50 or 1.0.
    const std::pair<const char*, const char*> cases[] = {
        {"instance", "none"},       {"sceneCounter", "0"},
        {"maxSceneCounter", "2"},   {"gameSpeed", "0.5"},
        {"bgMusicVolume", "1"},     {"musicValue", "1"},
        {"soundValue", "1"},        {"showAds", "false"},
        {"showAdsOnHome", "false"}, {"mobAdsInitialized", "false"},
        {"gamePaused", "false"},    {"showPopUp", "true"},
        {"isBannerHide", "false"},  {"musicState", "true"},
        {"soundState", "true"},     {"disableVibration", "false"}};
    for (const auto& [field, start] : cases)
        EXPECT_EQ(fieldText(std::string("GameManager.") + field), start) << field;
}

TEST_F(GameManagerTest, ScriptsSetAndReadStaticsByName) {
    std::string error;
    ASSERT_TRUE(engine_.registry().setField(world(), "GameManager.showAds", "true", error))
        << error;
    EXPECT_TRUE(GameManager::showAds);
    EXPECT_EQ(fieldText("GameManager.showAds"), "true");
    // A number is no valid text for a bool: the call returns false, and the error names the field.
    EXPECT_FALSE(engine_.registry().setField(world(), "GameManager.gamePaused", "3", error));
    EXPECT_THAT(error, ::testing::HasSubstr("GameManager.gamePaused"));
}

TEST_F(GameManagerTest, InstanceIsTheManagerCreatedMostRecently) {
    auto& first = world().createObject("A").addComponent<GameManager>();
    EXPECT_EQ(GameManager::instance.get(), &first);
    auto& second = world().createObject("B").addComponent<GameManager>();
    EXPECT_EQ(GameManager::instance.get(), &second);
    // An object reference reads as the name of the object that carries the component.
    EXPECT_EQ(fieldText("GameManager.instance"), "B");
}

// Every third call arms the interstitial with the reachability of that moment; the calls in
// between leave the flag alone, whatever it holds.
TEST_F(GameManagerTest, PacingArmsEveryThirdSceneChangeWithTheConnectionOfThatMoment) {
    struct Step {
        bool online;
        int counterAfter;
        bool showAdsAfter;
    };
    // The counter runs 1, 2, 0. Call 3 is offline and clears the flag; calls 4 and 5 are online
    // but leave it false, as the counter has not wrapped; call 6 wraps it again and sets the flag
    // to true.
    const Step steps[] = {
        {true, 1, true},  {true, 2, true},  {false, 0, false},  // third call made offline
        {true, 1, false}, {true, 2, false}, {true, 0, true},   {true, 1, true},
    };
    auto& manager = world().createObject("GameManager").addComponent<GameManager>();
    // Starting from true makes it visible if one of the first two calls were to clear the flag.
    GameManager::showAds = true;
    int call = 0;
    for (const Step& s : steps) {
        setOnline(s.online);
        manager.ShowAdsOnScene();
        ++call;
        EXPECT_EQ(GameManager::sceneCounter, s.counterAfter) << "call " << call;
        EXPECT_EQ(GameManager::showAds, s.showAdsAfter) << "call " << call;
    }
}

TEST(PreferenceKeys, ObjectNamedKeysFollowTheirObjects) {
    // Declared before the engine, so the directory is destroyed after the engine that was
    // configured with it.
    TempDir dir;
    Engine engine(quietConfig(dir.path()));
    GameObject& button = engine.world().createObject("CrownButton");
    engine.world().createObject("Icon", &button);
    // One child is not enough for a lock. With exactly two, the second child is the marker, and
    // its own name, not the button's, is the key.
    EXPECT_EQ(PreferenceKeys::lockMarker(button), nullptr);
    GameObject& marker = engine.world().createObject("CrownVideoAd", &button);
    ASSERT_EQ(PreferenceKeys::lockMarker(button), &marker);
    EXPECT_EQ(PreferenceKeys::unlockKey(marker), "CrownVideoAd");
    engine.world().createObject("Extra", &button);
    EXPECT_EQ(PreferenceKeys::lockMarker(button), nullptr);  // three children: no lock

    EXPECT_EQ(PreferenceKeys::groupFlagKey(engine.world().createObject("Lens")), "Lens");
    EXPECT_TRUE(PreferenceKeys::isFixedKey("ConsentSet"));
    EXPECT_TRUE(PreferenceKeys::isFixedKey("lipsIndex"));
    EXPECT_FALSE(PreferenceKeys::isFixedKey("consentset"));  // keys are case-sensitive
    EXPECT_FALSE(PreferenceKeys::isFixedKey("CrownVideoAd"));
}

}  // namespace
}  // namespace platform::test
