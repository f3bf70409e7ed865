#include "platform/storage/Files.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.hpp"

namespace platform {
namespace {

TEST(Files, CountFilesMatchesOnlyFilesDirectlyInTheFolder) {
    test::TempDir dir;
    for (const char* name :
         {"screen_1920x1080_1.png", "screen_1920x1080_2.png", "screen_1280x720_1.png",
          "screen_1920x1080_3.jpg", "screen_1920x1080_4.png.tmp", "Screen_1920x1080_5.png"}) {
        test::writeFile(dir / name, "png");
    }
    // A folder with a matching name, and a matching file one level down, do not count.
    std::filesystem::create_directories(dir / "screen_1920x1080_dir.png");
    test::writeFile(dir / "screen_1920x1080_dir.png" / "screen_1920x1080_6.png", "png");

    EXPECT_EQ(countFiles(dir.path(), "screen_1920x1080*.png"), 2);
    EXPECT_EQ(countFiles(dir.path(), "screen_*x*_?.png"), 3);
    EXPECT_EQ(countFiles(dir.path(), "*"), 6);
}

TEST(Files, CountFilesInAMissingFolderOrAFileIsZero) {
    test::TempDir dir;
    test::writeFile(dir / "photo.png", "png");
    EXPECT_EQ(countFiles(dir / "screenshots", "*"), 0);
    EXPECT_EQ(countFiles(dir / "photo.png", "*"), 0);
}

TEST(Files, WildcardMatchesTheWholeName) {
    struct Case {
        std::string_view name, pattern;
        bool matches;
    };
    const Case cases[] = {
        {"screen_1920x1080_1.png", "screen_1920x1080*.png", true},
        {"screen_1920x1080.png", "screen_1920x1080*.png", true},  // * may match nothing
        {"screen_1920x1080_1.pngx", "screen_1920x1080*.png", false},
        {"xscreen_1920x1080_1.png", "screen_1920x1080*.png", false},
        {"a.png", "?.png", true},
        {".png", "?.png", false},
        {"ab.png", "?.png", false},
        {"é.png", "?.png", true},  // one character, two bytes
        {"aXbXc", "a*b*c", true},
        {"abcbd", "a*b?", true},  // the first b is not the one that matches
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"PHOTO.PNG", "*.png", false},
        {"[1].png", "[1].png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + std::string(c.pattern));
        EXPECT_EQ(matchesWildcard(c.name, c.pattern), c.matches);
    }
}

TEST(Files, CreateDirectoryMakesParentsAndSaysWhenItCannot) {
    test::TempDir dir;
    const auto nested = dir / "a" / "b" / "screenshots";
    EXPECT_TRUE(createDirectory(nested));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(createDirectory(nested)) << "an existing folder is fine";

    test::writeFile(dir / "file", "x");
    EXPECT_FALSE(createDirectory(dir / "file"));
    EXPECT_FALSE(createDirectory(dir / "file" / "below"));
}

}  // namespace
}  // namespace platform
