/*
 * Checks the settings panel in its sprite, bar and slider forms, and that its choices last from
 * scene to scene. The fixture builds four small scenes with the objects a panel controls; open
 * loads one and runs a frame, in which the panel applies the stored choices and hides itself.
 * Tests then call the panel's handlers directly and read volumes, sprites, GameManager's state and
 * the trace. That state is static and the music object survives loads, so both carry over between
 * scenes, and tests that repeat a case from the start call resetGameState first.
 */
#include "audio/SettingScript.hpp"

#include <gmock/gmock.h>

#include <map>

#include "audio/SoundManager.hpp"
#include "core/EnableDisableItems.hpp"
#include "core/GameManager.hpp"
#include "core/LoadingScene.hpp"
#include "core/ScreenFader.hpp"
#include "platform/analytics/AnalyticsService.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Slider.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

using ::testing::ElementsAre;

// How a panel shows sound and music: Sprite swaps the button's image, Bar moves a knob between two
// positions, and Slider holds a volume instead of an on or off state.
enum class Variant { Sprite, Bar, Slider };

constexpr char menu[] = "1. Main Menu Scene";
constexpr char spa[] = "2. Spa Scene";
constexpr char makeover[] = "3. Makeover Scene";
constexpr char dressUp[] = "4. DressUp Scene";

// Three bytes per pixel, so a size of 10 needs 10 x 10 x 3 = 300 bytes.
Sprite square(int size) {
    return Sprite::fromPixels(size, size,
                              std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 3)));
}

// The four scenes with play, each with the pieces a settings panel works with: the music kept
// from the first scene, the sound manager, one effect source, the item lock with one item, the
// exit pop-up with its own source, the fader and the panel in the scene's variant.
class SettingScriptTest : public EngineTest {
  protected:
    // The map is sorted by name, so the scenes enter the build list in the order 1 to 4 and the
    // main menu gets index 0, the number the home button test expects.
    SettingScriptTest() {
        installAnalytics(engine_);
        std::vector<SceneEntry> list;
        for (const auto& [name, variant] : variants)
            list.push_back({name, [this, variant = variant](World& w) {
                                build(w, variant);
                                return std::vector<std::string>{};
                            }});
        // The loading scene is left empty, so nothing in it moves on to another scene and the test
        // can look at the state on arrival.
        list.push_back({"LoadingScene", [](World&) { return std::vector<std::string>{}; }});
        engine_.scenes().setBuildList(std::move(list));
    }

    // Opens `scene` and runs its first frame, so its panel has applied the stored choices.
    void open(const std::string& scene) {
        // A failed assertion here leaves this function but not the calling test, which goes on
        // with whatever scene is active.
        ASSERT_TRUE(engine_.scenes().loadNow(scene).empty());
        // The music is made once, on the first open, and kept through later loads. Making it again
        // would leave two music objects. It is created before the first frame so that the panel
        // can find it when it applies the choices.
        if (!music) {
            GameObject& o = world().createObject("BGMusic");
            world().dontDestroyOnLoad(o);
            music = &o.addComponent<AudioSource>();
        }
        frames(1);
    }

