#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/SoundCache.hpp"
#include "platform/scene/Object.hpp"

struct Mix_Chunk;

namespace platform {

class Engine;
class AudioSource;

struct AudioSettings {
    // The folder asset paths ("sounds/click.json") are relative to.
    std::filesystem::path assetDir;
    // Headless runs play on SDL's dummy driver: nothing is heard, everything else is the same.
    bool headless = false;
};

// The mixer and the clip cache. Opened on SDL_mixer at 44.1 kHz 16-bit stereo (the clips' own
// format, so nothing is converted while playing); without a sound device the game runs silent on
// the dummy driver and one warning is logged.
//
// Playback follows the engine's clock, not the mixer thread: a clip that is not looping ends
// after its length in real frame time (unscaled, so sounds go on while the game is paused by a
// time scale of 0), counted only while sound is not paused. Headless runs, which step frames
// far faster than real time, thus see the same `isPlaying()` on every run. The mixer still plays
// every sound for real when there is a device.
class AudioService {
  public:
    AudioService(Engine& engine, AudioSettings settings);
    ~AudioService();
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    // A mixer is running (on a device or on the dummy driver).
    [[nodiscard]] bool hasMixer() const noexcept { return mixerOpen_; }
    // SDL's name of the driver in use ("pulseaudio", "dummy", ...); empty without a mixer.
    [[nodiscard]] const std::string& driver() const noexcept { return driver_; }

    // The clip at an asset path: a sound recipe (.json), a WAV or an OGG file, loaded once and
    // then shared. Empty, with every problem in `problems` (each naming the file), when it cannot
    // be loaded. Paths stay inside the asset folder.
    [[nodiscard]] AudioClip load(std::string_view assetPath, std::vector<std::string>& problems);

    // Makes the sound recipes `scene`'s file names (rendered, or read from the disk cache) on a
    // worker thread while the loading screen shows, so the scene's load finds them ready. A
    // load that comes first waits for them; broken recipes are left for the load to report.
    void prefetchScene(std::string_view scene);
    // Waits for the sounds asked for ahead and keeps them like loaded ones.
    void finishPrefetch();

    // The window lost focus or the app went to the background: every sound holds where it is,
    // and clip lengths stop counting, until it comes back.
    void pauseAll(bool paused);
    [[nodiscard]] bool paused() const noexcept { return paused_; }

    // Frame stage (installed by installAudio): counts the frame's time, ends finished clips
    // and keeps every channel at its source's volume.
    void update();

    // What AudioSource asks for; `oneShot` layers the clip over what the source plays,
    // otherwise it replaces the source's main clip.
    void play(AudioSource& source, const AudioClip& clip, bool loop, bool oneShot);
    void stop(const AudioSource& source);
    [[nodiscard]] bool isPlaying(const AudioSource& source) const;
    void applyVolume(const AudioSource& source);

    // Seconds into the source's main clip (wrapping round for a loop); nullopt when it has none.
    [[nodiscard]] std::optional<double> playbackPosition(const AudioSource& source) const;

    // How many clips sound now, one-shots included; and the mixer channels they use, for tests.
    [[nodiscard]] std::size_t voiceCount() const noexcept { return voices_.size(); }
    [[nodiscard]] std::vector<int> channelsOf(const AudioSource& source) const;

  private:
    struct Voice {
        Ref<AudioSource> source;
        HandleId sourceId;
        AudioClip clip;
        int channel = -1;
        double startedAt = 0;
        bool loop = false;
        bool oneShot = false;
    };
    struct Chunk {
        AudioClip clip;  // keeps the samples the chunk points into alive
        Mix_Chunk* chunk = nullptr;
    };

    bool openOutput(bool dummy, std::string& error);
    [[nodiscard]] bool finished(const Voice& v) const noexcept;
    void release(Voice& v);
    int takeChannel();
    Mix_Chunk* chunkFor(const AudioClip& clip);
    AudioClip loadFile(const std::string& assetPath, std::vector<std::string>& problems);
    AudioClip loadWav(const std::filesystem::path& file, const std::string& assetPath,
                      std::vector<std::string>& problems);
    AudioClip loadOgg(const std::filesystem::path& file, const std::string& assetPath,
                      std::vector<std::string>& problems);

    Engine& engine_;
    AudioSettings settings_;
    bool mixerOpen_ = false;
    bool paused_ = false;
    std::string driver_;
    double clock_ = 0;  // seconds of unpaused real frame time
    std::vector<Voice> voices_;
    std::vector<bool> channelInUse_;
    std::unordered_map<const void*, Chunk> chunks_;
    std::unordered_map<std::string, AudioClip> cache_;
    SoundCache soundCache_;  // rendered recipes, across starts
    struct Ahead;
    std::unique_ptr<Ahead> ahead_;  // the recipes being made ahead; goes before soundCache_
};

// Installs the audio service on the engine and its frame stage (at the input stage, so a clip
// that ends is over before the frame's Update looks at it). Returns it for the backend, which
// calls pauseAll on focus and background changes.
AudioService& installAudio(Engine& engine, AudioSettings settings);

// The loading screen's call: makes `scene`'s sounds ready while it shows. Does nothing without
// an audio service.
void prefetchSceneSounds(std::string_view scene);
// The scene change's call: waits for the sounds asked for ahead.
void finishSceneSounds();

}  // namespace platform
