/*
 * Checks the order in which the asset folder is looked up, using real directories in a temporary
 * prefix. The cases cover each combination of the two places, and a second test puts a plain file
 * where the folder would be.
 */
#include "app/AssetFolder.hpp"

#include <gtest/gtest.h>

#include "support/TempDir.hpp"

namespace platform::test {
namespace {

// A binary in prefix/bin finds its assets beside it first, then in prefix/share/glow-salon.
TEST(AssetFolder, BesideTheBinaryFirstThenTheInstalledDataFolder) {
    struct Case {
        const char* name;
        bool beside;
        bool installed;
        const char* expected;
    };
    const Case cases[] = {
        {"a build folder", true, false, "bin/assets"},
        {"an installed game", false, true, "share/glow-salon/assets"},
        {"both: the build folder's wins", true, true, "bin/assets"},
        {"neither: the error names the one beside", false, false, "bin/assets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new prefix per case keeps folders made for one case from being found in the next.
        TempDir prefix;
        std::filesystem::create_directories(prefix / "bin");
        if (c.beside) std::filesystem::create_directories(prefix / "bin/assets");
        if (c.installed) std::filesystem::create_directories(prefix / "share/glow-salon/assets");
        // The second argument is relative to the binary's folder. Path comparison is by text, so
        // the result must come back without the "bin/.." part to equal
        // prefix/share/glow-salon/assets.
        EXPECT_EQ(app::findAssetFolder(prefix / "bin", "../share/glow-salon/assets"),
                  prefix / c.expected);
    }
}

// A file where the folder should be is no asset folder.
TEST(AssetFolder, AFileBesideTheBinaryDoesNotHideTheInstalledFolder) {
    TempDir prefix;
    std::filesystem::create_directories(prefix / "bin");
    // The name exists but is not a directory, so a mere existence check would wrongly stop here.
    writeFile(prefix / "bin/assets", "not a folder");
    std::filesystem::create_directories(prefix / "share/glow-salon/assets");
    EXPECT_EQ(app::findAssetFolder(prefix / "bin", "../share/glow-salon/assets"),
              prefix / "share/glow-salon/assets");
}

}  // namespace
}  // namespace platform::test