    void build(World& w, Variant variant) {
        GameObject& sm = w.createObject("SoundManager");
        auto& manager = sm.addComponent<SoundManager>();
        // The two sources sit on the same object but are treated differently: opening the panel
        // silences the loop source and leaves the effect source, which plays the panel's own
        // sounds.
        manager.effectSource = &sm.addComponent<AudioSource>();
        manager.loopSource = &sm.addComponent<AudioSource>();
        // A source that belongs to no manager, used to see whether the panel reaches loose effects
        // in the scene.
        w.createObject("Bubbles").addComponent<AudioSource>();

        GameObject& tool = w.createObject("Tool");
        w.createObject("Items").addComponent<EnableDisableItems>().buttons = {&tool};
        GameObject& exitPopUp = w.createObject("ExitPopUp");
        // The exit pop-up is hidden while the panel is open, so its source tests whether inactive
        // objects are silenced as well.
        exitPopUp.addComponent<AudioSource>();
        GameObject& play = w.createObject("PlayButton");
        w.createObject("Fader").addComponent<ScreenFader>();

        GameObject& panelObject = w.createObject("SettingPanel");
        auto& p = panelObject.addComponent<SettingScript>();
        p.isSpriteBased = variant == Variant::Sprite;
        p.isBarBased = variant == Variant::Bar;
        p.isSliderBased = variant == Variant::Slider;
        // Makes one child control of the panel. The slider form gives Sound and Music a Slider,
        // while the other controls keep a Button. The names are compared as std::string because
        // comparing the char pointers would compare addresses.
        const auto control = [&](const char* name) -> GameObject& {
            GameObject& o = w.createObject(name, &panelObject);
            if (variant == Variant::Slider &&
                (name == std::string("Sound") || name == std::string("Music")))
                o.addComponent<Slider>();
            else
                o.addComponent<Button>();
            o.addComponent<RectTransform>();
            o.addComponent<Image>();
            return o;
        };
        p.soundButton = &control("Sound");
        p.musicButton = &control("Music");
        p.vibrateButton = &control("Vibrate");
        p.crossButton = &control("Cross");
        p.homeButton = &control("Home");
        p.playButton = &play;
        p.exitPopUp = &exitPopUp;
        p.soundOnPlay = AudioClip::fromMono("sounds/on.json", std::vector<float>(441, 0.5f));
        // The order differs between the lists: sound and music have the on sprite at index 0, but
        // vibration has the off sprite there. Swapping a pair would turn the sprite checks around.
        p.soundSprite = {soundOn, soundOff};
        p.musicSprite = {musicOn, musicOff};
        p.vibrateSprite = {vibrationOff, vibrationOn};
    }

    // Looks the panel up on each call, because a load replaces the scene's objects and a reference
    // kept from before would dangle. It works for a hidden panel too, as the tests read the panel
    // after it has closed.
    SettingScript& panel() { return *world().find("SettingPanel")->getComponent<SettingScript>(); }
    GameObject& object(const char* name) { return *world().find(name); }
    float volume(const char* name) { return object(name).getComponent<AudioSource>()->volume(); }
    SoundManager& sound() { return *SoundManager::instance; }
    Image& image(const char* control) { return *object(control).getComponent<Image>(); }

    // Flattens the analytics records into one line per parameter, such as GamePlay PauseClicked=2.
    // Spa Scene Paused. The values must be strings, since get throws on another type. The list
    // covers the whole trace so far, not just the current scene.
    [[nodiscard]] std::vector<std::string> reports() {
        std::vector<std::string> out;
        for (const auto& r : engine_.trace().records())
            if (r["kind"] == "analytics")
                for (const auto& [key, value] : r["params"].items())
                    out.push_back(r["event"].get<std::string>() + " " + key + "=" +
                                  value.get<std::string>());
        return out;
    }
    [[nodiscard]] std::size_t count(std::string_view kind) {
        std::size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& r : engine_.trace().records()) n += r["kind"] == kind;
        return n;
    }

    const std::map<std::string, Variant> variants = {{menu, Variant::Sprite},
                                                     {spa, Variant::Bar},
                                                     {makeover, Variant::Slider},
                                                     {dressUp, Variant::Sprite}};
    // The sizes all differ, so the sprites can be told apart and a button's size shows which one
    // it took.
    Sprite soundOn = square(10), soundOff = square(11), musicOn = square(12), musicOff = square(13),
           vibrationOff = square(14), vibrationOn = square(15);
    // Null until the first open creates the music, so tests must open a scene before using it.
    AudioSource* music = nullptr;
};

TEST_F(SettingScriptTest, PanelHidesItselfOnceTheChoicesAreApplied) {
    open(spa);
    // The panel has to be active when the scene loads in order to apply the choices, and hides
    // itself within that first frame.
    EXPECT_FALSE(object("SettingPanel").activeSelf());
    EXPECT_FALSE(panel().isOpen());
    EXPECT_EQ(clock().timeScale(), 1);
}

