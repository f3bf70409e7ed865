/*
 * Tests how a scene file's value becomes an audio clip: decoding WAV and Ogg, null for no clip,
 * and the errors for bad references. loadField() plays the part of the scene loader by opening a
 * field scope, calling the field traits and handing back the collected errors. Sound files are
 * written or copied below the fixture's data folder, which is also the service's asset folder. The
 * last test builds an engine without the audio service.
 */
#include <gmock/gmock.h>

#include "platform/audio/AudioFixture.hpp"

namespace platform::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A 16-bit mono WAV at 22050 Hz: not the mixer's format, so loading must convert it.
std::string monoWav(int frames) {
    // Appends the low bytes of v, lowest first, as WAV wants its numbers: 22050 is 0x5622 and is
    // written as 22 56 00 00.
    auto le = [](std::string& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
    };
    std::string w = "RIFF";
    // The size that follows "RIFF" leaves out the first 8 bytes: 36 bytes of header remain, plus 2
    // per frame. For 11025 frames that is 22086.
    le(w, 36 + frames * 2, 4);
    w += "WAVEfmt ";
    le(w, 16, 4);
    le(w, 1, 2);
    le(w, 1, 2);
    le(w, 22050, 4);
    le(w, 22050 * 2, 4);
    le(w, 2, 2);
    le(w, 16, 2);
    w += "data";
    le(w, frames * 2, 4);
    // The samples swing between -8000 and 8000. The cast keeps the bit pattern of a negative one:
    // -8000 becomes 0xE0C0.
    for (int i = 0; i < frames; ++i) le(w, std::uint16_t(i % 2 ? 8000 : -8000), 2);
    return w;
}

class AudioClipTest : public AudioTest {
  protected:
    AudioClipTest() { std::filesystem::create_directories(dir_ / "sounds"); }

    // Loads the value as a scene file's field would.
    bool loadField(const Json& value, AudioClip& clip, std::vector<std::string>& errors) {
        FieldContext ctx;
        // The scope supplies the field's path, which the errors then begin with.
        FieldContext::Scope scope(ctx, "objects[0].components[1].clip");
        const bool ok = FieldTraits<AudioClip>::load(clip, value, ctx);
        errors = ctx.errors();
        return ok;
    }
};

TEST_F(AudioClipTest, WavFileLoadsInTheMixersFormat) {
    writeFile(dir_ / "sounds" / "click.wav", monoWav(11025));
    AudioClip clip;
    std::vector<std::string> errors;
    ASSERT_TRUE(loadField("sounds/click.wav", clip, errors)) << ::testing::PrintToString(errors);
    EXPECT_EQ(clip.path(), "sounds/click.wav");
    // 11025 frames at 22050 Hz last 0.5 s; converting to another rate must not change the length.
    EXPECT_NEAR(clip.length(), 0.5, 0.001);
    EXPECT_EQ(FieldTraits<AudioClip>::text(clip), "sounds/click.wav");
}

TEST_F(AudioClipTest, OggFileDecodesToItsLengthAndSound) {
    // Half a second of a 440 Hz tone, mono at 22050 Hz, made with libvorbisenc.
    std::filesystem::copy_file(
        std::filesystem::path(GLOW_SOURCE_DIR) / "tests/platform/audio/files/tone.ogg",
        dir_ / "sounds" / "tone.ogg");
    AudioClip clip;
    std::vector<std::string> errors;
    ASSERT_TRUE(loadField("sounds/tone.ogg", clip, errors)) << ::testing::PrintToString(errors);
    EXPECT_NEAR(clip.length(), 0.5, 0.01);
    double sum = 0;
    for (std::int16_t s : clip.samples()) sum += double(s) * s;
    // This is the loudness as root mean square, with full scale as 1. A sine needs a peak of about
    // 0.28 to reach 0.2, while a decoder that returned silence would give 0 and still pass the
    // length check.
    EXPECT_GT(std::sqrt(sum / double(clip.samples().size())) / 32768.0, 0.2);
}

TEST_F(AudioClipTest, NullIsNoClip) {
    // Starts with a real clip, so the test shows that null clears the field and does not just
    // leave it alone.
    AudioClip clip = tone("sounds/old.json", 0.1);
    std::vector<std::string> errors;
    EXPECT_TRUE(loadField(nullptr, clip, errors));
    EXPECT_FALSE(clip);
    EXPECT_EQ(FieldTraits<AudioClip>::text(clip), "none");
}

TEST_F(AudioClipTest, BadReferencesAreErrorsNamingTheFieldAndTheFile) {
    writeFile(dir_ / "sounds" / "broken.wav", "RIFF....WAVEnot really");
    writeFile(dir_ / "sounds" / "notes.txt", "la la la");
    // A valid recipe outside sounds/ but inside the asset folder, for the path that climbs out of
    // sounds/ and stops there.
    writeFile(dir_ / "secret.json", R"({"voices": [{"wave": "noise", "duration": 1}]})");
    struct Case {
        Json value;
        const char* message;
    };
    const Case cases[] = {
        {"sounds/missing.json",
         "objects[0].components[1].clip: sounds/missing.json: no such sound file"},
        {"sounds/broken.wav", "clip: sounds/broken.wav: not a readable WAV file"},
        {"sounds/notes.txt", "clip: sounds/notes.txt: not a sound (a .json recipe, a .wav or"},
        {"sounds/../../secret.json", "clip: \"sounds/../../secret.json\" is not a path inside"},
        {"/etc/passwd", "clip: \"/etc/passwd\" is not a path inside the asset folder"},
        {"sounds/../secret.json", ""},  // inside the folder after all: fine
        {42, "clip: expected the asset path of a sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        AudioClip clip;
        std::vector<std::string> errors;
        const bool ok = loadField(c.value, clip, errors);
        // An empty message marks the case that must load. It needs its own branch because every
        // text contains the empty string.
        if (*c.message == '\0') {
            EXPECT_TRUE(ok) << ::testing::PrintToString(errors);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_THAT(errors, ElementsAre(HasSubstr(c.message)));
    }
}

TEST(AudioClipWithoutService, LoadingIsAnErrorNotACrash) {
    TempDir dir;
    // A bare engine instead of the fixture, whose constructor installs the audio service.
    Engine engine(quietConfig(dir.path()));
    FieldContext ctx;
    AudioClip clip;
    EXPECT_FALSE(FieldTraits<AudioClip>::load(clip, "sounds/click.json", ctx));
    EXPECT_THAT(ctx.errors(), ElementsAre(HasSubstr("the audio service is not installed")));

    // A source still traces what the game asks of it.
    AudioSource& s = engine.world().createObject("SoundManager").addComponent<AudioSource>();
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(engine.trace().has(0, "sound", {{"op", "play"}, {"source", "SoundManager"}}));
}

}  // namespace
}  // namespace platform::test
