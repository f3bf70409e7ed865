#pragma once

#include <vector>

#include "platform/device/Random.hpp"
#include "platform/render/Drawable.hpp"

namespace platform {

// A particle effect: a burst when it starts and/or a continuous stream, each particle flying
// off in a cone, growing or shrinking and changing colour over its life. Particles live in the
// world, so moving the effect does not drag those already out. Runs on game time.
class ParticleSystem : public WorldDrawable {
  public:
    bool playOnAwake = false;
    // Looping effects stream until stopped; others stream for `duration` seconds.
    bool looping = false;
    float duration = 1;
    float rateOverTime = 0;  // particles per second while streaming
    int burstCount = 20;     // particles at each start
    int maxParticles = 200;
    float startLifetime = 1;
    float startSpeedMin = 2, startSpeedMax = 4;  // world units per second
    float direction = 90;                        // degrees, 90 = up
    float spread = 360;                          // width of the cone, degrees
    float startSize = 0.2f, endSize = 0.05f;     // world units
    Color startColor{}, endColor{1, 1, 1, 0};
    Vec2 gravity{0, 0};
    Sprite sprite;  // none: plain squares
    // 0: seeded from the engine's random source when the effect first plays.
    int seed = 0;

    // Starts again from the beginning (a new burst); particles already out live on.
    void Play();
    // Stops emitting; particles already out live their lives.
    void Stop();
    // Emitting: between Play and Stop, or until a non-looping effect's duration is over.
    [[nodiscard]] bool isPlaying() const noexcept { return playing_; }
    [[nodiscard]] std::size_t particleCount() const noexcept { return particles_.size(); }

    void Awake();
    void Update();
    // Advances the effect by `seconds` (Update does this with the frame's game time).
    void simulate(float seconds);
    void draw(DrawContext& ctx) override;

    template <class S>
    static void describe(S& s) {
        s.field("playOnAwake", &ParticleSystem::playOnAwake);
        s.field("looping", &ParticleSystem::looping);
        s.field("duration", &ParticleSystem::duration);
        s.field("rateOverTime", &ParticleSystem::rateOverTime);
        s.field("burstCount", &ParticleSystem::burstCount);
        s.field("maxParticles", &ParticleSystem::maxParticles);
        s.field("startLifetime", &ParticleSystem::startLifetime);
        s.field("startSpeedMin", &ParticleSystem::startSpeedMin);
        s.field("startSpeedMax", &ParticleSystem::startSpeedMax);
        s.field("direction", &ParticleSystem::direction);
        s.field("spread", &ParticleSystem::spread);
        s.field("startSize", &ParticleSystem::startSize);
        s.field("endSize", &ParticleSystem::endSize);
        s.field("startColor", &ParticleSystem::startColor);
        s.field("endColor", &ParticleSystem::endColor);
        s.field("gravity", &ParticleSystem::gravity);
        s.field("sprite", &ParticleSystem::sprite);
        s.field("seed", &ParticleSystem::seed);
        describeSorting(s);
        s.op("Play", &ParticleSystem::Play);
        s.op("Stop", &ParticleSystem::Stop);
    }

  private:
    struct Particle {
        Vec2 position, velocity;
        float age, life;
    };
    void emit(int count);

    std::vector<Particle> particles_;
    std::vector<Vertex> vertices_;
    Random random_{1};
    bool seeded_ = false;
    bool playing_ = false;
    float elapsed_ = 0;
    float owed_ = 0;  // fractional particles carried to the next frame
};

}  // namespace platform
