/*
 * Checks that a scene which fails to load leaves the previous scene running under a panel that
 * explains the problem. The build list holds one builder that returns no problems and one that
 * returns a problem, and a non-empty list is what makes a load fail. The failure handler passes
 * the scene name and problems to showLoadError, after which the test reads the message, the error
 * log in the trace and the effect of a tap.
 */
#include "app/LoadErrorScreen.hpp"

#include <gmock/gmock.h>

#include "platform/render/RenderFixture.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

namespace platform::test {
namespace {

// Counts the button's presses. The button refers to it by component and operation name, so it
// needs both describe and the registration in the test.
struct Presses : Component {
    int count = 0;
    void Press() { ++count; }
    template <class S>
    static void describe(S& s) {
        s.op("Press", &Presses::Press);
    }
};

TEST_F(EngineTest, AFailedLoadKeepsTheSceneBehindAPanelThatSaysWhyAndTakesTouches) {
    auto backend = headlessBackend(engine_);
    engine_.registry().add<Presses>();
    engine_.scenes().setBuildList(
        {{"Menu",
          [](World& w) {
              w.createObject("Main Camera").addComponent<Camera>();
              GameObject& canvas = w.createObject("Canvas");
              canvas.addComponent<Canvas>();
              GameObject& play = w.createObject("Play", &canvas);
              play.addComponent<RectTransform>().size = {400, 200};
              play.addComponent<Image>();
              play.addComponent<Presses>();
              play.addComponent<Button>().onClick.push_back({play, "Presses", "Press", {}});
              return std::vector<std::string>{};
          }},
         {"Spa", [](World&) { return std::vector<std::string>{"spa.json: objects[0]: bad"}; }}});
    engine_.scenes().setLoadFailedHandler(
        [this](const std::string& scene, const std::vector<std::string>& problems) {
            app::showLoadError(world(), scene, problems);
        });
    ASSERT_THAT(engine_.scenes().loadNow("Menu"), ::testing::IsEmpty());
    engine_.scenes().load("Spa");
    // The requested load is carried out while frames run, so the handler's result can be read
    // after these.
    frames(2);

    EXPECT_EQ(engine_.scenes().activeSceneName(), "Menu");
    const Text* message = world().findPath("LoadErrorScreen/Message")->getComponent<Text>();
    ASSERT_NE(message, nullptr);
    EXPECT_THAT(message->text, ::testing::HasSubstr("\"Spa\" could not be loaded."));
    EXPECT_THAT(message->text, ::testing::HasSubstr("spa.json: objects[0]: bad"));
    EXPECT_TRUE(
        engine_.trace().has(0, "log", {{"level", "error"}, {"text", "spa.json: objects[0]: bad"}}));

    const Vec2 centre{960, 540};  // where the Play button is, under the panel
    // Press and release fall in separate frames, as a real tap would. The count stays 0 because
    // the panel takes the touch before the button under it.
    engine_.input().pointerDown(centre);
    frames(1);
    engine_.input().pointerUp(centre);
    frames(1);
    EXPECT_EQ(world().find("Play")->getComponent<Presses>()->count, 0);
}

}  // namespace
}  // namespace platform::test
