#pragma once

#include <string_view>
#include <vector>

#include "core/IntroPopUp.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/physics/Collider2D.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/Assets.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/time/Routine.hpp"
#include "platform/tween/TweenService.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

// The spa scene, from the girl walking in to the Next button: one tool at a time slides up into
// the tool row, the player uses it on the face, and its hand-over chain of tweens brings in the
// next one. Sits on the main camera's object (the soap's contact sound finds its clip there).
//
// Tasks in order: pimples (remover, dragged), soap, shower rinse, face cream (tapped, then
// painted with the finger), cucumber slices on, the clock, slices off (tapped), shower wash,
// steaming. The input lock `stop` is the only guard: a touch that takes a tool sets it, and it is
// lifted when the touch ends with the tool still held or when the next tool is ready.
class SpaScript : public platform::Component {
  public:
    using ObjectRef = platform::Ref<platform::GameObject>;
    using ObjectList = std::vector<ObjectRef>;
    using Effect = platform::Ref<platform::ParticleSystem>;

    // Scene references and tuning, set in the scene file.
    ObjectRef girl;
    ObjectRef face;
    ObjectRef pimpleRemover;
    ObjectList pimples;
    ObjectRef soap;
    ObjectList dirt;
    ObjectList soapFoam;
    ObjectRef shower;
    float minX = 0, maxX = 0;
    ObjectRef faceCreamButton;
    ObjectRef faceCream;
    ObjectRef cucumber;
    ObjectList cucumberArea;
    ObjectRef steamer;
    std::vector<platform::Sprite> switchSprite;
    ObjectRef barImage;
    ObjectRef clock;
    ObjectRef timer;
    ObjectRef minuteHand;
    float minuteHandSpeed = 0;
    int maxMinute = 0;
    float timerSpeed = 1;
    ObjectList indicator;
    ObjectRef faceIndicator;
    platform::AudioClip soapSound, showerSound, tickSound, ringSound, switchOnSound, switchOffSound,
        steamerSound, completeSound, taskCompleteSound, endSound;
    Effect showerPS, waterDropletPS, steamPS, completePS, taskCompletePS, endPS;
    ObjectRef nextButton;
    ObjectRef settingButton;
    ObjectRef skipButton;
    ObjectRef popUp;

    // Run-time state.
    ObjectRef selectedItem;
    bool stop = false;
    platform::Vec3 pimpleRemoverPosition{};
    platform::Vec3 curScreenPoint{};
    platform::Vec3 previousPosition{};
    platform::Vec3 location{};
    platform::Vec3 lastPosition{};
    platform::Vec3 offset{};
    bool complete = false;
    bool putCream = false;
    bool startTimer = false;
    bool washFace = false;
    bool useShower = false;
    bool removeCucumber = false;
    bool tapCucumber = false;
    bool useSteamer = false;
    bool showOnce = false;
    // Motion flag of a drag: 0 in the calls that count (every second frame of a steady drag).
    int a = 0;
    int timeCount = 0;
    int minute = 0;
    float z1 = 0;
    platform::Vec3 cpos{};
    ObjectList tmpDirt, tmpFoam, tmpIndicator;
    ObjectList tmpCucumber;
    ObjectList backUpCucumber;

    void OnSceneLoaded(std::string_view sceneName);
    void Start();
    void Update();

    void PopUpOpen();
    void PopUpClose();
    void OnTouchBegin();
    void OnTouchMoved();
    void OnTouchEnded();
    void NextItem();
    platform::Routine InitiateTimer();
    platform::Routine StartTimer();
    void SkipButtonPressed();
    void TaskComplete();
    platform::Routine FinishScene();
    void NextButtonPressed(int sceneNumber);
    platform::Routine GoToNextScene(int number);

    void validate(platform::FieldContext& ctx) const;

