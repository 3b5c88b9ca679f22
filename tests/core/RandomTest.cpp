/*
 * Tests the random-number helpers and the parallel loops they run under. Engines seeded with fixed
 * states let exact outputs be checked: uniformFloat stays below one even for the all-ones output,
 * uniformInt over the whole range equals the raw output, and the first PCG32 lane matches the
 * reference generator. The seam tests reseed through testing::seedThreadRandom so that two runs
 * repeat exactly. Batch and Repeat are checked for result order and count, for nested and
 * concurrent use, and for carrying an exitProgram raised in a worker back to the caller.
 */
#include "core/Parallel.h"
#include "core/Random.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace {

TEST(Random, UniformFloatStaysBelowOne) {
    koML::Xoroshiro128Plus engine{~0ull, 0}; // first output 2^64 - 1
    // With raw output 2^64 - 1 the result is 0.99999994f, which is 1 - 2^-24, the largest float
    // below one, so this extreme does not reach 1.0f.
    EXPECT_EQ(koML::uniformFloat(engine), 0.99999994f);
    koML::Xoroshiro128Plus doubles{~0ull, 0};
    EXPECT_LT(koML::uniformDouble(doubles), 1.0);
    koML::Xoroshiro128Plus zero{0, 0};
    EXPECT_EQ(koML::uniformFloat(zero), 0.0f);
    for (int i = 0; i < 10000; ++i) {
        const float u = koML::randomFloat();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}

TEST(Random, UniformIntegerRanges) {
    koML::Xoroshiro128Plus a{12345, 678}, b = a;
    EXPECT_EQ(koML::uniformInt(a, 0, ~0ull), b()); // the whole range is the raw output
    koML::Xoroshiro128Plus c{1, 2}, d = c;
    // A one-value range still advances the engine once, as the comparison of c with d after a
    // single call on d shows.
    EXPECT_EQ(koML::uniformInt(c, 7, 7), 7u);
    d();
    EXPECT_EQ(c.s0, d.s0); // one engine step
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 500; ++i) {
        const std::uint64_t v = koML::randomInt(10, 14);
        ASSERT_GE(v, 10u);
        ASSERT_LE(v, 14u);
        seen.insert(v);
    }
    // Five hundred draws over five values should leave every value seen, so a narrowed range would
    // show up here.
    EXPECT_EQ(seen.size(), 5u);
    std::vector<int> shuffled{1, 2, 3, 4, 5};
    // randomEngine serves as a standard uniform random bit generator for std::shuffle, and sorting
    // afterwards shows the shuffle only permuted the items.
    std::shuffle(shuffled.begin(), shuffled.end(), koML::randomEngine());
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(Random, Pcg32LanesMatchThePcg32Generator) {
    // PCG32 seeded with state 42 and stream 54 starts 0xa15c02b7, 0x7b47f409.
    koML::Pcg32x4 pcg;
    // All lanes share state 42 and differ in stream, so lane 0 (stream 54) reproduces the
    // reference sequence and lane 1 must differ from it.
    pcg.seed({42, 42, 42, 42}, {54, 55, 56, 57});
    const auto first = pcg.nextUniform4();
    const auto second = pcg.nextUniform4();
    // Each float keeps the top 23 bits of the 32-bit output, scaled by 2^-23, which gives
    // multiples of 2^-23 in [0, 1).
    EXPECT_EQ(first[0], static_cast<float>(0xa15c02b7u >> 9) * 0x1p-23f);
    EXPECT_EQ(second[0], static_cast<float>(0x7b47f409u >> 9) * 0x1p-23f);
    for (float f : first) {
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
    }
    EXPECT_NE(first[0], first[1]);
}

TEST(ReservoirSampler, DistinctIndicesBelowN) {
    const koML::ReservoirSampler sampler;
    // Asking for none, or drawing from an empty population, gives nothing, while asking for 5 of 3
    // returns every index in order.
    EXPECT_TRUE(sampler.sample(0, 10).empty());
    EXPECT_TRUE(sampler.sample(4, 0).empty());
    EXPECT_EQ(sampler.sample(5, 3), (std::vector<std::size_t>{0, 1, 2}));
    for (int round = 0; round < 200; ++round) {
        // Seven of 50, repeated 200 times, checks the size, that no index repeats, and the upper
        // bound.
        const auto sample = sampler.sample(7, 50);
        ASSERT_EQ(sample.size(), 7u);
        EXPECT_EQ(std::set<std::size_t>(sample.begin(), sample.end()).size(), 7u);
        EXPECT_LT(*std::max_element(sample.begin(), sample.end()), 50u);
    }
}

TEST(SplitIntoBatches, WorkedExamples) {
    using B = std::vector<koML::tBatch>;
    // Each entry is an offset and a size, and the leftover goes to the first batches: 10 items in
    // 3 batches are 4 + 3 + 3.
    EXPECT_EQ(koML::splitIntoBatches(10, 3), (B{{0, 4}, {4, 3}, {7, 3}}));
    EXPECT_EQ(koML::splitIntoBatches(9, 3), (B{{0, 3}, {3, 3}, {6, 3}}));
    // More batches than items leaves trailing empty batches that start at the end, offset 2.
    EXPECT_EQ(koML::splitIntoBatches(2, 4), (B{{0, 1}, {1, 1}, {2, 0}, {2, 0}}));
    // Zero items still give one batch, and that batch is empty.
    EXPECT_EQ(koML::splitIntoBatches(0, 1), (B{{0, 0}}));
}

TEST(RandomSeam, RepeatsEveryModuleAndKeepsModulesApart) {
    const koML::ReservoirSampler sampler; // draws in core's own module
    auto run = [&](std::uint64_t seed, int extraDraws) {
        // Reseeding before each run makes all draws below repeat, so the two runs with seed 99
        // must give equal pairs.
        koML::testing::seedThreadRandom(seed);
        std::vector<double> here;
        for (int i = 0; i < extraDraws; ++i) here.push_back(koML::randomFloat());
        const auto sample = sampler.sample(3, 1000);
        return std::make_pair(here, sample);
    };
    const auto a = run(99, 5);
    const auto b = run(99, 5);
    EXPECT_EQ(a, b);
    // Draws in this module do not move the sampler's stream.
    EXPECT_EQ(run(99, 50).second, a.second);
    // A different seed must change at least one of the two streams.
    EXPECT_NE(run(100, 5), a);
}

TEST(RandomSeam, FreshThreadsGetTheirOwnStreams) {
    std::uint64_t first = 0, second = 0;
    // Each thread draws from its own engine, and equal first values would mean the two threads
    // started from one seed.
    std::thread one([&] { first = koML::randomEngine()(); });
    std::thread two([&] { second = koML::randomEngine()(); });
    one.join();
    two.join();
    EXPECT_NE(first, second);
}

TEST(Parallel, BatchKeepsItemOrder) {
    auto twice = Basics::makeLambda([](int x) { return 2 * x; });
    std::vector<int> items(1000);
    for (int i = 0; i < 1000; ++i) items[i] = i;
    // Results come back in item order, whatever order the workers finish in.
    const auto results = Basics::Batch<16u, decltype(twice)&>(twice).exec(items);
    ASSERT_EQ(results.size(), 1000u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(results[i], 2 * i);
    using TwiceBatch = Basics::Batch<16u, decltype(twice)&>;
    EXPECT_TRUE(TwiceBatch(twice).exec(std::vector<int>{}).empty());

    const auto caller = std::this_thread::get_id();
    auto where = Basics::makeLambda([](int) { return std::this_thread::get_id(); });
    // With 1 as the template argument every item runs on the calling thread.
    for (const auto& id : Basics::Batch<1u, decltype(where)&>(where).exec(items)) EXPECT_EQ(id, caller);

    std::atomic<int> calls{0};
    auto count = Basics::makeLambda([&](int) { ++calls; });
    // For a function returning void, exec yields a vector<bool> that marks each item done.
    const std::vector<bool> done = Basics::Batch<16u, decltype(count)&>(count).exec(items);
    EXPECT_EQ(calls.load(), 1000);
    EXPECT_EQ(std::count(done.begin(), done.end(), true), 1000);

    // A function object held by value.
    struct Square {
        long operator()(int x) const { return static_cast<long>(x) * x; }
    };
    using SquareBatch = Basics::Batch<16u, Square>;
    // The function object is held by value, and exec returns the function's result type, long.
    EXPECT_EQ(SquareBatch(Square{}).exec(std::vector<int>{3, 4}), (std::vector<long>{9, 16}));
}

TEST(Parallel, RepeatRunsCountTimes) {
    std::atomic<int> runs{0};
    // Each call gets the same argument by reference and adds a distinct counter value, so 100
    // distinct results show 100 separate calls.
    auto grow = Basics::makeLambda([&](int& shared) { return shared + runs++; });
    int argument = 1000;
    const auto results = Basics::Repeat<16u, decltype(grow)&>(grow, 100).exec(argument);
    ASSERT_EQ(results.size(), 100u);
    EXPECT_EQ(std::set<int>(results.begin(), results.end()).size(), 100u);
    // A count of zero runs nothing and returns an empty result.
    EXPECT_TRUE((Basics::Repeat<1u, decltype(grow)&>(grow, 0).exec(argument).empty()));
}

// Loops borrow their arenas from a shared pool: loops started at once from several threads, and
// loops nested in a loop's items, must each run exactly their own items.
TEST(Parallel, ConcurrentAndNestedLoopsRunTheirOwnItems) {
    auto inner = Basics::makeLambda([](int x) { return x + 1; });
    // Each outer item runs an inner loop over 8 copies of x, so it returns 8 * (x + 1).
    auto outer = Basics::makeLambda([&](int x) {
        std::vector<int> items(8, x);
        int sum = 0;
        for (int r : Basics::Batch<4u, decltype(inner)&>(inner).exec(items)) sum += r;
        return sum;
    });
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                std::vector<int> items(16);
                for (int i = 0; i < 16; ++i) items[i] = 100 * t + i;
                // For thread t, item i must sum to 8 * (100t + i + 1), so any mismatch means a
                // loop ran another loop's items.
                const auto sums = Basics::Batch<16u, decltype(outer)&>(outer).exec(items);
                for (int i = 0; i < 16; ++i)
                    if (sums[i] != 8 * (100 * t + i + 1)) ++failures[t];
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(Parallel, ExitInAWorkerReachesTheCaller) {
    auto failing = Basics::makeLambda([](int x) {
        if (x == 37) koTerminal::exitProgram("item 37 failed");
        return x;
    });
    std::vector<int> items(100);
    for (int i = 0; i < 100; ++i) items[i] = i;
    using FailingBatch = Basics::Batch<16u, decltype(failing)&>;
    // The exit raised for item 37 on a worker must come out of exec on the calling thread,
    // carrying its message.
    EXPECT_EXIT_MESSAGE(FailingBatch(failing).exec(items), "item 37 failed");
}

} // namespace
