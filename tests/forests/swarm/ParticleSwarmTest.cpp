#include "core/Random.h"
#include "forests/swarm/ParticleSwarm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using koML::DynamicArray;
using koML::ParticleSwarm;

// Bounds padded to whole blocks, as the tree grower lays them out.
struct tBounds {
    std::vector<float> lower;
    std::vector<float> upper;
    std::uint32_t dimensions;

    tBounds(std::vector<float> l, std::vector<float> u) : lower(std::move(l)), upper(std::move(u)) {
        dimensions = static_cast<std::uint32_t>(lower.size());
        const std::size_t padded = (lower.size() + 3) / 4 * 4;
        lower.resize(padded, 0.0f);
        upper.resize(padded, 0.0f);
    }
    DynamicArray lowerArray() { return DynamicArray(lower.data(), dimensions); }
    DynamicArray upperArray() { return DynamicArray(upper.data(), dimensions); }
};

void expectWithinBounds(const ParticleSwarm& swarm, const tBounds& bounds) {
    for (const koML::tParticle& particle : swarm.particles())
        for (std::uint32_t d = 0; d < bounds.dimensions; ++d) {
            ASSERT_GE(particle.position[d], bounds.lower[d]) << d;
            ASSERT_LE(particle.position[d], bounds.upper[d]) << d;
        }
}

TEST(ParticleSwarm, FindsTheOptimumOfAConcaveFitnessWithinBounds) {
    // Maximum at (1, -2, 3): three dimensions, so the block has a spare lane. (The fixed
    // coefficients explore more than they settle: in five or more dimensions some runs end far off.)
    const std::vector<float> optimum{1.0f, -2.0f, 3.0f};
    tBounds bounds({-5, -5, -5}, {5, 5, 5});
    int calls = 0;
    auto fitness = [&](const DynamicArray& position) {
        ++calls;
        float sum = 0.0f;
        for (std::size_t d = 0; d < optimum.size(); ++d) sum -= (position[d] - optimum[d]) * (position[d] - optimum[d]);
        return sum;
    };
    // A run can freeze a dimension on a bound: once every particle, its best and the global best
    // sit there, nothing pulls and the velocity only shrinks. That befalls about one run in a
    // thousand; a swarm that moved wrongly would miss in most runs.
    int found = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        koML::testing::seedThreadRandom(seed);
        calls = 0;
        ParticleSwarm swarm(32, bounds.lowerArray(), bounds.upperArray(), koML::swarmFitnessOf(fitness), 0.82f, 1.82f,
                            1.82f);
        EXPECT_EQ(calls, 32);
        for (int sweep = 0; sweep < 100; ++sweep) {
            swarm.iterate();
            expectWithinBounds(swarm, bounds);
        }
        EXPECT_EQ(calls, 32 + 3200);
        bool near = swarm.globalBestFitness() > -1e-2f;
        for (std::size_t d = 0; d < optimum.size(); ++d)
            near = near && std::abs(swarm.globalBestPosition()[d] - optimum[d]) <= 0.1f;
        found += near ? 1 : 0;
        // The global best is the best any particle has scored, and it is where it was scored.
        EXPECT_EQ(fitness(swarm.globalBestPosition()), swarm.globalBestFitness());
        for (const koML::tParticle& particle : swarm.particles())
            EXPECT_LE(particle.bestFitness, swarm.globalBestFitness());
    }
    EXPECT_GE(found, 16);
}

TEST(ParticleSwarm, EdgeCases) {
    // No dimensions: nothing moves, but every particle is still evaluated at every step.
    {
        tBounds none({}, {});
        int calls = 0;
        auto fitness = [&](const DynamicArray& position) {
            EXPECT_EQ(position.size(), 0u);
            return static_cast<float>(++calls);
        };
        ParticleSwarm swarm(32, none.lowerArray(), none.upperArray(), koML::swarmFitnessOf(fitness), 0.82f, 1.82f, 1.82f);
        for (int sweep = 0; sweep < 3; ++sweep) swarm.iterate();
        EXPECT_EQ(calls, 32 * 4);
        EXPECT_EQ(swarm.globalBestPosition().size(), 0u);
    }
    // Equal bounds pin a dimension: the position stays at the bound and the velocity at 0.
    // A constant fitness keeps particle 0's initial position as the global best (ties never win).
    {
        tBounds pinned({2.0f, 0.0f}, {2.0f, 1.0f});
        auto constant = [](const DynamicArray&) { return 0.5f; };
        ParticleSwarm swarm(8, pinned.lowerArray(), pinned.upperArray(), koML::swarmFitnessOf(constant), 0.82f, 1.82f,
                            1.82f);
        const float first = swarm.particles()[0].position[1];
        EXPECT_EQ(swarm.globalBestPosition()[1], first);
        for (int sweep = 0; sweep < 20; ++sweep) swarm.iterate();
        for (const koML::tParticle& particle : swarm.particles()) {
            EXPECT_EQ(particle.position[0], 2.0f);
            EXPECT_EQ(particle.velocity[0], 0.0f);
        }
        EXPECT_EQ(swarm.globalBestPosition()[1], first);
        EXPECT_EQ(swarm.globalBestFitness(), 0.5f);
    }
    // The global best starts from the first particle even when its fitness is NaN; a NaN never
    // replaces a best, and the first number replaces a NaN best.
    {
        tBounds box({0.0f}, {1.0f});
        int call = 0;
        auto fitness = [&](const DynamicArray&) {
            const int c = call++;
            if (c == 0 || c % 2 == 1) return std::numeric_limits<float>::quiet_NaN();
            return static_cast<float>(c);
        };
        ParticleSwarm swarm(4, box.lowerArray(), box.upperArray(), koML::swarmFitnessOf(fitness), 0.82f, 1.82f, 1.82f);
        // Calls 0 (NaN), 1 (NaN), 2 (2.0), 3 (NaN).
        EXPECT_EQ(swarm.globalBestFitness(), 2.0f);
        EXPECT_EQ(swarm.globalBestPosition()[0], swarm.particles()[2].position[0]);
        EXPECT_TRUE(std::isnan(swarm.particles()[3].bestFitness));
        swarm.iterate(); // calls 4 .. 7: particle 0 scores 4, particle 2 scores 6
        EXPECT_EQ(swarm.particles()[0].bestFitness, 4.0f);
        EXPECT_TRUE(std::isnan(swarm.particles()[1].bestFitness));
        EXPECT_EQ(swarm.globalBestFitness(), 6.0f);
        EXPECT_EQ(swarm.globalBestPosition()[0], swarm.particles()[2].position[0]);
    }
}

} // namespace
