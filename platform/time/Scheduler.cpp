/*
 * Drives coroutines and named delayed calls off the clock, for owners identified by handle rather
 * than by pointer. A sequence runs at once inside start() up to its first wait; step() turns that
 * wait into a deadline, and runSequences() resumes it on a later frame once the deadline is
 * reached. Delayed calls sit in a separate list that runDelayedCalls() empties in batches.
 * Coroutines and operations may call back in here, so the loops go by index, and entries in use
 * are marked rather than erased until it is their turn to go.
 */
#include "platform/time/Scheduler.hpp"

#include <algorithm>

#include "platform/device/Log.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/time/Clock.hpp"

namespace platform {

namespace {
// Null once the owner is gone. The ids stored here come from a Component's handleId(), which the
// unchecked downcast relies on.
Component* resolveComponent(HandleId id) {
    return static_cast<Component*>(detail::HandleTable::instance().resolve(id));
}

std::string ownerName(const Component& c) {
    return c.type().name() + " on \"" + c.gameObject().name() + "\"";
}
}  // namespace

Scheduler::Scheduler(const Clock& clock, Logger& log) : clock_(clock), log_(log) {}

Scheduler::~Scheduler() {
    for (auto& s : sequences_)
        if (s.handle) s.handle.destroy();
}

// Takes over the coroutine frame. For an inactive owner the frame is destroyed with none of its
// body run, since a Routine is created suspended.
void Scheduler::start(Component& owner, Routine routine) {
    Routine::Handle handle = routine.release();
    if (!handle) return;
    if (!owner.gameObject().isLive() || !owner.gameObject().activeInHierarchy()) {
        log_.warning("timed sequence not started: " + ownerName(owner) + " is inactive");
        handle.destroy();
        return;
    }
    sequences_.push_back({owner.handleId(), handle});
    step(sequences_.size() - 1);
}

// The index must name an entry with a live handle that is not already running.
bool Scheduler::step(std::size_t index) {
    const Routine::Handle h = sequences_[index].handle;
    sequences_[index].running = true;
    // While this is above zero sweep() does nothing, so the index held here stays right even if
    // the coroutine re-enters the scheduler.
    ++depth_;
    h.resume();
    --depth_;
    // The vector may have grown while the coroutine ran; look the entry up again.
    Sequence& s = sequences_[index];
    s.running = false;
    if (h.done() || s.cancelled) {
        // The promise lives in the coroutine frame, so the error is taken out before destroy(). It
        // is logged here and goes no further, leaving the other sequences to run.
        if (auto error = h.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                log_.error(std::string("timed sequence failed: ") + e.what());
            } catch (...) {
                log_.error("timed sequence failed");
            }
        }
        h.destroy();
        s.handle = {};
        return false;
    }
    // Deadlines count from the clock at this resume: a wait of 0.5 game seconds asked for at time
    // 2.0 is due at 2.5, and 3 frames asked for in frame 10 are due in frame 13.
    const WaitRequest& wait = h.promise().wait;
    s.waitKind = wait.kind;
    s.suspendedFrame = clock_.frameCount();
    switch (wait.kind) {
        case WaitRequest::Kind::GameSeconds:
            s.deadline = clock_.time() + wait.amount;
            break;
        case WaitRequest::Kind::RealSeconds:
            s.deadline = clock_.realtime() + wait.amount;
            break;
        case WaitRequest::Kind::Frames:
            s.deadline = static_cast<double>(clock_.frameCount()) + wait.amount;
            break;
    }
    return true;
}

// A running sequence is only flagged and carries on to its next wait or its end. The emptied entry
// stays in place until sweep(), so other indexes do not shift.
void Scheduler::cancel(std::size_t index) {
    Sequence& s = sequences_[index];
    if (!s.handle) return;
    s.cancelled = true;
    // A running coroutine cannot be destroyed from inside itself; step() ends it on return.
    if (!s.running) {
        s.handle.destroy();
        s.handle = {};
    }
}

void Scheduler::stopAll(const Component& owner) {
    const HandleId id = owner.handleId();
    for (std::size_t i = 0; i < sequences_.size(); ++i)
        if (sequences_[i].owner == id) cancel(i);
}

