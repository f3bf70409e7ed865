#include "platform/device/Log.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace platform {

namespace {

// A listener that logs from inside its own call would otherwise recurse without end; past this
// depth a line still reaches standard error but no listener.
constexpr int maxListenerDepth = 8;

}  // namespace

std::string_view toString(LogLevel level) noexcept {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Logger::write(LogLevel level, std::string_view text) {
    if (echo_) {
        // One fwrite per line, so lines from the game and from libraries never interleave.
        std::string line;
        line.reserve(text.size() + 12);
        line += '[';
        line += toString(level);
        line += "] ";
        line += text;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    if (depth_ >= maxListenerDepth) return;

    // Call a snapshot: listeners added during the calls wait for the next line, and the shared
    // entries keep a listener alive while it runs even if it removes itself.
    const auto snapshot = entries_;
    ++depth_;
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{depth_};
    for (const auto& entry : snapshot) {
        if (!entry->removed && entry->listener) entry->listener(level, text);
    }
}

int Logger::addListener(Listener listener) {
    const int id = nextId_++;
    entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(listener)}));
    return id;
}

void Logger::removeListener(int id) noexcept {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [id](const auto& entry) { return entry->id == id; });
    if (it == entries_.end()) return;
    (*it)->removed = true;
    entries_.erase(it);
}

}  // namespace platform
