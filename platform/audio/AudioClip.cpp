/*
 * Builds 16-bit interleaved stereo clips from raw, mono or float samples, writes them out as WAV
 * and reads them from JSON fields. The factory functions all end in fromSamples, which puts path
 * and samples behind one shared const block. A clip without that block is the empty clip, and the
 * accessors answer for it with empty values. Field loading turns an asset path into a clip through
 * the current engine's audio service.
 */
#include "platform/audio/AudioClip.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/Engine.hpp"
#include "platform/audio/AudioService.hpp"

namespace platform {

AudioClip AudioClip::fromSamples(std::string assetPath, std::vector<std::int16_t> interleaved) {
    AudioClip clip;
    clip.data_ = std::make_shared<const Data>(Data{std::move(assetPath), std::move(interleaved)});
    return clip;
}

AudioClip AudioClip::fromMono(std::string assetPath, const std::vector<float>& mono) {
    return fromMonoSamples(std::move(assetPath), quantise(mono));
}

AudioClip AudioClip::fromMonoSamples(std::string assetPath, std::span<const std::int16_t> mono) {
    std::vector<std::int16_t> samples(mono.size() * channels);
    // Each mono sample goes to both channels: {a, b} becomes {a, a, b, b}.
    for (std::size_t i = 0; i < mono.size(); ++i) samples[i * 2] = samples[i * 2 + 1] = mono[i];
    return fromSamples(std::move(assetPath), std::move(samples));
}

std::vector<std::int16_t> AudioClip::quantise(const std::vector<float>& samples) {
    std::vector<std::int16_t> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] =
            static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

const std::string& AudioClip::path() const noexcept {
    // Static, so that the reference returned for an empty clip stays valid after the call.
    static const std::string none;
    return data_ ? data_->path : none;
}

std::size_t AudioClip::frameCount() const noexcept {
    return data_ ? data_->samples.size() / channels : 0;
}

std::span<const std::int16_t> AudioClip::samples() const noexcept {
    if (!data_) return {};
    return data_->samples;
}

namespace {
void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
}  // namespace

bool saveWav(const AudioClip& clip, const std::filesystem::path& file, std::string& error) {
    const auto samples = clip.samples();
    const auto dataBytes = static_cast<std::uint32_t>(samples.size_bytes());
    constexpr std::uint32_t blockAlign = AudioClip::channels * sizeof(std::int16_t);
    std::string header = "RIFF";
    // The size field leaves out its own 8-byte chunk header: 36 counts the remaining header bytes,
    // 4 for WAVE, 24 for the format chunk and 8 for the data chunk's header. 100 stereo frames are
    // 400 data bytes, so it holds 436.
    putLittleEndian(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    putLittleEndian(header, 16, 4);  // PCM format block
    putLittleEndian(header, 1, 2);   // integer PCM
    putLittleEndian(header, AudioClip::channels, 2);
    putLittleEndian(header, AudioClip::sampleRate, 4);
    putLittleEndian(header, AudioClip::sampleRate * blockAlign, 4);
    putLittleEndian(header, blockAlign, 2);
    putLittleEndian(header, 16, 2);
    header += "data";
    putLittleEndian(header, dataBytes, 4);

    std::string body;
    body.reserve(dataBytes);
    // Written byte by byte, so the file does not depend on the host's byte order: -2 becomes FE
    // FF.
    for (std::int16_t s : samples) putLittleEndian(body, static_cast<std::uint16_t>(s), 2);

    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(header.data(), std::streamsize(header.size()));
    out.write(body.data(), std::streamsize(body.size()));
    // Closed before the test, because buffered data may first fail to reach the disk here.
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// Null is a valid value and gives an empty clip. On failure the errors go to the context and the
// old value of out is kept.
bool FieldTraits<AudioClip>::load(AudioClip& out, const Json& json, FieldContext& ctx) {
    if (json.is_null()) {
        out = {};
        return true;
    }
    if (!json.is_string()) {
        ctx.error("expected the asset path of a sound (\"sounds/click.json\") or null");
        return false;
    }
    const auto path = json.get<std::string>();
    Engine* engine = Engine::currentOrNull();
    AudioService* audio = engine ? engine->find<AudioService>() : nullptr;
    if (!audio) {
        ctx.error("cannot load " + path + ": the audio service is not installed");
        return false;
    }
    std::vector<std::string> problems;
    AudioClip clip = audio->load(path, problems);
    // Reported before the clip is tested, so problems show up even when a clip was still produced.
    for (const auto& p : problems) ctx.error(p);
    if (!clip) return false;
    out = std::move(clip);
    return true;
}

}  // namespace platform
