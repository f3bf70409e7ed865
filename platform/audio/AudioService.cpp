#include "platform/audio/AudioService.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <set>
#include <system_error>

#include "platform/Engine.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/SoundRecipe.hpp"
#include "platform/storage/AssetFile.hpp"

namespace platform {

namespace {

constexpr int initialChannels = 16;
constexpr int chunkFrames = 1024;  // about 23 ms of latency

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Asset paths come from scene files: relative, and never climbing out of the asset folder.
bool isSafeAssetPath(const std::string& path) {
    const std::filesystem::path p(path);
    if (path.empty() || p.has_root_path() || path.find('\\') != std::string::npos) return false;
    for (const auto& part : p.lexically_normal())
        if (part == "..") return false;
    return true;
}

std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest says where.
std::string parseErrorText(const std::string& what) {
    const auto close = what.find("] ");
    return close == std::string::npos ? what : what.substr(close + 2);
}

AudioClip fromClipBytes(std::string assetPath, const Uint8* bytes, std::size_t size) {
    std::vector<std::int16_t> samples(size / sizeof(std::int16_t) / AudioClip::channels *
                                      AudioClip::channels);
    std::memcpy(samples.data(), bytes, samples.size() * sizeof(std::int16_t));
    return AudioClip::fromSamples(std::move(assetPath), std::move(samples));
}

// The sound device stays open from the first audio service of the process to its end. SDL's
// close joins its audio thread, which first sleeps out its buffer and then two more for the
// device to drain (50 to 70 ms): every exit, and every engine after the first, would wait on
// it. The process exit closes the device without that wait.
struct SharedOutput {
    bool open = false;
    bool dummy = false;
    std::string driver;
};

SharedOutput& sharedOutput() {
    static SharedOutput shared;
    return shared;
}

// Only to change between the dummy driver and a device.
void closeSharedOutput() {
    SharedOutput& shared = sharedOutput();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (shared.dummy) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    shared = {};
}

// A recipe's clip: read from the disk cache, else rendered and stored there. Also run on the
// prefetch's worker, so it touches nothing but its arguments.
AudioClip makeRecipe(const SoundCache& soundCache, const std::filesystem::path& file,
                     const std::string& assetPath, std::vector<std::string>& problems) {
    const AssetFile in = readAssetFile(file);
    Json json;
    try {
        json = Json::parse(in.bytes);
    } catch (const Json::exception& e) {
        problems.push_back(assetPath + ": " + parseErrorText(e.what()));
        return {};
    }
    // Only a recipe that rendered is ever stored, so a stored one needs no checking again.
    const std::string key = recipeCacheKey(in.bytes);
    if (auto stored = soundCache.find(key)) return AudioClip::fromMonoSamples(assetPath, *stored);
    FieldContext ctx;
    auto mono = renderRecipe(json, ctx);
    if (!mono) {
        for (const auto& e : ctx.errors()) problems.push_back(assetPath + ": " + e);
        return {};
    }
    const std::vector<std::int16_t> samples = AudioClip::quantise(*mono);
    soundCache.store(key, samples);
    return AudioClip::fromMonoSamples(assetPath, samples);
}

Json readJson(const std::filesystem::path& file) {
    const AssetFile read = readAssetFile(file);
    return read ? Json::parse(read.bytes, nullptr, false) : Json();
}

// Far deeper than a scene file the loader accepts; a deeper one is its load's to report.
constexpr int maxSceneDepth = 512;

void collectRecipes(const Json& value, const std::filesystem::path& assetDir,
                    std::set<std::string>& out, int depth = 0) {
    if (value.is_structured()) {
        if (depth < maxSceneDepth)
            for (const Json& item : value) collectRecipes(item, assetDir, out, depth + 1);
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (lowerExtension(text) == ".json" && isSafeAssetPath(text) &&
            isAssetFile(assetDir / text))
            out.insert(text);
    }
}

// The recipes (asset paths of .json sounds) `scene`'s file names anywhere in its fields, in a
// fixed order; none when the scene or its file is unknown or unreadable (its load reports that).
std::set<std::string> sceneRecipes(const std::filesystem::path& assetDir, std::string_view scene) {
    const std::filesystem::path scenes = assetDir / "scenes";
    const Json list = readJson(scenes / "build.json");
    std::string file;
    if (list.is_object() && list.contains("scenes") && list["scenes"].is_array())
        for (const Json& entry : list["scenes"])
            if (entry.is_object() && entry.contains("name") && entry.contains("file") &&
                entry["name"].is_string() && entry["name"].get_ref<const std::string&>() == scene &&
                entry["file"].is_string())
                file = entry["file"].get<std::string>();
    std::set<std::string> out;
    if (!isSafeAssetPath(file)) return out;
    collectRecipes(readJson(scenes / file), assetDir, out);
    return out;
}

}  // namespace

struct AudioService::Ahead {
    std::future<std::vector<std::pair<std::string, AudioClip>>> made;
};

AudioService::AudioService(Engine& engine, AudioSettings settings)
    : engine_(engine),
      settings_(std::move(settings)),
      soundCache_(engine.dataDir() / "cache" / "sounds") {
    std::string error;
    if (settings_.headless) {
        if (!openOutput(true, error))
            engine_.log().warning("audio: no mixer (" + error + "); the game runs silent");
        return;
    }
    if (openOutput(false, error)) return;
    // No sound device: the dummy driver keeps every clip's timing as if it were heard.
    std::string dummyError;
    const bool dummy = openOutput(true, dummyError);
    engine_.log().warning("audio: no sound device (" + error + "); the game runs silent" +
                          (dummy ? "" : " and without a mixer (" + dummyError + ")"));
}

// Every sound stops and its chunk goes; the device stays open (see SharedOutput).
AudioService::~AudioService() {
    finishPrefetch();
    if (!mixerOpen_) return;
    Mix_HaltChannel(-1);
    for (auto& [id, c] : chunks_) Mix_FreeChunk(c.chunk);
}

bool AudioService::openOutput(bool dummy, std::string& error) {
    SharedOutput& shared = sharedOutput();
    if (shared.open && shared.dummy != dummy) closeSharedOutput();
    if (!shared.open) {
        if (dummy) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            if (dummy) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            return false;
        }
        // No changes allowed: SDL converts to the device, so clips play as they are stored.
        if (Mix_OpenAudioDevice(AudioClip::sampleRate, AUDIO_S16SYS, AudioClip::channels,
                                chunkFrames, nullptr, 0) != 0) {
            error = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            if (dummy) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            return false;
        }
        Mix_Init(MIX_INIT_OGG);
        const char* name = SDL_GetCurrentAudioDriver();
        shared = {true, dummy, name ? name : ""};
    }
    Mix_AllocateChannels(initialChannels);
    channelInUse_.assign(initialChannels, false);
    driver_ = shared.driver;
    mixerOpen_ = true;
    return true;
}

