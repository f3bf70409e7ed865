#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// Lowest first: a console showing one level shows every level above it too.
enum class LogLevel { Debug, Info, Warning, Error };

// "debug", "info", "warning", "error": the words the trace and the console use.
[[nodiscard]] std::string_view toString(LogLevel level) noexcept;
// The words of --log-level: error, warn (or warning), info, debug.
[[nodiscard]] std::optional<LogLevel> parseLogLevel(std::string_view word) noexcept;

// The game's log output. Every line at the echo level or above goes to standard error (unless
// echo is off), and every line from info up goes to each listener, in the order the listeners
// were added, whatever the echo level: the engine hangs the trace recorder on it, and a quiet run
// traces what a loud one does. Debug lines are console chatter only and reach no listener.
// SDL's own messages come here too, as "SDL: ..." lines, while a Logger lives; the latest one
// built hears them. Main thread only, like all game code: other threads post to the main-thread
// queue (an SDL message from another thread is echoed and reaches no listener).
class Logger {
  public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void debug(std::string_view text) { write(LogLevel::Debug, text); }
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);
    // A line a library wrote, perhaps on a thread of its own: only the main thread's lines
    // reach listeners, the others are echoed.
    void writeFromAnyThread(LogLevel level, std::string_view text);

    void setEcho(bool echo) noexcept { echo_ = echo; }
    [[nodiscard]] bool echo() const noexcept { return echo_; }
    // The least level printed (default info). At debug, SDL tells all it has to say.
    void setEchoLevel(LogLevel least) noexcept;
    [[nodiscard]] LogLevel echoLevel() const noexcept { return echoLevel_; }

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
    using AnyFunction = void (*)();

    void print(LogLevel level, std::string_view text) const;

    std::vector<std::shared_ptr<Entry>> entries_;
    int nextId_ = 1;
    int depth_ = 0;
    bool echo_ = true;
    LogLevel echoLevel_ = LogLevel::Info;
    unsigned long mainThread_ = 0;  // SDL's id of the thread that built the Logger
    // SDL's output before this Logger took it over, given back when it goes.
    AnyFunction previousSdlOutput_ = nullptr;
    void* previousSdlData_ = nullptr;
};

}  // namespace platform
