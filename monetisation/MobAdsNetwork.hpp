#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.hpp"
#include "platform/ads/TestAdNetwork.hpp"
#include "platform/scene/GameObject.hpp"

enum class BannerStatus : std::int32_t { Show = 0, Hide = 1 };

// The game's only door to the ad network SDK: one wrapper for the whole run, kept across scene
// loads and reached through `instance`. SDK completions and events arrive on the SDK's thread;
// their handlers only post the work to the main thread, where it runs at the start of the next
// frame in arrival order (and not at all once its ad was unsubscribed or replaced).
class MobAdsNetwork : public platform::Component {
  public:
    BannerStatus statusOfBanner = BannerStatus::Show;
    std::string BannerID = platform::testAdUnits::banner;
    std::string RewardedVideoId = platform::testAdUnits::rewarded;
    std::string PackageName;
    // Used in turn. With none, no interstitial is ever loaded.
    std::vector<std::string> InterstitialIds = {platform::testAdUnits::interstitial};
    int interstitialCounter = -1;
    bool initialized = false;
    // A delayed retry of initialisation is pending.
    bool initializedCalled = false;
    bool bannerUsed = true;
    bool intersitialUsed = true;
    bool rewardedAdUsed = true;
    std::function<void()> successAction;
    std::function<void()> failAction;

    static inline platform::Ref<MobAdsNetwork> instance;
    static inline std::shared_ptr<platform::BannerView> bannerView;
    static inline std::shared_ptr<platform::InterstitialAd> interstitial;
    static inline std::shared_ptr<platform::RewardedAd> rewardedAd;

    void Awake();
    void Start();

    void InitializeAds();
    platform::Routine InitializeWithTimeDelay();

    void showBanner();
    void HideBanner();
    void loadBanner();

    void LoadInterstitial(int id);
    void LoadInterstitial();
    void ShowInterstitial();

    void CreateAndLoadRewardedAd();
    void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail);
    void RemoveRewardedEvents();
    void OnSuccess();

    void RateUs();
    [[nodiscard]] platform::AdRequest CreateAdRequest() const;

    void HandleInitializationComplete();

    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();

    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();

    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleRewardedAdClosed();

    template <class S>
    static void describe(S& s) {
        s.field("statusOfBanner", &MobAdsNetwork::statusOfBanner);
        s.field("BannerID", &MobAdsNetwork::BannerID);
        s.field("RewardedVideoId", &MobAdsNetwork::RewardedVideoId);
        s.field("PackageName", &MobAdsNetwork::PackageName);
        s.field("InterstitialIds", &MobAdsNetwork::InterstitialIds);
        s.field("interstitialCounter", &MobAdsNetwork::interstitialCounter);
        s.field("initialized", &MobAdsNetwork::initialized);
        s.field("initializedCalled", &MobAdsNetwork::initializedCalled);
        s.field("bannerUsed", &MobAdsNetwork::bannerUsed);
        s.field("intersitialUsed", &MobAdsNetwork::intersitialUsed);
        s.field("rewardedAdUsed", &MobAdsNetwork::rewardedAdUsed);
        s.staticField("instance", &instance);
        s.op("InitializeAds", &MobAdsNetwork::InitializeAds);
        s.op("showBanner", &MobAdsNetwork::showBanner);
        s.op("HideBanner", &MobAdsNetwork::HideBanner);
        s.op("ShowInterstitial", &MobAdsNetwork::ShowInterstitial);
        s.op("RateUs", &MobAdsNetwork::RateUs);
    }

  private:
    // The handlers subscribed to one ad object. Dropping them also drops work already posted
    // for them, as if the SDK had called the handlers directly.
    struct Subscriptions {
        std::shared_ptr<bool> live = std::make_shared<bool>(true);
        std::vector<std::function<void()>> unsubscribe;
        void drop();
    };

    template <class... Args>
    void listen(Subscriptions& subscriptions, platform::AdEvent<Args...>& event, const char* format,
                const char* eventName,
                std::type_identity_t<std::function<void(MobAdsNetwork&, const Args&...)>> handler);

    [[nodiscard]] platform::AdNetwork* network();

    Subscriptions bannerEvents_, interstitialEvents_, rewardedEvents_;
    bool reportedNoInterstitialIds_ = false;
};
