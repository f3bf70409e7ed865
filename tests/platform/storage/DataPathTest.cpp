/*
 * Checks where the data folder ends up: at the path given as an option, or in SDL's per-user
 * folder when there is none. Either way the folder must exist afterwards, and a path that cannot
 * become a folder must throw a runtime_error that names it.
 */
#include "platform/storage/DataPath.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "support/TempDir.hpp"

namespace platform {
namespace {

using ::testing::HasSubstr;

TEST(DataPath, OptionFolderIsCreatedWithItsParents) {
    test::TempDir dir;
    const auto wanted = dir / "qa" / "run-1";
    const auto resolved = resolveDataPath(wanted);
    EXPECT_TRUE(std::filesystem::is_directory(wanted));
    EXPECT_TRUE(resolved.is_absolute());
    // Compares the folders on disk rather than their spelling, so a symbolic link in the temporary
    // path does no harm.
    EXPECT_TRUE(std::filesystem::equivalent(resolved, wanted));
}

TEST(DataPath, OptionThatCannotBeAFolderIsAnErrorNamingIt) {
    test::TempDir dir;
    test::writeFile(dir / "taken", "x");
    // A file stands at the wanted path itself in the first case and in place of its parent in the
    // second.
    for (const auto& wanted : {dir / "taken", dir / "taken" / "below"}) {
        SCOPED_TRACE(wanted.string());
        try {
            (void)resolveDataPath(wanted);
            // Records the failure without leaving the loop, so the second path is still tried.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), HasSubstr(wanted.string()));
        }
    }
}

// SDL's per-user folder follows XDG_DATA_HOME on Linux; point it at a scratch folder.
class DataPathPerUser : public ::testing::Test {
  protected:
    // The variable belongs to the whole process, so its old value is put back for later tests. An
    // empty optional means it was not set, which is restored by unsetting it, not by an empty
    // value.
    DataPathPerUser() {
        if (const char* old = std::getenv("XDG_DATA_HOME")) saved = old;
    }
    ~DataPathPerUser() override {
        if (saved) {
            ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }

    std::optional<std::string> saved;
    test::TempDir dir;
};

TEST_F(DataPathPerUser, WithoutOptionTheGamesPerUserFolderIsUsed) {
#ifndef __linux__
    GTEST_SKIP() << "the per-user folder is only redirectable on Linux";
#endif
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    const auto resolved = resolveDataPath(std::nullopt);
    EXPECT_EQ(resolved, dir.path() / "GlowSalon" / "GlowSalon");
    EXPECT_TRUE(std::filesystem::is_directory(resolved));
}

TEST_F(DataPathPerUser, PerUserFolderThatCannotBeCreatedIsAnError) {
#ifndef __linux__
    GTEST_SKIP() << "the per-user folder is only redirectable on Linux";
#endif
    // With a plain file as the data home, no folder can be created below it.
    test::writeFile(dir / "taken", "x");
    ::setenv("XDG_DATA_HOME", (dir / "taken").c_str(), 1);
    try {
        (void)resolveDataPath(std::nullopt);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("GlowSalon"));
    }
}

}  // namespace
}  // namespace platform
