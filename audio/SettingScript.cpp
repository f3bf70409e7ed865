/*
 * Applies the sound, music and vibration choices kept in GameManager's statics to the audio
 * sources and to the panel's own controls. Start applies the stored choices and hides the panel;
 * SettingButtonPressed then switches between OpenPanel, which stops time and mutes the effects,
 * and ClosePanel, which starts time again and brings the effects back as far as the choices allow.
 * Music changes are heard at once, while the scene's effects wait for the panel to close.
 * HomeButtonPressed is the other way out: it restarts time itself and leaves through NextScene.
 */
#include "audio/SettingScript.hpp"

#include <string>

#include "analytics/AnalyticsReporter.hpp"
#include "audio/SoundManager.hpp"
#include "core/EnableDisableItems.hpp"
#include "core/GameManager.hpp"
#include "core/LoadingScene.hpp"
#include "platform/Engine.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Slider.hpp"

using platform::GameObject;
using platform::Ref;

namespace {

// Entry `index` of `sprites` on the control's image; an unfit control or list is left as it is
// (the scene check reports short lists).
void showSprite(const Ref<GameObject>& control, const std::vector<platform::Sprite>& sprites,
                std::size_t index, bool nativeSize) {
    GameObject* o = control.get();
    auto* image = o ? o->getComponent<platform::Image>() : nullptr;
    if (!image || index >= sprites.size()) return;
    image->sprite = sprites[index];
    if (nativeSize) image->setNativeSize();
}

void moveKnob(const Ref<GameObject>& control, platform::Vec3 position) {
    if (auto* o = control.get()) o->transform().setLocalPosition(position);
}

// Null both for an empty reference and for an object without that component, so callers need a
// single test.
template <class Control>
Control* controlOf(const Ref<GameObject>& object) {
    GameObject* o = object.get();
    return o ? o->getComponent<Control>() : nullptr;
}

template <class Control>
void freeze(const Ref<GameObject>& object) {
    if (auto* c = controlOf<Control>(object)) c->interactable = false;
}

void changeSoundManagerVolume(float volume) {
    if (auto* sm = SoundManager::instance.get()) sm->ChangeVolume(volume);
}

// The suffix brings its own leading space: in a scene called "Salon", " Paused" is reported as
// "Salon Paused".
void report(analyticsGameEvents event, const char* suffix) {
    AnalyticsReporter::EventReport(analyticsScenes::GamePlay, event,
                                   platform::scenes().activeSceneName() + suffix);
}

bool onMainMenu() {
    return LoadingScene::onMainMenu();
}

}  // namespace

// The names must match exactly. A music object called "BGMusic2" would count as an effect and fall
// silent whenever the panel opens.
AudioRole audioRoleOf(const platform::AudioSource& source) {
    const std::string& name = source.gameObject().name();
    if (name == "BGMusic") return AudioRole::Music;
    if (name == "SoundManager") return AudioRole::SoundManager;
    return AudioRole::Effect;
}

std::vector<Ref<platform::AudioSource>> sweepAudioSources() {
    std::vector<Ref<platform::AudioSource>> out;
    for (platform::AudioSource* source :
         platform::world().findComponents<platform::AudioSource>(true))
        out.emplace_back(source);
    return out;
}

// Sweeps again on every call, so sources created since the last sweep are included.
void SettingScript::SetVolumes(AudioRole role, float volume) {
    audios = sweepAudioSources();
    for (const auto& source : audios)
        if (audioRoleOf(*source) == role) source->setVolume(volume);
}

// Covers the sources on the "SoundManager" object as well as the scene's effects.
void SettingScript::SetAllButMusic(float volume) {
    audios = sweepAudioSources();
    for (const auto& source : audios)
        if (audioRoleOf(*source) != AudioRole::Music) source->setVolume(volume);
}

// The two variants are independent: a panel with both flags set changes picture and position, one
// with neither changes nothing here.
void SettingScript::ShowSoundState(bool on) {
    if (isSpriteBased) showSprite(soundButton, soundSprite, on ? 0 : 1, true);
    if (isBarBased) moveKnob(soundButton, on ? knobOn : knobOff);
}

void SettingScript::ShowMusicState(bool on) {
    if (isSpriteBased) showSprite(musicButton, musicSprite, on ? 0 : 1, true);
    if (isBarBased) moveKnob(musicButton, on ? knobOn : knobOff);
}

// The order is the reverse of the sound and music lists: disabled vibration picks entry 0. The
// image also keeps its present size.
void SettingScript::ShowVibrationState() {
    showSprite(vibrateButton, vibrateSprite, GameManager::disableVibration ? 0 : 1, false);
}

