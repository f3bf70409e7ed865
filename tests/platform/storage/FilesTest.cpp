/*
 * Checks the file helpers against real scratch folders: counting by wildcard, creating folders,
 * replacing a file as a whole and trimming a folder to a size. Failures are reported through
 * return values, and a failed replacement must leave the old contents in place.
 */
#include "platform/storage/Files.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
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

    // Only the first two names match: the others differ in resolution, in what follows the number,
    // or in the capital S.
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
    // The pattern has to cover the whole name, case counts and brackets are ordinary characters.
    // For "abcbd" and "a*b?", stopping at the first b leaves "bd" over, so the star has to take
    // "bc". The long row of a's ends in b where the pattern wants c, which gets very slow if a
    // matcher retries every star in every position.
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
    // Unlike an existing folder, an existing file at the path is a failure.
    EXPECT_FALSE(createDirectory(dir / "file"));
    EXPECT_FALSE(createDirectory(dir / "file" / "below"));
}

TEST(Files, ReplaceFileLeavesTheOldFileOrTheNewOneAndNoTemporary) {
    test::TempDir dir;
    const auto file = dir / "entry.bin";
    test::writeFile(file, "old");
    EXPECT_TRUE(replaceFile(file, [](std::ostream& out) { out << "new"; }));
    EXPECT_EQ(test::readFile(file), "new");
    // A writer that fails leaves the file as it was.
    EXPECT_FALSE(replaceFile(file, [](std::ostream& out) {
        // These bytes are already in the stream when it fails, so the target keeps "new" only if
        // they were not written straight into it.
        out << "half";
        out.setstate(std::ios::badbit);
    }));
    EXPECT_EQ(test::readFile(file), "new");
    // No folder to write into.
    EXPECT_FALSE(replaceFile(dir / "missing" / "entry.bin", [](std::ostream& out) { out << "x"; }));
    // Two of the three calls above failed, and entry.bin must still be the only file here.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1) << "no temporary stays behind";
}

TEST(Files, TrimFolderDropsTheLeastRecentlyWrittenMatchingFilesButTheKeptOne) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    const auto now = fs::file_time_type::clock::now();
    // Written oldest first: a, b, c, d (10 bytes each); e.txt does not match.
    const char* names[] = {"a.bin", "b.bin", "c.bin", "d.bin", "e.txt"};
    // Sets the times by hand, from 10 minutes ago for a.bin to 6 for e.txt, so the order does not
    // hang on how finely the file system keeps time.
    for (int i = 0; i < 5; ++i) {
        test::writeFile(dir / names[i], std::string(10, 'x'));
        fs::last_write_time(dir / names[i], now - std::chrono::minutes(10 - i));
    }
    // The four .bin files hold 40 bytes. a.bin is the oldest but kept, so b.bin goes (30 left) and
    // then c.bin (20 left), which is under 25, so d.bin stays. The result is the size that
    // remains, without e.txt.
    EXPECT_EQ(trimFolder(dir.path(), 25, ".bin", dir / "a.bin"), 20u);
    EXPECT_TRUE(fs::exists(dir / "a.bin")) << "kept however old";
    EXPECT_FALSE(fs::exists(dir / "b.bin"));
    EXPECT_FALSE(fs::exists(dir / "c.bin"));
    EXPECT_TRUE(fs::exists(dir / "d.bin"));
    EXPECT_TRUE(fs::exists(dir / "e.txt")) << "not of the suffix";
    // Without a suffix e.txt counts too: a.bin, d.bin and e.txt make 30 bytes.
    EXPECT_EQ(trimFolder(dir.path(), 100), 30u) << "under the target nothing goes";
}

}  // namespace
}  // namespace platform