// The first press opens the panel and the second closes it, and each thing changed by opening is
// checked again after closing.
TEST_F(SettingScriptTest, OpeningPausesAndSilencesEffectsAndClosingResumes) {
    for (const auto& [scene, variant] : variants) {
        SCOPED_TRACE(scene);
        open(scene);
        // The trace grows over all four scenes, so the number of earlier reports is kept and the
        // final check starts after them. In the second scene it skips the two lines from the
        // first.
        const std::size_t reported = reports().size();
        panel().SettingButtonPressed();
        EXPECT_TRUE(panel().isOpen());
        EXPECT_TRUE(object("SettingPanel").activeSelf());
        EXPECT_EQ(clock().timeScale(), 0);
        EXPECT_TRUE(GameManager::gamePaused);
        EXPECT_FALSE(object("Tool").activeSelf());
        EXPECT_FALSE(object("ExitPopUp").activeSelf());
        // The play button is hidden in the main menu scene and stays visible in the other three.
        EXPECT_EQ(object("PlayButton").activeSelf(), scene != std::string(menu));
        EXPECT_EQ(volume("Bubbles"), 0);
        EXPECT_EQ(sound().loopSource->volume(), 0);
        EXPECT_EQ(sound().effectSource->volume(), 1) << "the panel's own sounds are heard";
        // Opening the panel silences effects but leaves the music playing.
        EXPECT_EQ(music->volume(), 1);

        panel().SettingButtonPressed();
        EXPECT_FALSE(panel().isOpen());
        EXPECT_FALSE(object("SettingPanel").activeSelf());
        EXPECT_EQ(clock().timeScale(), 1);
        EXPECT_FALSE(GameManager::gamePaused);
        EXPECT_TRUE(object("Tool").activeSelf());
        EXPECT_TRUE(object("ExitPopUp").activeSelf());
        EXPECT_TRUE(object("PlayButton").activeSelf());
        EXPECT_EQ(volume("Bubbles"), 1);
        EXPECT_EQ(sound().loopSource->volume(), 1);

        const auto all = reports();
        EXPECT_THAT(std::vector<std::string>(all.begin() + static_cast<long>(reported), all.end()),
                    ElementsAre("GamePlay PauseClicked=" + std::string(scene) + " Paused",
                                "GamePlay ResumedFromPause=" + std::string(scene) + " Resumed"));
    }
}

// The choice has to outlive both closing the panel, which normally brings volumes back, and
// loading scenes whose panels take another form.
TEST_F(SettingScriptTest, SoundSwitchedOffStaysOffThroughTheNextScenes) {
    struct Case {
        const char* scene;
        Variant variant;
    };
    for (const Case c : {Case{menu, Variant::Sprite}, Case{spa, Variant::Bar}}) {
        SCOPED_TRACE(c.scene);
        // The first round leaves the sound switched off, so the state is reset before open, whose
        // first frame would otherwise apply that choice to the second round.
        app::resetGameState();
        open(c.scene);
        panel().SettingButtonPressed();
        panel().SoundButtonPressed();
        EXPECT_FALSE(GameManager::soundState);
        EXPECT_EQ(volume("Bubbles"), 0);
        EXPECT_EQ(volume("ExitPopUp"), 0)
            << "hidden while the panel is open, silenced all the same";
        EXPECT_EQ(sound().effectSource->volume(), 0);
        EXPECT_EQ(sound().loopSource->volume(), 0);
        EXPECT_EQ(music->volume(), 1);
        if (c.variant == Variant::Sprite) {
            EXPECT_EQ(image("Sound").sprite, soundOff);
            // A sprite panel also resizes the button to its new image. The off sprite is 11 pixels
            // wide and the on sprite 10, so a size left unchanged would be noticed.
            EXPECT_EQ(object("Sound").getComponent<RectTransform>()->size, soundOff.pixelSize());
        } else {
            EXPECT_EQ(object("Sound").transform().localPosition(), SettingScript::knobOff);
        }
        panel().SettingButtonPressed();
        EXPECT_EQ(volume("Bubbles"), 0) << "closing restores nothing with sound off";
        EXPECT_EQ(volume("ExitPopUp"), 0);

        // The four loads cover the three panel forms. The menu comes last because its sprite panel
        // is what the check after the loop reads.
        for (const char* next : {spa, makeover, dressUp, menu}) {
            SCOPED_TRACE(next);
            open(next);
            EXPECT_EQ(volume("Bubbles"), 0);
            EXPECT_EQ(sound().effectSource->volume(), 0);
            EXPECT_EQ(music->volume(), 1);
        }
        EXPECT_EQ(image("Sound").sprite, soundOff) << "the menu's sprite panel shows it off";
    }
}

