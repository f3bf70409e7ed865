/*
 * Turns a JSON sound recipe into mono float samples in two stages: the read functions check the
 * JSON and fill Voice structs, then renderVoice adds each voice into one shared mix. A reader
 * reports problems through the FieldContext and returns false, while its caller mostly reads on,
 * so one load can show several mistakes; rendering starts only when all voices and fields passed.
 * Scope objects extend the JSON path while a nested value is read, so errors must be raised inside
 * the right scope. Times stay in seconds until rendering rounds them to samples.
 */
#include "platform/audio/SoundRecipe.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.hpp"

namespace platform {

namespace {

constexpr double rate = AudioClip::sampleRate;
// Upper limit for frequency, sweepTo and cutoff. The single phase wrap in renderVoice depends on
// it staying below the sample rate.
constexpr double maxFrequency = 20000.0;

enum class Wave { Sine, Square, Triangle, Noise };

// Attack, decay and release are in seconds, sustain is a level from 0 to 1. Fields missing from
// the recipe keep these defaults, whose short ramps soften both ends of a note.
struct Envelope {
    double attack = 0.005, decay = 0, sustain = 1, release = 0.01;
};

struct Filter {
    bool highPass = false;
    double cutoff = 0;  // 0: no filter
};

// One sounding stretch of a voice: a tone, or one note of a sequence.
struct Note {
    // In seconds from the start of the clip. A steady tone has sweepTo equal to frequency; noise
    // given no frequency leaves both at 0.
    double start = 0, duration = 0;
    double frequency = 0, sweepTo = 0;
};

// A single tone is stored as a list of one note, so rendering has one path for tones and
// sequences. The end is worked out while reading and includes rests, so a rest at the close still
// lengthens the clip.
struct Voice {
    Wave wave = Wave::Sine;
    double volume = 1, duty = 0.5;
    std::uint32_t seed = 1;
    Envelope envelope;
    Filter filter;
    std::vector<Note> notes;
    double start = 0, end = 0;
};

// Path element for a key: no leading dot at the top of the recipe.
std::string element(const FieldContext& ctx, std::string_view key) {
    return (ctx.path().empty() ? "" : ".") + std::string(key);
}

// A value as an error quotes it: lists and objects only by their brackets, as they can be any
// size and any depth (printing a deep one would overflow the stack).
std::string shown(const Json& value) {
    if (value.is_array()) return "[...]";
    if (value.is_object()) return "{...}";
    return value.dump();
}

// Reports each unknown key instead of stopping at the first. Without this check a misspelt
// optional field would silently leave its default in force.
bool checkKeys(const Json& object, std::initializer_list<std::string_view> allowed,
               FieldContext& ctx) {
    bool ok = true;
    for (const auto& [key, value] : object.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
        FieldContext::Scope scope(ctx, element(ctx, key));
        ctx.error("unknown field");
        ok = false;
    }
    return ok;
}

// A number field within [min, max]; absent leaves `out` as it is unless it is required.
bool readNumber(const Json& object, std::string_view key, double min, double max, double& out,
                FieldContext& ctx, bool required = false) {
    const auto it = object.find(key);
    if (it == object.end()) {
        if (required) ctx.error("missing \"" + std::string(key) + "\"");
        return !required;
    }
    // Opened only once the field is known to exist: a missing field is reported at the object that
    // lacks it, a bad value at the field itself.
    FieldContext::Scope scope(ctx, element(ctx, key));
    if (!it->is_number()) {
        ctx.error("expected a number");
        return false;
    }
    const double v = it->get<double>();
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(v >= min && v <= max)) {
        ctx.error("expected a number from " + FieldTraits<float>::text(float(min)) + " to " +
                  FieldTraits<float>::text(float(max)) + ", got " + it->dump());
        return false;
    }
    out = v;
    return true;
}

bool readWave(const Json& voice, Wave& out, FieldContext& ctx) {
    const auto it = voice.find("wave");
    if (it == voice.end()) {
        ctx.error("missing \"wave\"");
        return false;
    }
    FieldContext::Scope scope(ctx, element(ctx, "wave"));
    const std::string name = it->is_string() ? it->get<std::string>() : shown(*it);
    static constexpr std::pair<std::string_view, Wave> waves[] = {{"sine", Wave::Sine},
                                                                  {"square", Wave::Square},
                                                                  {"triangle", Wave::Triangle},
                                                                  {"noise", Wave::Noise}};
    for (auto [n, w] : waves)
        if (it->is_string() && name == n) {
            out = w;
            return true;
        }
    ctx.error("unknown wave " + (it->is_string() ? "\"" + name + "\"" : name) +
              " (sine, square, triangle or noise)");
    return false;
}

bool readEnvelope(const Json& voice, Envelope& out, FieldContext& ctx) {
    const auto it = voice.find("envelope");
    if (it == voice.end()) return true;
    FieldContext::Scope scope(ctx, element(ctx, "envelope"));
    if (!it->is_object()) {
        ctx.error("expected an object {\"attack\", \"decay\", \"sustain\", \"release\"}");
        return false;
    }
    bool ok = checkKeys(*it, {"attack", "decay", "sustain", "release"}, ctx);
    // The reader stands to the left of && ok so that it runs even after an earlier failure; the
    // other way round, later fields would go unread and their errors unreported.
    ok = readNumber(*it, "attack", 0, maxRecipeSeconds, out.attack, ctx) && ok;
    ok = readNumber(*it, "decay", 0, maxRecipeSeconds, out.decay, ctx) && ok;
    ok = readNumber(*it, "sustain", 0, 1, out.sustain, ctx) && ok;
    ok = readNumber(*it, "release", 0, maxRecipeSeconds, out.release, ctx) && ok;
    return ok;
}

bool readFilter(const Json& voice, Filter& out, FieldContext& ctx) {
    const auto it = voice.find("filter");
    if (it == voice.end()) return true;
    FieldContext::Scope scope(ctx, element(ctx, "filter"));
    if (!it->is_object()) {
        ctx.error("expected an object {\"type\", \"cutoff\"}");
        return false;
    }
    bool ok = checkKeys(*it, {"type", "cutoff"}, ctx);
    const auto type = it->find("type");
    if (type == it->end()) {
        ctx.error("missing \"type\"");
        ok = false;
    } else if (*type == "lowpass" || *type == "highpass") {
        // Comparing with a string literal is false for any JSON value that is not a string, so a
        // number or list as type ends in the error branch.
        out.highPass = *type == "highpass";
    } else {
        FieldContext::Scope typeScope(ctx, ".type");
        ctx.error("unknown filter " + shown(*type) + " (lowpass or highpass)");
        ok = false;
    }
    // Required, and at least 1, which leaves a cutoff of 0 free to mean that the voice has no
    // filter.
    return readNumber(*it, "cutoff", 1, maxFrequency, out.cutoff, ctx, true) && ok;
}

// "C4", "F#5:2", "Bb3:0.5", "rest", "-:2": a pitch (or a rest) and a length in beats.
bool parseNote(std::string_view text, std::optional<double>& frequency, double& beats) {
    beats = 1;
    if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        const std::string count(text.substr(colon + 1));
        char* end = nullptr;
        beats = std::strtod(count.c_str(), &end);
        // The number must reach the end of the text: "C4:2x" stops at the x and is refused. strtod
        // also accepts "inf" and "nan", which the range test turns away.
        if (count.empty() || *end != '\0' || !(beats > 0 && beats <= 1000)) return false;
        text = text.substr(0, colon);
    }
    if (text == "rest" || text == "-") {
        frequency.reset();
        return true;
    }
    // Semitones above C, since octave numbers change at C and not at A.
    static constexpr int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return false;
    int semitone = semitones[text[0] - 'A'];
    std::size_t at = 1;
    if (text[at] == '#' || text[at] == 'b') semitone += text[at++] == '#' ? 1 : -1;
    // Exactly one digit must remain. The length is tested first because after "C#" the index
    // already stands at the end of the text.
    if (at + 1 != text.size() || text[at] < '0' || text[at] > '9') return false;
    // MIDI numbering, where A4 is 69 and sounds at 440 Hz. "F#5" gives 12 * 6 + 6 = 78, nine
    // semitones higher, about 740 Hz. The highest name, "B#9", gives 132 or about 16.7 kHz, which
    // stays under maxFrequency.
    const int midi = 12 * (text[at] - '0' + 1) + semitone;
    frequency = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

bool readNotes(const Json& voice, Voice& out, FieldContext& ctx) {
    double tempo = 120;
    // Tempo is required; the initial 120 only keeps the division below valid when it is missing or
    // wrong, so the notes can still be checked.
    bool ok = readNumber(voice, "tempo", 1, 1000, tempo, ctx, true);
    // Indexing a const object needs the key to exist; readVoice calls this only after finding
    // "notes".
    const Json& notes = voice["notes"];
    FieldContext::Scope scope(ctx, element(ctx, "notes"));
    if (!notes.is_array() || notes.empty()) {
        ctx.error("expected a list of notes such as [\"C4\", \"E4:2\", \"rest\"]");
        return false;
    }
    // Seconds per beat: at tempo 120 a beat is 0.5 s, so "E4:2" lasts 1 s.
    const double beat = 60.0 / tempo;
    double at = out.start;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        FieldContext::Scope noteScope(ctx, "[" + std::to_string(i) + "]");
        std::optional<double> frequency;
        double beats = 1;
        if (!notes[i].is_string() || !parseNote(notes[i].get<std::string>(), frequency, beats)) {
            ctx.error("expected a note such as \"C4\", \"F#5:2\" or \"rest:1\", got " +
                      shown(notes[i]));
            ok = false;
            continue;
        }
        // A rest adds no note and only moves the time on. Giving the frequency twice marks a tone
        // without a glide.
        if (frequency) out.notes.push_back({at, beats * beat, *frequency, *frequency});
        at += beats * beat;
    }
    out.end = at;
    return ok;
}

