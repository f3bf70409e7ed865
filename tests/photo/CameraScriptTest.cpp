/*
 * Checks how the dress-up scene's photo is named, written and taken. The naming and file-writing
 * tests work in temporary folders without the scene, while the PhotoStep tests play the scene up
 * to its camera button, tap it and read the file back. Encoding goes on in another thread while
 * frames run, so these tests wait for the photo store to have nothing pending before they look at
 * the folder or the trace. The last test feeds the loader a scene with a bad format value.
 */
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "photo/CameraScript.hpp"
#include "photo/PhotoStore.hpp"
#include "platform/render/Renderer.hpp"
#include "styling/StylingFixture.hpp"

namespace platform::test {
namespace {

namespace fs = std::filesystem;

// Makes the missing parent folders first, so a name such as "sub/x.png" works in an empty folder.
void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    writeFile(file, "x");
}

// The photo's next names, given the files already in the folder.
TEST(PhotoNames, CountStartsTheSeriesAndNamesThatExistAreSteppedOver) {
    struct Case {
        const char* what;
        // Names are relative to the screenshots folder, which is not created when the list is
        // empty.
        std::vector<std::string> existing;
        bool folderInScene;
        CameraScript::Format format;
        std::vector<std::string> next;
    };
    // In the gap case two files match, so numbering starts at 2; that name is taken and 3 is
    // given. In the second case two names match in size and extension, which gives 2, while
    // counting the file in "sub" would have given 3.
    const Case cases[] = {
        {"a missing folder is made, numbering from 0",
         {},
         false,
         CameraScript::Format::PNG,
         {"screen_1280x720_0.png", "screen_1280x720_1.png"}},
        {"only the same size and extension count",
         {"screen_1280x720_0.png", "screen_1280x720_1.png", "screen_640x360_0.png",
          "screen_1280x720_2.jpg", "other.png", "sub/screen_1280x720_9.png"},
         false,
         CameraScript::Format::PNG,
         {"screen_1280x720_2.png"}},
        {"a gap in the series never overwrites the photo after it",
         {"screen_1280x720_0.ppm", "screen_1280x720_2.ppm"},
         false,
         CameraScript::Format::PPM,
         {"screen_1280x720_3.ppm", "screen_1280x720_4.ppm"}},
        {"a folder from the scene is not counted, existing names still skipped",
         {"screen_1280x720_0.raw", "screen_1280x720_1.raw"},
         true,
         CameraScript::Format::RAW,
         {"screen_1280x720_2.raw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Each case gets its own data folder and engine, so photos from one case cannot shift the
        // numbers of the next.
        Engine engine(quietConfig(dir / "data"));
        const fs::path shots = dir / "data" / "screenshots";
        for (const auto& name : c.existing) touch(shots / name);
        // Adds a folder whose name looks like a photo's, below "sub", where it must not affect the
        // count either.
        if (std::any_of(c.existing.begin(), c.existing.end(),
                        [](const std::string& n) { return n.starts_with("sub/"); }))
            fs::create_directories(shots / "sub" / "screen_1280x720_3.png");
        auto& camera = engine.world().createObject("Camera").addComponent<CameraScript>();
        camera.format = c.format;
        if (c.folderInScene) camera.folder = shots.string();
        for (const auto& expected : c.next) {
            const std::string name = camera.UniqueFilename(1280, 720);
            EXPECT_EQ(name, (shots / expected).string());
            // Creating the file stands for saving the photo, so the next call has to move on to a
            // new number.
            touch(name);
        }
        EXPECT_TRUE(fs::is_directory(shots));
    }
}

// A write cut off half-way (here by a file size limit) leaves nothing under the photo's name
// and no temporary file either.
TEST(PhotoFile, CutOffWriteLeavesNoPartialPhoto) {
    TempDir dir;
    const fs::path file = dir / "screen_1280x720_0.png";
    // The size limit holds for a whole process, and a lowered hard limit cannot be raised again
    // without privileges. A child process takes it on, so the test program keeps its own limits.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored the write fails with an error instead, and that is the path under test.
        std::signal(SIGXFSZ, SIG_IGN);
        // Both limits are 4096 bytes, so a write of 100000 bytes is cut off after its start.
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool written = writePhotoFile(file, std::vector<std::uint8_t>(100000, 7), error);
        // The exit code carries the result to the parent. _exit skips exit handlers and the
        // flushing of buffers copied from the parent, which plain exit would run a second time.
        _exit(!written && error.find("cannot write") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reports its failure";
    // Parent and child share the file system, so what the child left behind is visible here.
    EXPECT_TRUE(fs::is_empty(dir.path())) << "neither the photo nor its temporary file";

    std::string error;
    // The same bytes go through without the limit, and a single directory entry afterwards shows
    // that no temporary file remains.
    ASSERT_TRUE(writePhotoFile(file, std::vector<std::uint8_t>(100000, 7), error)) << error;
    EXPECT_EQ(fs::file_size(file), 100000u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The share of pixels of a square around `centre` (photo pixels) that look the same in both.
float sameShare(const RgbImage& a, const RgbImage& b, Vec2 centre, int half = 20) {
    int same = 0, all = 0;
    for (int y = int(centre.y) - half; y < int(centre.y) + half; ++y)
        for (int x = int(centre.x) - half; x < int(centre.x) + half; ++x, ++all)
            if (near(a.at(x, y), b.at(x, y), 0.05f)) ++same;
    return float(same) / float(all);
}

// The dress-up scene played up to its camera button.
class PhotoStep : public StylingSceneTest {
  protected:
    PhotoStep() { playToTheCamera(); }
    // Loads the scene afresh and plays it up to the camera button, ready for one photo.
    void playToTheCamera() {
        load("4. DressUp Scene");
        closeIntro();
        // The four groups are opened before the tick button is awaited, and the camera button is
        // awaited after the tick is tapped.
        for (int g : {1, 0, 2, 3}) openGroup(g);
        runUntil([this] { return live(object("Canvas/TickButton")); });
        tap(object("Canvas/TickButton"));
        runUntil([this] { return live(object("Canvas/CameraButton")); });
    }
    CameraScript& camera() { return script<CameraScript>(); }
    // A screen point (design pixels) as a pixel of the 1280 x 720 photo.
    Vec2 inPhoto(const GameObject& o) { return *renderScreenPoint(o) * (1280.0f / 1920.0f); }
    // The encoder runs on its own thread at its own pace, however fast the frames go.
    void waitForTheStore() {
        // The limit is in real time on a steady clock, since game time says nothing about the
        // encoder's progress.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (photoStore().pending() > 0 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Frames keep running during the wait so that the main thread can go on with its side
            // of the photo.
            frames(1);
        }
        // On a timeout this ends the helper only; the calling test goes on with the failure
        // recorded.
        ASSERT_EQ(photoStore().pending(), 0u);
    }
    // With no fields given, a record of the right kind is enough.
    bool traced(std::string_view kind, const TraceRecorder::Expected& fields = {}) {
        return engine_.trace().has(0, kind, fields);
    }
};

TEST_F(PhotoStep, PhotoIsAPngOfTheLookWithoutTheButtonsWhichComeBackButTheCamera) {
    std::string error;
    // Rendered before the tap, so the buttons are still in this picture and the photo can be
    // compared against it.
    const RgbImage before =
        *renderer()->renderCamera(*object("Main Camera").getComponent<Camera>(), 1280, 720, error);
    tap(object("Canvas/CameraButton"));
    // The second tap comes while the first photo is under way and must not start another.
    tap(object("Canvas/CameraButton"));
    EXPECT_FALSE(object("Canvas/SettingsButton").activeSelf()) << "hidden while the frame comes";
    EXPECT_TRUE(object("PhotoFrame").activeSelf());
    waitForTheStore();
    const fs::path file = dir_ / "screenshots" / "screen_1280x720_0.png";
    EXPECT_TRUE(traced("photo", {{"file", file.string()}, {"width", "1280"}, {"height", "720"}}));
    const RgbImage photo = readPngFile(file);
    ASSERT_EQ(photo.width, 1280);
    ASSERT_EQ(photo.height, 720);
    // A low share means the button is gone from that spot. Positions are scaled by 1280 / 1920, so
    // a design x of 960 becomes 640 in the photo.
    EXPECT_LT(sameShare(before, photo, inPhoto(object("Canvas/SettingsButton"))), 0.3f);
    EXPECT_LT(sameShare(before, photo, inPhoto(object("Canvas/CameraButton"))), 0.3f);
    EXPECT_GT(sameShare(before, photo, inPhoto(object("Girl/Bust/Dresses/Dress1"))), 0.9f)
        << "the girl is in it";

    runUntil([this] { return live(object("Canvas/ReplayButton")); });
    EXPECT_TRUE(live(object("Canvas/SettingsButton"))) << "back and live";
    EXPECT_FALSE(object("Canvas/CameraButton").activeSelf()) << "one photo per scene";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "screenshots"), fs::directory_iterator()),
              1)
        << "the second tap took no photo";
}

// JPG, RAW and PPM photos hold what each format promises: a JPEG stream, the bare RGB rows
// from the top, and the ASCII header "P6\n1280 720\n255\n" before those rows. Each shows the
// look without the buttons.
TEST_F(PhotoStep, JpgRawAndPpmPhotosWriteTheBytesTheirFormatPromises) {
    // This comes to 2764800 bytes. The PPM header adds 16, so that file must hold 2764816.
    constexpr std::size_t pixelBytes = 1280u * 720u * 3u;
    const std::string ppmHeader = "P6\n1280 720\n255\n";
    using Format = CameraScript::Format;
    const struct {
        Format format;
        const char* file;
    } cases[] = {{Format::JPG, "screen_1280x720_0.jpg"},
                 {Format::RAW, "screen_1280x720_0.raw"},
                 {Format::PPM, "screen_1280x720_0.ppm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The fixture's constructor has already played the scene for the first case. c refers to
        // the array element itself, so comparing addresses finds that case.
        if (&c != cases) playToTheCamera();  // one photo per scene
        std::string error;
        const RgbImage before = *renderer()->renderCamera(
            *object("Main Camera").getComponent<Camera>(), 1280, 720, error);
        // Set after any reload, because loading the scene gives the camera its stored format
        // again.
        camera().format = c.format;
        tap(object("Canvas/CameraButton"));
        waitForTheStore();
        const fs::path file = dir_ / "screenshots" / c.file;
        EXPECT_TRUE(traced("photo", {{"file", file.string()}, {"width", "1280"}}));
        const std::string bytes = readFile(file);
        // The size is preset because RAW bytes carry none. RAW and PPM fill in the pixels, while
        // JPG replaces the whole image with the decoded one.
        RgbImage photo{1280, 720, {}};
        float tolerance = 0.9f;
        switch (c.format) {
            case Format::JPG:
                // The length is asserted first, as size() - 2 below would wrap around on an empty
                // file.
                ASSERT_GT(bytes.size(), 1000u);
                EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF") << "a JPEG start of image";
                EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9") << "and its end";
                // A quarter of the raw size is 691200 bytes.
                EXPECT_LT(bytes.size(), pixelBytes / 4) << "compressed";
                photo = readPngFile(file);
                tolerance = 0.6f;  // the encoder's loss around the dress's edges and pattern
                break;
            case Format::RAW:
                ASSERT_EQ(bytes.size(), pixelBytes);
                photo.pixels.assign(bytes.begin(), bytes.end());
                break;
            case Format::PPM:
                // The exact size is asserted before the header is skipped, so the copy below
                // cannot start past the end.
                ASSERT_EQ(bytes.size(), ppmHeader.size() + pixelBytes);
                EXPECT_EQ(bytes.substr(0, ppmHeader.size()), ppmHeader);
                photo.pixels.assign(bytes.begin() + std::ptrdiff_t(ppmHeader.size()), bytes.end());
                EXPECT_EQ(readPngFile(file).pixels, photo.pixels) << "a PPM reader agrees";
                break;
            // No case uses PNG here; the label completes the switch over the four formats.
            case Format::PNG:
                break;
        }
        ASSERT_EQ(photo.width, 1280);
        ASSERT_EQ(photo.height, 720);
        EXPECT_LT(sameShare(before, photo, inPhoto(object("Canvas/SettingsButton"))), 0.3f);
        EXPECT_GT(sameShare(before, photo, inPhoto(object("Girl/Bust/Dresses/Dress1"))), tolerance)
            << "the girl is in it, rows from the top";
    }
}

TEST_F(PhotoStep, PhotoThatCannotBeWrittenLogsOneErrorAndThePlayGoesOn) {
    // A plain file sits where a parent folder is needed, so the screenshots folder cannot be made
    // below it.
    writeFile(dir_ / "taken", "a file where the folder should be");
    camera().folder = (dir_ / "taken" / "screenshots").string();
    tap(object("Canvas/CameraButton"));
    waitForTheStore();
    // One more frame gives the failure time to reach the log before it is counted.
    frames(1);
    int errors = 0;
    for (const auto& r : engine_.trace().records())
        if (r["kind"] == "log" && r["level"] == "error") ++errors;
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(traced("photo"));
    // The replay button must still come up, as it does after a photo that was saved.
    runUntil([this] { return live(object("Canvas/ReplayButton")); });
}

// Starts from the plain scene fixture, as these checks need no play-through to the camera.
class CameraSceneData : public StylingSceneTest {};

TEST_F(CameraSceneData, FormatOutsideTheFourIsRefusedWhenTheSceneLoads) {
    // The real scene is changed in memory only, so one wrong value is the sole difference from the
    // shipped data.
    auto scene = nlohmann::json::parse(readFile(fs::path(GLOW_ASSET_DIR) / "scenes/dressup.json"));
    for (auto& c : scene["objects"][0]["components"])
        if (c["type"] == "CameraScript") c["format"] = 4;
    // The formats run from 0 to 3, which makes 4 the first value out of range. The loader returns
    // its findings as text, and Contains lets other messages stand beside the expected one.
    const auto problems =
        SceneLoader(engine_.registry()).loadText(world(), scene.dump(), "dressup.json");
    EXPECT_THAT(problems, ::testing::Contains(::testing::HasSubstr(".format: must be 0 (RAW)")));
}

}  // namespace
}  // namespace platform::test