AudioClip AudioService::load(std::string_view assetPath, std::vector<std::string>& problems) {
    const std::string path(assetPath);
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    // What is being made ahead is taken, not made twice; and the disk cache has one user at once.
    if (ahead_) {
        finishPrefetch();
        if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    }
    AudioClip clip = loadFile(path, problems);
    if (clip) cache_.emplace(path, clip);
    return clip;
}

AudioClip AudioService::loadFile(const std::string& assetPath, std::vector<std::string>& problems) {
    if (!isSafeAssetPath(assetPath)) {
        problems.push_back("\"" + assetPath + "\" is not a path inside the asset folder");
        return {};
    }
    const std::filesystem::path file = settings_.assetDir / assetPath;
    if (!isAssetFile(file)) {
        problems.push_back(assetPath + ": no such sound file");
        return {};
    }
    const std::string ext = lowerExtension(assetPath);
    if (ext == ".json") return makeRecipe(soundCache_, file, assetPath, problems);
    if (ext == ".wav") return loadWav(file, assetPath, problems);
    if (ext == ".ogg") return loadOgg(file, assetPath, problems);
    problems.push_back(assetPath + ": not a sound (a .json recipe, a .wav or an .ogg file)");
    return {};
}

void AudioService::prefetchScene(std::string_view scene) {
    finishPrefetch();
    std::set<std::string> loaded;
    for (const auto& [path, clip] : cache_) loaded.insert(path);
    // Even the scene's file is read on the worker: the frame that asks does no more than ask.
    ahead_ = std::make_unique<Ahead>();
    try {
        ahead_->made = std::async(
            std::launch::async, [this, scene = std::string(scene), loaded = std::move(loaded)] {
                // SDL keeps its error text per thread and frees it only for its own threads.
                struct SdlThreadData {
                    ~SdlThreadData() { SDL_TLSCleanup(); }
                } sdlThreadData;
                std::vector<std::pair<std::string, AudioClip>> made;
                for (const std::string& path : sceneRecipes(settings_.assetDir, scene)) {
                    if (loaded.contains(path)) continue;
                    std::vector<std::string> problems;
                    if (AudioClip clip =
                            makeRecipe(soundCache_, settings_.assetDir / path, path, problems))
                        made.emplace_back(path, std::move(clip));
                }
                return made;
            });
    } catch (const std::system_error&) {
        // No thread to spare: the scene's loads make their sounds as they come.
        ahead_.reset();
    }
}