bool readVoice(const Json& json, Voice& out, FieldContext& ctx) {
    if (!json.is_object()) {
        ctx.error("expected an object with a \"wave\"");
        return false;
    }
    bool ok = checkKeys(json,
                        {"wave", "volume", "start", "frequency", "sweepTo", "duration", "tempo",
                         "notes", "duty", "seed", "envelope", "filter"},
                        ctx);
    // The wave has to be read before the duty cycle and the frequency, as both checks depend on
    // it.
    ok = readWave(json, out.wave, ctx) && ok;
    ok = readNumber(json, "volume", 0, 1, out.volume, ctx) && ok;
    ok = readNumber(json, "start", 0, maxRecipeSeconds, out.start, ctx) && ok;
    if (json.contains("duty")) {
        if (out.wave != Wave::Square) {
            FieldContext::Scope scope(ctx, element(ctx, "duty"));
            ctx.error("only square waves have a duty cycle");
            ok = false;
        } else {
            ok = readNumber(json, "duty", 0.05, 0.95, out.duty, ctx) && ok;
        }
    }
    double seed = 1;
    ok = readNumber(json, "seed", 0, 4294967295.0, seed, ctx) && ok;
    // The range check keeps the value within 32 bits, so the cast cannot overflow; a fraction is
    // dropped.
    out.seed = static_cast<std::uint32_t>(seed);
    ok = readEnvelope(json, out.envelope, ctx) && ok;
    ok = readFilter(json, out.filter, ctx) && ok;

    if (json.contains("notes")) {
        for (const char* tone : {"duration", "frequency", "sweepTo"})
            if (json.contains(tone)) {
                FieldContext::Scope scope(ctx, element(ctx, tone));
                ctx.error("a voice has either \"notes\" or a \"duration\", not both");
                ok = false;
            }
        return readNotes(json, out, ctx) && ok;
    }
    if (json.contains("tempo")) {
        FieldContext::Scope scope(ctx, element(ctx, "tempo"));
        ctx.error("\"tempo\" needs \"notes\"");
        ok = false;
    }
    Note note{out.start, 0, 0, 0};
    // The minimum is one sample, so an accepted tone renders something and the glide does not
    // divide by zero.
    ok = readNumber(json, "duration", 1.0 / rate, maxRecipeSeconds, note.duration, ctx, true) && ok;
    // Noise has no pitch; every other wave needs one.
    const bool pitched = out.wave != Wave::Noise;
    ok = readNumber(json, "frequency", 1, maxFrequency, note.frequency, ctx, pitched) && ok;
    // Set between the two reads: an absent sweepTo then keeps the tone steady at its own
    // frequency.
    note.sweepTo = note.frequency;
    ok = readNumber(json, "sweepTo", 1, maxFrequency, note.sweepTo, ctx) && ok;
    out.notes.push_back(note);
    out.end = note.start + note.duration;
    return ok;
}