    template <class S>
    static void describe(S& s) {
        using platform::required;
        // A tool or a spot the finger works on is found by its collider; spots are drawn too.
        const platform::FieldRules tool = required.with<platform::Collider2D>("a 2D collider");
        const platform::FieldRules touchable =
            tool.with<platform::SpriteRenderer>("a SpriteRenderer");
        s.field("girl", &SpaScript::girl, required.with<platform::Animator>("an Animator"));
        s.field("face", &SpaScript::face, required);
        s.field("pimpleRemover", &SpaScript::pimpleRemover, tool);
        s.field("pimples", &SpaScript::pimples, touchable);
        s.field("soap", &SpaScript::soap, tool);
        s.field("dirt", &SpaScript::dirt, touchable);
        s.field("soapFoam", &SpaScript::soapFoam,
                required.with<platform::SpriteRenderer>("a SpriteRenderer"));
        s.field("shower", &SpaScript::shower, tool);
        s.field("minX", &SpaScript::minX);
        s.field("maxX", &SpaScript::maxX);
        s.field("faceCreamButton", &SpaScript::faceCreamButton,
                tool.with<platform::SpriteRenderer>("a SpriteRenderer"));
        s.field("faceCream", &SpaScript::faceCream,
                required.with<platform::SpriteRenderer>("a SpriteRenderer"));
        s.field("cucumber", &SpaScript::cucumber, required);
        s.field("cucumberArea", &SpaScript::cucumberArea, touchable);
        s.field("steamer", &SpaScript::steamer, tool);
        s.field("switchSprite", &SpaScript::switchSprite, platform::atLeast(2));
        s.field("barImage", &SpaScript::barImage, required.with<platform::Image>("an Image"));
        s.field("clock", &SpaScript::clock, required.with<platform::Animator>("an Animator"));
        s.field("timer", &SpaScript::timer, required.with<platform::Text>("a Text"));
        s.field("minuteHand", &SpaScript::minuteHand, required);
        s.field("minuteHandSpeed", &SpaScript::minuteHandSpeed);
        s.field("maxMinute", &SpaScript::maxMinute, platform::atLeast(0));
        s.field("timerSpeed", &SpaScript::timerSpeed, platform::above(0));
        s.field("indicator", &SpaScript::indicator, required);
        s.field("faceIndicator", &SpaScript::faceIndicator, required);
        s.field("soapSound", &SpaScript::soapSound);
        s.field("showerSound", &SpaScript::showerSound);
        s.field("tickSound", &SpaScript::tickSound);
        s.field("ringSound", &SpaScript::ringSound);
        s.field("switchOnSound", &SpaScript::switchOnSound);
        s.field("switchOffSound", &SpaScript::switchOffSound);
        s.field("steamerSound", &SpaScript::steamerSound);
        s.field("completeSound", &SpaScript::completeSound);
        s.field("taskCompleteSound", &SpaScript::taskCompleteSound);
        s.field("endSound", &SpaScript::endSound);
        s.field("showerPS", &SpaScript::showerPS, required);
        s.field("waterDropletPS", &SpaScript::waterDropletPS, required);
        s.field("steamPS", &SpaScript::steamPS, required);
        s.field("completePS", &SpaScript::completePS, required);
        s.field("taskCompletePS", &SpaScript::taskCompletePS, required);
        s.field("endPS", &SpaScript::endPS, required);
        s.field("nextButton", &SpaScript::nextButton, required.with<platform::Button>("a Button"));
        s.field("settingButton", &SpaScript::settingButton, required);
        s.field("skipButton", &SpaScript::skipButton, required.with<platform::Button>("a Button"));
        s.field("popUp", &SpaScript::popUp, required);

        s.field("selectedItem", &SpaScript::selectedItem, platform::state);
        s.field("stop", &SpaScript::stop, platform::state);
        s.field("pimpleRemoverPosition", &SpaScript::pimpleRemoverPosition, platform::state);
        s.field("curScreenPoint", &SpaScript::curScreenPoint, platform::state);
        s.field("previousPosition", &SpaScript::previousPosition, platform::state);
        s.field("location", &SpaScript::location, platform::state);
        s.field("lastPosition", &SpaScript::lastPosition, platform::state);
        s.field("offset", &SpaScript::offset, platform::state);
        s.field("complete", &SpaScript::complete, platform::state);
        s.field("putCream", &SpaScript::putCream, platform::state);
        s.field("startTimer", &SpaScript::startTimer, platform::state);
        s.field("washFace", &SpaScript::washFace, platform::state);
        s.field("useShower", &SpaScript::useShower, platform::state);
        s.field("removeCucumber", &SpaScript::removeCucumber, platform::state);
        s.field("tapCucumber", &SpaScript::tapCucumber, platform::state);
        s.field("useSteamer", &SpaScript::useSteamer, platform::state);
        s.field("showOnce", &SpaScript::showOnce, platform::state);
        s.field("a", &SpaScript::a, platform::state);
        s.field("timeCount", &SpaScript::timeCount, platform::state);
        s.field("minute", &SpaScript::minute, platform::state);
        s.field("z1", &SpaScript::z1, platform::state);
        s.field("cpos", &SpaScript::cpos, platform::state);
        s.field("tmpDirt", &SpaScript::tmpDirt, platform::state);
        s.field("tmpFoam", &SpaScript::tmpFoam, platform::state);
        s.field("tmpIndicator", &SpaScript::tmpIndicator, platform::state);
        s.field("tmpCucumber", &SpaScript::tmpCucumber, platform::state);
        s.field("backUpCucumber", &SpaScript::backUpCucumber, platform::state);

        s.op("PopUpOpen", &SpaScript::PopUpOpen);
        s.op("PopUpClose", &SpaScript::PopUpClose);
        s.op("OnTouchBegin", &SpaScript::OnTouchBegin);
        s.op("OnTouchMoved", &SpaScript::OnTouchMoved);
        s.op("OnTouchEnded", &SpaScript::OnTouchEnded);
        s.op("NextItem", &SpaScript::NextItem);
        s.op("InitiateTimer", &SpaScript::InitiateTimer);
        s.op("StartTimer", &SpaScript::StartTimer);
        s.op("SkipButtonPressed", &SpaScript::SkipButtonPressed);
        s.op("TaskComplete", &SpaScript::TaskComplete);
        s.op("FinishScene", &SpaScript::FinishScene);
        s.op("NextButtonPressed", &SpaScript::NextButtonPressed);
        s.op("GoToNextScene", &SpaScript::GoToNextScene);
    }

