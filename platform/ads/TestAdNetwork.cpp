/*
 * Fakes an ad SDK in which loads, shows, rewards and closes reach the game as jobs run on a second
 * thread. A call on the main thread queues a job with a due time in State; the render stage calls
 * State::tick, which pays out a finished countdown and then blocks while the worker runs what is
 * due. Interstitial and rewarded ads share one overlay slot, State::shown, which captures input
 * while it is filled. Ads hold State weakly and queued jobs hold ads weakly, so either side may go
 * first.
 */
#include "platform/ads/TestAdNetwork.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <thread>
#include <type_traits>

#include "platform/Engine.hpp"

namespace platform {

// The SDK thread. Jobs wait for their due time in engine real time and run only in a delivery
// round, which the main thread opens and waits out; so nothing arrives between rounds and the
// order of events never depends on how the threads happen to run.
class TestAdNetwork::Worker {
  public:
    Worker() : thread_([this] { run(); }) {}
    // Jobs still queued are dropped, not run: run() tests stopping_ before it looks for work. A
    // job already running is waited for by the join.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Does not wake the worker, because a new job has to wait for the next deliverUntil even when
    // it is already due.
    void schedule(double due, std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back({due, nextOrder_++, std::move(job)});
    }

    // Runs every job due by `now` on the worker, earliest first, and returns when they are done.
    void deliverUntil(double now) {
        std::unique_lock lock(mutex_);
        if (next(now) == jobs_.end()) return;
        limit_ = now;
        delivering_ = true;
        wake_.notify_one();
        // Waiting releases the mutex, so the worker can take jobs. The limit stays fixed for the
        // round, and a job queued meanwhile with a due time within it still joins this round.
        idle_.wait(lock, [this] { return !delivering_; });
    }

  private:
    struct Job {
        double due;
        std::uint64_t order;
        std::function<void()> work;
    };

    // Real time adds up in frame steps; a due time a rounding error past a frame is that frame's.
    std::vector<Job>::iterator next(double limit) {
        auto best = jobs_.end();
        // The list is unsorted, so the whole of it is scanned. Equal due times fall back to the
        // queueing order: jobs (2.0, #5) and (2.0, #3) run #3 first.
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
            if (it->due <= limit + timeEpsilon &&
                (best == jobs_.end() || it->due < best->due ||
                 (it->due == best->due && it->order < best->order)))
                best = it;
        return best;
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || delivering_; });
            if (stopping_) return;
            const auto it = next(limit_);
            if (it == jobs_.end()) {
                delivering_ = false;
                idle_.notify_one();
                continue;
            }
            // The function is moved out before the erase destroys its Job, and it runs unlocked so
            // that it may call schedule() itself without deadlocking on mutex_.
            auto work = std::move(it->work);
            jobs_.erase(it);
            lock.unlock();
            work();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::vector<Job> jobs_;
    std::uint64_t nextOrder_ = 0;
    double limit_ = 0;
    bool delivering_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last, so it starts once everything it uses exists
};

// The state shared by the network and its ads. The network holds the owning pointer and ads take a
// weak one, so a load or show asked for after the network has gone does nothing.
struct TestAdNetwork::State : std::enable_shared_from_this<State> {
    struct Shown {
        AdFormat format;
        double shownAt;
        std::function<void()> raiseClosed;
        // Empty for an interstitial, which is how payOut() knows there is nothing to pay.
        std::function<void()> raiseReward;
        bool paid = false;
        // Set by a press on the close button, so that a release there counts only if the press
        // began there too.
        bool pressedOnClose = false;
    };

    State(Engine& e, AdBehaviour b, TestAdTiming t) : engine(e), behaviour(b), timing(t) {}

    [[nodiscard]] double now() const { return engine.clock().realtime(); }
    // The due time is fixed at the call: a load asked for at 10.0 with a delay of 0.5 is due at
    // 10.5. A delay of 0 means the next delivery round, not an immediate call.
    void schedule(double delay, std::function<void()> job) {
        worker.schedule(now() + delay, std::move(job));
    }

