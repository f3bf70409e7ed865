#pragma once

#include "platform/scene/GameObject.hpp"

// The state that outlives a scene: one set of statics for the whole run, never saved. The
// component itself only registers itself in `instance`.
class GameManager : public platform::Component {
  public:
    static inline platform::Ref<GameManager> instance;
    // Scene changes counted since an interstitial was last armed.
    static inline int sceneCounter = 0;
    static inline int maxSceneCounter = 2;
    // Base duration of the game's tweens, in seconds.
    static inline float gameSpeed = 0.5f;
    static inline float bgMusicVolume = 1.0f;
    static inline float musicValue = 1.0f;
    static inline float soundValue = 1.0f;
    // An interstitial is due at the next loading screen.
    static inline bool showAds = false;
    // An interstitial is due at the loading screen after the settings panel's Home button.
    static inline bool showAdsOnHome = false;
    static inline bool mobAdsInitialized = false;
    static inline bool gamePaused = false;
    static inline bool showPopUp = true;
    static inline bool isBannerHide = false;
    static inline bool musicState = true;
    static inline bool soundState = true;
    static inline bool disableVibration = false;

    void Awake() { instance = this; }

    // Interstitial pacing: every third call arms the next loading screen's interstitial, if
    // the device is online at that moment.
    void ShowAdsOnScene();

    template <class S>
    static void describe(S& s) {
        s.staticField("instance", &instance);
        s.staticField("sceneCounter", &sceneCounter);
        s.staticField("maxSceneCounter", &maxSceneCounter);
        s.staticField("gameSpeed", &gameSpeed);
        s.staticField("bgMusicVolume", &bgMusicVolume);
        s.staticField("musicValue", &musicValue);
        s.staticField("soundValue", &soundValue);
        s.staticField("showAds", &showAds);
        s.staticField("showAdsOnHome", &showAdsOnHome);
        s.staticField("mobAdsInitialized", &mobAdsInitialized);
        s.staticField("gamePaused", &gamePaused);
        s.staticField("showPopUp", &showPopUp);
        s.staticField("isBannerHide", &isBannerHide);
        s.staticField("musicState", &musicState);
        s.staticField("soundState", &soundState);
        s.staticField("disableVibration", &disableVibration);
        s.op("ShowAdsOnScene", &GameManager::ShowAdsOnScene);
    }
};
