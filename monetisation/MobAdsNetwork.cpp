/*
 * Keeps one ad wrapper alive across scenes and drives a banner, an interstitial and a rewarded ad
 * through it. InitializeAds starts the ad network, or retries while offline, and its completion
 * handler loads the formats in use. Each ad's events are passed through onMainThread, which queues
 * them for the next frame, and then reach a Handle method. Each format has its own Subscriptions,
 * dropped before an ad is replaced so that events of the old one are no longer handled. Shown
 * interstitials and rewarded ads are replaced from their closed handlers.
 */
#include "monetisation/MobAdsNetwork.hpp"

#include <tuple>

#include "core/PreferenceKeys.hpp"
#include "platform/Engine.hpp"

using platform::Reachability;

namespace {

// Carrier data or a local network: the connections the reloads of shown ads need.
bool reachableForReload() {
    const Reachability r = platform::device().reachability();
    return r == Reachability::ReachableViaCarrierDataNetwork ||
           r == Reachability::ReachableViaLocalAreaNetwork;
}

// Runs `work` on the main thread at the start of the next frame, on the wrapper if it still
// exists and the subscription still stands, tracing the event as handled.
template <class Work>
auto onMainThread(platform::Engine& engine, platform::Ref<MobAdsNetwork> self,
                  std::shared_ptr<bool> live, const char* format, const char* eventName,
                  Work work) {
    return [&engine, self, live = std::move(live), format, eventName,
            work = std::move(work)](auto&&... args) {
        // The arguments are copied into a tuple because the job runs a frame later, when whatever
        // the event passed by reference may be gone.
        engine.post([&engine, self, live, format, eventName, work,
                     values = std::make_tuple(std::decay_t<decltype(args)>(args)...)] {
            MobAdsNetwork* wrapper = self.get();
            // Checked when the job runs and not when it is posted, so an event already queued when
            // drop() is called is discarded too.
            if (!*live || !wrapper) return;
            platform::TraceRecorder::Fields fields = platform::TraceRecorder::Fields::object();
            // Initialization passes an empty format, which leaves the field out of its trace
            // record.
            if (*format) fields["format"] = format;
            fields["event"] = eventName;
            engine.trace().record("ad-event", std::move(fields));
            std::apply([&](const auto&... v) { work(*wrapper, v...); }, values);
        });
    };
}

}  // namespace

// Queued jobs share the old flag, so clearing it silences them. New subscriptions need a flag of
// their own: setting the old one back to true would revive those jobs.
void MobAdsNetwork::Subscriptions::drop() {
    *live = false;
    live = std::make_shared<bool>(true);
    for (auto& u : unsubscribe) u();
    unsubscribe.clear();
}

// The type_identity_t keeps the handler out of template deduction, so Args come from the event
// alone and a plain lambda converts to the std::function. The stored unsubscriber refers to the
// event itself, so the ad that owns it must still exist when drop() runs.
template <class... Args>
void MobAdsNetwork::listen(
    Subscriptions& subscriptions, platform::AdEvent<Args...>& event, const char* format,
    const char* eventName,
    std::type_identity_t<std::function<void(MobAdsNetwork&, const Args&...)>> handler) {
    const auto token = event.subscribe(onMainThread(platform::engine(), this, subscriptions.live,
                                                    format, eventName, std::move(handler)));
    subscriptions.unsubscribe.push_back([&event, token] { event.unsubscribe(token); });
}

// Returns null after logging when no network is installed; callers give up quietly then.
platform::AdNetwork* MobAdsNetwork::network() {
    auto* sdk = platform::engine().find<platform::AdNetwork>();
    if (!sdk) platform::log().error("MobAdsNetwork: no ad network is installed; ads are off");
    return sdk;
}

// The first wrapper to wake becomes the instance and survives scene loads; one in a later scene
// finds it set and destroys its own object.
void MobAdsNetwork::Awake() {
    if (!instance) {
        platform::world().dontDestroyOnLoad(gameObject());
        instance = this;
    } else {
        platform::world().destroy(gameObject());
    }
}

void MobAdsNetwork::Start() {
    // A second wrapper is on its way out with its object.
    if (instance.get() != this) return;
    if (instance->initialized) return;
    if (PackageName.empty())
        platform::log().error("Enter a valid package name in inspector view!");
    else
        platform::log().info("Package Name IS :" + PackageName);
}