    void open(AdFormat format, std::function<void()> raiseClosed,
              std::function<void()> raiseReward) {
        shown = Shown{format, now(), std::move(raiseClosed), std::move(raiseReward)};
        // The capture holds a weak pointer, so the engine's input does not keep this state alive.
        engine.input().setCapture([weak = weak_from_this()](const Input::Event& e) {
            const auto self = weak.lock();
            return self && self->capture(e);
        });
    }

    void close() {
        if (!shown) return;
        // Taken out first, because the reset destroys the Shown that holds it. The slot is free at
        // once, while the closed event waits for the next round.
        auto raiseClosed = std::move(shown->raiseClosed);
        shown.reset();
        engine.input().setCapture({});
        schedule(0, std::move(raiseClosed));
    }

    void payOut() {
        if (!shown || shown->paid || !shown->raiseReward) return;
        // Marked before queueing, so the countdown and a scripted reward cannot both pay for one
        // showing.
        shown->paid = true;
        schedule(0, shown->raiseReward);
    }

    // The overlay takes every event; a press and release on the close button closes it.
    bool capture(const Input::Event& e) {
        if (!shown) return false;
        const ScreenRect button = closeButton(screenSize());
        // Each press overwrites the flag: pressing elsewhere and dragging onto the button does not
        // close the ad, nor does pressing the button and releasing outside it.
        if (e.kind == Input::EventKind::PointerDown)
            shown->pressedOnClose = button.contains(e.position);
        if (e.kind == Input::EventKind::PointerUp && shown->pressedOnClose &&
            button.contains(e.position))
            close();
        return true;
    }

    // The payout check comes before the delivery, so a reward that falls due in this frame is
    // queued with no delay and raised in the same frame.
    void tick() {
        if (shown && shown->format == AdFormat::Rewarded &&
            now() - shown->shownAt >= timing.rewardCountdown - timeEpsilon)
            payOut();
        worker.deliverUntil(now());
    }

    // The button scales with the shorter side. On a 1080 by 1920 screen the side is 86.4 and the
    // margin 21.6, which puts its lower left corner at (972, 1812).
    [[nodiscard]] static ScreenRect closeButton(Vec2 screen) {
        const float side = 0.08f * std::min(screen.x, screen.y);
        const float margin = side / 4;
        return {screen.x - side - margin, screen.y - side - margin, side, side};
    }

    // The smart-banner heights for short, middle and tall screens.
    [[nodiscard]] static ScreenRect bannerStrip(Vec2 screen) {
        // Both limits are inclusive: a height of 720 gives a strip of 50 starting at y = 670, and
        // 721 gives one of 90.
        const float height = screen.y <= 400 ? 32.0f : screen.y <= 720 ? 50.0f : 90.0f;
        return {0, screen.y - height, screen.x, height};
    }

    Engine& engine;
    AdBehaviour behaviour;
    TestAdTiming timing;
    bool appPause = false;
    std::optional<Shown> shown;
    std::vector<std::weak_ptr<Banner>> banners;
    Worker worker;  // last: joined before anything its jobs might reach goes
};

namespace {

// The job that raises `event` of the ad on the worker thread, unless the ad is gone or
// destroyed by then.
template <class Ad, class Owner, class... A>
std::function<void()> raiser(std::weak_ptr<Ad> weak, AdEvent<A...> Owner::*event,
                             std::type_identity_t<A>... args) {
    return [weak = std::move(weak), event, args...] {
        const auto ad = weak.lock();
        if (ad && !ad->destroyedFlag) (ad.get()->*event).raise(args...);
    };
}

// A load decided now (by the behaviour of the moment) and delivered after the load delay.
template <class Ad>
void scheduleLoad(Ad& ad) {
    const auto state = ad.network.lock();
    if (!state) return;
    // Cleared at once, so an ad that was already loaded cannot be shown again until the new load
    // arrives, and stays unloaded on no fill.
    ad.loadedFlag = false;
    std::weak_ptr<Ad> weak = ad.weak_from_this();
    if (state->behaviour == AdBehaviour::NoFill) {
        state->schedule(state->timing.load,
                        raiser(weak, &Ad::failedToLoad, std::string("No fill")));
        return;
    }
    state->schedule(state->timing.load, [weak] {
        const auto self = weak.lock();
        if (!self || self->destroyedFlag) return;
        // Set before the event is raised, so a handler that asks whether the ad is loaded gets
        // true.
        self->loadedFlag = true;
        self->loaded.raise();
    });
}

}  // namespace

