#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace koML {

// 64-bit random engine with two state words; outputs cover 0 to 2^64 - 1. A uniform random bit
// generator, so it also drives std::shuffle.
struct Xoroshiro128Plus {
    using result_type = std::uint64_t;
    std::uint64_t s0 = 0;
    std::uint64_t s1 = 0;

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }
    constexpr result_type operator()() {
        const std::uint64_t result = s0 + s1;
        const std::uint64_t t = s0 ^ s1;
        s0 = ((s0 << 55) | (s0 >> 9)) ^ t ^ (t << 14);
        s1 = (t << 36) | (t >> 28);
        return result;
    }
};

// Four PCG32 generators stepped together (the particle-swarm trees draw four floats at a time).
struct Pcg32x4 {
    std::array<std::uint64_t, 4> state{};
    std::array<std::uint64_t, 4> increment{};

    void seed(const std::array<std::uint64_t, 4>& seeds, const std::array<std::uint64_t, 4>& streams);
    // Advances all four generators once: four floats in [0, 1 - 2^-23], lane i from generator i
    // (the top 23 bits of its PCG32 XSH-RR output as a float in [1, 2), minus 1). Callers draw
    // from a thread's own state (tThreadRandom::pcg), seeded by threadRandom().
    // Inline: the swarm draws twice for every four coordinates of every move.
    std::array<float, 4> nextUniform4() {
        std::array<float, 4> result;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::uint64_t old = state[i];
            state[i] = old * 6364136223846793005ull + increment[i];
            const auto x = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
            const auto rot = static_cast<int>(old >> 59);
            const std::uint32_t out = std::rotr(x, rot);
            result[i] = std::bit_cast<float>((out >> 9) | 0x3f800000u) - 1.0f;
        }
        return result;
    }
};

// A float in [0, 1) from one 64-bit draw x: x as float (nearest) * 2^-64, or 0.99999994 when the
// rounding reached 2^64.
float unitFloat(std::uint64_t x);
// The same in double precision (0.9999999999999999 instead of 1).
double unitDouble(std::uint64_t x);
// unitFloat / unitDouble of one engine output.
inline float uniformFloat(Xoroshiro128Plus& engine) { return unitFloat(engine()); }
inline double uniformDouble(Xoroshiro128Plus& engine) { return unitDouble(engine()); }
// An unbiased uniform integer in [lo, hi] (lo <= hi), by multiply-shift with rejection. Inline: the
// row samplers draw one per row of a node.
inline std::uint64_t uniformInt(Xoroshiro128Plus& engine, std::uint64_t lo, std::uint64_t hi) {
    const std::uint64_t range = hi - lo + 1;
    if (range == 0) return lo + engine();
    unsigned __int128 m = static_cast<unsigned __int128>(engine()) * range;
    if (static_cast<std::uint64_t>(m) < range) {
        const std::uint64_t threshold = (0 - range) % range;
        while (static_cast<std::uint64_t>(m) < threshold) m = static_cast<unsigned __int128>(engine()) * range;
    }
    return lo + static_cast<std::uint64_t>(m >> 64);
}

// The uniform float distribution of a thread's state, bounds set when the state is seeded.
struct tUniformFloat {
    float a = 0.0f;
    float b = 0.0f;
    float operator()(Xoroshiro128Plus& engine) const { return a + (b - a) * uniformFloat(engine); }
};

// The random state of one thread in one source module. Zero when the thread first touches it and
// seeded by its first draw. `epoch` belongs to the test seam (testing::seedThreadRandom).
struct tThreadRandom {
    bool initialised = false;
    Xoroshiro128Plus engine;
    tUniformFloat uniform;
    Pcg32x4 pcg;
    std::uint64_t epoch = 0;
};

// A 64-bit seed from the operating system's random device: two 32-bit draws, low half first.
std::uint64_t randomSeed();
// SplitMix64's output function.
std::uint64_t splitMix64(std::uint64_t z);

// Picks k distinct indices out of n with the calling thread's random state of core's sampling
// module; stateless, held by value by every tree grower.
struct ReservoirSampler {
    // min(k, n) distinct indices in [0, n), not sorted: 0 .. m-1 at first, then for i = m .. n-1 a
    // uniform j in [0, i] replaces entry j when j < m. With k >= n: 0 .. n-1 and no draw.
    std::vector<std::size_t> sample(std::uint64_t k, std::uint64_t n) const;
};

// (offset, size) of contiguous batches.
using tBatch = std::pair<std::uint64_t, std::uint64_t>;
// n items cut into a >= 1 contiguous batches in order; the first n mod a batches hold one more.
std::vector<tBatch> splitIntoBatches(std::uint64_t n, std::uint64_t a);

namespace testing {
// Test seam (never reachable from the command line or settings): makes every random state of the
// calling thread, in every module, reseed on its next draw from `seed` (mixed with a per-module
// constant so that modules stay independent). A run at concurrency 1 then repeats exactly.
void seedThreadRandom(std::uint64_t seed);
} // namespace testing

namespace detail {
// Per-thread generation of the test seam; a module state whose epoch differs reseeds itself.
struct tRandomSeam {
    std::uint64_t epoch = 1;
    std::uint64_t seed = 0;
    bool seeded = false;
};
inline thread_local constinit tRandomSeam randomSeam{};

// Seeds a module's state: from the random device and the thread id normally, from the seam's seed
// and the module tag after testing::seedThreadRandom.
void initThreadRandom(tThreadRandom& state, std::uint64_t moduleTag);

constexpr std::uint64_t moduleHash(const char* text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (; *text; ++text) h = (h ^ static_cast<unsigned char>(*text)) * 0x100000001b3ull;
    return h;
}
} // namespace detail

// Everything below has internal linkage: each source file (module) that includes this header has
// its own per-thread state, so draws in one module never advance another's engine. Call these
// from .cpp files (or templates instantiated in exactly one .cpp file).
namespace {

// The calling thread's state of this module, seeded on first use.
inline tThreadRandom& threadRandom() {
    static thread_local constinit tThreadRandom state{};
    if (state.epoch != detail::randomSeam.epoch) [[unlikely]]
        detail::initThreadRandom(state, detail::moduleHash(__BASE_FILE__));
    return state;
}

// Seeds the calling thread's state of this module if it is not seeded yet.
inline void initThreadRandom() { (void)threadRandom(); }

// One uniform float in [0, 1) from this module's thread state.
inline float randomFloat() {
    tThreadRandom& r = threadRandom();
    return r.uniform(r.engine);
}
// One uniform double in [0, 1).
inline double randomDouble() { return uniformDouble(threadRandom().engine); }
// One uniform integer in [lo, hi].
inline std::uint64_t randomInt(std::uint64_t lo, std::uint64_t hi) { return uniformInt(threadRandom().engine, lo, hi); }
// The engine itself (for std::shuffle and bounded draws).
inline Xoroshiro128Plus& randomEngine() { return threadRandom().engine; }

} // namespace

} // namespace koML
