/*
 * Feeds JSON sound recipes to the audio service and checks what comes back, a clip or a list of
 * problems. The fixture writes each recipe into its sounds folder and loads it by relative path.
 * Clips that load are in most cases saved as WAV and read again through SDL, so length, loudness
 * and pitch are measured on 16-bit stereo samples. Recipes that must be refused are judged by the
 * text of their problems, whole or in part. One test goes past loader and WAV and calls
 * renderRecipe directly, to compare mono float samples exactly.
 */
#include <SDL.h>
#include <gmock/gmock.h>

#include <cmath>

#include "platform/audio/AudioFixture.hpp"
#include "platform/audio/SoundRecipe.hpp"

namespace platform::test {
namespace {

using ::testing::HasSubstr;

class SoundRecipeTest : public AudioTest {
  protected:
    // googletest builds a new fixture for each test, so this runs every time; create_directories
    // accepts a folder that is already there.
    SoundRecipeTest() { std::filesystem::create_directories(dir_ / "sounds"); }

    // The file goes under dir_, but the load uses the relative path, and that path is what
    // problems begin with: "bad.json" is reported as "sounds/bad.json: ...". A clip that tests
    // false means the recipe was refused. New problems arrive in the caller's vector, so a test
    // that looks at problems[0] needs a fresh one for each load.
    AudioClip loadRecipe(const std::string& name, std::string_view json,
                         std::vector<std::string>& problems) {
        writeFile(dir_ / "sounds" / name, json);
        return audio_.load("sounds/" + name, problems);
    }

    // The clip written out as a WAV and read back the way any other program would.
    struct ReadBack {
        SDL_AudioSpec spec{};
        // Interleaved, left then right: frame f starts at index 2 * f, and one second at 44100 Hz
        // takes 88200 entries.
        std::vector<std::int16_t> samples;
    };
    // Uses EXPECT rather than ASSERT because googletest's fatal assertions work only in functions
    // returning void.
    ReadBack renderAndReadBack(const AudioClip& clip) {
        std::string error;
        const auto file = dir_ / "render.wav";
        EXPECT_TRUE(saveWav(clip, file, error)) << error;
        ReadBack out;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        EXPECT_NE(SDL_LoadWAV(file.string().c_str(), &out.spec, &buffer, &length), nullptr)
            << SDL_GetError();
        // A failed EXPECT does not leave the function, so this return is what keeps the copy below
        // from reading a null buffer. The caller then gets no samples.
        if (!buffer) return out;
        // SDL gives the length in bytes and a sample takes two: half a second of stereo is 88200
        // bytes, so 44100 samples.
        out.samples.resize(length / 2);
        std::memcpy(out.samples.data(), buffer, length);
        // SDL allocated the buffer, so SDL has to free it, once the samples are copied out.
        SDL_FreeWAV(buffer);
        return out;
    }

    // Loudness over the half-open range [from, to), where full scale is 1: a constant 16384 gives
    // 0.5. The bounds are indices into the interleaved samples, not frames, so they cover both
    // channels. The range must not be empty, as its size is the divisor.
    static double rms(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
        return std::sqrt(sum / double(to - from)) / 32768.0;
    }
    // Rising zero crossings of the left channel.
    static int cycles(const std::vector<std::int16_t>& s, std::size_t fromFrame,
                      std::size_t toFrame) {
        int n = 0;
        // Each step looks back one frame, hence the start at fromFrame + 1. Asking for below zero
        // and then zero or above counts a touch of zero once: -5, 0, 3 is one rise, while a start
        // from silence, 0, 3, is none.
        for (std::size_t f = fromFrame + 1; f < toFrame; ++f)
            if (s[2 * (f - 1)] < 0 && s[2 * f] >= 0) ++n;
        return n;
    }
};

TEST_F(SoundRecipeTest, ToneRenderedToWavHasItsLengthAndSoundsAtItsPitch) {
    std::vector<std::string> problems;
    const AudioClip clip = loadRecipe("beep.json", R"({
        "voices": [{"wave": "sine", "frequency": 440, "duration": 0.5,
                    "envelope": {"attack": 0.01, "release": 0.05}}]
    })",
                                      problems);
    ASSERT_TRUE(clip) << ::testing::PrintToString(problems);
    EXPECT_EQ(clip.path(), "sounds/beep.json");