// Attack, decay and sustain from the note's start; the release ends the note on its last sample,
// so sequences keep the beat and a loop joins without a click.
double envelopeLevel(const Envelope& e, double t, double duration) {
    // The strict comparisons skip a stage of length 0, so neither division meets a zero. With
    // attack 0.1, decay 0.2 and sustain 0.5, the level at 0.2 s is 1 - 0.5 * 0.1 / 0.2 = 0.75. The
    // release multiplies whatever level was reached, so a note shorter than its attack still fades
    // out.
    double level;
    if (t < e.attack)
        level = t / e.attack;
    else if (t < e.attack + e.decay)
        level = 1 - (1 - e.sustain) * (t - e.attack) / e.decay;
    else
        level = e.sustain;
    // Measured to the end of this sample, so the last one is silent.
    if (e.release > 0) level *= std::clamp((duration - t - 1 / rate) / e.release, 0.0, 1.0);
    return level;
}

struct NoiseSource {
    std::uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;  // same numbers on every platform
        // Uses the upper 24 bits, as the low bits of such a generator repeat after short periods.
        // Dividing by 2^23 gives 0 up to just under 2, so the result runs from -1 to just under 1.
        return static_cast<double>(state >> 8) / double(1u << 23) - 1.0;
    }
};

std::size_t sampleAt(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * rate));
}

