#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Object.hpp"
#include "platform/time/Routine.hpp"

namespace platform {

class Clock;
class Component;
class Logger;
struct OpInfo;

// Runs the timed sequences and delayed calls of components. Both are keyed by their owner's
// handle, so neither ever resumes or calls into a component that has been destroyed.
class Scheduler {
  public:
    Scheduler(const Clock& clock, Logger& log);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void start(Component& owner, Routine routine);
    void stopAll(const Component& owner);
    void invoke(Component& owner, std::string_view operation, float delaySeconds);
    // All of the owner's delayed calls, or those of one operation.
    void cancelInvoke(const Component& owner, std::optional<std::string_view> operation);
    [[nodiscard]] bool isInvoking(const Component& owner, std::string_view operation) const;
    // The owner is going away: its sequences and delayed calls end.
    void forget(const Component& owner);

    // Frame stages.
    void runSequences();
    void runDelayedCalls();

    [[nodiscard]] std::size_t runningSequences() const;
    [[nodiscard]] std::size_t pendingCalls() const { return calls_.size(); }

  private:
    struct Sequence {
        HandleId owner;
        Routine::Handle handle;
        WaitRequest::Kind waitKind = WaitRequest::Kind::Frames;
        std::int64_t suspendedFrame = 0;
        double deadline = 0;
        bool running = false;
        bool cancelled = false;
    };
    struct Call {
        HandleId owner;
        std::string operation;
        const OpInfo* op;
        double due;
        std::uint64_t order;
    };

    // Resumes once and settles what the coroutine asked for next; false once it has ended.
    bool step(std::size_t index);
    void cancel(std::size_t index);
    void sweep();

    const Clock& clock_;
    Logger& log_;
    std::vector<Sequence> sequences_;
    std::vector<Call> calls_;
    std::vector<Call> dueCalls_;  // being called now; a cancel reaches them too
    std::uint64_t nextCallOrder_ = 0;
    int depth_ = 0;  // nested resumes (a sequence starting another)
};

}  // namespace platform
