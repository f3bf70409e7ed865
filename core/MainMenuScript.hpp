#pragma once

#include <string>

#include "platform/scene/GameObject.hpp"
#include "platform/time/Routine.hpp"

// The main menu: installs the run's background music, plays the intro (girl, title, Play
// button, then the three small buttons) and leaves for the spa scene on Play.
class MainMenuScript : public platform::Component {
  public:
    platform::Ref<platform::GameObject> girl;
    platform::Ref<platform::GameObject> title;
    platform::Ref<platform::GameObject> playButton;
    // The music object that currently survives scene loads.
    static inline platform::Ref<platform::GameObject> bgMusic;
    // This scene's own music object, named "BGMusic".
    platform::Ref<platform::GameObject> bgMusicInstance;
    platform::Ref<platform::GameObject> exit;
    platform::Ref<platform::GameObject> ppButton;
    platform::Ref<platform::GameObject> rateUsButton;
    platform::Ref<platform::GameObject> settingButton;
    // The app's store identifier.
    std::string rateUsLink;

    static constexpr char storeLinkPrefix[] = "market://details?id=";

    void Start();
    void OnClickPlayButton();
    void OnClickRateUs();
    void ActivateButton();
    platform::Routine NextScene();
    void validate(platform::FieldContext& ctx) const;

    template <class S>
    static void describe(S& s) {
        s.field("girl", &MainMenuScript::girl);
        s.field("title", &MainMenuScript::title);
        s.field("playButton", &MainMenuScript::playButton);
        s.staticField("bgMusic", &bgMusic);
        s.field("bgMusicInstance", &MainMenuScript::bgMusicInstance);
        s.field("exit", &MainMenuScript::exit);
        s.field("ppButton", &MainMenuScript::ppButton);
        s.field("rateUsButton", &MainMenuScript::rateUsButton);
        s.field("settingButton", &MainMenuScript::settingButton);
        s.field("rateUsLink", &MainMenuScript::rateUsLink);
        s.op("OnClickPlayButton", &MainMenuScript::OnClickPlayButton);
        s.op("OnClickRateUs", &MainMenuScript::OnClickRateUs);
        s.op("ActivateButton", &MainMenuScript::ActivateButton);
        s.op("NextScene", &MainMenuScript::NextScene);
    }

  private:
    void installMusic();
    void girlArrived();
    void titleArrived();
    void smallButtonsShown();
};
