#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

// "info", "warning", "error": the words the trace and the console use.
[[nodiscard]] std::string_view toString(LogLevel level) noexcept;

// The game's log output. Every line goes to standard error (unless echo is off) and to each
// listener, in the order the listeners were added; the engine hangs the trace recorder on it.
// Main thread only, like all game code: other threads post to the main-thread queue.
class Logger {
  public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    Logger() = default;
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    void setEcho(bool echo) noexcept { echo_ = echo; }
    [[nodiscard]] bool echo() const noexcept { return echo_; }

    // Returns an id for removeListener. A listener may add or remove listeners (itself included)
    // while it is being called: one added then hears the next line, one removed hears no more.
    int addListener(Listener listener);
    void removeListener(int id) noexcept;

  private:
    struct Entry {
        int id;
        Listener listener;
        bool removed = false;
    };

    std::vector<std::shared_ptr<Entry>> entries_;
    int nextId_ = 1;
    int depth_ = 0;
    bool echo_ = true;
};

}  // namespace platform