// The open panel is tested first, so the answer is 0 even with sound on. Closed, with sound on and
// soundValue at 0.4, a slider panel gives 0.4 and a toggle panel 1.
float SettingScript::effectVolume() const {
    if (settingPopUpEnabled) return 0;
    return isSliderBased ? SliderSoundVolume() : ToggleSoundVolume();
}

// Inactive objects are searched too, because the panel is hidden for most of a scene. If there are
// several panels, the first one found decides.
float SettingScript::sceneEffectVolume() {
    const auto panels = platform::world().findComponents<SettingScript>(true);
    return panels.empty() ? ToggleSoundVolume() : panels.front()->effectVolume();
}

float SettingScript::ToggleSoundVolume() {
    return GameManager::soundState ? 1 : 0;
}

// Sound or music switched off on a toggle panel stays off here too: the sliders' volumes apply
// only while their switch is on.
float SettingScript::SliderSoundVolume() {
    return GameManager::soundState ? GameManager::soundValue : 0;
}

float SettingScript::SliderMusicVolume() {
    return GameManager::musicState ? GameManager::musicValue : 0;
}

void SettingScript::ApplySliderVolumes() {
    audios = sweepAudioSources();
    for (const auto& source : audios) {
        const AudioRole role = audioRoleOf(*source);
        if (role == AudioRole::Effect) source->setVolume(SliderSoundVolume());
        if (role == AudioRole::Music) source->setVolume(SliderMusicVolume());
    }
    // The loop passes over sources with the SoundManager role; they get their volume here, through
    // the instance.
    changeSoundManagerVolume(SliderSoundVolume());
}

void SettingScript::Start() {
    if (isSliderBased) {
        ApplySliderVolumes();
        // Only shown: the value-changed operations would take the shown value as a choice.
        if (auto* slider = controlOf<platform::Slider>(soundButton))
            slider->setValueWithoutNotify(SliderSoundVolume());
        if (auto* slider = controlOf<platform::Slider>(musicButton))
            slider->setValueWithoutNotify(SliderMusicVolume());
    } else {
        ShowMusicState(GameManager::musicState);
        // Music switched on plays at bgMusicVolume, whereas the effects below get a plain 0 or 1.
        SetVolumes(AudioRole::Music, GameManager::musicState ? GameManager::bgMusicVolume : 0);
        ShowSoundState(GameManager::soundState);
        const float sound = ToggleSoundVolume();
        SetAllButMusic(sound);
        changeSoundManagerVolume(sound);
        ShowVibrationState();
    }
    gameObject().setActive(false);
}

void SettingScript::SettingButtonPressed() {
    if (settingPopUpEnabled)
        ClosePanel();
    else
        OpenPanel();
}

void SettingScript::OpenPanel() {
    // A leaving scene is past pausing: the loading screen must not start paused.
    if (LoadingScene::sceneLeaving()) return;
    // From here on effectVolume() answers 0, in step with the muting below.
    settingPopUpEnabled = true;
    report(analyticsGameEvents::PauseClicked, " Paused");
    setActive(exitPopUp, false);
    if (auto* items = EnableDisableItems::instance.get()) items->DisableInteractiveItems();
    SetVolumes(AudioRole::Effect, 0);
    // The effect source keeps its volume, so the panel's own sounds are heard.
    if (auto* sm = SoundManager::instance.get(); sm && sm->loopSource) sm->loopSource->setVolume(0);
    if (onMainMenu()) setActive(playButton, false);
    gameObject().setActive(true);
    GameManager::gamePaused = true;
    platform::time().setTimeScale(0);
}

void SettingScript::ClosePanel() {
    platform::time().setTimeScale(1);
    settingPopUpEnabled = false;
    report(analyticsGameEvents::ResumedFromPause, " Resumed");
    GameManager::gamePaused = false;
    setActive(exitPopUp, true);
    if (auto* items = EnableDisableItems::instance.get()) items->EnableInteractiveItems();
    // The slider variant works out every volume again, since the sound slider may have moved while
    // the panel was open. The toggle variant only raises volumes: with sound off, the effects
    // simply stay at 0. Music needs nothing there, as MusicButtonPressed has already applied it.
    if (isSliderBased) {
        ApplySliderVolumes();
    } else if (GameManager::soundState) {
        SetVolumes(AudioRole::Effect, 1);
        changeSoundManagerVolume(1);
    }
    if (onMainMenu()) setActive(playButton, true);
    gameObject().setActive(false);
}

