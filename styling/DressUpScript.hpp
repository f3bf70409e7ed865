#pragma once

#include <string_view>
#include <vector>

#include "platform/render/Assets.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "styling/ItemChooser.hpp"
#include "styling/StylingLayers.hpp"

// The dress-up scene: the girl in full figure wearing the makeover's saved face, four groups
// (crown, dress, earrings, necklace), then the camera button and the home and replay buttons that
// end the play-through. Sits on the main camera's object.
class DressUpScript : public platform::Component {
  public:
    using ObjectRef = ItemChooser::ObjectRef;
    using ObjectList = ItemChooser::ObjectList;
    using SpriteList = std::vector<platform::Sprite>;

    static constexpr ChooserScene look{0, "dressContent", 1, true};
    static constexpr std::size_t groups = 4;

    ItemChooser chooser{look};
    ObjectRef cheekShades, eyeShades, lens, lips;
    SpriteList cheekShadesSprite, eyeShadesSprite, lensSprite, lipsSprite;
    // Spelled as the game's data spells them.
    ObjectRef crown, earings, necklace;
    SpriteList crownSprite, earingsSprite, necklaceSprite;
    ObjectList dress;
    ObjectRef homeButton, replayButton;
    ObjectRef cameraButton;

    void OnSceneLoaded(std::string_view sceneName);
    void Start();
    void CustomizeGirl();

    void PopUpOpen() { chooser.PopUpOpen(*this); }
    void PopUpClose() { chooser.PopUpClose(*this); }
    void ContentPressed(int index) { chooser.ContentPressed(*this, index); }
    platform::Routine StartScrolling() { return chooser.StartScrolling(*this); }
    void Check() { chooser.Check(*this); }
    void TickButtonPressed();
    void TaskComplete() { chooser.TaskComplete(); }
    platform::Routine NextScene() { return chooser.NextScene(*this, {homeButton, replayButton}); }
    platform::Routine GoToNextScene(int number) { return chooser.GoToNextScene(number); }
    // Brings the home and replay buttons in; for a control or an animation of the scene.
    void GoToNextScene() { startCoroutine(NextScene()); }

    void CrownButtonPressed(int index);
    void DressButtonPressed(int index);
    void EaringsButtonPressed(int index);
    void NecklaceButtonPressed(int index);
    void FinalButtonPressed(int sceneNumber);

    void validate(platform::FieldContext& ctx) const;

    template <class S>
    static void describe(S& s) {
        using platform::required;
        const platform::FieldRules layer =
            required.with<platform::SpriteRenderer>("a SpriteRenderer");
        const platform::FieldRules button =
            required.with<platform::Button>("a Button").with<platform::Animator>("an Animator");
        ItemChooser::describe<DressUpScript>(s);
        StylingLayers::describeFace<DressUpScript>(s);
        s.field("crown", &DressUpScript::crown, layer);
        s.field("earings", &DressUpScript::earings, layer);
        s.field("necklace", &DressUpScript::necklace, layer);
        s.field("crownSprite", &DressUpScript::crownSprite, platform::atLeast(1));
        s.field("earingsSprite", &DressUpScript::earingsSprite, platform::atLeast(1));
        s.field("necklaceSprite", &DressUpScript::necklaceSprite, platform::atLeast(1));
        s.field("dress", &DressUpScript::dress, required);
        s.field("homeButton", &DressUpScript::homeButton, button);
        s.field("replayButton", &DressUpScript::replayButton, button);
        s.field("cameraButton", &DressUpScript::cameraButton, button);

        s.op("PopUpOpen", &DressUpScript::PopUpOpen);
        s.op("PopUpClose", &DressUpScript::PopUpClose);
        s.op("ContentPressed", &DressUpScript::ContentPressed);
        s.op("StartScrolling", &DressUpScript::StartScrolling);
        s.op("Check", &DressUpScript::Check);
        s.op("TickButtonPressed", &DressUpScript::TickButtonPressed);
        s.op("TaskComplete", &DressUpScript::TaskComplete);
        s.op("NextScene", &DressUpScript::NextScene);
        // One operation per name: scene controls get the one without a scene number; the
        // controller starts the leaving sequence itself.
        s.op("GoToNextScene",
             static_cast<void (DressUpScript::*)()>(&DressUpScript::GoToNextScene));
        s.op("CustomizeGirl", &DressUpScript::CustomizeGirl);
        s.op("CrownButtonPressed", &DressUpScript::CrownButtonPressed);
        s.op("DressButtonPressed", &DressUpScript::DressButtonPressed);
        s.op("EaringsButtonPressed", &DressUpScript::EaringsButtonPressed);
        s.op("NecklaceButtonPressed", &DressUpScript::NecklaceButtonPressed);
        s.op("FinalButtonPressed", &DressUpScript::FinalButtonPressed);
    }
};