// Below the quietest step of a 16-bit sample: a filter's tail ends there.
constexpr double inaudible = 1e-7;

// Only the stretch the voice lasts (and its filter's tail) is rendered, so a short voice in a
// long clip costs its own length.
void renderVoice(const Voice& v, std::vector<float>& mix) {
    // One generator for the whole voice, so its notes get different stretches of noise, while the
    // same seed gives the same samples on each render.
    NoiseSource noise{v.seed};
    // An explicit clip length can end before this voice starts; clamping then leaves an empty
    // buffer instead of a wrapped size.
    const std::size_t from = std::min(sampleAt(v.start), mix.size());
    std::size_t to = from;
    // Start and duration are rounded separately, just as in the loop below, so the buffer's end
    // matches the last sample a note writes.
    for (const Note& n : v.notes) to = std::max(to, sampleAt(n.start) + sampleAt(n.duration));
    std::vector<float> out(std::min(to, mix.size()) - from, 0.0f);
    for (const Note& n : v.notes) {
        // Cannot wrap: no note starts before its voice, and both times are rounded the same way.
        const auto first = sampleAt(n.start) - from;
        const auto count = sampleAt(n.duration);
        // Sweeps glide evenly in pitch (exponentially in frequency); a steady tone keeps one
        // step of phase a sample.
        const bool glides = n.sweepTo != n.frequency;
        // For noise without a frequency this is 0 / 0, but the noise branch does not use it.
        const double glide = n.sweepTo / n.frequency;
        const double steadyStep = n.frequency / rate;
        double phase = 0;
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            double s = 0;
            switch (v.wave) {
                case Wave::Sine:
                    s = std::sin(2 * std::numbers::pi * phase);
                    break;
                case Wave::Square:
                    s = phase < v.duty ? 1 : -1;
                    break;
                case Wave::Triangle:
                    // Falls from 1 at phase 0 to -1 at phase 0.5 and climbs back.
                    s = 4 * std::abs(phase - 0.5) - 1;
                    break;
                case Wave::Noise:
                    s = noise.next();
                    break;
            }
            if (v.wave != Wave::Noise) {
                // The phase is summed step by step rather than computed from the time, so a
                // changing frequency causes no jump in the wave. A glide from 200 to 800 Hz over 2
                // s has a ratio of 4 and passes 200 * 4^0.5 = 400 Hz after 1 s.
                phase += glides ? n.frequency * std::pow(glide, t / n.duration) / rate : steadyStep;
                if (phase >= 1) phase -= 1;  // a step is under a cycle (at most 20 kHz)
            }
            out[first + i] += static_cast<float>(s * envelopeLevel(v.envelope, t, n.duration));
        }
    }
    if (v.filter.cutoff > 0) {
        // One-pole low-pass: alpha lies between 0 and 1, and a higher cutoff brings it nearer 1,
        // so low follows the input faster. The high-pass is what remains after subtracting low.
        // The filter runs over the whole voice, gaps included, so one note's tail carries into the
        // next.
        const double alpha = 1 - std::exp(-2 * std::numbers::pi * v.filter.cutoff / rate);
        double low = 0;
        for (float& s : out) {
            low += alpha * (s - low);
            s = static_cast<float>(v.filter.highPass ? s - low : low);
        }
        // After the voice the filter rings on, dying away.
        for (std::size_t i = from + out.size(); i < mix.size() && std::abs(low) > inaudible; ++i) {
            // The same filter step with silence as input, hence -low for the high-pass. The loop
            // stops at the end of the mix, which keeps the addition below in range.
            low -= alpha * low;
            out.push_back(static_cast<float>(v.filter.highPass ? -low : low));
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        mix[from + i] += static_cast<float>(out[i] * v.volume);
}

}  // namespace