// Both presses happen while the panel is open. The effect source returns at once so that the
// confirmation can be heard, while the loose effects and the loop source stay silent until the
// panel closes.
TEST_F(SettingScriptTest, SoundSwitchedBackOnConfirmsAloneAndTheRestFollowOnClose) {
    open(spa);
    panel().SettingButtonPressed();
    panel().SoundButtonPressed();
    panel().SoundButtonPressed();
    EXPECT_TRUE(GameManager::soundState);
    EXPECT_EQ(object("Sound").transform().localPosition(), SettingScript::knobOn);
    EXPECT_EQ(sound().effectSource->volume(), 1);
    // Exactly one confirmation is expected from two presses, so switching off must not play the
    // clip. It must come from the sound manager at full volume.
    std::size_t confirmations = 0;
    for (const auto& r : engine_.trace().records())
        confirmations += r["kind"] == "sound" && r["op"] == "oneshot" &&
                         r["clip"] == "sounds/on.json" && r["source"] == "SoundManager" &&
                         r["volume"] == 1.0;
    EXPECT_EQ(confirmations, 1u);
    EXPECT_EQ(volume("Bubbles"), 0);
    EXPECT_EQ(sound().loopSource->volume(), 0);

    panel().SettingButtonPressed();
    EXPECT_EQ(volume("Bubbles"), 1);
    EXPECT_EQ(sound().loopSource->volume(), 1);
}

TEST_F(SettingScriptTest, BarKnobLogsWhenSoundGoesOff) {
    std::vector<std::string> logs;
    // The listener is added before the scene opens and the whole list is compared later, so a line
    // logged while opening would fail the test as well.
    engine_.log().addListener([&](LogLevel, std::string_view text) { logs.emplace_back(text); });
    open(spa);
    panel().SoundButtonPressed();
    EXPECT_THAT(logs, ElementsAre("here"));
}

// Switching the music off sets its volume to 0 and leaves its object active, so the track keeps
// its place instead of starting over.
TEST_F(SettingScriptTest, MusicSwitchedOffPlaysOnSilentlyAndStaysOffInTheNextScenes) {
    open(spa);
    panel().SettingButtonPressed();
    panel().MusicButtonPressed();
    EXPECT_FALSE(GameManager::musicState);
    EXPECT_EQ(music->volume(), 0);
    EXPECT_EQ(object("Music").transform().localPosition(), SettingScript::knobOff);
    EXPECT_TRUE(music->gameObject().activeSelf());
    panel().SettingButtonPressed();
    EXPECT_EQ(music->volume(), 0);

    for (const char* next : {makeover, dressUp, menu}) {
        SCOPED_TRACE(next);
        open(next);
        EXPECT_EQ(music->volume(), 0);
        EXPECT_EQ(volume("Bubbles"), 1);
        // Opens and closes the panel in each scene, because closing restores effect volumes and
        // must not bring the music back with them.
        panel().SettingButtonPressed();
        panel().SettingButtonPressed();
        EXPECT_EQ(music->volume(), 0) << "closing leaves the music off";
    }
    EXPECT_EQ(image("Music").sprite, musicOff);

    // The panel is closed at this point; the handler still changes the music at once.
    panel().MusicButtonPressed();
    EXPECT_TRUE(GameManager::musicState);
    EXPECT_EQ(music->volume(), GameManager::bgMusicVolume);
    EXPECT_EQ(image("Music").sprite, musicOn);
}

