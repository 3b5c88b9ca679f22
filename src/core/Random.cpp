/*
 * Seeds and draws the program's random numbers. A thread's state is initialised either from the
 * test seam's fixed seed, mixed with a module tag, or from device entropy mixed with the thread
 * id. That seed feeds a four-lane PCG generator and a two-word engine (s0, s1). Alongside sit
 * helpers that map 64-bit values into [0, 1), a reservoir sample of indices, and an even split of
 * n items into batches.
 */
#include "core/Random.h"

#include <bit>
#include <functional>
#include <random>
#include <thread>

namespace koML {

std::uint64_t splitMix64(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::uint64_t randomSeed() {
    std::random_device device("default");
    // Each device() draw is an unsigned int, so each is masked to 32 bits and the two are joined
    // into one 64-bit seed.
    const std::uint64_t low = device();
    const std::uint64_t high = device();
    return (low & 0xffffffffull) | ((high & 0xffffffffull) << 32);
}

void Pcg32x4::seed(const std::array<std::uint64_t, 4>& seeds, const std::array<std::uint64_t, 4>& streams) {
    for (std::size_t i = 0; i < 4; ++i) {
        // Shifting left and setting the low bit makes every increment odd, as the PCG step
        // requires.
        increment[i] = (streams[i] << 1) | 1u;
        state[i] = increment[i] + (seeds[i] + increment[i]) * 6364136223846793005ull;
    }
}

float unitFloat(std::uint64_t x) {
    const float u = static_cast<float>(x) * 0x1p-64f;
    // The largest values of x round up to 2^64 in the float conversion, which would give 1.0, so
    // the result is clamped to the largest float below 1.
    return u >= 1.0f ? 0.99999994f : u;
}

double unitDouble(std::uint64_t x) {
    const double u = static_cast<double>(x) * 0x1p-64;
    // The same clamp in double precision keeps the result strictly below 1.
    return u >= 1.0 ? 0.9999999999999999 : u;
}

namespace detail {

void initThreadRandom(tThreadRandom& state, std::uint64_t moduleTag) {
    state.initialised = true;
    // The seam's epoch is recorded so this state can be compared with it later; seedThreadRandom
    // increments that epoch.
    state.epoch = randomSeam.epoch;
    std::uint64_t g;
    std::uint64_t pcgSeed;
    if (randomSeam.seeded) {
        // Repeatable streams for tests: the seam's seed, kept apart per module.
        g = splitMix64(randomSeam.seed ^ splitMix64(moduleTag));
        pcgSeed = splitMix64(g ^ 0x70618c175f561b1full);
    } else {
        const std::uint64_t h = std::hash<std::thread::id>{}(std::this_thread::get_id());
        pcgSeed = (h + 0x70618c175f561b1full) ^ 0x853c49e6748fea9bull;
        const std::uint64_t s = randomSeed();
        g = s ^ (h + 0x9e3779b9ull + (s << 6) + (s >> 2));
    }
    std::array<std::uint64_t, 4> seeds;
    std::array<std::uint64_t, 4> streams;
    // All four lanes share one seed but take consecutive stream numbers, so their sequences
    // differ.
    for (std::size_t i = 0; i < 4; ++i) {
        seeds[i] = pcgSeed;
        streams[i] = 0xda3e39cb94b95bdbull + i;
    }
    state.pcg.seed(seeds, streams);
    state.engine.s0 = splitMix64(g + 0x9e3779b97f4a7c15ull);
    state.engine.s1 = splitMix64(g + 0x3c6ef372fe94f82aull);
    state.uniform = tUniformFloat{0.0f, 1.0f};
}

} // namespace detail

namespace testing {
void seedThreadRandom(std::uint64_t seed) {
    detail::randomSeam.seed = seed;
    detail::randomSeam.seeded = true;
    ++detail::randomSeam.epoch;
}
} // namespace testing

std::vector<std::size_t> ReservoirSampler::sample(std::uint64_t k, std::uint64_t n) const {
    const std::uint64_t m = k < n ? k : n;
    std::vector<std::size_t> result;
    result.reserve(m);
    for (std::uint64_t i = 0; i < m; ++i) result.push_back(i);
    // When k is at least n, every index from 0 to n-1 is taken and no random draw is made.
    if (m == n) return result;
    Xoroshiro128Plus& engine = randomEngine();
    for (std::uint64_t i = m; i < n; ++i) {
        // The reservoir step: index i replaces slot j only when the draw lands among the first m
        // positions.
        const std::uint64_t j = uniformInt(engine, 0, i);
        if (j < m) result[j] = i;
    }
    return result;
}

std::vector<tBatch> splitIntoBatches(std::uint64_t n, std::uint64_t a) {
    std::vector<tBatch> batches;
    // Asking for no batches yields an empty list, and the division below is never reached with
    // zero.
    if (a == 0) return batches;
    batches.reserve(a);
    const std::uint64_t q = n / a;
    const std::uint64_t r = n % a;
    std::uint64_t offset = 0;
    for (std::uint64_t i = 0; i < a; ++i) {
        // The first r batches take one extra item. For n 10 and a 3, q is 3 and r is 1, giving
        // batches (0, 4), (4, 3) and (7, 3). With n below a, the trailing batches have size 0.
        const std::uint64_t size = q + (i < r ? 1 : 0);
        batches.emplace_back(offset, size);
        offset += size;
    }
    return batches;
}

} // namespace koML
