/*
 * Tests audio sources against the real SDL_mixer on its dummy driver. A source's calls go to the
 * audio service, which puts each sound on a mixer channel, and the tests look at both ends: the
 * service's voices and positions, and the mixer's own buffers, volumes and pauses. Sounds end by
 * counted frames, 60 to the second, so the tests can name the frame span in which a clip stops.
 * The last test runs two engines one after the other on the same sound device.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <gmock/gmock.h>

#include "platform/audio/AudioFixture.hpp"
#include "platform/audio/AudioTypes.hpp"

namespace platform::test {
namespace {

using ::testing::UnorderedElementsAre;

class AudioSourceTest : public AudioTest {
  protected:
    // The tests look at mixer channels, so without an open device they would say nothing; a failed
    // ASSERT here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(audio_.hasMixer()) << "the dummy driver must open"; }

    // The clip each of the source's mixer channels is playing.
    std::vector<const void*> playingBuffers(const AudioSource& s) {
        // Clips are told apart by the address of their samples: the mixer's chunk points at the
        // clip's own buffer, not at a copy. A test that compares buffers has to keep its clips
        // alive.
        std::vector<const void*> out;
        for (int channel : audio_.channelsOf(s))
            if (Mix_Playing(channel)) out.push_back(Mix_GetChunk(channel)->abuf);
        return out;
    }
    static const void* bufferOf(const AudioClip& clip) { return clip.samples().data(); }

    // The 0 does not confine the search to the first frame: a sound played after 30 frames is
    // found as well.
    bool traced(std::string_view kind, const TraceRecorder::Expected& fields) {
        return engine_.trace().has(0, kind, fields);
    }
};

TEST_F(AudioSourceTest, OneShotIsNotCutByTheNextOne) {
    AudioSource& effects = source("SoundManager");
    const AudioClip click = tone("sounds/click.json", 1.0);
    const AudioClip pop = tone("sounds/pop.json", 1.0);

    effects.PlayOneShot(click);
    frames(30);
    effects.PlayOneShot(pop);
    effects.PlayOneShot(click);  // the same clip again layers too
    EXPECT_THAT(playingBuffers(effects),
                UnorderedElementsAre(bufferOf(click), bufferOf(pop), bufferOf(click)));
    EXPECT_EQ(audio_.voiceCount(), 3u);

    // 65 frames have now run. The first click took the first 60; the two sounds started after 30
    // frames last until 90, and the next 30 frames take the count to 95.
    frames(35);  // the first click is over, the later two go on
    EXPECT_EQ(audio_.voiceCount(), 2u);
    EXPECT_TRUE(effects.isPlaying());
    frames(30);
    EXPECT_FALSE(effects.isPlaying());
    EXPECT_TRUE(traced("sound", {{"op", "oneshot"},
                                 {"clip", "sounds/pop.json"},
                                 {"source", "SoundManager"},
                                 {"volume", "1"}}));
}

TEST_F(AudioSourceTest, PlayOfANewClipOnALoopingSourceReplacesTheOldOneFromItsBeginning) {
    AudioSource& loop = source("SoundManager");
    loop.setLoop(true);
    const AudioClip steamer = tone("sounds/steamer.json", 0.5);
    const AudioClip shower = tone("sounds/shower.json", 0.5);
    loop.setClip(steamer);
    loop.Play();
    frames(45);  // longer than the clip: it loops
    EXPECT_TRUE(loop.isPlaying());
    // 45 frames are 0.75 s, and one pass of the 0.5 s clip taken off leaves 0.25 s.
    EXPECT_NEAR(*audio_.playbackPosition(loop), 0.25, 1e-6);

    loop.setClip(shower);
    loop.Play();
    EXPECT_THAT(playingBuffers(loop), UnorderedElementsAre(bufferOf(shower)));
    // The new clip starts at its own beginning and does not inherit the 0.25 s of the old one.
    EXPECT_EQ(*audio_.playbackPosition(loop), 0.0);
    frames(6);
    EXPECT_NEAR(*audio_.playbackPosition(loop), 0.1, 1e-6);
    // 66 frames, or 1.1 s, have passed since Play(), more than two lengths of the clip, so the
    // loop setting holds for the new clip too.
    frames(60);
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_TRUE(traced("sound", {{"op", "play"}, {"clip", "sounds/shower.json"}}));

    loop.Stop();
    EXPECT_FALSE(loop.isPlaying());
    EXPECT_TRUE(playingBuffers(loop).empty());
    EXPECT_TRUE(traced("sound", {{"op", "stop"}, {"clip", "sounds/shower.json"}}));
}

TEST_F(AudioSourceTest, PlayReplacesTheMainClipButLeavesOneShotsAlone) {
    AudioSource& s = source("Exit");
    const AudioClip effect = tone("sounds/a.json", 1.0);
    const AudioClip music = tone("sounds/b.json", 1.0);
    s.PlayOneShot(effect);
    s.setClip(music);
    s.Play();
    // The second Play() replaces the first one's voice and does not layer: the music appears once
    // beside the effect.
    s.Play();
    EXPECT_THAT(playingBuffers(s), UnorderedElementsAre(bufferOf(effect), bufferOf(music)));
}

TEST_F(AudioSourceTest, VolumeZeroSilencesOneShotsAlreadyPlaying) {
    AudioSource& effects = source("SoundManager");
    effects.setClip(tone("sounds/loop.json", 2.0));
    effects.setLoop(true);
    effects.Play();
    effects.PlayOneShot(tone("sounds/click.json", 2.0));
    effects.PlayOneShot(tone("sounds/pop.json", 2.0));
    ASSERT_EQ(audio_.channelsOf(effects).size(), 3u);
    // Mix_Volume with -1 asks for the volume without changing it. The mixer's scale ends at 128,
    // so a source volume of 1 gives 128, 0.5 gives 64 and 0.25 gives 32.
    for (int channel : audio_.channelsOf(effects)) EXPECT_EQ(Mix_Volume(channel, -1), 128);

    effects.setVolume(0);
    for (int channel : audio_.channelsOf(effects)) EXPECT_EQ(Mix_Volume(channel, -1), 0);
    EXPECT_TRUE(traced("volume", {{"source", "SoundManager"}, {"volume", "0"}}));
    // A sound started while the source is at 0 takes that volume from its first moment.
    effects.PlayOneShot(tone("sounds/later.json", 2.0));
    for (int channel : audio_.channelsOf(effects)) EXPECT_EQ(Mix_Volume(channel, -1), 0);

    // The silenced sounds were not stopped: the channels still belong to the source and come back
    // at half volume.
    effects.setVolume(0.5f);
    for (int channel : audio_.channelsOf(effects)) EXPECT_EQ(Mix_Volume(channel, -1), 64);
}

TEST_F(AudioSourceTest, VolumeWrittenByAScriptReachesTheMixerAtTheNextFrame) {
    // setField() finds the field by the name "AudioSource.volume", so the audio types have to be
    // registered first.
    registerAudioTypes(engine_.registry());
    AudioSource& music = source("BGMusic");
    music.PlayOneShot(tone("sounds/theme.json", 2.0));
    std::string error;
    ASSERT_TRUE(engine_.registry().setField(world(), "AudioSource.volume", "0.25", error)) << error;
    // The value was written through the registry and not with setVolume(), so the test allows one
    // frame for it to reach the channels.
    frames(1);
    for (int channel : audio_.channelsOf(music)) EXPECT_EQ(Mix_Volume(channel, -1), 32);
}

TEST_F(AudioSourceTest, AClipEndsAfterItsLengthInFramesAlsoWhileTheTimeScaleIsZero) {
    AudioSource& s = source("SoundManager");
    s.setClip(tone("sounds/half.json", 0.5));
    s.Play();
    clock().setTimeScale(0);  // a pop-up pauses the game; its sounds still play out
    // The clip lasts 30 frames. It is checked after 29 and again after 31, one frame clear of the
    // end on either side.
    frames(29);
    EXPECT_TRUE(s.isPlaying());
    frames(2);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio_.voiceCount(), 0u);
}

TEST_F(AudioSourceTest, PauseAllHoldsEverySoundAndItsClockUntilResumed) {
    AudioSource& s = source("SoundManager");
    s.setClip(tone("sounds/half.json", 0.5));
    s.Play();
    frames(15);
    // SDL_mixer marks a pause with SDL's tick count, so a pause in SDL's very first millisecond
    // would not hold; a fresh test process can get there that fast.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    audio_.pauseAll(true);
    const int channel = audio_.channelsOf(s).at(0);
    EXPECT_EQ(Mix_Paused(channel), 1);
    s.PlayOneShot(tone("sounds/click.json", 0.5));  // started in the background: held too
    for (int c : audio_.channelsOf(s)) EXPECT_EQ(Mix_Paused(c), 1);
    frames(100);
    EXPECT_TRUE(s.isPlaying());
    // 15 frames before the pause make 0.25 s, and the 100 paused ones add nothing.
    EXPECT_NEAR(*audio_.playbackPosition(s), 0.25, 1e-6);

    audio_.pauseAll(false);
    EXPECT_EQ(Mix_Paused(channel), 0);
    // The main clip has 15 frames left and the one-shot, held since its start, its full 30. After
    // 14 frames both still sound; after 46 both are over, which isPlaying() needs to turn false.
    frames(14);
    EXPECT_TRUE(s.isPlaying());
    frames(32);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, SwitchingTheObjectOffSilencesItAndPlayAtStartRunsWhenItComesOn) {
    GameObject& music = world().createObject("BGMusic");
    // Switched off before the source is added, so play-at-start has no chance to run until the
    // object comes on.
    music.setActive(false);
    AudioSource& s = music.addComponent<AudioSource>();
    s.setClip(tone("sounds/theme.json", 1.0));
    s.setLoop(true);
    s.setPlayOnAwake(true);
    EXPECT_FALSE(s.isPlaying());

    music.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_TRUE(traced("sound", {{"op", "play"}, {"source", "BGMusic"}}));

    music.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    // Switching off gives the channels back and does not merely mute them.
    EXPECT_TRUE(audio_.channelsOf(s).empty());
    s.Play();  // asked for while off: traced, but nothing sounds
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, DestroyedSourceFreesItsChannels) {
    AudioSource& s = source("Effect");
    s.PlayOneShot(tone("sounds/click.json", 2.0));
    world().destroy(s.gameObject());
    // The test lets a frame pass after destroy() and then asks the service alone; the reference s
    // is not used again.
    frames(1);
    EXPECT_EQ(audio_.voiceCount(), 0u);
}

TEST_F(AudioSourceTest, SweepFindsSourcesOfKeptObjectsAndSkipsInactiveOnes) {
    // The second scene hides sources in two ways: Hidden is itself inactive, while Child is active
    // under an inactive parent.
    engine_.scenes().setBuildList({{"Menu",
                                    [](World& w) {
                                        w.createObject("BGMusic").addComponent<AudioSource>();
                                        return std::vector<std::string>{};
                                    }},
                                   {"Spa", [](World& w) {
                                        w.createObject("SoundManager").addComponent<AudioSource>();
                                        GameObject& hidden = w.createObject("Hidden");
                                        hidden.addComponent<AudioSource>();
                                        hidden.setActive(false);
                                        GameObject& holder = w.createObject("Holder");
                                        GameObject& child = w.createObject("Child", &holder);
                                        child.addComponent<AudioSource>();
                                        holder.setActive(false);
                                        return std::vector<std::string>{};
                                    }}});
    ASSERT_TRUE(engine_.scenes().loadNow("Menu").empty());
    // Without this, BGMusic would go with the Menu scene when Spa replaces it.
    world().dontDestroyOnLoad(*world().find("BGMusic"));
    ASSERT_TRUE(engine_.scenes().load("Spa"));
    // load() is just a request; the scene change happens in the frame that follows.
    frames(1);

    std::vector<std::string> names;
    for (AudioSource* s : world().findComponents<AudioSource>())
        names.push_back(s->gameObject().name());
    EXPECT_THAT(names, UnorderedElementsAre("BGMusic", "SoundManager"));
}

// The sound device outlives an engine (closing it would make every exit wait on it): the sounds
// of a service that goes stop at once, and the next engine's play on the same device.
TEST(AudioServiceEnd, SoundsStopWithTheirServiceAndTheNextOnePlaysOnTheSameDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The sound loops, so it cannot run out by itself: silence later on has to come from the end
    // of the service.
    auto playLoop = [](Engine& engine, AudioService& audio) {
        auto& s = engine.world().createObject("Music").addComponent<AudioSource>();
        s.setClip(AudioClip::fromMono("sounds/loop.json", std::vector<float>(44100, 0.25f)));
        s.setLoop(true);
        s.Play();
        engine.runFrame(1.0 / 60);
        return audio.isPlaying(s);
    };
    for (int run = 0; run < 2; ++run) {
        TempDir dir;
        {
            // The engine lives in a block of its own so that it, and its service, are gone when
            // the mixer is asked again below.
            Engine engine(quietConfig(dir.path()));
            AudioService& audio = installAudio(engine, {dir.path(), true});
            ASSERT_TRUE(audio.hasMixer()) << "run " << run;
            EXPECT_TRUE(playLoop(engine, audio)) << "run " << run;
            // With -1 the mixer counts the playing channels of the whole device, so in the second
            // run a sound left over from the first would make this 2.
            EXPECT_EQ(Mix_Playing(-1), 1) << "run " << run;
        }
        EXPECT_EQ(Mix_Playing(-1), 0) << "run " << run << ": nothing sounds after its engine";
    }
}

}  // namespace
}  // namespace platform::test
