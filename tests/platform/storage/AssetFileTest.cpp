#include "platform/storage/AssetFile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "support/TempDir.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(AssetFile, ReadsTheWholeFileOrNamesWhyNot) {
    // More than one read's worth, with a NUL inside, so nothing is cut at a chunk or a zero.
    std::string big(40000, 'a');
    big[20000] = '\0';
    big.back() = 'z';
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"whole file", [&](const fs::path& p) { test::writeFile(p, big); }, big, ""},
        {"empty file is no error", [](const fs::path& p) { test::writeFile(p, ""); }, "", ""},
        {"missing", [](const fs::path&) {}, "", "no such file"},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, "",
         "is a folder, not a file"},
        // A pipe would block the read until someone wrote to it.
        {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "",
         "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir / "asset.svg";
        c.make(file);
        const AssetFile read = readAssetFile(file);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(bool(read), c.error.empty());
        EXPECT_EQ(read.bytes, c.bytes);
        // What is readable is what counts as an asset file before anyone reads it.
        EXPECT_EQ(isAssetFile(file), c.error.empty());
    }
}

TEST(AssetFile, UnreadableFileGivesSdlsReason) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    test::TempDir dir;
    const fs::path file = dir / "locked.json";
    test::writeFile(file, "{}");
    fs::permissions(file, fs::perms::none);
    const AssetFile read = readAssetFile(file);
    EXPECT_FALSE(read);
    EXPECT_NE(read.error, "");
    EXPECT_NE(read.error, "no such file");
    EXPECT_EQ(read.bytes, "");
}

}  // namespace
}  // namespace platform