// Music follows its slider while the panel is open, but a new sound value is just stored and
// reaches the effects on closing. The values 0.25 and 0.5 are exact in binary, so comparing floats
// for equality is sound here.
TEST_F(SettingScriptTest, SliderVariantMovesMusicAtOnceAndEffectsOnClose) {
    open(makeover);
    auto& soundSlider = *object("Sound").getComponent<Slider>();
    auto& musicSlider = *object("Music").getComponent<Slider>();
    EXPECT_EQ(soundSlider.value(), 1);
    EXPECT_EQ(musicSlider.value(), 1);
    panel().SettingButtonPressed();

    musicSlider.setValue(0.25f);
    // The test calls the handler itself after moving the slider, and the handler reads the new
    // value from the slider.
    panel().OnChangingMusicValue();
    EXPECT_EQ(music->volume(), 0.25f);
    EXPECT_EQ(GameManager::musicValue, 0.25f);

    soundSlider.setValue(0.5f);
    panel().OnChangingSoundValue();
    EXPECT_EQ(GameManager::soundValue, 0.5f);
    // The stored value is already 0.5, but the effects stay at the 0 set by opening, and the
    // effect source keeps its old 1.
    EXPECT_EQ(volume("Bubbles"), 0);
    EXPECT_EQ(sound().effectSource->volume(), 1);

    panel().SettingButtonPressed();
    EXPECT_EQ(volume("Bubbles"), 0.5f);
    EXPECT_EQ(sound().effectSource->volume(), 0.5f);
    EXPECT_EQ(sound().loopSource->volume(), 0.5f);
    EXPECT_EQ(music->volume(), 0.25f);

    // Loading the scene again makes new sliders, which must take their positions from the stored
    // values. The references taken at the top belong to the old scene and may not be used from
    // here on.
    open(makeover);
    EXPECT_EQ(object("Sound").getComponent<Slider>()->value(), 0.5f);
    EXPECT_EQ(object("Music").getComponent<Slider>()->value(), 0.25f);
    EXPECT_EQ(volume("Bubbles"), 0.5f);
    EXPECT_EQ(music->volume(), 0.25f);
}

// A slider has no off switch, so a value of 0 also clears the music state. The toggle panel of the
// next scene reads that state to choose its sprite.
TEST_F(SettingScriptTest, SliderVolumeAtZeroShowsAsSwitchedOffOnTogglePanels) {
    open(makeover);
    auto& musicSlider = *object("Music").getComponent<Slider>();
    musicSlider.setValue(0);
    panel().OnChangingMusicValue();
    EXPECT_FALSE(GameManager::musicState);
    open(dressUp);
    EXPECT_EQ(image("Music").sprite, musicOff);
    EXPECT_EQ(music->volume(), 0);
}

// The stored flag is the reverse of what the button shows: true means vibration is off. Switching
// off leaves no vibrate record, and switching on leaves one, counted over the whole trace.
TEST_F(SettingScriptTest, VibrationToggleConfirmsOnlyWhenSwitchedOn) {
    open(dressUp);
    EXPECT_EQ(image("Vibrate").sprite, vibrationOn);
    panel().VibrationButtonPressed();
    EXPECT_TRUE(GameManager::disableVibration);
    EXPECT_EQ(image("Vibrate").sprite, vibrationOff);
    EXPECT_EQ(count("vibrate"), 0u);

    open(menu);
    EXPECT_EQ(image("Vibrate").sprite, vibrationOff) << "the choice carries over";
    panel().VibrationButtonPressed();
    EXPECT_FALSE(GameManager::disableVibration);
    EXPECT_EQ(image("Vibrate").sprite, vibrationOn);
    EXPECT_EQ(count("vibrate"), 1u);
}

