#include <gmock/gmock.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/render/RenderFixture.hpp"
#include "support/GameRun.hpp"

namespace platform::test {
namespace {

using ::testing::HasSubstr;

// `script` with `extra` played right after the first line that is exactly `after`.
std::string insertedAfter(std::string script, const std::string& after, const char* extra) {
    const std::size_t at = script.find(after + "\n");
    EXPECT_NE(at, std::string::npos) << "no line '" << after << "' in the shipped script";
    if (at != std::string::npos) script.insert(at + after.size() + 1, extra);
    return script;
}

// Size of a decoded PNG and how many different colours one row across its middle holds: a
// photo of the girl in her salon has many, a blank or black capture one.
struct Decoded {
    int width = 0;
    int height = 0;
    std::size_t middleRowColours = 0;
};
Decoded decode(const std::filesystem::path& file) {
    const RgbImage image = readPngFile(file);
    if (image.pixels.empty()) return {};
    const std::uint8_t* row = image.pixels.data() + std::size_t(image.height / 2) * image.width * 3;
    std::set<std::uint32_t> colours;
    for (int x = 0; x < image.width; ++x)
        colours.insert(std::uint32_t(row[3 * x]) << 16 | std::uint32_t(row[3 * x + 1]) << 8 |
                       row[3 * x + 2]);
    return {image.width, image.height, colours.size()};
}

// The PNG files anywhere under `dir`.
std::vector<std::filesystem::path> pngsUnder(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::exists(dir)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    return files;
}

// A fresh install played through: the privacy pop-up, the menu, the whole spa, the makeover
// and the dress-up with a rewarded unlock, the photo, home, one more Home from the menu and the
// rate-us prompt at that third menu start. The same install started again keeps the unlock and
// the photo.
TEST(WholeGameScenario, AFreshInstallPlaysFromThePrivacyPopUpToThePhotoAndTheRateUsPrompt) {
    const TempDir dir;
    std::string script = R"(
until active path:Canvas/PrivacyPopUp 2
tap path:Canvas/PrivacyPopUp/Panel/OkButton
until interactable path:Canvas/PlayButton 4
tap path:Canvas/PlayButton
until scene LoadingScene 5
until scene "2. Spa Scene" 8
)";
    script.append(shippedScriptText("spa.script"));
    // The third scene change of the run brings an interstitial on the way to the dress-up.
    const std::string styling = insertedAfter(
        shippedScriptText("demo-styling.script"), R"(until scene "4. DressUp Scene" 15)",
        "until trace ad call=interstitial.show 3\nad close\n");
    script.append(insertedAfter(styling, "tap bound:CrownButtonPressed#0",
                                R"(tap bound:VideoAdButtonPressed
until active bound:YesPressed 3
tap bound:YesPressed
until trace ad call=rewarded.show 3
ad reward
until pref VideoCrown2 1 5
)"));
    script.append("expect not active path:Canvas/RateUsPopUp\n").append(homeThroughSettings);
    script.append(R"(until active path:Canvas/RateUsPopUp 3
expect timescale 0
tap path:Canvas/RateUsPopUp/LaterButton
until interactable path:Canvas/PlayButton 4
)");
    const GameRun run = playScript(dir, script, {"--network", "online"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.trace, HasSubstr(R"("kind":"scene","name":"3. Makeover Scene")"));
    EXPECT_THAT(run.trace, HasSubstr(R"("kind":"scene","name":"4. DressUp Scene")"));
    const auto photos = pngsUnder(dir / "data");
    ASSERT_EQ(photos.size(), 1u) << run.output;
    EXPECT_THAT(run.trace, HasSubstr(R"("kind":"photo","file":")" + photos.front().string()));
    const Decoded photo = decode(photos.front());
    EXPECT_EQ(photo.width, 1280);
    EXPECT_EQ(photo.height, 720);
    EXPECT_GT(photo.middleRowColours, 20u);

    // Started again: no privacy pop-up, the crown still unlocked, the photo still there.
    const GameRun again = playScript(dir, R"(
wait 2
expect not active path:Canvas/PrivacyPopUp
expect pref VideoCrown2 1
expect pref Consent 1
)",
                                     {"--network", "online"});
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(pngsUnder(dir / "data").size(), 1u);
}

}  // namespace
}  // namespace platform::test
