#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "core/IntroPopUp.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/time/Routine.hpp"
#include "platform/ui/Button.hpp"

// What sets one styling scene's chooser apart from the other's.
struct ChooserScene {
    float entranceY;                    // where the girl walks to
    std::string_view defaultItemPanel;  // the panel whose item 0 she already wears
    float tickSize;
    bool tickAnimator;  // the tick pulses while it waits for its press
};

// The two-level chooser of the makeover and the dress-up scene: the group column slides in from
// the left, a group press slides that group's item panel in from the right (its first showing
// scrolls over every item before they can be picked), and the tick grows in once every group has
// settled. The scene controller owns one, describes its fields under its own name and forwards
// its operations, so scene files bind the controller.
//
// A switch, a showcase or the celebration freezes every button that could start another one
// (the tick too, while a switch runs); the state they lead to makes the next ones live.
class ItemChooser {
  public:
    using ObjectRef = platform::Ref<platform::GameObject>;
    using ObjectList = std::vector<ObjectRef>;
    using Effect = platform::Ref<platform::ParticleSystem>;

    explicit ItemChooser(const ChooserScene& scene) : scene_(scene) {}

    // Scene references, set in the scene file.
    ObjectRef selectionScrollObject;
    ObjectRef dressUpScrollObject;
    ObjectRef tickButton;
    ObjectRef settingButton;
    ObjectRef popUp;
    ObjectRef girl;
    platform::AudioClip completeSound, taskCompleteSound, endSound;
    Effect completePS, taskCompletePS, endPS;

    // Run-time state.
    int currentIndex = 0;
    bool firstTime = false;
    ObjectList content;
    ObjectList dressUpContent;
    std::vector<bool> contentScrolled;
    std::vector<bool> allContentSelected;
    std::vector<int> previousIndex;
    std::vector<bool> itemSelected;

    // The settings button goes, `setUp` runs, the girl walks in and the intro pop-up opens.
    void start(platform::Component& owner, const std::function<void()>& setUp);
    void PopUpOpen(platform::Component& owner);
    void PopUpClose(platform::Component& owner);
    void ContentPressed(platform::Component& owner, int index);
    platform::Routine StartScrolling(platform::Component& owner);
    void Check(platform::Component& owner);
    // Freezes everything, celebrates at `burstAnchor` and slides both panels away; `finish`
    // runs once the item area is out. False when the tick was not the button to press.
    bool TickButtonPressed(platform::Component& owner, const platform::GameObject& burstAnchor,
                           std::function<void()> finish);
    void TaskComplete();
    // The exit buttons come in 1 s later and are made live together; once per scene.
    platform::Routine NextScene(platform::Component& owner, ObjectList exitButtons);
    // The exit buttons shrink away, then the scene leaves for `number`. False (nothing done)
    // when the scene has already begun to leave.
    bool leave(platform::Component& owner, ObjectList exitButtons, int number,
               const std::function<void()>& beforeLeaving);
    platform::Routine GoToNextScene(int number);

    // The shared frame of an item handler: the old pick is live again, item `index` frozen,
    // `lookChange` dresses the girl and names the object that changed, which sparkles. Ignored
    // for a position the shown panel does not have.
    void choose(int index, const std::function<platform::GameObject&()>& lookChange);

    // The item panels, in group order; the shown one's item buttons are its children.
    [[nodiscard]] std::size_t panelCount() const;
    [[nodiscard]] platform::GameObject* panel(std::size_t group) const;

    // The rules across the shared fields, with errors naming the field.
    void validate(platform::FieldContext& ctx, std::size_t groups) const;

    template <class X, class S>
    static void describe(S& s) {
        using platform::required;
        const auto part = &X::chooser;
        s.field("selectionScrollObject", part, &ItemChooser::selectionScrollObject, required);
        s.field("dressUpScrollObject", part, &ItemChooser::dressUpScrollObject, required);
        s.field("tickButton", part, &ItemChooser::tickButton,
                required.with<platform::Button>("a Button"));
        s.field("settingButton", part, &ItemChooser::settingButton, required);
        s.field("popUp", part, &ItemChooser::popUp, required);
        s.field("girl", part, &ItemChooser::girl, required.with<platform::Animator>("an Animator"));
        s.field("completeSound", part, &ItemChooser::completeSound);
        s.field("taskCompleteSound", part, &ItemChooser::taskCompleteSound);
        s.field("endSound", part, &ItemChooser::endSound);
        s.field("completePS", part, &ItemChooser::completePS, required);
        s.field("taskCompletePS", part, &ItemChooser::taskCompletePS, required);
        s.field("endPS", part, &ItemChooser::endPS, required);
        s.field("currentIndex", part, &ItemChooser::currentIndex, platform::state);
        s.field("firstTime", part, &ItemChooser::firstTime, platform::state);
        s.field("content", part, &ItemChooser::content, platform::state);
        s.field("dressUpContent", part, &ItemChooser::dressUpContent, platform::state);
        s.field("previousIndex", part, &ItemChooser::previousIndex, platform::state);
    }

  private:
    // The panel that settled is `group`: its allowed items and the other groups go live.
    void settle(platform::Component& owner, std::size_t group);
    void applyLockRule(platform::GameObject& item) const;
    [[nodiscard]] bool isDefaultItemPanel(const platform::GameObject& panel) const;
    void arrive(platform::Component& owner, int index);
    void makeGroupsLiveBut(std::size_t group);
    void makeTickLive();

    ChooserScene scene_;
    IntroPopUp intro;
    bool switching = false;
    bool tickShown = false;
    bool exitsComing = false;
};
