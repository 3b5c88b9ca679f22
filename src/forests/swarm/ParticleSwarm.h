#pragma once

#include "core/Random.h"
#include "forests/swarm/DynamicArray.h"

#include <cstddef>
#include <vector>

namespace koML {

// What the swarm maximises: a function of a particle's position (larger is better), with the
// context it reads. The swarm calls it once per particle when the particle is made and once after
// every move.
struct tSwarmFitness {
    float (*evaluate)(void* context, const DynamicArray& position) = nullptr;
    void* context = nullptr;

    float operator()(const DynamicArray& position) const { return evaluate(context, position); }
};

// A swarm fitness calling `f(position)` on an object the caller keeps alive while the swarm lives.
template <class F>
tSwarmFitness swarmFitnessOf(F& f) {
    return {[](void* context, const DynamicArray& position) -> float { return (*static_cast<F*>(context))(position); },
            &f};
}

// One particle: its position, velocity and best position (D floats each) and its best fitness.
struct tParticle {
    DynamicArray position;
    DynamicArray velocity;
    DynamicArray bestPosition;
    float bestFitness = 0.0f;

    // One block of four dimensions, lane by lane in single precision, with u and u' fresh draws:
    // position = u (U - L) + L, best position = position, velocity = u' ((U - L) + (U - L)) + (L - U).
    static void initBlock(Pcg32x4& random, float* position, float* velocity, float* bestPosition, const float* lower,
                          const float* upper);
    // One move of a block of four dimensions, lane by lane in single precision, with r1 and r2
    // fresh draws: v = v w; v = (r1 (p - x)) c1 + v; v = (r2 (g - x)) c2 + v; x = max(L, min(U, x + v)).
    // The velocity is never clamped; the position always ends within [L, U] where L <= U (a NaN
    // step ends at U), at L where L > U.
    static void moveBlock(Pcg32x4& random, float w, float c1, float c2, float* position, float* velocity,
                          const float* bestPosition, const float* lower, const float* upper, const float* globalBest);
};

// A particle-swarm optimiser over D float dimensions, D the size of the lower-bound array, each
// dimension within its own [lower, upper]. Draws four floats at a time from the constructing
// thread's Pcg32x4 of this module; a swarm is used by that one thread only.
//
// Bests: a fitness replaces a best when it is strictly greater, so the earliest particle to reach
// a value keeps it, and a NaN fitness never replaces a best. The global best starts as the first
// particle's position and fitness (not from unset memory); a best that is NaN is replaced by the
// first number that comes.
class ParticleSwarm {
public:
    // Takes the bound arrays over (the caller's are left empty; mapped arrays stay mapped and their
    // memory must outlive the swarm) and makes and evaluates `particleCount` particles at random
    // positions within the bounds. The bounds must have equal sizes (std::invalid_argument).
    ParticleSwarm(std::size_t particleCount, DynamicArray&& lower, DynamicArray&& upper, tSwarmFitness fitness,
                  float inertia, float c1, float c2);

    // One sweep: each particle in turn moves (pulled by the global best as it is at that moment)
    // and is evaluated; its best and the global best follow improvements.
    void iterate();

    const DynamicArray& globalBestPosition() const { return globalBest; }
    float globalBestFitness() const { return globalBestValue; }
    const std::vector<tParticle>& particles() const { return swarm; }

private:
    // Takes the fitness f of `particle`'s current position as the global best when it is better.
    void offerGlobalBest(const tParticle& particle, float f);

    std::vector<tParticle> swarm;
    DynamicArray lower;
    DynamicArray upper;
    DynamicArray globalBest;
    float globalBestValue = 0.0f;
    float inertia;
    float c1;
    float c2;
    tSwarmFitness fitness;
    Pcg32x4& random;
};

} // namespace koML
