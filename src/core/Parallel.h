#pragma once

#include "core/ArenaPool.h"
#include "core/Startup.h"

#include <tbb/blocked_range.h>
#include <tbb/concurrent_vector.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#if defined(__SANITIZE_THREAD__)
#define TOVAN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TOVAN_THREAD_SANITIZER 1
#endif
#endif
#ifndef TOVAN_THREAD_SANITIZER
#define TOVAN_THREAD_SANITIZER 0
#endif
#if TOVAN_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Basics {

// Wraps a caller's one-argument lambda for Batch and Repeat. Calling it calls the lambda and
// yields its result, or true when the lambda returns nothing.
template <class L>
class Lambda {
public:
    explicit Lambda(L lambda) : lambda(std::move(lambda)) {}

    template <class A>
    decltype(auto) operator()(A&& argument) {
        if constexpr (std::is_void_v<std::invoke_result_t<L&, A&&>>) {
            lambda(std::forward<A>(argument));
            return true;
        } else {
            return lambda(std::forward<A>(argument));
        }
    }

private:
    L lambda;
};

template <class L>
Lambda<L> makeLambda(L lambda) { return Lambda<L>(std::move(lambda)); }

namespace detail {
// ThreadSanitizer builds: the ordering that oneTBB gives a parallel loop, declared to the sanitizer.
// oneTBB hands each range (a copy of this body) from the thread that made it to the thread that
// runs it, and lets the caller go on once every range is done; its library is not built for the
// sanitizer, which would take these hand-offs for races. Each copy of the body is handed on at its
// own address (tHandOff); each range releases the loop's join token, which the caller acquires
// after the loop. The ranges stay unordered among themselves, so the sanitizer still checks them
// against each other. No effect in other builds.
#if TOVAN_THREAD_SANITIZER
inline void declareRelease(const void* token) { __tsan_release(const_cast<void*>(token)); }
inline void declareAcquire(const void* token) { __tsan_acquire(const_cast<void*>(token)); }

// oneTBB keeps a loop's completion counters in frames of its own beneath the caller's; the worker
// that ends the last range counts them down, and the caller's wait for them happens inside the
// library. The sanitizer misses that hand-off and would take the caller's next use of that stack
// for a race with the worker. After a loop, the caller acquires whatever any thread released at a
// word of the stack region beneath its frame (the region is generous: the library's frames take a
// few kilobytes).
inline void declareStackJoin(const void* top) {
    constexpr std::uintptr_t region = 64 * 1024;
    constexpr std::uintptr_t word = 4;
    const std::uintptr_t high = reinterpret_cast<std::uintptr_t>(top) & ~(word - 1);
    for (std::uintptr_t address = high - region; address < high; address += word)
        __tsan_acquire(reinterpret_cast<void*>(address));
}
#else
inline void declareRelease(const void*) {}
inline void declareAcquire(const void*) {}
inline void declareStackJoin(const void*) {}
#endif

// The hand-offs of one copy of a body, at the copy's address: the thread that makes a copy takes
// the address over first (oneTBB reuses the memory of finished tasks) and then publishes the copy;
// the thread that runs or copies it receives it before reading; the thread that destroys it gives
// the address back.
class tHandOff {
protected:
    tHandOff() { declareAcquire(this); }
    tHandOff(const tHandOff& other) {
        declareAcquire(&other);
        declareAcquire(this);
    }
    ~tHandOff() { declareRelease(this); }
    tHandOff& operator=(const tHandOff&) = delete;

    void publish() const { declareRelease(this); }
    void receive() const { declareAcquire(this); }
};

// The body oneTBB copies into its tasks: runs body(i) for every index of a range.
template <class Body>
class tRangeBody : private tHandOff {
public:
    tRangeBody(Body& body, const char& joinToken) : body(body), joinToken(joinToken) { publish(); }
    tRangeBody(const tRangeBody& other) : tHandOff(other), body(other.body), joinToken(other.joinToken) { publish(); }
    tRangeBody& operator=(const tRangeBody&) = delete;

    void operator()(const tbb::blocked_range<std::size_t>& range) const {
        receive();
        struct tLeave {
            const char& token;
            ~tLeave() { declareRelease(&token); }
        } leave{joinToken};
        for (std::size_t i = range.begin(); i != range.end(); ++i) body(i);
    }

private:
    Body& body;
    const char& joinToken;
};

// Runs body(i) for i in [0, n) in a task arena of its own for the loop's duration (lent from the
// pool of idle arenas) of concurrency N, or of one thread per core where the process may use fewer
// (one slot reserved for the calling thread, which takes part), grain 1, automatic partitioner.
// Exceptions thrown by the body reach the caller after the running items end.
template <unsigned N, class Body>
void parallelIndices(std::size_t n, Body&& body) {
    static_assert(N >= 1, "concurrency must be at least 1");
    if (n == 0) return;
    const char joinToken = 0;
    struct tJoin {
        const char& token;
        ~tJoin() { // also when a range's exception comes through
            declareAcquire(&token);
            declareStackJoin(&token);
        }
    } join{joinToken};
    const tRangeBody<std::remove_reference_t<Body>> rangeBody(body, joinToken);
    tLentArena arena(arenaConcurrency(N));
    arena.arena().execute([&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 1), rangeBody, tbb::auto_partitioner());
    });
}
} // namespace detail

// Parallel for-each over a vector: exec(items) returns one result per item, result i from item i
// (moved out of the vector into the call). F is a reference to a Lambda, or a function object held
// by value. With N = 1 every item runs on the calling thread, in order. Results are written to
// separate elements; bool results (and void callables, which yield true) are gathered in a byte
// per item and packed into the returned std::vector<bool> after the loop, never by several threads.
template <unsigned N, class F>
class Batch {
public:
    explicit Batch(F f) : f(std::forward<F>(f)) {}

    template <class Item>
    auto exec(std::vector<Item> items) {
        using R = std::decay_t<decltype(f(std::move(items[0])))>;
        const std::size_t n = items.size();
        if constexpr (std::is_same_v<R, bool>) {
            std::unique_ptr<char[]> flags(new char[n == 0 ? 1 : n]());
            detail::parallelIndices<N>(n, [&](std::size_t i) { flags[i] = f(std::move(items[i])) ? 1 : 0; });
            std::vector<bool> result(n);
            for (std::size_t i = 0; i < n; ++i) result[i] = flags[i] != 0;
            return result;
        } else {
            std::vector<R> result(n);
            detail::parallelIndices<N>(n, [&](std::size_t i) { result[i] = f(std::move(items[i])); });
            return result;
        }
    }

private:
    F f;
};

// Runs a callable `count` times in parallel on the same argument (by reference). The results come
// back in the order in which the runs finished, not in run order. F is a reference to a Lambda.
template <unsigned N, class F>
class Repeat {
public:
    Repeat(F f, std::uint64_t count) : f(std::forward<F>(f)), count(count) {}

    template <class A>
    auto exec(A& argument) {
        using R = std::decay_t<decltype(f(argument))>;
        tbb::concurrent_vector<R> finished;
        detail::parallelIndices<N>(static_cast<std::size_t>(count),
                                   [&](std::size_t) { finished.push_back(f(argument)); });
        std::vector<R> result;
        result.reserve(finished.size());
        for (auto& r : finished) result.push_back(std::move(r));
        return result;
    }

private:
    F f;
    std::uint64_t count;
};

} // namespace Basics