// `initialized` is still false on return: it turns true only when the completion job runs, in a
// later frame. Offline, the call becomes a retry in five seconds.
void MobAdsNetwork::InitializeAds() {
    if (initialized) return;
    if (platform::device().isInternetReachable()) {
        auto* sdk = network();
        if (!sdk) return;
        // This flag belongs to no Subscriptions, so no drop() can cancel the completion; only the
        // wrapper's own end does.
        auto done =
            onMainThread(platform::engine(), this, std::make_shared<bool>(true), "", "initialized",
                         [](MobAdsNetwork& w) { w.HandleInitializationComplete(); });
        sdk->initialize([done](const platform::AdInitializationStatus&) { done(); });
        sdk->setiOSAppPauseOnBackground(true);
        return;
    }
    startCoroutine(InitializeWithTimeDelay());
}

// On real time, so the retry goes on while a pop-up holds the time scale at 0.
platform::Routine MobAdsNetwork::InitializeWithTimeDelay() {
    // Only one retry waits at a time; a further call made offline ends here without adding
    // another.
    if (initializedCalled) {
        co_await platform::waitRealtime(0);
        co_return;
    }
    initializedCalled = true;
    co_await platform::waitRealtime(5);
    // Cleared before the retry, which may have to start the next wait itself. Offline for 12
    // seconds after a call at 0, the checks come at about 5, 10 and 15 seconds.
    initializedCalled = false;
    InitializeAds();
}

void MobAdsNetwork::HandleInitializationComplete() {
    initialized = true;
    if (intersitialUsed) LoadInterstitial(0);
    if (bannerUsed) loadBanner();
    if (rewardedAdUsed) CreateAndLoadRewardedAd();
    // Matches identifier 0 loaded above, so the rotation goes on with the second one.
    interstitialCounter = 0;
}

platform::AdRequest MobAdsNetwork::CreateAdRequest() const {
    const int consent = platform::prefs().getInt(PreferenceKeys::ConsentSet);
    platform::AdRequestBuilder builder;
    builder.addKeyword("game");
    // An absent answer reads 0, so requests are marked non-personalised until the player has
    // accepted.
    if (consent != 1) builder.addExtra("npa", "1");
    return builder.build();
}

void MobAdsNetwork::loadBanner() {
    if (bannerView) bannerView->destroy();
    // Must come before bannerView is replaced, because the unsubscribers still refer to the old
    // view's events.
    bannerEvents_.drop();
    auto* sdk = network();
    if (!sdk) return;
    bannerView =
        sdk->createBannerView(BannerID, platform::AdSize::SmartBanner, platform::AdPosition::Top);
    auto& b = *bannerView;
    listen(bannerEvents_, b.loaded, "banner", "loaded",
           [](MobAdsNetwork& w) { w.HandleAdLoaded(); });
    listen(bannerEvents_, b.failedToLoad, "banner", "failed-to-load",
           [](MobAdsNetwork& w, const std::string& m) { w.HandleAdFailedToLoad(m); });
    listen(bannerEvents_, b.opening, "banner", "opening",
           [](MobAdsNetwork& w) { w.HandleAdOpened(); });
    listen(bannerEvents_, b.closed, "banner", "closed",
           [](MobAdsNetwork& w) { w.HandleAdClosed(); });
    listen(bannerEvents_, b.leavingApplication, "banner", "left-application",
           [](MobAdsNetwork& w) { w.HandleAdLeftApplication(); });
    // Requested only after all listeners are in place, so no event of this load is missed.
    b.loadAd(CreateAdRequest());
}

// The banner view follows the latest request, initialised or not. Before initialisation a loaded
// banner shows by itself, so a show is only sent there to undo an earlier hide.
void MobAdsNetwork::showBanner() {
    // Read before the next line overwrites it, as an earlier hide decides below whether a show
    // must be sent.
    const bool hidden = statusOfBanner == BannerStatus::Hide;
    statusOfBanner = BannerStatus::Show;
    if (!bannerView)
        loadBanner();
    else if (initialized || hidden)
        bannerView->show();
}