    const ReadBack wav = renderAndReadBack(clip);
    EXPECT_EQ(wav.spec.freq, 44100);
    EXPECT_EQ(wav.spec.channels, 2);
    EXPECT_EQ(wav.spec.format, AUDIO_S16LSB);
    // 0.5 s at 44100 Hz is 22050 frames of two samples. Fatal, because the checks below index the
    // first and last sample.
    ASSERT_EQ(wav.samples.size(), 22050u * 2);
    // A full-scale sine has an RMS of about 0.71; the bound leaves room for the attack and release
    // ramps.
    EXPECT_GT(rms(wav.samples, 0, wav.samples.size()), 0.5);
    // 440 Hz for 0.5 s is 220 periods; the margin covers a partial one at either end.
    EXPECT_NEAR(cycles(wav.samples, 0, 22050), 220, 2);
    EXPECT_EQ(wav.samples[0], 0) << "the attack starts from silence";
    EXPECT_EQ(wav.samples.back(), 0) << "the release ends in silence, so a loop joins cleanly";
}

TEST_F(SoundRecipeTest, NoteSequenceLastsItsBeatsAtItsTempoWithRestsSilent) {
    std::vector<std::string> problems;
    // 120 beats a minute: half a second a beat; 1 + 2 + 1 beats = 2 s.
    const AudioClip clip = loadRecipe("music.json", R"({
        "gain": 0.8,
        "voices": [
            {"wave": "square", "duty": 0.25, "tempo": 120, "notes": ["A4", "rest:2", "A5"],
             "volume": 0.5, "filter": {"type": "lowpass", "cutoff": 4000}},
            {"wave": "noise", "tempo": 120, "notes": ["-:3", "C4"], "volume": 0.1, "seed": 7}
        ]
    })",
                                      problems);
    ASSERT_TRUE(clip) << ::testing::PrintToString(problems);
    EXPECT_DOUBLE_EQ(clip.length(), 2.0);

    const ReadBack wav = renderAndReadBack(clip);
    ASSERT_EQ(wav.samples.size(), 88200u * 2);
    // One beat in interleaved samples, for rms; the cycles calls below count the same beat as
    // 22050 frames.
    const std::size_t beat = 22050 * 2;
    EXPECT_GT(rms(wav.samples, 0, beat), 0.1);
    // Skips 2000 samples, about 23 ms, so that the low-pass has time to fade after the first note.
    // The noise voice rests for its first three beats as well, so what is left must be exactly
    // zero.
    EXPECT_EQ(rms(wav.samples, beat + 2000, 3 * beat), 0.0) << "two beats of rest";
    EXPECT_GT(rms(wav.samples, 3 * beat, 4 * beat), 0.1);
    EXPECT_NEAR(cycles(wav.samples, 0, 22050), 220, 3);
    // A5 is 880 Hz, so half a second holds 440 periods. The margin is wide because the noise voice
    // plays in this beat too and can add or hide crossings.
    EXPECT_NEAR(cycles(wav.samples, 3 * 22050, 4 * 22050), 440, 40) << "an octave up, with noise";
}

TEST_F(SoundRecipeTest, SweepGlidesFromItsFrequencyToItsTarget) {
    std::vector<std::string> problems;
    const AudioClip clip = loadRecipe("whoosh.json", R"({
        "voices": [{"wave": "triangle", "frequency": 200, "sweepTo": 800, "duration": 1}],
        "length": 1.5
    })",
                                      problems);
    ASSERT_TRUE(clip) << ::testing::PrintToString(problems);
    EXPECT_DOUBLE_EQ(clip.length(), 1.5);
    const ReadBack wav = renderAndReadBack(clip);
    // A steady 200 Hz would give 20 cycles in a tenth of a second and a steady 800 Hz would give
    // 80. The pitch is already climbing in the first tenth and still climbing in the last, so the
    // expected counts lie a little above 20 and a little below 80.
    const int first = cycles(wav.samples, 0, 4410);      // first 0.1 s, near 200 Hz
    const int last = cycles(wav.samples, 39690, 44100);  // last 0.1 s, near 800 Hz
    EXPECT_NEAR(first, 21, 3);
    EXPECT_NEAR(last, 75, 3);
    // The voice ends at 1 s, frame 44100, while the recipe's own length is 1.5 s: the last half
    // second has to be pure silence.
    EXPECT_EQ(rms(wav.samples, 44100 * 2, wav.samples.size()), 0.0) << "padded to the length";
}

TEST_F(SoundRecipeTest, RecipesAreLoadedOnceAndShared) {
    std::vector<std::string> problems;
    const AudioClip a = loadRecipe("click.json", R"({"voices": [{"wave": "noise",
        "duration": 0.05}]})",
                                   problems);
    // Goes straight to audio_ with the same path, without writing the file again.
    const AudioClip b = audio_.load("sounds/click.json", problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(a, b);
}

