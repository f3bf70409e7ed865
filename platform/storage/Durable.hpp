#pragma once

#include <filesystem>

namespace platform {

// What the game writes for keeps (the analytics log, photos) must survive a power cut. The
// system's own calls differ: Durable_posix.cpp (fsync) and Durable_windows.cpp (_commit).

// Makes what was written through the open file descriptor `fd` durable; false (errno set) when
// the system could not.
[[nodiscard]] bool syncFile(int fd) noexcept;

// Makes `folder`'s entries durable, so a new or renamed file in it survives too; the empty
// path is the current folder. Best effort: a folder that cannot be opened is left as it is.
void syncFolder(const std::filesystem::path& folder) noexcept;

}  // namespace platform