void MobAdsNetwork::HideBanner() {
    // Remembered even with no view yet, so a banner that loads later is hidden by HandleAdLoaded.
    statusOfBanner = BannerStatus::Hide;
    if (bannerView) bannerView->hide();
}

// Applies the latest request once the banner arrives: after showBanner and then HideBanner during
// loading, it ends up hidden.
void MobAdsNetwork::HandleAdLoaded() {
    platform::log().info("HandleAdLoaded event received");
    if (statusOfBanner == BannerStatus::Hide)
        HideBanner();
    else
        showBanner();
}

void MobAdsNetwork::HandleAdFailedToLoad(const std::string& message) {
    platform::log().info("HandleFailedToReceiveAd event received with message: " + message);
}

void MobAdsNetwork::HandleAdOpened() {
    platform::log().info("HandleAdOpened event received");
}

void MobAdsNetwork::HandleAdClosed() {
    platform::log().info("HandleAdClosed event received");
}

void MobAdsNetwork::HandleAdLeftApplication() {
    platform::log().info("HandleAdLeftApplication event received");
}

void MobAdsNetwork::LoadInterstitial(int id) {
    // Without identifiers the rotation has nothing to fall back to: interstitials are off.
    if (InterstitialIds.empty()) {
        if (!reportedNoInterstitialIds_)
            platform::log().error(
                "MobAdsNetwork: InterstitialIds is empty; no interstitial will be loaded");
        reportedNoInterstitialIds_ = true;
        return;
    }
    // A negative id becomes a huge size_t and takes this branch as well. The rotation below passes
    // an index inside the list, so the two overloads do not call each other endlessly.
    if (static_cast<std::size_t>(id) >= InterstitialIds.size()) {
        LoadInterstitial();
        return;
    }
    if (interstitial) interstitial->destroy();
    interstitialEvents_.drop();
    auto* sdk = network();
    if (!sdk) return;
    interstitial = sdk->createInterstitialAd(InterstitialIds[static_cast<std::size_t>(id)]);
    auto& i = *interstitial;
    listen(interstitialEvents_, i.loaded, "interstitial", "loaded",
           [](MobAdsNetwork& w) { w.HandleInterstitialLoaded(); });
    listen(interstitialEvents_, i.failedToLoad, "interstitial", "failed-to-load",
           [](MobAdsNetwork& w, const std::string& m) { w.HandleInterstitialFailedToLoad(m); });
    listen(interstitialEvents_, i.opening, "interstitial", "opening",
           [](MobAdsNetwork& w) { w.HandleInterstitialOpened(); });
    listen(interstitialEvents_, i.closed, "interstitial", "closed",
           [](MobAdsNetwork& w) { w.HandleInterstitialClosed(); });
    listen(interstitialEvents_, i.leavingApplication, "interstitial", "left-application",
           [](MobAdsNetwork& w) { w.HandleInterstitialLeftApplication(); });
    i.loadAd(CreateAdRequest());
}

void MobAdsNetwork::LoadInterstitial() {
    // With three identifiers the counter runs 0, 1, 2 and back to 0; with one it stays at 0.
    ++interstitialCounter;
    if (static_cast<std::size_t>(interstitialCounter) >= InterstitialIds.size())
        interstitialCounter = 0;
    LoadInterstitial(interstitialCounter);
}

// Shows only an ad that has finished loading. Otherwise nothing appears this time, and a new load
// is started for a later call.
void MobAdsNetwork::ShowInterstitial() {
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
        return;
    }
    // One still loading is given up for the next identifier.
    if (reachableForReload() && initialized) LoadInterstitial();
}

void MobAdsNetwork::HandleInterstitialLoaded() {
    platform::log().info("HandleInterstitialLoaded event received");
}

void MobAdsNetwork::HandleInterstitialFailedToLoad(const std::string& message) {
    platform::log().info("HandleInterstitialFailedToLoad event received with message: " + message);
    // No reload is started here; the next ShowInterstitial finds nothing loaded and moves to the
    // next identifier.
    interstitialEvents_.drop();
}

void MobAdsNetwork::HandleInterstitialOpened() {
    platform::log().info("HandleInterstitialOpened event received");
}