// What every test ad keeps: its network, and whether it is loaded or destroyed (both read on the
// worker thread too). A load is decided by the behaviour of the moment.
template <class Format, class Self>
class TestAdNetwork::Unit : public Format, public std::enable_shared_from_this<Self> {
  public:
    Unit(std::string unitId, std::weak_ptr<detail::AdSession> session, std::weak_ptr<State> state)
        : Format(std::move(unitId), std::move(session)), network(std::move(state)) {}

    std::weak_ptr<State> network;
    std::atomic<bool> loadedFlag{false};
    std::atomic<bool> destroyedFlag{false};

  protected:
    // Self is the concrete ad class, so the cast gives scheduleLoad the type whose weak pointer
    // and events it needs.
    void doLoad(const AdRequest&) override { scheduleLoad(static_cast<Self&>(*this)); }
};

class TestAdNetwork::Banner final : public Unit<BannerView, Banner> {
  public:
    using Unit::Unit;

    [[nodiscard]] bool drawable() const { return loadedFlag && visible && !destroyedFlag; }

    bool visible = true;  // a loaded banner shows unless it was hidden

  protected:
    void doShow() override { visible = true; }
    void doHide() override { visible = false; }
    void doDestroy() override {
        destroyedFlag = true;
        visible = false;
    }
};

class TestAdNetwork::Interstitial final : public Unit<InterstitialAd, Interstitial> {
  public:
    using Unit::Unit;

    [[nodiscard]] bool isLoaded() const override { return loadedFlag && !destroyedFlag; }

  protected:
    void doShow() override {
        const auto state = network.lock();
        // A show that cannot happen returns before anything changes, so an ad refused because
        // another overlay is up stays loaded.
        if (!state || !isLoaded() || state->shown) return;
        loadedFlag = false;
        if (state->behaviour == AdBehaviour::FailShow) return;
        const std::weak_ptr<Interstitial> weak = weak_from_this();
        state->open(AdFormat::Interstitial, raiser(weak, &Interstitial::closed), {});
        // Queued during the show itself, so opening has a lower order number than any closed event
        // and comes first even if the ad is closed within the same frame.
        state->schedule(0, raiser(weak, &Interstitial::opening));
    }
    void doDestroy() override {
        destroyedFlag = true;
        loadedFlag = false;
    }
};

// Rewarded ads are dropped, never destroyed, so their destroyed flag stays false.
class TestAdNetwork::Rewarded final : public Unit<RewardedAd, Rewarded> {
  public:
    using Unit::Unit;

    [[nodiscard]] bool isLoaded() const override { return loadedFlag; }

  protected:
    void doShow() override {
        const auto state = network.lock();
        if (!state || !isLoaded() || state->shown) return;
        loadedFlag = false;
        const std::weak_ptr<Rewarded> weak = weak_from_this();
        if (state->behaviour == AdBehaviour::FailShow) {
            // The ad is already used up here, and the overlay slot stays free for another ad.
            state->schedule(
                0, raiser(weak, &Rewarded::failedToShow, std::string("The ad could not be shown")));
            return;
        }
        state->open(AdFormat::Rewarded, raiser(weak, &Rewarded::closed),
                    raiser(weak, &Rewarded::earnedReward, AdReward{"reward", 1}));
        state->schedule(0, raiser(weak, &Rewarded::opening));
    }
};

TestAdNetwork::TestAdNetwork(Engine& engine, AdBehaviour behaviour, TestAdTiming timing)
    : AdNetwork(&engine.trace()), state_(std::make_shared<State>(engine, behaviour, timing)) {
    // The stage callback holds the state weakly, so once the network has gone it does nothing.
    engine.addStage(FrameStage::Render, [weak = std::weak_ptr<State>(state_)] {
        if (const auto state = weak.lock()) state->tick();
    });
}

