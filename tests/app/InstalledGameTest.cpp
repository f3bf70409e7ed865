#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "support/GameRun.hpp"

namespace platform::test {
namespace {

using ::testing::HasSubstr;

// The built game copied into an install layout (PREFIX/bin and its data folder), started through
// a link from another folder, the way a desktop menu or a PATH entry starts it.
class InstalledGame : public ::testing::Test {
  protected:
    InstalledGame() {
        std::filesystem::create_directories(dir_ / "prefix/bin");
        std::filesystem::copy_file(GLOW_BINARY, binary_);
        std::filesystem::create_directories(dir_ / "elsewhere");
        std::filesystem::create_symlink(binary_, dir_ / "elsewhere/glow-salon");
    }

    void installAssets() {
        const auto assets = (dir_ / "prefix/bin" / GLOW_ASSETS_FROM_BINARY).lexically_normal();
        std::filesystem::create_directories(assets.parent_path());
        std::filesystem::copy(GLOW_ASSET_DIR, assets, std::filesystem::copy_options::recursive);
    }

    // Runs the linked game headless from the `elsewhere` folder on a script.
    GameRun play(const std::string& script) {
        writeFile(dir_ / "elsewhere/short.script", script);
        return runCommand("cd '" + (dir_ / "elsewhere").string() + "' && " +
                          gameCommand(dir_ / "elsewhere/glow-salon",
                                      {"--headless", "--network", "offline", "--data-dir",
                                       (dir_ / "data").string(), "--script", "short.script"}));
    }

    TempDir dir_;
    const std::filesystem::path binary_ = dir_ / "prefix/bin/glow-salon";
};

TEST_F(InstalledGame, FindsItsAssetsInTheDataFolderBesideItsRealLocation) {
    installAssets();
    const GameRun run = play("frames 10\nscreenshot menu.png\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readFile(dir_ / "elsewhere/menu.png").substr(1, 3), "PNG");
}

TEST_F(InstalledGame, WithoutAssetsStopsNamingTheFolderBesideIt) {
    const GameRun run = play("frames 1\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_THAT(run.output, HasSubstr("asset folder \"" + (dir_ / "prefix/bin/assets").string() +
                                      "\" does not exist"));
}

}  // namespace
}  // namespace platform::test