void SettingScript::SoundButtonPressed() {
    if (GameManager::soundState) {
        if (isSpriteBased) showSprite(soundButton, soundSprite, 1, true);
        if (isBarBased) {
            platform::log().info("here");
            moveKnob(soundButton, knobOff);
        }
        // With the panel open the scene's effects are already at 0, so what falls silent now is
        // mainly the SoundManager.
        SetAllButMusic(0);
        changeSoundManagerVolume(0);
        GameManager::soundState = false;
    } else {
        ShowSoundState(true);
        // Only the confirmation is heard now; the scene's effects come back as the panel closes.
        if (auto* sm = SoundManager::instance.get(); sm && sm->effectSource) {
            // Switching sound off left this source at 0, so its volume has to be raised before the
            // clip is played.
            sm->effectSource->setVolume(1);
            sm->effectSource->PlayOneShot(soundOnPlay);
        }
        GameManager::soundState = true;
    }
}

void SettingScript::MusicButtonPressed() {
    // Switched off, the music plays on silently, so switching it on resumes where it is.
    const bool on = !GameManager::musicState;
    ShowMusicState(on);
    SetVolumes(AudioRole::Music, on ? GameManager::bgMusicVolume : 0);
    GameManager::musicState = on;
}

void SettingScript::VibrationButtonPressed() {
    if (GameManager::disableVibration) {
        GameManager::disableVibration = false;
        // Vibrates only when switched on, so the player feels the choice at once.
        platform::device().vibrate();
    } else {
        GameManager::disableVibration = true;
    }
    ShowVibrationState();
}

// Changes the statics but no source. A slider at 0.3 stores 0.3 and turns sound on; at 0 it turns
// sound off. ClosePanel then applies the result.
void SettingScript::OnChangingSoundValue() {
    // Heard once the panel closes.
    if (auto* slider = controlOf<platform::Slider>(soundButton)) {
        GameManager::soundValue = slider->value();
        // A chosen volume is also the switch the toggle panels show.
        GameManager::soundState = slider->value() > 0;
    }
}

void SettingScript::OnChangingMusicValue() {
    auto* slider = controlOf<platform::Slider>(musicButton);
    if (!slider) return;
    // Unlike the sound slider, this one is heard while it is being dragged. The value is applied
    // directly, without going through the switch, which is updated just below.
    SetVolumes(AudioRole::Music, slider->value());
    GameManager::musicValue = slider->value();
    GameManager::musicState = slider->value() > 0;
}

void SettingScript::HomeButtonPressed() {
    // OpenPanel left the time scale at 0, and ClosePanel doesn't run on this way out.
    platform::time().setTimeScale(1);
    // With the controls frozen, a second press can't start NextScene again or change a setting
    // while the scene is leaving.
    freeze<platform::Button>(crossButton);
    freeze<platform::Button>(homeButton);
    freeze<platform::Button>(vibrateButton);
    // The same two objects carry a Slider in one variant and a Button in the other. Asking for the
    // wrong type would find no control and freeze nothing.
    if (isSliderBased) {
        freeze<platform::Slider>(soundButton);
        freeze<platform::Slider>(musicButton);
    } else {
        freeze<platform::Button>(soundButton);
        freeze<platform::Button>(musicButton);
    }
    report(analyticsGameEvents::ReturnToMenuFromPause, " ReturnedToMainMenu");
    // Written on every press, so a true value left from an earlier visit is cleared when the
    // device is offline or this panel shows no ads.
    GameManager::showAdsOnHome = platform::device().isInternetReachable() && showAds;
    if (auto* items = EnableDisableItems::instance.get()) items->DisableInteractiveItems();
    startCoroutine(NextScene());
}

// Time already runs again, but gamePaused is cleared only by the callback given to the leaving
// sequence.
platform::Routine SettingScript::NextScene() {
    return sceneLeavingSequence(0, [] { GameManager::gamePaused = false; });
}

void SettingScript::validate(platform::FieldContext& ctx) const {
    const auto atLeastTwo = [&ctx](const char* field, const std::vector<platform::Sprite>& list) {
        if (list.size() >= 2) return;
        platform::FieldContext::Scope scope(ctx, std::string(".") + field);
        ctx.error("needs at least two sprites (on and off), has " + std::to_string(list.size()));
    };
    // Slider panels are exempt, because they show their state by the slider's position and not by
    // these sprites.
    if (isSpriteBased && !isSliderBased) {
        atLeastTwo("soundSprite", soundSprite);
        atLeastTwo("musicSprite", musicSprite);
    }
    // Checked in every variant, as long as there is a button. With a single sprite, showSprite
    // would ignore index 1 and the picture for "on" would never appear.
    if (vibrateButton) atLeastTwo("vibrateSprite", vibrateSprite);
}
