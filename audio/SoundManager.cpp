/*
 * Plays effects and loops through two sources that must be set beforehand, as no method here
 * checks them for null.
 */
#include "audio/SoundManager.hpp"

void SoundManager::PlayEffect(const platform::AudioClip& clip) {
    effectSource->PlayOneShot(clip);
}

void SoundManager::PlayLoop(const platform::AudioClip& clip) {
    loopSource->setClip(clip);
    loopSource->Play();
}

void SoundManager::StopLoop() {
    loopSource->Stop();
    loopSource->setClip({});
}

void SoundManager::ChangeVolume(float volume) {
    effectSource->setVolume(volume);
    loopSource->setVolume(volume);
}
