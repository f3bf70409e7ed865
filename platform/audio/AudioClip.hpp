#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/scene/Reflection.hpp"

namespace platform {

// A sound ready to play: 16-bit stereo samples at the mixer's rate, whatever the file held, so
// the mixer plays it without converting and its length is known without asking the mixer. A
// cheap handle to shared, immutable data; an empty clip is "none".
class AudioClip {
  public:
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;

    AudioClip() = default;
    // `interleaved` holds left and right samples in turn.
    [[nodiscard]] static AudioClip fromSamples(std::string assetPath,
                                               std::vector<std::int16_t> interleaved);
    // Mono samples from -1 to 1 (clamped), played on both sides.
    [[nodiscard]] static AudioClip fromMono(std::string assetPath, const std::vector<float>& mono);
    // Mono 16-bit samples, played on both sides.
    [[nodiscard]] static AudioClip fromMonoSamples(std::string assetPath,
                                                   std::span<const std::int16_t> mono);
    // Samples from -1 to 1 (clamped) as 16-bit ones.
    [[nodiscard]] static std::vector<std::int16_t> quantise(const std::vector<float>& samples);

    [[nodiscard]] bool empty() const noexcept { return !data_; }
    [[nodiscard]] explicit operator bool() const noexcept { return data_ != nullptr; }
    // The asset path it was loaded from ("sounds/click.json"); empty for none.
    [[nodiscard]] const std::string& path() const noexcept;
    [[nodiscard]] std::size_t frameCount() const noexcept;
    // Seconds.
    [[nodiscard]] double length() const noexcept {
        return static_cast<double>(frameCount()) / sampleRate;
    }
    [[nodiscard]] std::span<const std::int16_t> samples() const noexcept;
    // Identity of the shared data, for caches.
    [[nodiscard]] const void* id() const noexcept { return data_.get(); }

    friend bool operator==(const AudioClip& a, const AudioClip& b) noexcept {
        return a.data_ == b.data_;
    }

  private:
    struct Data {
        std::string path;
        std::vector<std::int16_t> samples;
    };
    std::shared_ptr<const Data> data_;
};

// Writes the clip as a 16-bit stereo PCM WAV file; false with `error` naming the file.
bool saveWav(const AudioClip& clip, const std::filesystem::path& file, std::string& error);

// Scene files name a clip by its asset path ("sounds/click.json", "sounds/theme.ogg") or null.
// The clip is loaded (once, then shared) through the engine's AudioService; a missing or broken
// file is an error naming it.
template <>
struct FieldTraits<AudioClip> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static std::string text(const AudioClip& clip) { return clip ? clip.path() : "none"; }
    static bool load(AudioClip& out, const Json& json, FieldContext& ctx);
};

}  // namespace platform