void AudioService::finishPrefetch() {
    if (!ahead_) return;
    // Sounds the worker could not make are made again by their loads, which report why.
    try {
        for (auto& [path, clip] : ahead_->made.get()) cache_.try_emplace(path, std::move(clip));
    } catch (const std::exception&) {
    }
    ahead_.reset();
}

AudioClip AudioService::loadWav(const std::filesystem::path& file, const std::string& assetPath,
                                std::vector<std::string>& problems) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &length)) {
        problems.push_back(assetPath + ": not a readable WAV file (" + SDL_GetError() + ")");
        return {};
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                          AudioClip::channels, AudioClip::sampleRate) < 0) {
        problems.push_back(assetPath + ": cannot convert its samples (" + SDL_GetError() + ")");
        SDL_FreeWAV(buffer);
        return {};
    }
    std::vector<Uint8> work(std::size_t(length) * std::max(cvt.len_mult, 1));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        problems.push_back(assetPath + ": cannot convert its samples (" + SDL_GetError() + ")");
        return {};
    }
    return fromClipBytes(assetPath, work.data(),
                         cvt.needed ? std::size_t(cvt.len_cvt) : std::size_t(length));
}

AudioClip AudioService::loadOgg(const std::filesystem::path& file, const std::string& assetPath,
                                std::vector<std::string>& problems) {
    // SDL_mixer decodes OGG only once it is open; then the chunk is already in the clip format.
    if (!mixerOpen_) {
        problems.push_back(assetPath + ": OGG files need the audio mixer, which is not running");
        return {};
    }
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) {
        problems.push_back(assetPath + ": not a readable OGG file (" + Mix_GetError() + ")");
        return {};
    }
    AudioClip clip = fromClipBytes(assetPath, chunk->abuf, chunk->alen);
    Mix_FreeChunk(chunk);
    return clip;
}

Mix_Chunk* AudioService::chunkFor(const AudioClip& clip) {
    auto it = chunks_.find(clip.id());
    if (it == chunks_.end()) {
        const auto bytes = clip.samples();
        // The chunk points into the clip's samples, which the entry keeps alive.
        Mix_Chunk* chunk =
            Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(bytes.data())),
                              static_cast<Uint32>(bytes.size_bytes()));
        it = chunks_.emplace(clip.id(), Chunk{clip, chunk}).first;
    }
    return it->second.chunk;
}

int AudioService::takeChannel() {
    // A channel no voice owns and the mixer has finished with; else one whose tail is still
    // sounding; else more channels.
    int candidate = -1;
    for (int c = 0; c < static_cast<int>(channelInUse_.size()); ++c) {
        if (channelInUse_[c]) continue;
        if (!Mix_Playing(c)) {
            candidate = c;
            break;
        }
        if (candidate < 0) candidate = c;
    }
    if (candidate < 0) {
        candidate = static_cast<int>(channelInUse_.size());
        channelInUse_.resize(channelInUse_.size() * 2, false);
        Mix_AllocateChannels(static_cast<int>(channelInUse_.size()));
    }
    channelInUse_[candidate] = true;
    return candidate;
}

