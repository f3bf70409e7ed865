/*
 * Declares the makeover controller as a thin component around an ItemChooser, which does the work
 * shared by popup, scrolling and scene change. The forwarding methods pass the component itself to
 * the chooser, while the handlers defined in the source file add what is particular to the face
 * layers. The describe template binds fields and operations to names, and validate adds the checks
 * that span several fields.
 */
#pragma once

#include <string_view>
#include <vector>

#include "platform/render/Assets.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "styling/ItemChooser.hpp"
#include "styling/StylingLayers.hpp"

// The makeover scene: the girl's face close up, four groups (cheek shades, eye shades, lens,
// lips, in this order, since the picks are saved by group position) and the Next button that
// saves the picks for the dress-up scene. Sits on the main camera's object.
class MakeoverScript : public platform::Component {
  public:
    using ObjectRef = ItemChooser::ObjectRef;
    using SpriteList = std::vector<platform::Sprite>;

    static constexpr ChooserScene look{-3.52f, "LipstickContent", 0.7f, false};
    // Sizes the tables in NextButtonPressed and validate. A further group needs an entry in each
    // of them, since a missing initializer would leave a null pointer or an empty reference.
    static constexpr std::size_t groups = 4;

    ItemChooser chooser{look};
    ObjectRef face;
    // describeFace refers to these layers and their sprite lists by member name, so renaming one
    // here breaks that template.
    ObjectRef cheekShades, eyeShades, lens, lips;
    // Entry i of a list is the sprite for button index i of its group.
    SpriteList cheekShadesSprite, eyeShadesSprite, lensSprite, lipsSprite;
    ObjectRef nextButton;

    void OnSceneLoaded(std::string_view sceneName);
    void Start();

    void PopUpOpen() { chooser.PopUpOpen(*this); }
    void PopUpClose() { chooser.PopUpClose(*this); }
    void ContentPressed(int index) { chooser.ContentPressed(*this, index); }
    platform::Routine StartScrolling() { return chooser.StartScrolling(*this); }
    void Check() { chooser.Check(*this); }
    void TickButtonPressed();
    void TaskComplete() { chooser.TaskComplete(); }
    // Calling this just creates the routine; it has to go through startCoroutine, as
    // TickButtonPressed does.
    platform::Routine NextScene() { return chooser.NextScene(*this, {nextButton}); }
    platform::Routine GoToNextScene(int number) { return chooser.GoToNextScene(number); }

    void CheekShadesButtonPressed(int index);
    void EyeShadesButtonPressed(int index);
    void LensButtonPressed(int index);
    void LipsButtonPressed(int index);
    void NextButtonPressed(int sceneNumber);

    void validate(platform::FieldContext& ctx) const;

    // The strings are the names under which the fields and operations are known outside the class,
    // so changing one affects whatever refers to it by name.
    template <class S>
    static void describe(S& s) {
        using platform::required;
        ItemChooser::describe<MakeoverScript>(s);
        s.field("face", &MakeoverScript::face, required);
        StylingLayers::describeFace<MakeoverScript>(s);
        // The object must carry both a Button and an Animator to satisfy the rule.
        s.field(
            "nextButton", &MakeoverScript::nextButton,
            required.with<platform::Button>("a Button").with<platform::Animator>("an Animator"));

        s.op("PopUpOpen", &MakeoverScript::PopUpOpen);
        s.op("PopUpClose", &MakeoverScript::PopUpClose);
        s.op("ContentPressed", &MakeoverScript::ContentPressed);
        s.op("StartScrolling", &MakeoverScript::StartScrolling);
        s.op("Check", &MakeoverScript::Check);
        s.op("TickButtonPressed", &MakeoverScript::TickButtonPressed);
        s.op("TaskComplete", &MakeoverScript::TaskComplete);
        s.op("NextScene", &MakeoverScript::NextScene);
        s.op("GoToNextScene", &MakeoverScript::GoToNextScene);
        s.op("CheekShadesButtonPressed", &MakeoverScript::CheekShadesButtonPressed);
        s.op("EyeShadesButtonPressed", &MakeoverScript::EyeShadesButtonPressed);
        s.op("LensButtonPressed", &MakeoverScript::LensButtonPressed);
        s.op("LipsButtonPressed", &MakeoverScript::LipsButtonPressed);
        s.op("NextButtonPressed", &MakeoverScript::NextButtonPressed);
    }
};