TEST_F(SoundRecipeTest, MalformedRecipeNamesTheFileAndTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Messages are matched as fragments, so some stop before the range or the list of choices.
    // List positions count from 0: "H4" is notes[1]. The parse error is at column 13 because the
    // text ends after 12 characters. "C4:400" at tempo 1 lasts 400 minutes, hence the 24000 s.
    const Case cases[] = {
        {R"({"voices": [)", "sounds/bad.json: parse error at line 1, column 13"},
        {R"([1, 2])", "sounds/bad.json: a sound recipe is an object with \"voices\""},
        {R"({})", "sounds/bad.json: missing \"voices\""},
        {R"({"voices": []})", "sounds/bad.json: voices: expected a list of one or more voices"},
        {R"({"voices": [{"wave": "sin", "frequency": 440, "duration": 1}]})",
         "sounds/bad.json: voices[0].wave: unknown wave \"sin\" (sine, square, triangle or "
         "noise)"},
        {R"({"voices": [{"frequency": 440, "duration": 1}]})",
         "sounds/bad.json: voices[0]: missing \"wave\""},
        {R"({"voices": [{"wave": "sine", "duration": 1}]})",
         "sounds/bad.json: voices[0]: missing \"frequency\""},
        {R"({"voices": [{"wave": "sine", "frequency": 440}]})",
         "sounds/bad.json: voices[0]: missing \"duration\""},
        {R"({"voices": [{"wave": "sine", "frequency": "high", "duration": 1}]})",
         "sounds/bad.json: voices[0].frequency: expected a number"},
        {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": -1}]})",
         "sounds/bad.json: voices[0].duration: expected a number from"},
        {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1e9}]})",
         "sounds/bad.json: voices[0].duration: expected a number from"},
        {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1, "volume": 2}]})",
         "sounds/bad.json: voices[0].volume: expected a number from 0 to 1, got 2"},
        {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1, "duty": 0.5}]})",
         "sounds/bad.json: voices[0].duty: only square waves have a duty cycle"},
        {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1, "pitch": 3}]})",
         "sounds/bad.json: voices[0].pitch: unknown field"},
        {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1,
             "envelope": {"attack": 0.1, "sustain": 1.5}}]})",
         "sounds/bad.json: voices[0].envelope.sustain: expected a number from 0 to 1"},
        {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1,
             "filter": {"type": "bandpass", "cutoff": 500}}]})",
         "sounds/bad.json: voices[0].filter.type: unknown filter \"bandpass\""},
        {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1,
             "filter": {"type": "lowpass"}}]})",
         "sounds/bad.json: voices[0].filter: missing \"cutoff\""},
        {R"({"voices": [{"wave": "sine", "tempo": 120, "notes": ["C4", "H4", "E4"]}]})",
         "sounds/bad.json: voices[0].notes[1]: expected a note such as"},
        {R"({"voices": [{"wave": "sine", "tempo": 120, "notes": ["C4:0"]}]})",
         "sounds/bad.json: voices[0].notes[0]: expected a note such as"},
        {R"({"voices": [{"wave": "sine", "notes": ["C4"]}]})",
         "sounds/bad.json: voices[0]: missing \"tempo\""},
        {R"({"voices": [{"wave": "sine", "tempo": 120, "notes": ["C4"], "duration": 1}]})",
         "sounds/bad.json: voices[0].duration: a voice has either \"notes\" or a \"duration\""},
        {R"({"voices": [{"wave": "sine", "tempo": 1, "notes": ["C4:400"]}]})",
         "sounds/bad.json: voices[0]: the voice ends after 24000 s; a clip lasts at most 300 s"},
        {R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 1}], "gain": -1})",
         "sounds/bad.json: gain: expected a number from 0 to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Every case rewrites and reloads the same path, so the expected messages also require
        // that a refused recipe is not remembered from the case before.
        std::vector<std::string> problems;
        EXPECT_FALSE(loadRecipe("bad.json", c.json, problems));
        // Fatal, because problems[0] must exist for the next line.
        ASSERT_FALSE(problems.empty());
        EXPECT_THAT(problems[0], HasSubstr(c.message));
    }
}

// Rendering costs every voice's length: 20,000 voices, or a hundred five-minute ones, would
// stall the load for many seconds.
TEST_F(SoundRecipeTest, RecipeTooCostlyToRenderIsRefusedWithTheLimit) {
    const std::string tone = R"({"wave": "sine", "frequency": 440, "duration": 0.05})";
    const std::string noise = R"({"wave": "noise", "duration": 250})";
    // Joins count copies of a voice into a recipe. The list starts with one copy, so count has to
    // be at least 1.
    auto voices = [](const std::string& voice, int count) {
        std::string list = voice;
        for (int i = 1; i < count; ++i) list += ", " + voice;
        return R"({"voices": [)" + list + "]}";
    };
    // Each case breaks one limit only: 33 tones of 0.05 s last under 2 s together, and three
    // noises of 250 s each stay below the 300 s allowed for a single clip but add up to 750 s.
    const std::pair<std::string, const char*> cases[] = {
        {voices(tone, 33), "sounds/costly.json: voices: 33 voices; a recipe has at most 32"},
        {voices(noise, 3),
         "sounds/costly.json: voices: the voices last 750 s together; at most 600 s"},
    };
    for (const auto& [json, message] : cases) {
        std::vector<std::string> problems;
        EXPECT_FALSE(loadRecipe("costly.json", json, problems));
        EXPECT_THAT(problems, ::testing::ElementsAre(message));
    }
    std::vector<std::string> problems;
    // 32 voices is the limit itself and must still load.
    EXPECT_TRUE(loadRecipe("busy.json", voices(tone, 32), problems)) << problems[0];
}