  private:
    // The tool glides back to where the current touch took it.
    platform::Tween returnTool(platform::GameObject& tool);
    // The tool drops to its own layer and slides below the screen.
    platform::Tween sendAway(platform::GameObject& tool);
    // The tool slides up into the tool row.
    platform::Tween bringIn(platform::GameObject& tool, float x);

    // Spot celebration at `where`: one pimple, dirt spot or slice done.
    void celebrateSpot(platform::Vec3 where);
    // Task celebration over the face: a whole task done.
    void celebrateTask();
    // The scene's sound manager: one-shots on its effect channel, one loop at a time.
    void playEffect(const platform::AudioClip& clip) const;
    void playClick() const;
    void playLoop(const platform::AudioClip& clip) const;
    void stopLoop() const;
    // The touch position in world units on the z = 0 plane.
    [[nodiscard]] platform::Vec3 touchLocation() const;
    void grab(platform::GameObject& item);
    void take(platform::GameObject& tool, bool resetScale);
    void lift(platform::GameObject& item, bool allRenderers);

    // Touch checks of a press, each independent of the others.
    void pickPimpleRemover();
    void pickSoap();
    void pickShower();
    void tapCreamButton();
    void touchSlice();
    void pickSteamer();
    // Contact rules of a drag.
    void removerContact(platform::GameObject& remover);
    void soapContact(platform::GameObject& soapItem);
    void rinseContact(platform::GameObject& showerItem);
    void washContact(platform::GameObject& showerItem);
    void sliceContact(platform::GameObject& slice);
    void steamerContact(platform::GameObject& steamerItem);
    void removeSlice(std::size_t index);
    void paintCream();
    void turnMinuteHand();

    // Hand-over chains, one per task.
    void pimplesDone();
    void soapDone();
    void rinseDone();
    void creamDone();
    void slicesOnDone();
    void slicesReady();
    void slicesOffDone();
    void washDone();
    void steamDone();

    void setTimerText(bool padded);
    void clockGone(bool celebrate);

    IntroPopUp intro;
};