TEST_F(SettingScriptTest, HomeLeavesForTheMainMenuThroughTheLoadingScreen) {
    struct Case {
        const char* scene;
        bool showAds;
        bool online;
        bool armed;
    };
    // The ad is armed for the way home when the panel asks for ads and the device is online. The
    // second row fails on the network and the third on the panel's setting. Together the rows also
    // cover the bar, slider and sprite forms.
    const Case cases[] = {
        {spa, true, true, true},
        {spa, true, false, false},
        {makeover, false, true, false},
        {dressUp, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.online ? " online" : " offline"));
        app::resetGameState();
        // Set before the scene opens, so that the panel finds this network state from its first
        // frame.
        engine_.device().setReachabilityOverride(reachabilityForOnline(c.online));
        open(c.scene);
        panel().showAds = c.showAds;
        panel().SettingButtonPressed();
        panel().HomeButtonPressed();

        // The time scale returns to 1 as soon as home is pressed, but gamePaused stays true until
        // the loading scene has taken over.
        EXPECT_EQ(clock().timeScale(), 1);
        EXPECT_EQ(GameManager::showAdsOnHome, c.armed);
        EXPECT_FALSE(object("Tool").activeSelf());
        // Sound and Music carry a Slider in one form and a Button in the others, so asking for the
        // wrong component would give a null pointer.
        const bool slider = variants.at(c.scene) == Variant::Slider;
        for (const char* name : {"Sound", "Music"}) {
            if (slider)
                EXPECT_FALSE(object(name).getComponent<Slider>()->interactable) << name;
            else
                EXPECT_FALSE(object(name).getComponent<Button>()->interactable) << name;
        }
        for (const char* name : {"Cross", "Home", "Vibrate"})
            EXPECT_FALSE(object(name).getComponent<Button>()->interactable) << name;
        EXPECT_THAT(reports().back(), "GamePlay ReturnToMenuFromPause=" + std::string(c.scene) +
                                          " ReturnedToMainMenu");

        // The waits add up to 0.8, 1.5 and 1.65 seconds after the press. The fade is running at
        // the first, the old scene is still active at the second and the loading scene is active
        // at the third, so the switch must fall between 1.5 and 1.65 seconds.
        seconds(0.8);
        EXPECT_EQ(ScreenFader::instance->fadingDirection(), 1) << "the fade-out has begun";
        EXPECT_TRUE(GameManager::gamePaused);
        seconds(0.7);
        EXPECT_EQ(engine_.scenes().activeSceneName(), c.scene);
        EXPECT_EQ(volume("Bubbles"), 0) << "effects stay silent until the scene goes";
        seconds(0.15);
        EXPECT_EQ(engine_.scenes().activeSceneName(), "LoadingScene");
        // Number 0 is the main menu's place in the build list, so this is the scene the loading
        // screen is told to open next.
        EXPECT_EQ(LoadingScene::sceneNumber(), 0);
        EXPECT_FALSE(GameManager::gamePaused);
    }
}

TEST_F(SettingScriptTest, SceneCheckAsksForTwoSpritesPerList) {
    open(spa);
    struct ScratchContext : FieldContext {};
    SettingScript& p = panel();
    // The spa's panel is a bar one, so the sprite form is switched on for the sprite check to
    // apply. One list is left with a single sprite and another with none, while musicSprite keeps
    // its two and must not be reported. The errors must come in this order, with no others.
    p.isSpriteBased = true;
    p.soundSprite = {soundOn};
    p.vibrateSprite.clear();
    ScratchContext ctx;
    p.validate(ctx);
    EXPECT_THAT(ctx.errors(), ElementsAre(::testing::HasSubstr("soundSprite"),
                                          ::testing::HasSubstr("vibrateSprite")));
}

}  // namespace
}  // namespace platform::test
