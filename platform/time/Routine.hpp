#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace platform {

// What a suspended timed sequence waits for.
struct WaitRequest {
    enum class Kind { GameSeconds, RealSeconds, Frames };
    Kind kind = Kind::Frames;
    double amount = 1;
};

// A timed sequence: a C++20 coroutine owned by a component and resumed by the frame loop.
//
//   platform::Routine Fader::FadeOut() {
//       co_await platform::waitSeconds(0.8f);   // game time
//       co_await platform::waitRealtime(0.8f);  // real time, also while the time scale is 0
//   }
class Routine {
  public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        Routine get_return_object() noexcept {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine over to the scheduler.
    [[nodiscard]] Handle release() noexcept { return std::exchange(handle_, {}); }

  private:
    explicit Routine(Handle h) noexcept : handle_(h) {}
    Handle handle_;
};

struct WaitAwaiter {
    WaitRequest request;

    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = request; }
    void await_resume() const noexcept {}
};

// Seconds of game time: stands still while the time scale is 0. Always at least one frame.
[[nodiscard]] inline WaitAwaiter waitSeconds(float seconds) {
    return {{WaitRequest::Kind::GameSeconds, seconds}};
}
// Seconds of real time, whatever the time scale. Always at least one frame.
[[nodiscard]] inline WaitAwaiter waitRealtime(float seconds) {
    return {{WaitRequest::Kind::RealSeconds, seconds}};
}
// Resumes `frames` frames later (1: the next frame).
[[nodiscard]] inline WaitAwaiter waitFrames(int frames = 1) {
    return {{WaitRequest::Kind::Frames, static_cast<double>(frames < 1 ? 1 : frames)}};
}

}  // namespace platform
