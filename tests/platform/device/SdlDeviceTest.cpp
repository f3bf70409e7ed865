/*
 * Network reachability is tested as a pure function over a hand-built interface list, so the
 * result does not depend on the machine's real network. The other tests use a real SdlDevice: one
 * watches SDL's screen saver state, and one goes through a whole Engine to see that requests reach
 * the trace and the quit flag.
 */
#include "platform/device/SdlDevice.hpp"

#include <SDL.h>
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "platform/Engine.hpp"
#include "support/TestEngine.hpp"

namespace platform {
namespace {

// A hand-made interface list, as getifaddrs would give it.
class Interfaces {
  public:
    // The name is not copied and must outlive the list. A null address leaves ifa_addr null, as
    // for an interface without one.
    Interfaces& add(const char* name, unsigned flags, const char* address) {
        ifaddrs& i = entries_.emplace_back();
        i.ifa_name = const_cast<char*>(name);
        i.ifa_flags = flags;
        if (address) {
            sockaddr_storage& s = addresses_.emplace_back();
            // inet_pton returns 1 only for text of the given family, so "fe80::1" fails here and
            // is taken as IPv6 by the next attempt.
            if (inet_pton(AF_INET, address, &reinterpret_cast<sockaddr_in&>(s).sin_addr) == 1)
                s.ss_family = AF_INET;
            else if (inet_pton(AF_INET6, address, &reinterpret_cast<sockaddr_in6&>(s).sin6_addr) ==
                     1)
                s.ss_family = AF_INET6;
            i.ifa_addr = reinterpret_cast<sockaddr*>(&s);
        }
        // Links are set again from the start on each call; the last entry keeps its null ifa_next
        // and ends the list.
        for (std::size_t k = 0; k + 1 < entries_.size(); ++k)
            entries_[k].ifa_next = &entries_[k + 1];
        return *this;
    }
    [[nodiscard]] const ifaddrs* list() const { return entries_.empty() ? nullptr : &entries_[0]; }

  private:
    std::deque<ifaddrs> entries_;  // stable addresses for the links
    // The entries point into this container, so it must not relocate its elements either. Moving a
    // deque keeps those pointers good, while a copied list would still point into its source,
    // which is why the table below moves.
    std::deque<sockaddr_storage> addresses_;
};

TEST(SdlDeviceReachability, LocalNetworkWhenAnInterfaceOtherThanLoopbackIsUpWithAnAddress) {
    // Both flags together stand for a working link; the row with the cable out has neither.
    constexpr unsigned up = IFF_UP | IFF_RUNNING;
    struct Case {
        const char* what;
        Interfaces interfaces;
        Reachability expected;
    };
    Case cases[] = {
        {"nothing", Interfaces(), Reachability::NotReachable},
        {"loopback only",
         std::move(Interfaces()
                       .add("lo", up | IFF_LOOPBACK, "127.0.0.1")
                       .add("lo", up | IFF_LOOPBACK, "::1")),
         Reachability::NotReachable},
        {"wired, IPv4",
         std::move(Interfaces()
                       .add("lo", up | IFF_LOOPBACK, "127.0.0.1")
                       .add("eth0", up, "192.168.1.20")),
         Reachability::ReachableViaLocalAreaNetwork},
        {"wifi, IPv6 only", std::move(Interfaces().add("wlan0", up, "2001:db8::7")),
         Reachability::ReachableViaLocalAreaNetwork},
        {"cable out: interface down", std::move(Interfaces().add("eth0", 0, "192.168.1.20")),
         Reachability::NotReachable},
        {"up without an address", std::move(Interfaces().add("eth0", up, nullptr)),
         Reachability::NotReachable},
        {"only addresses a machine gives itself",
         std::move(Interfaces().add("eth0", up, "169.254.3.4").add("eth0", up, "fe80::1")),
         Reachability::NotReachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reachabilityOf(c.interfaces.list()), c.expected);
    }
}

class SdlDeviceTest : public ::testing::Test {
  protected:
    // The final 0 keeps a driver already set in the environment. It has to run before SDL's video
    // starts, because the driver is chosen then.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 0); }
};

TEST_F(SdlDeviceTest, NeverSleepKeepsTheScreenOnAndAnyOtherValueHandsItBack) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        // The inner scope destroys the device before the video subsystem is shut down.
        SdlDevice device;
        device.setSleepTimeout(SleepTimeout::NeverSleep);
        EXPECT_FALSE(SDL_IsScreenSaverEnabled());
        device.setSleepTimeout(SleepTimeout::SystemSetting);
        EXPECT_TRUE(SDL_IsScreenSaverEnabled());
        // Switched off again first, otherwise the saver would already be enabled and the 30 would
        // prove nothing.
        device.setSleepTimeout(SleepTimeout::NeverSleep);
        device.setSleepTimeout(30);
        EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(SdlDeviceTest, VibrationWithoutARumbleDeviceIsStillTracedAndQuitReachesTheFrameLoop) {
    test::TempDir dir;
    EngineConfig config = test::quietConfig(dir.path());
    auto backend = std::make_unique<SdlDevice>();
    // Taken before the pointer is moved away: the object stays where it is, so the reference still
    // works while the engine holds the device.
    SdlDevice& sdl = *backend;
    config.device = std::move(backend);
    Engine engine(std::move(config));

    engine.device().vibrate();  // no game pad here: nothing to rumble, nothing breaks
    EXPECT_TRUE(engine.trace().has(0, "vibrate"));
    EXPECT_FALSE(sdl.quitRequested());
    engine.device().quit();
    EXPECT_TRUE(sdl.quitRequested());
    EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
}  // namespace platform
