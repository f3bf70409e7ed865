#pragma once

#include <vector>

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/render/Assets.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/time/Routine.hpp"

// Who an audio source plays for, told by its object's name: the background music "BGMusic",
// the scene's "SoundManager", or else one of the scene's own effects.
enum class AudioRole { Music, SoundManager, Effect };
[[nodiscard]] AudioRole audioRoleOf(const platform::AudioSource& source);
// Every audio source of all loaded scenes, the kept music included. Sources on inactive objects
// count too, so one switched on later (the exit pop-up hides while the panel is open) already
// plays at the volume the settings gave.
[[nodiscard]] std::vector<platform::Ref<platform::AudioSource>> sweepAudioSources();

// The settings panel: pauses the scene while open, switches sound, music and vibration, and
// leaves for the main menu with Home. It sits on the panel object, which is active when the
// scene starts and hides itself once the stored choices are applied. The choices themselves
// live in GameManager's statics, so every scene's panel picks them up again.
class SettingScript : public platform::Component {
  public:
    // Home arms an interstitial for the next loading screen.
    bool showAds = false;
    bool isSpriteBased = false;
    bool isBarBased = false;
    // Wins over the toggle variants when the panel starts and closes.
    bool isSliderBased = false;
    // A button with an image, or a slider in the slider variant.
    platform::Ref<platform::GameObject> soundButton;
    platform::Ref<platform::GameObject> musicButton;
    platform::Ref<platform::GameObject> crossButton;
    platform::Ref<platform::GameObject> vibrateButton;
    platform::Ref<platform::GameObject> homeButton;
    // The main menu's Play button, hidden while the panel is open.
    platform::Ref<platform::GameObject> playButton;
    platform::AudioClip soundOnPlay;
    // May be empty.
    platform::Ref<platform::GameObject> exitPopUp;
    // 0 = on, 1 = off.
    std::vector<platform::Sprite> soundSprite;
    std::vector<platform::Sprite> musicSprite;
    // 0 = vibration off, 1 = on.
    std::vector<platform::Sprite> vibrateSprite;

    // Local positions of the bar variant's knobs.
    static constexpr platform::Vec3 knobOn{44, -4, 0};
    static constexpr platform::Vec3 knobOff{160, -4, 0};

    void Start();

    void SettingButtonPressed();
    void SoundButtonPressed();
    void MusicButtonPressed();
    void VibrationButtonPressed();
    void OnChangingSoundValue();
    void OnChangingMusicValue();
    void HomeButtonPressed();
    platform::Routine NextScene();

    [[nodiscard]] bool isOpen() const noexcept { return settingPopUpEnabled; }
    // The volume the settings give the scene's effect sources now: none while the panel is
    // open, else the sound setting as this panel's variant applies it.
    [[nodiscard]] float effectVolume() const;
    // effectVolume() of the scene's panel; a scene without one follows the sound switch.
    [[nodiscard]] static float sceneEffectVolume();

    void validate(platform::FieldContext& ctx) const;

    template <class S>
    static void describe(S& s) {
        s.field("showAds", &SettingScript::showAds);
        s.field("isSpriteBased", &SettingScript::isSpriteBased);
        s.field("isBarBased", &SettingScript::isBarBased);
        s.field("isSliderBased", &SettingScript::isSliderBased);
        s.field("soundButton", &SettingScript::soundButton);
        s.field("musicButton", &SettingScript::musicButton);
        s.field("crossButton", &SettingScript::crossButton);
        s.field("vibrateButton", &SettingScript::vibrateButton);
        s.field("homeButton", &SettingScript::homeButton);
        s.field("playButton", &SettingScript::playButton);
        s.field("soundOnPlay", &SettingScript::soundOnPlay);
        s.field("exitPopUp", &SettingScript::exitPopUp);
        s.field("soundSprite", &SettingScript::soundSprite);
        s.field("musicSprite", &SettingScript::musicSprite);
        s.field("vibrateSprite", &SettingScript::vibrateSprite);
        s.field("settingPopUpEnabled", &SettingScript::settingPopUpEnabled);
        s.op("SettingButtonPressed", &SettingScript::SettingButtonPressed);
        s.op("SoundButtonPressed", &SettingScript::SoundButtonPressed);
        s.op("MusicButtonPressed", &SettingScript::MusicButtonPressed);
        s.op("VibrationButtonPressed", &SettingScript::VibrationButtonPressed);
        s.op("OnChangingSoundValue", &SettingScript::OnChangingSoundValue);
        s.op("OnChangingMusicValue", &SettingScript::OnChangingMusicValue);
        s.op("HomeButtonPressed", &SettingScript::HomeButtonPressed);
        s.op("NextScene", &SettingScript::NextScene);
    }

  private:
    // Sweeps all sources into `audios` and gives each one of `role` the volume.
    void SetVolumes(AudioRole role, float volume);
    // Every source but the music.
    void SetAllButMusic(float volume);
    void ShowSoundState(bool on);
    void ShowMusicState(bool on);
    void ShowVibrationState();
    // The slider variant's volumes, on every source they concern.
    void ApplySliderVolumes();
    [[nodiscard]] static float ToggleSoundVolume();
    [[nodiscard]] static float SliderSoundVolume();
    [[nodiscard]] static float SliderMusicVolume();
    void OpenPanel();
    void ClosePanel();

    std::vector<platform::Ref<platform::AudioSource>> audios;
    bool settingPopUpEnabled = false;
};
