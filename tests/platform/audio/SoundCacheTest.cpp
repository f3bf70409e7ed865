/*
 * Tests the on-disk cache of rendered sounds in three layers. The first tests use SoundCache
 * alone: keys, damaged files and the size limit. Next come audio services that start with empty
 * memory and must take a recipe's samples from that cache, or render anew when the recipe's text
 * has changed. Last is the prefetch, which goes through a scene's file for recipes and makes their
 * sounds ahead of the load. Expected samples are compared exactly, either with a known ramp or
 * with a render made in the test.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <functional>

#include "platform/audio/AudioFixture.hpp"
#include "platform/audio/SoundCache.hpp"
#include "platform/audio/SoundRecipe.hpp"
#include "support/TempDir.hpp"

namespace platform::test {
namespace {

namespace fs = std::filesystem;

// A rising ramp, so that lost or shifted samples show up in a comparison. The longest one used,
// 5000 samples, ends at 4999 * 7 - 3000 = 31993, still within 16 bits.
std::vector<std::int16_t> soundCacheRamp(int count, int from = 0) {
    std::vector<std::int16_t> out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::int16_t>(from + i * 7 - 3000));
    return out;
}

// Throws when the folder does not exist, so call it after something has been stored. The order of
// the names is unspecified; the tests compare a single name or the count.
std::vector<std::string> soundCacheFiles(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

TEST(SoundCache, StoredSamplesComeBackUnderTheirKeyOnlyAndNoTemporaryFileStays) {
    TempDir dir;
    const SoundCache cache(dir.path() / "sounds");
    EXPECT_EQ(cache.find("menu"), std::nullopt) << "nothing stored yet, not even the folder";
    const auto samples = soundCacheRamp(5000);
    cache.store("menu", samples);
    EXPECT_EQ(cache.find("menu"), samples);
    // The key counts to the last character: a trailing space makes it another key.
    EXPECT_EQ(cache.find("menu "), std::nullopt);
    EXPECT_THAT(soundCacheFiles(dir.path() / "sounds"),
                ::testing::ElementsAre(cache.fileFor("menu").filename().string()));
}

// Whatever happened to the file (a crash, a full disk, another build), it is never played.
TEST(SoundCache, DamagedFileIsIgnoredAndWrittenAnew) {
    const auto samples = soundCacheRamp(3000);
    struct Case {
        const char* damage;
        std::function<void(std::string&)> apply;
    };
    // Each entry spoils the stored bytes in one way. Some reach into the header by fixed positions
    // (0, 11 and 12), so a change to the file's layout has to move these numbers too. The flipped
    // sample leaves size and header intact, so just a check of the content can find it.
    const Case cases[] = {
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"a sample flipped", [](std::string& b) { b[b.size() / 2] ^= 0x10; }},
        {"not ours", [](std::string& b) { b[0] = 'X'; }},
        {"wrong sample count", [](std::string& b) { b[12] ^= 0x01; }},
        {"key size past the end", [](std::string& b) { b[11] = '\x7f'; }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const SoundCache cache(dir.path());
        cache.store("spa/ring", samples);
        std::string bytes = readFile(cache.fileFor("spa/ring"));
        c.apply(bytes);
        writeFile(cache.fileFor("spa/ring"), bytes);
        EXPECT_EQ(cache.find("spa/ring"), std::nullopt) << c.damage;
        // The damaged file is still there under the same name, so store() has to replace it and
        // may not skip a name that exists.
        cache.store("spa/ring", samples);
        EXPECT_EQ(cache.find("spa/ring"), samples) << c.damage;
    }
}

// The name is only a hash of the key: an entry of another key under it is no hit.
TEST(SoundCache, EntryOfAnotherKeyUnderTheSameNameIsNoHit) {
    TempDir dir;
    const SoundCache cache(dir.path());
    cache.store("tick", soundCacheRamp(100));
    // Puts a whole, undamaged entry under another key's file name. It can be told apart because
    // the entry carries its own key.
    fs::rename(cache.fileFor("tick"), cache.fileFor("pop"));
    EXPECT_EQ(cache.find("pop"), std::nullopt);
}

TEST(SoundCache, FolderStaysUnderItsCapacityDroppingTheLeastRecentlyUsed) {
    TempDir dir;
    const auto samples = soundCacheRamp(1000);  // 2,000 bytes and a header an entry
    // Three entries take a little over 6,000 bytes and fit in 7,000; a fourth would need more than
    // 8,000, so one has to go.
    const SoundCache cache(dir.path(), 7000);
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    int age = 3;
    for (const char* key : {"a", "b", "c"}) {
        cache.store(key, samples);
        // Sets the times by hand, since files stored in quick succession could share one: "a" is
        // the oldest, then "b", then "c".
        fs::last_write_time(cache.fileFor(key), past - std::chrono::minutes(age--));
    }
    // Order of use is kept in the file times, so this lookup renews "a" and leaves "b" as the
    // oldest.
    EXPECT_TRUE(cache.find("a")) << "a hit makes it the most recently used";
    cache.store("d", samples);
    EXPECT_EQ(cache.find("b"), std::nullopt) << "used longest ago";
    for (const char* key : {"a", "c", "d"}) EXPECT_EQ(cache.find(key), samples) << key;

    // 4000 samples are 8,000 bytes. The size has to be checked before making room, or the other
    // entries would be dropped for something that cannot fit.
    cache.store("huge", soundCacheRamp(4000));
    EXPECT_EQ(cache.find("huge"), std::nullopt) << "larger than the whole cache: not kept";
    EXPECT_EQ(cache.find("d"), samples) << "and nothing dropped for it";
}

class SoundCacheRecipeTest : public AudioTest {
  protected:
    SoundCacheRecipeTest() { fs::create_directories(dir_ / "sounds"); }

    fs::path cacheDir() const { return dir_.path() / "cache" / "sounds"; }

    // A service of its own, as the next start has: nothing in memory yet.
    AudioClip loadFresh(const std::string& name) {
        AudioSettings settings;
        settings.assetDir = dir_.path();
        settings.headless = true;
        AudioService fresh(engine_, settings);
        std::vector<std::string> problems;
        AudioClip clip = fresh.load("sounds/" + name, problems);
        EXPECT_THAT(problems, ::testing::IsEmpty());
        return clip;
    }
};

TEST_F(SoundCacheRecipeTest, NextStartPlaysTheStoredRenderAndAChangedRecipeRendersAnew) {
    const std::string recipe =
        R"({"voices": [{"wave": "square", "frequency": 330, "duration": 0.2}]})";
    writeFile(dir_ / "sounds" / "beep.json", recipe);
    const AudioClip first = loadFresh("beep.json");
    ASSERT_TRUE(first);
    EXPECT_EQ(soundCacheFiles(cacheDir()).size(), 1u);
    const AudioClip again = loadFresh("beep.json");
    EXPECT_TRUE(std::ranges::equal(again.samples(), first.samples()));

    // What is stored is what plays: a stand-in entry under the recipe's key comes back.
    const SoundCache cache(cacheDir());
    const auto standIn = soundCacheRamp(441);
    // The key is made from the recipe's text, so this string has to be the same as what was
    // written to beep.json.
    cache.store(recipeCacheKey(recipe), standIn);
    const AudioClip stored = loadFresh("beep.json");
    ASSERT_EQ(stored.frameCount(), standIn.size());
    EXPECT_EQ(stored.samples()[0], standIn[0]);
    EXPECT_EQ(stored.samples()[1], standIn[0]) << "on both sides";
    // The cache holds one sample per frame and the clip two, left and right. The last stored
    // sample, 440, is therefore at 880 and again at 881.
    EXPECT_EQ(stored.samples()[880], standIn[440]);

    writeFile(dir_ / "sounds" / "beep.json",
              R"({"voices": [{"wave": "square", "frequency": 330, "duration": 0.3}]})");
    EXPECT_EQ(loadFresh("beep.json").frameCount(), 13230u) << "rendered from the new recipe";
}

// A scene "Next" whose file names two recipes (one twice, deep in its fields), a broken one and
// paths that are no recipe of the asset folder.
class SoundPrefetchTest : public SoundCacheRecipeTest {
  protected:
    static constexpr const char* beep =
        R"({"voices": [{"wave": "square", "frequency": 330, "duration": 0.2}]})";
    static constexpr const char* hum =
        R"({"voices": [{"wave": "sine", "frequency": 110, "duration": 0.5}]})";

    SoundPrefetchTest() {
        writeFile(dir_ / "sounds" / "beep.json", beep);
        writeFile(dir_ / "sounds" / "hum.json", hum);
        writeFile(dir_ / "sounds" / "broken.json", R"({"voices": [{"wave": "saw"}]})");
        fs::create_directories(dir_ / "scenes");
        writeFile(dir_ / "scenes" / "build.json",
                  R"({"scenes": [{"name": "Next", "file": "next.json"}]})");
        writeFile(dir_ / "scenes" / "next.json", R"({"objects": [
            {"name": "Sounds", "components": [{"type": "AudioSource", "clip": "sounds/beep.json"}],
             "children": [{"name": "Deep", "components": [{"type": "Player",
                 "sounds": ["sounds/hum.json", "sounds/beep.json", "sounds/broken.json",
                            "sounds/missing.json", "../outside.json", "/sounds/beep.json",
                            "sprites/art.svg"]}]}]}]})");
    }

    // What a recipe sounds like, rendered here.
    static std::vector<std::int16_t> rendered(const char* recipe) {
        FieldContext ctx;
        const auto mono = renderRecipe(Json::parse(recipe), ctx);
        EXPECT_TRUE(mono);
        const AudioClip clip = AudioClip::fromMonoSamples("", AudioClip::quantise(*mono));
        return {clip.samples().begin(), clip.samples().end()};
    }

    // Loads through the fixture's own service, which stays alive for the whole test, so sounds
    // made by a prefetch can still be in its memory.
    std::vector<std::int16_t> loaded(const std::string& path) {
        std::vector<std::string> problems;
        const AudioClip clip = audio_.load(path, problems);
        EXPECT_THAT(problems, ::testing::IsEmpty()) << path;
        const auto samples = clip.samples();
        return {samples.begin(), samples.end()};
    }
};

TEST_F(SoundPrefetchTest, TheLoadingScreensPrefetchMakesTheNextScenesSoundsBeforeItOpens) {
    // Starts the work for the scene's sounds; the next call waits for it, so the files can be
    // counted and removed safely afterwards.
    prefetchSceneSounds("Next");
    finishSceneSounds();
    // Made and stored ahead: the two recipes, and not the broken one.
    EXPECT_EQ(soundCacheFiles(cacheDir()).size(), 2u);
    // Ready in memory: the scene's load reads no recipe any more.
    fs::remove(dir_ / "sounds" / "beep.json");
    // With both recipes gone, their text can no longer be read, so the sounds below have to be in
    // memory already.
    fs::remove(dir_ / "sounds" / "hum.json");
    EXPECT_EQ(loaded("sounds/beep.json"), rendered(beep));
    EXPECT_EQ(loaded("sounds/hum.json"), rendered(hum));
    // The broken recipe is the load's to report, naming its file.
    std::vector<std::string> problems;
    // The prefetch met this recipe too and kept quiet; the error comes when the sound is loaded.
    EXPECT_FALSE(audio_.load("sounds/broken.json", problems));
    EXPECT_THAT(problems,
                ::testing::Contains(::testing::HasSubstr("sounds/broken.json: voices[0]")));
    // A scene that is not in the build list makes nothing.
    prefetchSceneSounds("Nowhere");
    finishSceneSounds();
    EXPECT_EQ(soundCacheFiles(cacheDir()).size(), 2u);
}

TEST_F(SoundPrefetchTest, ASceneOpenedWithoutThePrefetchOrBeforeItEndsStillGetsItsSounds) {
    struct Case {
        const char* name;
        bool prefetch;
    };
    for (const Case& c :
         {Case{"not asked for ahead", false}, Case{"asked for, not waited on", true}}) {
        SCOPED_TRACE(c.name);
        // Clears what the round before stored, so that this one has to make its sounds and cannot
        // find them on disk.
        fs::remove_all(cacheDir());
        AudioSettings settings;
        settings.assetDir = dir_.path();
        settings.headless = true;
        AudioService fresh(engine_, settings);
        // Not waited for on purpose: the load below may come before, during or after the making of
        // the same sound, and must give the same samples.
        if (c.prefetch) fresh.prefetchScene("Next");
        std::vector<std::string> problems;
        const AudioClip first = fresh.load("sounds/beep.json", problems);
        EXPECT_THAT(problems, ::testing::IsEmpty());
        EXPECT_TRUE(std::ranges::equal(first.samples(), rendered(beep)));
        EXPECT_EQ(fresh.load("sounds/beep.json", problems), first) << "made once, then shared";
        // The same scene's second sound, also loaded without waiting, has to be right whether or
        // not the prefetch has reached it.
        EXPECT_TRUE(
            std::ranges::equal(fresh.load("sounds/hum.json", problems).samples(), rendered(hum)));
        EXPECT_THAT(problems, ::testing::IsEmpty());
    }
}

}  // namespace
}  // namespace platform::test