void AudioService::release(Voice& v) {
    if (v.channel >= 0) channelInUse_[v.channel] = false;
    v.channel = -1;
}

void AudioService::play(AudioSource& source, const AudioClip& clip, bool loop, bool oneShot) {
    if (!oneShot) {
        for (Voice& v : voices_)
            if (v.sourceId == source.handleId() && !v.oneShot) {
                if (v.channel >= 0) Mix_HaltChannel(v.channel);
                release(v);
            }
        std::erase_if(
            voices_, [&](const Voice& v) { return v.sourceId == source.handleId() && !v.oneShot; });
    }
    if (!clip || clip.frameCount() == 0) return;
    Voice voice{source, source.handleId(), clip, -1, clock_, loop && !oneShot, oneShot};
    if (mixerOpen_) {
        voice.channel = takeChannel();
        Mix_Volume(voice.channel, mixerVolume(source.volume()));
        if (Mix_PlayChannel(voice.channel, chunkFor(clip), voice.loop ? -1 : 0) < 0) {
            engine_.log().warning("audio: could not play " + clip.path() + " (" + Mix_GetError() +
                                  ")");
            release(voice);
        } else if (paused_) {
            Mix_Pause(voice.channel);
        }
    }
    voices_.push_back(std::move(voice));
}

void AudioService::stop(const AudioSource& source) {
    for (Voice& v : voices_)
        if (v.sourceId == source.handleId()) {
            if (v.channel >= 0) Mix_HaltChannel(v.channel);
            release(v);
        }
    std::erase_if(voices_, [&](const Voice& v) { return v.sourceId == source.handleId(); });
}

bool AudioService::finished(const Voice& v) const noexcept {
    return !v.loop && clock_ - v.startedAt >= v.clip.length();
}

bool AudioService::isPlaying(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) {
        return v.sourceId == source.handleId() && !finished(v);
    });
}

std::optional<double> AudioService::playbackPosition(const AudioSource& source) const {
    for (const Voice& v : voices_)
        if (v.sourceId == source.handleId() && !v.oneShot && !finished(v))
            return std::fmod(clock_ - v.startedAt, v.clip.length());
    return std::nullopt;
}

void AudioService::applyVolume(const AudioSource& source) {
    for (const Voice& v : voices_)
        if (v.sourceId == source.handleId() && v.channel >= 0)
            Mix_Volume(v.channel, mixerVolume(source.volume()));
}

std::vector<int> AudioService::channelsOf(const AudioSource& source) const {
    std::vector<int> out;
    for (const Voice& v : voices_)
        if (v.sourceId == source.handleId() && v.channel >= 0) out.push_back(v.channel);
    return out;
}

void AudioService::pauseAll(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    if (!mixerOpen_) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

void AudioService::update() {
    if (!paused_) clock_ += engine_.clock().unscaledDeltaTime();
    for (Voice& v : voices_) {
        AudioSource* source = v.source.get();
        // A finished clip's tail is left to the mixer; its channel is free for the next one.
        if (!source || finished(v)) {
            if (!source && v.channel >= 0) Mix_HaltChannel(v.channel);
            release(v);
            v.source.reset();
            continue;
        }
        // Volumes written straight into the field (scripts, scene data) take effect too.
        if (v.channel >= 0) Mix_Volume(v.channel, mixerVolume(source->volume()));
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.source; });
}

AudioService& installAudio(Engine& engine, AudioSettings settings) {
    AudioService& audio =
        engine.install(std::make_unique<AudioService>(engine, std::move(settings)));
    engine.addStage(FrameStage::Input, [&audio] { audio.update(); });
    return audio;
}

void prefetchSceneSounds(std::string_view scene) {
    Engine* engine = Engine::currentOrNull();
    if (AudioService* audio = engine ? engine->find<AudioService>() : nullptr)
        audio->prefetchScene(scene);
}

void finishSceneSounds() {
    Engine* engine = Engine::currentOrNull();
    if (AudioService* audio = engine ? engine->find<AudioService>() : nullptr)
        audio->finishPrefetch();
}

}  // namespace platform
