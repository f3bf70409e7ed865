#pragma once

namespace platform {

// Paces windowed frames where nothing else does (SDL's software renderer has no vsync): frames
// are shown on a steady timeline of `period` seconds. A frame ready late is shown at once and
// keeps its slot on the timeline, so the next ones make up for it and the rate holds; one a
// whole period or more behind starts the timeline anew instead of rushing frames out back to
// back.
class FramePacer {
  public:
    explicit FramePacer(double period) noexcept : period_(period) {}

    // How long the frame ready at `now` (seconds) waits before it is shown; books its slot.
    [[nodiscard]] double waitBefore(double now) noexcept;
    // The next frame starts on a timeline of its own (after a time away from the window).
    void restart() noexcept { started_ = false; }

  private:
    double period_;
    double next_ = 0;
    bool started_ = false;
};

}  // namespace platform
