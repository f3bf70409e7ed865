/*
 * Plays clips through a SoundManager wired to two audio sources and checks what the sources, the
 * music beside them and the audio service report. The fixture builds this setup before each test
 * body, so a test starts with the music running and both sources idle. Effects overlap as
 * one-shots on one source, while the other holds a single loop at a time. Tests step frames or
 * seconds between calls where playback has to advance or a destruction has to take effect.
 */
#include "audio/SoundManager.hpp"

#include "audio/SoundTypes.hpp"
#include "platform/audio/AudioFixture.hpp"
#include "platform/scene/ComponentRegistry.hpp"

namespace platform::test {
namespace {

// A scene's "SoundManager" object with both sources, and the music object beside it.
class SoundManagerTest : public AudioTest {
  protected:
    SoundManagerTest() {
        registerSoundTypes(engine_.registry());
        // Both sources sit on the same object and have the same type, so only the pointers kept
        // here tell them apart.
        GameObject& o = world().createObject("SoundManager");
        effects = &o.addComponent<AudioSource>();
        loops = &o.addComponent<AudioSource>();
        loops->setLoop(true);
        manager = &o.addComponent<SoundManager>();
        manager->effectSource = effects;
        manager->loopSource = loops;
        music = &source("BGMusic");
        music->setClip(tone("sounds/theme.json", 5));
        music->setLoop(true);
        music->Play();
    }

    AudioSource* effects = nullptr;
    AudioSource* loops = nullptr;
    AudioSource* music = nullptr;
    SoundManager* manager = nullptr;
    // The click has to outlast the five frames between two clicks, and a 2 s loop is still in its
    // first pass after one second.
    AudioClip click = tone("sounds/click.json", 0.3);
    AudioClip steamer = tone("sounds/steamer.json", 2);
    AudioClip shower = tone("sounds/shower.json", 2);
};

TEST_F(SoundManagerTest, RegistersItselfWhenCreated) {
    EXPECT_EQ(SoundManager::instance.get(), manager);
    const ComponentType* type = engine_.registry().find("SoundManager");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> fields;
    for (const FieldInfo& f : type->fields()) fields.push_back(f.name);
    // The comparison is by position, so reordering the registered fields fails as well as renaming
    // one.
    EXPECT_EQ(fields, std::vector<std::string>({"effectSource", "loopSource", "buttonClick"}));
    ASSERT_EQ(type->staticFields().size(), 1u);
    EXPECT_EQ(type->staticFields()[0].name, "instance");
}

TEST_F(SoundManagerTest, EffectsOverlapOnTheEffectSourceAndLeaveTheLoopAlone) {
    manager->PlayLoop(steamer);
    frames(1);
    manager->PlayEffect(click);
    frames(5);
    manager->PlayEffect(click);
    EXPECT_EQ(audio_.channelsOf(*effects).size(), 2u) << "the first click goes on";
    EXPECT_TRUE(loops->isPlaying());
    EXPECT_EQ(loops->clip(), steamer);
    EXPECT_TRUE(effects->clip().empty()) << "one-shots do not become the source's clip";
}

TEST_F(SoundManagerTest, PlayLoopReplacesTheRunningLoopFromItsBeginning) {
    manager->PlayLoop(steamer);
    seconds(1);
    // A missing position counts as 0 here and as 1 in the later check, so it fails both of them.
    ASSERT_GT(audio_.playbackPosition(*loops).value_or(0), 0.5);
    manager->PlayLoop(shower);
    EXPECT_EQ(loops->clip(), shower);
    EXPECT_TRUE(loops->isPlaying());
    EXPECT_LT(audio_.playbackPosition(*loops).value_or(1), 0.05);
    EXPECT_EQ(audio_.channelsOf(*loops).size(), 1u) << "the steamer stopped";
}

TEST_F(SoundManagerTest, StopLoopStopsAndClearsAlsoWhenIdle) {
    manager->StopLoop();
    EXPECT_TRUE(loops->clip().empty());
    EXPECT_FALSE(loops->isPlaying());
    manager->PlayLoop(shower);
    frames(2);
    manager->StopLoop();
    EXPECT_FALSE(loops->isPlaying());
    EXPECT_TRUE(loops->clip().empty());
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(SoundManagerTest, ChangeVolumeSetsBothSourcesButNotTheMusic) {
    for (float volume : {0.0f, 0.4f, 1.0f}) {
        SCOPED_TRACE(volume);
        manager->ChangeVolume(volume);
        // The comparison is exact: any scaling or rounding of the passed value would fail.
        EXPECT_EQ(effects->volume(), volume);
        EXPECT_EQ(loops->volume(), volume);
        EXPECT_EQ(music->volume(), 1.0f);
    }
}

TEST_F(SoundManagerTest, LoopEndsWithItsScene) {
    manager->PlayLoop(shower);
    frames(1);
    // A frame runs before the checks. The static handle must then read as empty, not still point
    // to the destroyed manager.
    world().destroy(manager->gameObject());
    frames(1);
    EXPECT_FALSE(SoundManager::instance);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(audio_.voiceCount(), 1u) << "only the music sounds";
}

}  // namespace
}  // namespace platform::test
