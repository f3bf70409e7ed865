#pragma once

#include <vector>

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/scene/GameObject.hpp"

// The back key's confirmation pop-up: Yes quits the app, No returns to the scene. A pop-up the
// key must not open over switches this component's object off while it is up, so the key is not
// even looked at then.
class ExitPopUp : public platform::Component {
  public:
    platform::Ref<platform::GameObject> ExitPopBg;
    platform::Ref<platform::GameObject> blackTexture;
    // Hidden while the pop-up is shown.
    std::vector<platform::Ref<platform::GameObject>> arrayOfButtonsToHide;
    platform::Ref<platform::AudioSource> buttonAudioSource;
    platform::AudioClip buttonClickSound;

    void Start();
    void Update();
    void YesButton();
    void NoButton();
    [[nodiscard]] bool isShown() const { return ExitPopBg && ExitPopBg->activeSelf(); }
    // Whether `object` carries an exit pop-up that is up; false for an empty reference.
    [[nodiscard]] static bool shownOn(const platform::Ref<platform::GameObject>& object);

    template <class S>
    static void describe(S& s) {
        s.field("ExitPopBg", &ExitPopUp::ExitPopBg, platform::required);
        s.field("blackTexture", &ExitPopUp::blackTexture, platform::required);
        s.field("arrayOfButtonsToHide", &ExitPopUp::arrayOfButtonsToHide);
        s.field("buttonAudioSource", &ExitPopUp::buttonAudioSource, platform::required);
        s.field("buttonClickSound", &ExitPopUp::buttonClickSound);
        s.op("YesButton", &ExitPopUp::YesButton);
        s.op("NoButton", &ExitPopUp::NoButton);
    }

  private:
    void hideListed();
    void restoreListed();

    // Listed objects already hidden when the pop-up opened: No leaves them hidden, so a button
    // the scene had hidden (the settings button behind an intro or after the finale) stays so.
    std::vector<int> alreadyHidden;
};