// The text goes in as it stands, so any edit to a recipe, even of spacing, makes a new cache
// entry.
std::string recipeCacheKey(std::string_view recipeText) {
    // Raise the revision with any change to rendering that changes a sample, so no start plays
    // what an older build rendered.
    constexpr int renderRevision = 1;
    return "sound recipe, revision " + std::to_string(renderRevision) + ", " +
           std::to_string(AudioClip::sampleRate) + " Hz 16-bit mono\n" + std::string(recipeText);
}

std::optional<std::vector<float>> renderRecipe(const Json& recipe, FieldContext& ctx) {
    if (!recipe.is_object()) {
        ctx.error("a sound recipe is an object with \"voices\"");
        return std::nullopt;
    }
    bool ok = checkKeys(recipe, {"voices", "gain", "length"}, ctx);
    double gain = 1;
    ok = readNumber(recipe, "gain", 0, 1, gain, ctx) && ok;
    double length = 0;
    // A given length is at least one sample, so 0 can stand for "not given" further down.
    ok = readNumber(recipe, "length", 1.0 / rate, maxRecipeSeconds, length, ctx) && ok;

    std::vector<Voice> voices;
    const auto list = recipe.find("voices");
    if (list == recipe.end()) {
        ctx.error("missing \"voices\"");
        return std::nullopt;
    }
    {
        FieldContext::Scope scope(ctx, element(ctx, "voices"));
        if (!list->is_array() || list->empty()) {
            ctx.error("expected a list of one or more voices");
            return std::nullopt;
        }
        // Refused before any voice is read or allocated, so an oversized list costs next to
        // nothing.
        if (list->size() > maxRecipeVoices) {
            ctx.error(std::to_string(list->size()) + " voices; a recipe has at most " +
                      std::to_string(maxRecipeVoices));
            return std::nullopt;
        }
        voices.resize(list->size());
        for (std::size_t i = 0; i < list->size(); ++i) {
            FieldContext::Scope item(ctx, "[" + std::to_string(i) + "]");
            const bool voiceOk = readVoice((*list)[i], voices[i], ctx);
            // Start and duration each pass their own limit, yet a start of 200 s with a duration
            // of 150 s ends at 350 s. A voice that failed to read has no meaningful end, so it is
            // left out.
            if (voiceOk && voices[i].end > maxRecipeSeconds) {
                ctx.error("the voice ends after " + FieldTraits<float>::text(float(voices[i].end)) +
                          " s; a clip lasts at most " +
                          FieldTraits<float>::text(float(maxRecipeSeconds)) + " s");
                ok = false;
            }
            ok = voiceOk && ok;
        }
        // Counts each voice from start to end, rests included. Three voices of 250 s each fit the
        // clip limit, but their 750 s together exceed the 600 s allowed.
        double together = 0;
        for (const Voice& v : voices) together += v.end - v.start;
        if (ok && together > maxRecipeVoiceSeconds) {
            ctx.error("the voices last " + FieldTraits<float>::text(float(together)) +
                      " s together; at most " +
                      FieldTraits<float>::text(float(maxRecipeVoiceSeconds)) + " s");
            ok = false;
        }
    }
    if (!ok) return std::nullopt;

    // Without an explicit length the clip ends with its last voice.
    if (length == 0)
        for (const Voice& v : voices) length = std::max(length, v.end);
    // A length shorter than the voices cuts them off at the end of this buffer; a longer one
    // leaves silence and room for filter tails.
    std::vector<float> mix(static_cast<std::size_t>(std::lround(length * rate)), 0.0f);
    for (const Voice& v : voices) renderVoice(v, mix);
    for (float& s : mix) s = static_cast<float>(s * gain);
    return mix;
}

}  // namespace platform
