#pragma once

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AudioService.hpp"
#include "platform/audio/AudioSource.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {

// An engine with the audio service on SDL's dummy driver and sounds under its data folder.
class AudioTest : public EngineTest {
  protected:
    AudioTest() : audio_(install(engine_, dir_.path())) {}

    // A clean 440 Hz tone of the given length.
    static AudioClip tone(std::string path, double seconds) {
        std::vector<float> mono(static_cast<std::size_t>(seconds * AudioClip::sampleRate));
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * double(i) /
                                                         AudioClip::sampleRate));
        return AudioClip::fromMono(std::move(path), mono);
    }

    AudioSource& source(const std::string& objectName) {
        return world().createObject(objectName).addComponent<AudioSource>();
    }

    AudioService& audio_;

  private:
    static AudioService& install(Engine& engine, const std::filesystem::path& assets) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        AudioSettings settings;
        settings.assetDir = assets;
        settings.headless = true;
        return installAudio(engine, settings);
    }
};

}  // namespace platform::test