void Scheduler::forget(const Component& owner) {
    stopAll(owner);
    cancelInvoke(owner, std::nullopt);
}

void Scheduler::runSequences() {
    const double time = clock_.time() + timeEpsilon;
    const double realtime = clock_.realtime() + timeEpsilon;
    const auto frame = clock_.frameCount();
    // Sequences started during this stage wait for the next frame.
    for (std::size_t i = 0, n = sequences_.size(); i < n; ++i) {
        const Sequence& s = sequences_[i];
        if (!s.handle || s.cancelled) continue;
        // The owner went away without forget(): the sequence is dropped without being resumed.
        if (!resolveComponent(s.owner)) {
            cancel(i);
            continue;
        }
        // Gives even a zero-second wait its one frame: suspended in frame 10, it resumes in frame
        // 11 at the earliest.
        if (frame <= s.suspendedFrame) continue;
        bool ready = false;
        switch (s.waitKind) {
            case WaitRequest::Kind::GameSeconds:
                ready = time >= s.deadline;
                break;
            case WaitRequest::Kind::RealSeconds:
                ready = realtime >= s.deadline;
                break;
            case WaitRequest::Kind::Frames:
                ready = static_cast<double>(frame) >= s.deadline;
                break;
        }
        if (ready) step(i);
    }
    sweep();
}

void Scheduler::sweep() {
    if (depth_ > 0) return;
    std::erase_if(sequences_, [](const Sequence& s) { return !s.handle; });
}

std::size_t Scheduler::runningSequences() const {
    return static_cast<std::size_t>(
        std::count_if(sequences_.begin(), sequences_.end(),
                      [](const Sequence& s) { return s.handle && !s.cancelled; }));
}

// The operation is looked up now, so a wrong name is logged at the call and not when the delay
// runs out. A negative or NaN delay counts as zero.
void Scheduler::invoke(Component& owner, std::string_view operation, float delaySeconds) {
    const OpInfo* op = owner.type().op(operation);
    if (!op) {
        log_.error("delayed call: " + ownerName(owner) + " has no operation \"" +
                   std::string(operation) + "\"");
        return;
    }
    if (op->takesInt) {
        log_.error("delayed call: " + owner.type().name() + "." + std::string(operation) +
                   " needs an argument and cannot be called by name");
        return;
    }
    const double delay = delaySeconds > 0 ? delaySeconds : 0.0;
    calls_.push_back(
        {owner.handleId(), std::string(operation), op, clock_.time() + delay, nextCallOrder_++});
}

void Scheduler::cancelInvoke(const Component& owner, std::optional<std::string_view> operation) {
    const HandleId id = owner.handleId();
    auto matches = [&](const Call& c) {
        return c.owner == id && (!operation || c.operation == *operation);
    };
    std::erase_if(calls_, matches);
    // Calls of the batch being run are blanked, not erased, because runDelayedCalls() is walking
    // that list by index.
    for (Call& c : dueCalls_)
        if (matches(c)) c.op = nullptr;
}

// Calls already moved into the running batch no longer count, including the one being made.
bool Scheduler::isInvoking(const Component& owner, std::string_view operation) const {
    const HandleId id = owner.handleId();
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return c.owner == id && c.operation == operation; });
}

void Scheduler::runDelayedCalls() {
    const double now = clock_.time() + timeEpsilon;
    auto due = [now](const Call& c) { return c.due <= now; };
    if (std::none_of(calls_.begin(), calls_.end(), due)) return;
    // Calls scheduled by the calls below are due next frame at the earliest.
    std::vector<Call> batch;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(batch), due);
    std::erase_if(calls_, due);
    // Earliest first, ties in the order of invoke(): calls due at 1.0, 1.0 and 0.9 with orders 3,
    // 5 and 7 run as 7, 3, 5.
    std::sort(batch.begin(), batch.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    dueCalls_ = std::move(batch);
    for (std::size_t i = 0; i < dueCalls_.size(); ++i) {
        const Call call = dueCalls_[i];
        if (!call.op) continue;
        // Resolved just before the call, since an earlier call of the batch may have destroyed
        // this owner.
        if (Component* c = resolveComponent(call.owner)) call.op->call(*c, 0);
    }
    dueCalls_.clear();
}

}  // namespace platform