TestAdNetwork::~TestAdNetwork() {
    // Releases the capture only while an overlay is up, since otherwise the capture is not this
    // network's to clear.
    if (state_->shown) state_->engine.input().setCapture({});
}

void TestAdNetwork::setBehaviour(AdBehaviour behaviour) noexcept {
    state_->behaviour = behaviour;
}

AdBehaviour TestAdNetwork::behaviour() const noexcept {
    return state_->behaviour;
}

bool TestAdNetwork::isAdShown() const noexcept {
    return state_->shown.has_value();
}

bool TestAdNetwork::closeShownAd() {
    if (!state_->shown) return false;
    state_->close();
    return true;
}

bool TestAdNetwork::rewardShownAd() {
    if (!state_->shown) return false;
    // The order matters: close() empties the slot, after which payOut() would do nothing. It also
    // puts the reward ahead of the closed event.
    state_->payOut();
    state_->close();
    return true;
}

AdScreen TestAdNetwork::screen() const {
    AdScreen out;
    const Vec2 size = screenSize();
    // Searched from the newest, so of several drawable banners the one created last is shown, and
    // just one strip is drawn.
    for (auto it = state_->banners.rbegin(); it != state_->banners.rend(); ++it) {
        if (const auto banner = it->lock(); banner && banner->drawable()) {
            out.banner = State::bannerStrip(size);
            break;
        }
    }
    if (const auto& shown = state_->shown) {
        AdOverlayView view;
        view.format = shown->format;
        view.area = {0, 0, size.x, size.y};
        view.closeButton = State::closeButton(size);
        if (shown->format == AdFormat::Rewarded) {
            view.title = "Test rewarded ad";
            // Rounded up to whole seconds: shown at 10.0 and read at 12.3 with a countdown of 5,
            // 2.7 s are left and the text says 3.
            const double left = state_->timing.rewardCountdown - (state_->now() - shown->shownAt);
            view.countdownText =
                shown->paid
                    ? "Reward earned"
                    : "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
        } else {
            view.title = "Test interstitial ad";
        }
        out.overlay = std::move(view);
    }
    return out;
}

bool TestAdNetwork::appPauseOnBackground() const noexcept {
    return state_->appPause;
}

void TestAdNetwork::doInitialize(InitializationCallback onComplete) {
    // The callback is run by the worker in a delivery round, not inside this call.
    state_->schedule(state_->timing.initialize,
                     [done = std::move(onComplete)] { done(AdInitializationStatus{}); });
}

void TestAdNetwork::doSetiOSAppPauseOnBackground(bool pause) {
    state_->appPause = pause;
}

std::shared_ptr<BannerView> TestAdNetwork::doCreateBannerView(std::string unitId, AdSize,
                                                              AdPosition) {
    auto banner = std::make_shared<Banner>(std::move(unitId), session(), state_);
    // Drops entries of banners that no longer exist, so the list does not grow with each one
    // created. The size and position asked for are ignored.
    std::erase_if(state_->banners, [](const auto& weak) { return weak.expired(); });
    state_->banners.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> TestAdNetwork::doCreateInterstitialAd(std::string unitId) {
    return std::make_shared<Interstitial>(std::move(unitId), session(), state_);
}

std::shared_ptr<RewardedAd> TestAdNetwork::doCreateRewardedAd(std::string unitId) {
    return std::make_shared<Rewarded>(std::move(unitId), session(), state_);
}

TestAdNetwork& installTestAdNetwork(Engine& engine, AdBehaviour behaviour) {
    return static_cast<TestAdNetwork&>(
        engine.install<AdNetwork>(std::make_unique<TestAdNetwork>(engine, behaviour)));
}

TestAdNetwork* findTestAdNetwork(Engine& engine) noexcept {
    // Gives null when the installed network is of another kind as well as when there is none.
    return dynamic_cast<TestAdNetwork*>(engine.find<AdNetwork>());
}

}  // namespace platform
