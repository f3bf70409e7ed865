#pragma once

#include <string>

#include "platform/audio/AudioSource.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/time/Routine.hpp"
#include "platform/ui/Image.hpp"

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

    void Start();
    void OnClickPlayButton();
    void OnClickRateUs();
    void ActivateButton();
    platform::Routine NextScene();

    template <class S>
    static void describe(S& s) {
        using platform::required;
        const platform::FieldRules withImage = required.with<platform::Image>("an Image");
        s.field("girl", &MainMenuScript::girl, required);
        s.field("title", &MainMenuScript::title, required);
        s.field("playButton", &MainMenuScript::playButton, withImage);
        s.staticField("bgMusic", &bgMusic);
        s.field("bgMusicInstance", &MainMenuScript::bgMusicInstance,
                required.with<platform::AudioSource>("an AudioSource"));
        s.field("exit", &MainMenuScript::exit, required);
        s.field("ppButton", &MainMenuScript::ppButton, withImage);
        s.field("rateUsButton", &MainMenuScript::rateUsButton, withImage);
        s.field("settingButton", &MainMenuScript::settingButton, withImage);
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
