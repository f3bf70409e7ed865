#include "platform/device/Log.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace platform {

namespace {

// A listener that logs from inside its own call would otherwise recurse without end; past this
// depth a line still reaches standard error but no listener.
constexpr int maxListenerDepth = 8;

LogLevel levelOf(SDL_LogPriority priority) noexcept {
    switch (priority) {
        case SDL_LOG_PRIORITY_VERBOSE:
        case SDL_LOG_PRIORITY_DEBUG:
            return LogLevel::Debug;
        case SDL_LOG_PRIORITY_INFO:
            return LogLevel::Info;
        case SDL_LOG_PRIORITY_WARN:
            return LogLevel::Warning;
        default:
            return LogLevel::Error;
    }
}

void fromSdl(void* logger, int, SDL_LogPriority priority, const char* message) {
    static_cast<Logger*>(logger)->writeFromAnyThread(levelOf(priority),
                                                     std::string("SDL: ") + message);
}

}  // namespace

std::string_view toString(LogLevel level) noexcept {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

std::optional<LogLevel> parseLogLevel(std::string_view word) noexcept {
    if (word == "error") return LogLevel::Error;
    if (word == "warn" || word == "warning") return LogLevel::Warning;
    if (word == "info") return LogLevel::Info;
    if (word == "debug") return LogLevel::Debug;
    return std::nullopt;
}

Logger::Logger() : mainThread_(SDL_ThreadID()) {
    SDL_LogOutputFunction previous = nullptr;
    SDL_LogGetOutputFunction(&previous, &previousSdlData_);
    previousSdlOutput_ = reinterpret_cast<AnyFunction>(previous);
    SDL_LogSetOutputFunction(fromSdl, this);
}

Logger::~Logger() {
    setEchoLevel(LogLevel::Info);
    SDL_LogOutputFunction current = nullptr;
    void* data = nullptr;
    SDL_LogGetOutputFunction(&current, &data);
    if (data == this)
        SDL_LogSetOutputFunction(reinterpret_cast<SDL_LogOutputFunction>(previousSdlOutput_),
                                 previousSdlData_);
}

void Logger::setEchoLevel(LogLevel least) noexcept {
    // SDL keeps its debug messages back unless asked; the other levels keep SDL's defaults.
    if (least == LogLevel::Debug)
        SDL_LogSetAllPriority(SDL_LOG_PRIORITY_VERBOSE);
    else if (echoLevel_ == LogLevel::Debug)
        SDL_LogResetPriorities();
    echoLevel_ = least;
}

void Logger::print(LogLevel level, std::string_view text) const {
    if (!echo_ || level < echoLevel_) return;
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

void Logger::writeFromAnyThread(LogLevel level, std::string_view text) {
    if (SDL_ThreadID() == mainThread_)
        write(level, text);
    else
        print(level, text);
}

void Logger::write(LogLevel level, std::string_view text) {
    print(level, text);
    if (level == LogLevel::Debug || depth_ >= maxListenerDepth) return;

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
