/*
 * Hand-made SDL events go into a headless backend, and after each engine frame the tests read what
 * Input reports. The main concern is a press and release that both arrive between two frames,
 * which must still be seen once by the game. The last test follows such taps further, to a
 * button's click counter and to the exit pop-up.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/ExitPopUp.hpp"
#include "platform/render/DemoScene.hpp"
#include "platform/render/RenderFixture.hpp"
#include "platform/sdl/SdlBackend.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

SDL_Event sdlInputKey(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// Coordinates are window points with y growing downwards, the opposite of what Input reports.
SDL_Event sdlInputMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, from 0 to 1. The id is the same for down
// and up, so both belong to one touch.
SDL_Event sdlInputFinger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Real SDL events, as a window would deliver them between two frames, into a headless
// backend's engine (the picture is 1280 x 720, so window points are screen pixels, y flipped).
class SdlInput : public EngineTest {
  protected:
    // The engine belongs to the base class and so exists already. The result may be null, which is
    // why each test asserts the backend before sending anything.
    SdlInput() : backend_(headlessBackend(engine_, 1280, 720)) {}
    // Handles the events without running a frame, so a whole list falls between two frames; the
    // caller runs the frame afterwards.
    void send(const std::vector<SDL_Event>& events) {
        for (const SDL_Event& e : events) backend_->handleEvent(e);
    }
    Input& input() { return engine_.input(); }

    std::unique_ptr<SdlBackend> backend_;
};

TEST_F(SdlInput, ABackKeyTappedWithinOneFrameIsHeldAndPressedInThatFrameOnly) {
    ASSERT_TRUE(backend_);
    // The values held and pressed are for the frame right after the events, heldNext for the one
    // following it.
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        bool held, pressed, heldNext;
    };
    // The key counts as held for one frame even when it is already up again. A final down keeps it
    // held afterwards, and a repeat without a first press counts as nothing.
    const Case cases[] = {
        {"Escape down and up",
         {sdlInputKey(SDL_KEYDOWN, SDLK_ESCAPE), sdlInputKey(SDL_KEYUP, SDLK_ESCAPE)},
         true,
         true,
         false},
        {"the device back key down and up",
         {sdlInputKey(SDL_KEYDOWN, SDLK_AC_BACK), sdlInputKey(SDL_KEYUP, SDLK_AC_BACK)},
         true,
         true,
         false},
        {"down, up and down again",
         {sdlInputKey(SDL_KEYDOWN, SDLK_ESCAPE), sdlInputKey(SDL_KEYUP, SDLK_ESCAPE),
          sdlInputKey(SDL_KEYDOWN, SDLK_ESCAPE)},
         true,
         true,
         true},
        {"down and kept down", {sdlInputKey(SDL_KEYDOWN, SDLK_ESCAPE)}, true, true, true},
        {"a key repeat alone", {sdlInputKey(SDL_KEYDOWN, SDLK_ESCAPE, 1)}, false, false, false},
        {"another key",
         {sdlInputKey(SDL_KEYDOWN, SDLK_a), sdlInputKey(SDL_KEYUP, SDLK_a)},
         false,
         false,
         false},
        {"F11, the fullscreen key",
         {sdlInputKey(SDL_KEYDOWN, SDLK_F11), sdlInputKey(SDL_KEYUP, SDLK_F11)},
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        send(c.events);
        frames(1);
        EXPECT_EQ(input().backKeyHeld(), c.held) << c.what;
        EXPECT_EQ(input().backKeyPressed(), c.pressed) << c.what;
        frames(1);
        EXPECT_EQ(input().backKeyHeld(), c.heldNext) << c.what << ", the frame after";
        EXPECT_FALSE(input().backKeyPressed()) << c.what << ": a press counts once";
        // Lets go of the key for the rows that end with it down, so the next row starts clean. In
        // the other rows it is a release without a press, which must change nothing.
        send({sdlInputKey(SDL_KEYUP, SDLK_ESCAPE)});
        frames(1);
        EXPECT_FALSE(input().backKeyHeld()) << c.what;
    }
}

TEST_F(SdlInput, APointerTappedWithinOneFramePressesAndReleasesInThatFrame) {
    ASSERT_TRUE(backend_);
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        Vec2 pressedAt, releasedAt;
    };
    // Window y is turned over against the height of 720: 200 becomes 520. A finger at 0.5, 0.25 is
    // at 640, 180 in the window and so at 640, 540 on the screen.
    const Case cases[] = {
        {"the left mouse button",
         {sdlInputMouse(SDL_MOUSEBUTTONDOWN, 100, 200), sdlInputMouse(SDL_MOUSEBUTTONUP, 110, 200)},
         {100, 520},
         {110, 520}},
        {"a finger",
         {sdlInputFinger(SDL_FINGERDOWN, 0.5f, 0.25f), sdlInputFinger(SDL_FINGERUP, 0.5f, 0.5f)},
         {640, 540},
         {640, 360}},
    };
    for (const Case& c : cases) {
        send(c.events);
        frames(1);
        EXPECT_TRUE(input().pointerPressed()) << c.what;
        EXPECT_TRUE(input().pointerReleased()) << c.what;
        // Unlike the back key, a tapped pointer is not reported as held in its frame; code that
        // looks only at held would miss the tap.
        EXPECT_FALSE(input().pointerHeld()) << c.what;
        // The press point is kept apart from the current position, which has already moved on to
        // where the release happened.
        EXPECT_EQ(input().pressPosition(), c.pressedAt) << c.what;
        EXPECT_EQ(input().pointerPosition(), c.releasedAt) << c.what;
        frames(1);
        EXPECT_FALSE(input().pointerPressed() || input().pointerReleased()) << c.what;
    }
    send({sdlInputMouse(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_RIGHT)});
    frames(1);
    EXPECT_FALSE(input().pointerPressed()) << "only the left button is the pointer";
}

TEST_F(SdlInput, ATapWithinOneFrameReachesTheGame) {
    ASSERT_TRUE(backend_);
    // The button of the demo scene: 300 design pixels below the centre, 200 at 1280 x 720.
    DemoScene demo(world(), *backend_);
    frames(1);
    // The window's centre is 640, 360 and y grows downwards here, so 200 pixels below it is y 560.
    send(
        {sdlInputMouse(SDL_MOUSEBUTTONDOWN, 640, 560), sdlInputMouse(SDL_MOUSEBUTTONUP, 640, 560)});
    frames(2);
    EXPECT_EQ(demo.clicks->count, 1);

    auto& popUp = world().createObject("ExitPopUp").addComponent<ExitPopUp>();
    // Both objects are assigned before the next frame runs.
    popUp.ExitPopBg = &world().createObject("ExitPopBg");
    popUp.blackTexture = &world().createObject("BlackTexture");
    frames(1);
    // Makes sure the pop-up starts hidden, so that only the Escape tap can account for it being
    // shown.
    ASSERT_FALSE(popUp.isShown());
    send({sdlInputKey(SDL_KEYDOWN, SDLK_ESCAPE), sdlInputKey(SDL_KEYUP, SDLK_ESCAPE)});
    frames(1);
    EXPECT_TRUE(popUp.isShown()) << "Escape tapped shorter than a frame opens the exit pop-up";
}

}  // namespace
}  // namespace platform::test
