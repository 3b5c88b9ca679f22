/*
 * Runs particle-swarm optimisation over block-stored float vectors. The constructor places each
 * particle block by block with initBlock, evaluates it and seeds the global best. iterate moves
 * each particle block by block with moveBlock, re-evaluates it, and updates the personal and
 * global bests through improves. All draws come from one shared Pcg32x4, four floats per draw. The
 * draw order is therefore fixed: two draws per block at construction, then two per block for each
 * particle of each sweep.
 */
#include "forests/swarm/ParticleSwarm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace koML {

namespace {

constexpr std::size_t lanes = DynamicArray::lanes;

// True when f should replace `best`: strictly greater, or a number where the best is NaN.
bool improves(float f, float best) { return f > best || (std::isnan(best) && !std::isnan(f)); }

} // namespace

void tParticle::initBlock(Pcg32x4& random, float* position, float* velocity, float* bestPosition, const float* lower,
                          const float* upper) {
    const std::array<float, 4> u = random.nextUniform4();
    for (std::size_t i = 0; i < lanes; ++i) {
        // A draw u maps linearly into the bounds: u = 0.25, L = 0, U = 8 gives position 2.
        position[i] = u[i] * (upper[i] - lower[i]) + lower[i];
        bestPosition[i] = position[i];
    }
    const std::array<float, 4> v = random.nextUniform4();
    for (std::size_t i = 0; i < lanes; ++i) {
        const float range = upper[i] - lower[i];
        // The velocity spans from L - U to U - L: with L = 0, U = 8, u' = 0.25 it is 0.25 × 16 - 8
        // = -4.
        velocity[i] = v[i] * (range + range) + (lower[i] - upper[i]);
    }
}

void tParticle::moveBlock(Pcg32x4& random, float w, float c1, float c2, float* position, float* velocity,
                          const float* bestPosition, const float* lower, const float* upper, const float* globalBest) {
    // Worked on local copies, which alias nothing, so that each step is one four-lane operation.
    std::array<float, lanes> x;
    std::array<float, lanes> v;
    std::copy_n(position, lanes, x.begin());
    std::copy_n(velocity, lanes, v.begin());
    const std::array<float, 4> r1 = random.nextUniform4();
    // Both draws are taken before any lane changes, so each block move consumes exactly two
    // four-lane draws.
    const std::array<float, 4> r2 = random.nextUniform4();
    for (std::size_t i = 0; i < lanes; ++i) v[i] = v[i] * w;
    for (std::size_t i = 0; i < lanes; ++i) v[i] = (r1[i] * (bestPosition[i] - x[i])) * c1 + v[i];
    for (std::size_t i = 0; i < lanes; ++i) v[i] = (r2[i] * (globalBest[i] - x[i])) * c2 + v[i];
    for (std::size_t i = 0; i < lanes; ++i) {
        // The upper bound first: a NaN step or a lane whose L exceeds its U ends at a bound.
        const float moved = x[i] + v[i];
        // With moved NaN, the comparison fails and gives U. With L = 5, U = 3, the result is at
        // most 3, and 3 > 5 fails, so x becomes 5.
        const float below = moved < upper[i] ? moved : upper[i];
        x[i] = below > lower[i] ? below : lower[i];
    }
    std::copy_n(x.begin(), lanes, position);
    std::copy_n(v.begin(), lanes, velocity);
}

ParticleSwarm::ParticleSwarm(std::size_t particleCount, DynamicArray&& lowerBounds, DynamicArray&& upperBounds,
                             tSwarmFitness fitness, float inertia, float c1, float c2)
    : lower(std::move(lowerBounds)), upper(std::move(upperBounds)), inertia(inertia), c1(c1), c2(c2),
      fitness(fitness), random(threadRandom().pcg) {
    // The check follows the moves into the members, so the caller's arrays are already emptied
    // when this throws.
    if (lower.size() != upper.size()) throw std::invalid_argument("ParticleSwarm: bounds of different sizes");
    const std::uint32_t dimensions = lower.size();
    // Upper has the same size, so it has the same block count. Mapped bounds must hold blocks × 4
    // floats.
    const std::uint32_t blocks = lower.blockCount();
    globalBest.resize(dimensions);
    swarm.reserve(particleCount);
    for (std::size_t p = 0; p < particleCount; ++p) {
        tParticle particle;
        // Each particle array grows from size 0, so resize does not broadcast and the zero-filled
        // storage is kept.
        particle.position.resize(dimensions);
        particle.velocity.resize(dimensions);
        particle.bestPosition.resize(dimensions);
        for (std::uint32_t b = 0; b < blocks; ++b) {
            const std::size_t at = std::size_t{b} * lanes;
            tParticle::initBlock(random, particle.position.data() + at, particle.velocity.data() + at,
                                 particle.bestPosition.data() + at, lower.data() + at, upper.data() + at);
        }
        const float f = this->fitness(particle.position);
        // The first particle seeds the global best unconditionally, so a NaN first fitness stands
        // until a number arrives.
        if (p == 0) {
            globalBest = particle.position;
            globalBestValue = f;
        } else {
            offerGlobalBest(particle, f);
        }
        // The personal best starts at the initial fitness, NaN included, matching bestPosition =
        // position from initBlock.
        particle.bestFitness = f;
        swarm.push_back(std::move(particle));
    }
}

void ParticleSwarm::offerGlobalBest(const tParticle& particle, float f) {
    if (!improves(f, globalBestValue)) return;
    // A same-size copy: resize does nothing, and position's blocks are copied into the existing
    // storage.
    globalBest = particle.position;
    globalBestValue = f;
}

void ParticleSwarm::iterate() {
    const std::uint32_t blocks = lower.blockCount();
    for (tParticle& particle : swarm) {
        for (std::uint32_t b = 0; b < blocks; ++b) {
            const std::size_t at = std::size_t{b} * lanes;
            // The global best is read per block at move time, so later particles in a sweep feel
            // improvements made by earlier ones.
            tParticle::moveBlock(random, inertia, c1, c2, particle.position.data() + at, particle.velocity.data() + at,
                                 particle.bestPosition.data() + at, lower.data() + at, upper.data() + at,
                                 globalBest.data() + at);
        }
        const float f = fitness(particle.position);
        // Nothing is lost by skipping the global offer here: the global best is a number whenever
        // any personal best is, and it is at least every personal best. So an f that fails its own
        // best cannot beat it.
        if (!improves(f, particle.bestFitness)) continue;
        particle.bestPosition = particle.position;
        particle.bestFitness = f;
        offerGlobalBest(particle, f);
    }
}

} // namespace koML
