/*
 * Starts the soap loop, taken from the SpaScript on the main camera, while the object named soap
 * stays on something tagged dirt, and stops it on a trigger exit. isPlaying keeps repeated stay
 * calls from restarting it.
 */
#include "spa/PlaySoundScript.hpp"

#include "audio/SoundManager.hpp"
#include "platform/render/Camera.hpp"
#include "spa/SpaScript.hpp"

void PlaySoundScript::OnTriggerStay2D(platform::Collider2D& other) {
    if (isPlaying || !other.gameObject().compareTag("dirt") || gameObject().name() != "soap")
        return;
    const platform::Camera* camera = platform::Camera::main();
    const SpaScript* spa = camera ? camera->getComponent<SpaScript>() : nullptr;
    SoundManager* sound = SoundManager::instance.get();
    if (!spa || !sound) return;
    isPlaying = true;
    sound->PlayLoop(spa->soapSound);
}

void PlaySoundScript::OnTriggerExit2D(platform::Collider2D&) {
    if (SoundManager* sound = SoundManager::instance.get()) sound->StopLoop();
    isPlaying = false;
}