// Printing a list 100,000 deep in an error overflowed the stack.
TEST_F(SoundRecipeTest, ListsAndObjectsInAnErrorShowOnlyTheirBrackets) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string tone = R"("wave": "sine", "frequency": 440, "duration": 1)";
    // The messages are compared whole, and as the only problem, so a value's contents cannot slip
    // in: a list shows as [...] and an object as {...}, whatever they hold.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"voices": [{"frequency": 440, "duration": 1, "wave": )" + deep + "}]}",
         "sounds/deep.json: voices[0].wave: unknown wave [...] (sine, square, triangle or noise)"},
        {R"({"voices": [{"wave": "sine", "tempo": 120, "notes": ["C4", )" + deep + "]}]}",
         "sounds/deep.json: voices[0].notes[1]: expected a note such as \"C4\", \"F#5:2\" or "
         "\"rest:1\", got [...]"},
        {R"({"voices": [{)" + tone + R"(, "filter": {"cutoff": 100, "type": {"band": 1}}}]})",
         "sounds/deep.json: voices[0].filter.type: unknown filter {...} (lowpass or highpass)"},
    };
    for (const auto& [json, message] : cases) {
        std::vector<std::string> problems;
        EXPECT_FALSE(loadRecipe("deep.json", json, problems));
        EXPECT_THAT(problems, ::testing::ElementsAre(message));
    }
}

// Each voice is rendered over its own stretch of the clip; its filter rings on after it.
TEST(SoundRecipeRender, VoiceSoundsTheSameWhereverItStartsAndItsFilterRingsOn) {
    // Renders one 0.5 s voice in a 3 s recipe, moved to the given start. The 0.95 duty keeps the
    // square on one side for most of each period, which leaves a large steady part that passes the
    // 5 Hz low-pass while the 220 Hz wave is mostly removed. That steady part is what can still be
    // heard fading after the voice ends. A refused recipe gives an empty vector, which the size
    // checks catch.
    auto render = [](double start) {
        const Json recipe = {{"length", 3},
                             {"voices",
                              {{{"wave", "square"},
                                {"frequency", 220},
                                {"duty", 0.95},
                                {"duration", 0.5},
                                {"start", start},
                                {"filter", {{"type", "lowpass"}, {"cutoff", 5}}}}}}};
        FieldContext ctx;
        auto mono = renderRecipe(recipe, ctx);
        EXPECT_TRUE(ctx.errors().empty()) << ctx.errors()[0];
        return mono.value_or(std::vector<float>{});
    };
    const std::vector<float> early = render(0), late = render(2);
    ASSERT_EQ(early.size(), 132300u);
    ASSERT_EQ(late.size(), 132300u);
    // Offsets in mono samples, so no factor of two: the late voice starts 2 s in, at 88200, and
    // the early one ends after 0.5 s, at 22050.
    const std::size_t shift = 88200, end = 22050;
    for (std::size_t i = 0; i < shift; ++i)
        ASSERT_EQ(late[i], 0.0f) << "before the voice, at " << i;
    // Compares the 44100 samples left after the shift, the voice and half a second of its tail.
    // Equality is exact: wave phase and filter state must depend on the time since the voice
    // began, not on its place in the clip.
    for (std::size_t i = 0; i < early.size() - shift; ++i)
        ASSERT_EQ(late[shift + i], early[i]) << i << " samples into the voice";
    EXPECT_GT(early[end + 2205], 0.05f) << "the low-pass still rings 0.05 s after";
}

// One fault in each of two voices: checking has to go on past the first, and the problems must
// come in voice order with nothing else between or after them.
TEST_F(SoundRecipeTest, EveryProblemOfARecipeIsReported) {
    std::vector<std::string> problems;
    EXPECT_FALSE(loadRecipe("two.json", R"({"voices": [
        {"wave": "sine", "frequency": 0, "duration": 1},
        {"wave": "buzz", "frequency": 440, "duration": 1}]})",
                            problems));
    EXPECT_THAT(problems, ::testing::ElementsAre(HasSubstr("two.json: voices[0].frequency"),
                                                 HasSubstr("two.json: voices[1].wave")));
}

}  // namespace
}  // namespace platform::test
