/*
 * Emits particles in bursts and as a stream, moves them under gravity and draws each as a coloured
 * square. Play() resets the timers and emits the burst; simulate() then ages, moves and removes
 * particles before it emits the new ones due. Stopping ends emission alone, so simulate() has to
 * go on running for the remaining particles to die out.
 */
#include "platform/render/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>

#include "platform/Engine.hpp"

namespace platform {

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    // Seeded at the first play, so an effect set up in code after it woke keeps its seed.
    if (!seeded_) {
        random_.reseed(seed != 0 ? std::uint64_t(seed) : Engine::current().random().next());
        seeded_ = true;
    }
    playing_ = true;
    // Particles still alive are kept, so they and the new burst share the `maxParticles` limit.
    elapsed_ = 0;
    owed_ = 0;
    emit(burstCount);
}

void ParticleSystem::Stop() {
    playing_ = false;
}

// Particles beyond the limit are dropped, not owed for later. A count of zero or less emits
// nothing.
void ParticleSystem::emit(int count) {
    const Vec3 origin = transform().position();
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
        // The cone is centred on `direction`: 90 with a spread of 60 gives angles from 60 to 120
        // degrees.
        const float angle = (direction + random_.range(-spread / 2, spread / 2)) * degToRad;
        const float speed = random_.range(startSpeedMin, startSpeedMax);
        // The lower bound on the lifetime keeps draw() from dividing an age by zero.
        particles_.push_back({{origin.x, origin.y},
                              {std::cos(angle) * speed, std::sin(angle) * speed},
                              0,
                              std::max(startLifetime, 1e-3f)});
    }
}

void ParticleSystem::Update() {
    simulate(time().deltaTime());
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity changes first, so this step's movement already includes its gravity.
        p.velocity = p.velocity + gravity * dt;
        p.position = p.position + p.velocity * dt;
    }
    // Dead particles go before emission, so their places are free for this step's new ones.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (!playing_) return;
    elapsed_ += dt;
    owed_ += rateOverTime * dt;
    // Whole particles are emitted and the fraction carried over: 30 a second over 0.05 s owes 1.5,
    // so one now and 0.5 kept.
    const int due = static_cast<int>(owed_);
    owed_ -= float(due);
    emit(due);
    // Tested after emitting, so the step that reaches the duration still gives its full share.
    if (!looping && elapsed_ >= duration) playing_ = false;
}

void ParticleSystem::draw(DrawContext& ctx) {
    if (particles_.empty()) return;
    vertices_.clear();
    for (const Particle& p : particles_) {
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        const Color c = lerp(startColor, endColor, t);
        const float h = lerp(startSize, endSize, t) / 2;
        const Vertex a{{p.position.x - h, p.position.y + h}, c, {0, 0}};
        const Vertex b{{p.position.x + h, p.position.y + h}, c, {1, 0}};
        const Vertex d{{p.position.x + h, p.position.y - h}, c, {1, 1}};
        const Vertex e{{p.position.x - h, p.position.y - h}, c, {0, 1}};
        vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
    }
    ctx.drawTriangles(sprite, vertices_, startSize * ctx.view().pixelsPerUnit);
}

}  // namespace platform
