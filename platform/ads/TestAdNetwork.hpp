#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/AdBehaviour.hpp"
#include "platform/ads/AdNetwork.hpp"
#include "platform/render/Screen.hpp"

namespace platform {

class Engine;

// The ad network's published test ad units: the defaults of the game's unit settings.
namespace testAdUnits {
inline constexpr char banner[] = "ca-app-pub-3940256099942544/6300978111";
inline constexpr char interstitial[] = "ca-app-pub-3940256099942544/1033173712";
inline constexpr char rewarded[] = "ca-app-pub-3940256099942544/5224354917";
}  // namespace testAdUnits

enum class AdFormat { Banner, Interstitial, Rewarded };

// A full-screen ad on screen, in screen pixels (origin bottom-left).
struct AdOverlayView {
    AdFormat format = AdFormat::Interstitial;
    ScreenRect area;            // the whole screen
    std::string title;          // "Test interstitial ad", "Test rewarded ad"
    std::string countdownText;  // rewarded only: "Reward in 5 s" ... "Reward earned"
    ScreenRect closeButton;     // top right
};

// What the renderer draws for the ads this frame, after everything else.
struct AdScreen {
    std::optional<ScreenRect> banner;  // a loaded banner that is not hidden: a strip at the top
    std::optional<AdOverlayView> overlay;
};

// Delays of the test network, in seconds of engine real time.
struct TestAdTiming {
    double initialize = 0.25;
    double load = 0.5;
    double rewardCountdown = 5;  // a rewarded ad on screen pays out after this long
};

// The built-in test network, which behaves like a real SDK:
// - Completions and events are delivered on its own worker thread, after delays measured in
//   engine real time: initialisation 0.25 s, a load 0.5 s, opening/closed/reward at once. The
//   main thread publishes the real time at the render stage of every frame and waits until the
//   worker has delivered everything due by then, so a headless run sees every event in the same
//   frame every time, and the game handles it at the start of the next frame.
// - Interstitial and rewarded ads show as full-screen overlays that take all input until they
//   are closed (the close button, or closeShownAd / rewardShownAd for scripts). A rewarded ad
//   pays out after 5 s of real time on screen (also while the time scale is 0); closed earlier,
//   it pays nothing. An ad shows once: afterwards it is no longer loaded.
// - With FailShow, a rewarded show raises failed-to-show and an interstitial show shows
//   nothing; either ad is used up.
// Drawing is left to the renderer, which reads screen() each frame. Main thread only, apart
// from what the worker delivers.
class TestAdNetwork final : public AdNetwork {
  public:
    TestAdNetwork(Engine& engine, AdBehaviour behaviour = AdBehaviour::Fill,
                  TestAdTiming timing = {});
    ~TestAdNetwork() override;

    // Applies to loads and shows asked for from now on.
    void setBehaviour(AdBehaviour behaviour) noexcept;
    [[nodiscard]] AdBehaviour behaviour() const noexcept;

    [[nodiscard]] bool isAdShown() const noexcept;
    // Closes the full-screen ad on screen; false when there is none.
    bool closeShownAd();
    // A rewarded ad on screen pays out (unless it already has) and then closes; any other ad
    // just closes. False when none is on screen.
    bool rewardShownAd();

    [[nodiscard]] AdScreen screen() const;
    [[nodiscard]] bool appPauseOnBackground() const noexcept;

  protected:
    void doInitialize(InitializationCallback onComplete) override;
    void doSetiOSAppPauseOnBackground(bool pause) override;
    std::shared_ptr<BannerView> doCreateBannerView(std::string unitId, AdSize size,
                                                   AdPosition position) override;
    std::shared_ptr<InterstitialAd> doCreateInterstitialAd(std::string unitId) override;
    std::shared_ptr<RewardedAd> doCreateRewardedAd(std::string unitId) override;

  private:
    class Worker;
    template <class Format, class Self>
    class Unit;
    class Banner;
    class Interstitial;
    class Rewarded;
    struct State;

    std::shared_ptr<State> state_;
};

// Installs the test network as the engine's AdNetwork service.
TestAdNetwork& installTestAdNetwork(Engine& engine, AdBehaviour behaviour = AdBehaviour::Fill);
// The engine's ad network when it is the test network (for `--ads` and the script commands).
[[nodiscard]] TestAdNetwork* findTestAdNetwork(Engine& engine) noexcept;

}  // namespace platform
