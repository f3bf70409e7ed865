/*
 * Puts both durability calls on fsync; a folder is opened read-only just to get a descriptor for
 * it, and failures there go unreported.
 */
#if defined(__unix__) || defined(__APPLE__)

#include <fcntl.h>
#include <unistd.h>

#include "platform/storage/Durable.hpp"

namespace platform {

bool syncFile(int fd) noexcept {
    return ::fsync(fd) == 0;
}

void syncFolder(const std::filesystem::path& folder) noexcept {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace platform

#endif
