#ifdef _WIN32

#include <io.h>

#include "platform/storage/Durable.hpp"

namespace platform {

bool syncFile(int fd) noexcept {
    return ::_commit(fd) == 0;
}

// Decision: nothing to do. NTFS journals its folder entries itself, and Windows cannot open a
// folder as a file descriptor to flush it.
void syncFolder(const std::filesystem::path&) noexcept {}

}  // namespace platform

#endif