void MobAdsNetwork::HandleInterstitialClosed() {
    platform::log().info("HandleInterstitialClosed event received");
    interstitialEvents_.drop();
    // Loads the next identifier straight away, so an ad can be ready by the next show.
    LoadInterstitial();
}

void MobAdsNetwork::HandleInterstitialLeftApplication() {
    platform::log().info("HandleInterstitialLeftApplication event received");
}

void MobAdsNetwork::CreateAndLoadRewardedAd() {
    rewardedEvents_.drop();
    auto* sdk = network();
    if (!sdk) return;
    rewardedAd = sdk->createRewardedAd(RewardedVideoId);
    auto& r = *rewardedAd;
    listen(rewardedEvents_, r.loaded, "rewarded", "loaded",
           [](MobAdsNetwork& w) { w.HandleRewardedAdLoaded(); });
    listen(rewardedEvents_, r.failedToLoad, "rewarded", "failed-to-load",
           [](MobAdsNetwork& w, const std::string& m) { w.HandleRewardedAdFailedToLoad(m); });
    listen(rewardedEvents_, r.opening, "rewarded", "opening",
           [](MobAdsNetwork& w) { w.HandleRewardedAdOpening(); });
    listen(rewardedEvents_, r.failedToShow, "rewarded", "failed-to-show",
           [](MobAdsNetwork& w, const std::string& m) { w.HandleRewardedAdFailedToShow(m); });
    listen(rewardedEvents_, r.earnedReward, "rewarded", "earned-reward",
           [](MobAdsNetwork& w, const platform::AdReward&) { w.OnSuccess(); });
    listen(rewardedEvents_, r.closed, "rewarded", "closed",
           [](MobAdsNetwork& w) { w.HandleRewardedAdClosed(); });
    r.loadAd(CreateAdRequest());
}

// Stores both actions first, replacing those of any earlier call, since the events that run them
// come later. With no loaded ad the fail action runs at once, and a fresh load is started if the
// network is reachable and the wrapper initialized.
void MobAdsNetwork::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail) {
    successAction = std::move(Success);
    failAction = std::move(Fail);
    if (rewardedAd && rewardedAd->isLoaded()) {
        rewardedAd->show();
        return;
    }
    // Taken before the reload, which may set rewardedAd and make a missing ad look like an unready
    // one.
    const bool notReady = rewardedAd != nullptr;
    if (reachableForReload() && initialized && rewardedAdUsed) CreateAndLoadRewardedAd();
    // A copy, so the action may ask for another rewarded ad (and replace itself) as it runs.
    if (auto fail = failAction) fail();
    if (notReady) platform::log().info("Rewarded ad is not ready yet");
}

void MobAdsNetwork::RemoveRewardedEvents() {
    rewardedEvents_.drop();
}

void MobAdsNetwork::OnSuccess() {
    // Copied for the same reason as the fail action; an empty action is skipped.
    if (auto success = successAction) success();
}

void MobAdsNetwork::HandleRewardedAdLoaded() {
    platform::log().info("RewardedAdLoaded event received");
}

void MobAdsNetwork::HandleRewardedAdFailedToLoad(const std::string& message) {
    // The failed ad stays in place until the next ShowRewardedAd, which runs the fail action and
    // may load another.
    RemoveRewardedEvents();
    platform::log().info("RewardedAdFailedToLoad event received with message: " + message);
}

void MobAdsNetwork::HandleRewardedAdOpening() {
    platform::log().info("RewardedAdOpening event received");
}

void MobAdsNetwork::HandleRewardedAdFailedToShow(const std::string& message) {
    // The ad's remaining events are dropped first, then the caller is told, and only then is a
    // replacement loaded.
    RemoveRewardedEvents();
    if (auto fail = failAction) fail();
    CreateAndLoadRewardedAd();
    platform::log().info("RewardedAdFailedToShow event received with message: " + message);
}

// Closing runs neither the success nor the fail action; it only prepares the next ad.
void MobAdsNetwork::HandleRewardedAdClosed() {
    RemoveRewardedEvents();
    CreateAndLoadRewardedAd();
    platform::log().info("RewardedAdClosed event received");
}

void MobAdsNetwork::RateUs() {
    // Needs PackageName, which Start reports as an error when empty.
    platform::device().openUrl(platform::storePageUrl(PackageName));
}
