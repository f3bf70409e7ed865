#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class TraceRecorder;

// One ad request: targeting keywords and network extras ("npa" = "1" asks for
// non-personalised ads).
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, std::string>> extras;  // in the order added

    // {"keywords":[...],"extras":{...}}, as the trace writes it.
    [[nodiscard]] nlohmann::ordered_json toJson() const;
};

class AdRequestBuilder {
  public:
    AdRequestBuilder& addKeyword(std::string keyword);
    // A key added again takes the new value.
    AdRequestBuilder& addExtra(std::string key, std::string value);
    [[nodiscard]] AdRequest build() const { return request_; }

  private:
    AdRequest request_;
};

// The banner is as wide as the screen and as tall as the screen height calls for.
enum class AdSize { SmartBanner };
enum class AdPosition { Top };

// Handed to the initialisation callback; the game does not read it.
struct AdInitializationStatus {
    bool complete = true;
};

struct AdReward {
    std::string type;
    double amount = 0;
};

// An SDK event. Handlers subscribe and unsubscribe from any thread; the SDK raises the event on
// its own thread, calling the handlers in the order they subscribed.
template <class... Args>
class AdEvent {
  public:
    using Handler = std::function<void(const Args&...)>;
    using Token = std::uint64_t;

    Token subscribe(Handler handler) {
        std::lock_guard lock(mutex_);
        handlers_.emplace_back(next_, std::move(handler));
        return next_++;
    }
    void unsubscribe(Token token) {
        std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
    }
    void raise(const Args&... args) const {
        std::vector<std::pair<Token, Handler>> handlers;
        {
            std::lock_guard lock(mutex_);
            handlers = handlers_;
        }
        for (const auto& h : handlers) h.second(args...);
    }
    [[nodiscard]] std::size_t subscribers() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<Token, Handler>> handlers_;
    Token next_ = 1;
};

namespace detail {
// What ad objects share with the network that made them; it goes with the network, so an ad
// kept after its network is gone (a static of the game) traces and does nothing.
struct AdSession {
    TraceRecorder* trace = nullptr;
};
}  // namespace detail

// What the three formats share: the ad unit, the load and show calls with their four events, and
// the `ad` trace record of every call the game makes
// ({"call":"<format>.<call>","unit":...,"request":...}). Calls are made on the main thread.
class AdUnit {
  public:
    virtual ~AdUnit() = default;
    AdUnit(const AdUnit&) = delete;
    AdUnit& operator=(const AdUnit&) = delete;

    AdEvent<> loaded;
    AdEvent<std::string> failedToLoad;
    AdEvent<> opening;
    AdEvent<> closed;

    [[nodiscard]] const std::string& adUnitId() const noexcept { return unitId_; }
    void loadAd(const AdRequest& request) {
        trace("load", &request);
        doLoad(request);
    }
    void show() {
        trace("show");
        doShow();
    }

  protected:
    AdUnit(std::string_view format, std::string unitId, std::weak_ptr<detail::AdSession> session)
        : format_(format), unitId_(std::move(unitId)), session_(std::move(session)) {}
    void trace(std::string_view call, const AdRequest* request = nullptr) const;
    virtual void doLoad(const AdRequest& request) = 0;
    virtual void doShow() = 0;

  private:
    std::string format_;
    std::string unitId_;
    std::weak_ptr<detail::AdSession> session_;
};

class BannerView : public AdUnit {
  public:
    AdEvent<> leavingApplication;

    void hide() {
        trace("hide");
        doHide();
    }
    // No event is raised after this.
    void destroy() {
        trace("destroy");
        doDestroy();
    }

  protected:
    BannerView(std::string unitId, std::weak_ptr<detail::AdSession> session)
        : AdUnit("banner", std::move(unitId), std::move(session)) {}
    virtual void doHide() = 0;
    virtual void doDestroy() = 0;
};

class InterstitialAd : public AdUnit {
  public:
    AdEvent<> leavingApplication;

    [[nodiscard]] virtual bool isLoaded() const = 0;
    // No event is raised after this.
    void destroy() {
        trace("destroy");
        doDestroy();
    }

  protected:
    InterstitialAd(std::string unitId, std::weak_ptr<detail::AdSession> session)
        : AdUnit("interstitial", std::move(unitId), std::move(session)) {}
    virtual void doDestroy() = 0;
};

class RewardedAd : public AdUnit {
  public:
    AdEvent<std::string> failedToShow;
    AdEvent<AdReward> earnedReward;

    [[nodiscard]] virtual bool isLoaded() const = 0;

  protected:
    RewardedAd(std::string unitId, std::weak_ptr<detail::AdSession> session)
        : AdUnit("rewarded", std::move(unitId), std::move(session)) {}
};

// The ad network SDK as the game uses it. Completions and events arrive on the SDK's own
// thread; whoever handles them moves the work to the main thread. Install one as the engine's
// AdNetwork service.
class AdNetwork {
  public:
    // The trace may be null.
    explicit AdNetwork(TraceRecorder* trace)
        : session_(std::make_shared<detail::AdSession>(detail::AdSession{trace})) {}
    virtual ~AdNetwork() = default;
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    using InitializationCallback = std::function<void(const AdInitializationStatus&)>;
    void initialize(InitializationCallback onComplete);
    void setiOSAppPauseOnBackground(bool pause) { doSetiOSAppPauseOnBackground(pause); }

    [[nodiscard]] std::shared_ptr<BannerView> createBannerView(std::string unitId, AdSize size,
                                                               AdPosition position);
    [[nodiscard]] std::shared_ptr<InterstitialAd> createInterstitialAd(std::string unitId);
    [[nodiscard]] std::shared_ptr<RewardedAd> createRewardedAd(std::string unitId);

  protected:
    [[nodiscard]] std::weak_ptr<detail::AdSession> session() const { return session_; }

    virtual void doInitialize(InitializationCallback onComplete) = 0;
    virtual void doSetiOSAppPauseOnBackground(bool pause) = 0;
    virtual std::shared_ptr<BannerView> doCreateBannerView(std::string unitId, AdSize size,
                                                           AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> doCreateInterstitialAd(std::string unitId) = 0;
    virtual std::shared_ptr<RewardedAd> doCreateRewardedAd(std::string unitId) = 0;

  private:
    void traceCall(std::string_view call, const std::string* unitId = nullptr) const;

    std::shared_ptr<detail::AdSession> session_;
};

}  // namespace platform
