/*
 * Checks that syncing succeeds on an open descriptor and fails on a closed one.
 */
#include "platform/storage/Durable.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "support/TempDir.hpp"

namespace platform {
namespace {

TEST(Durable, SyncsAnOpenFileAndReportsABadOne) {
    test::TempDir dir;
    const int fd = ::open((dir / "photo.png").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "png", 3), 3);
    EXPECT_TRUE(syncFile(fd));
    ::close(fd);

    // Cleared first, so the EBADF below must come from this call.
    errno = 0;
    EXPECT_FALSE(syncFile(fd));
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace platform
