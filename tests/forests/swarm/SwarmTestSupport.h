#pragma once

// A small mixed learning problem for the particle-swarm grower and forest tests, and walks over
// box trees.

#include "core/Random.h"
#include "forests/swarm/BoxTree.h"
#include "growers/common/Problem.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace swarmTest {

// `rows` rows: x (f32 in [0, 10]) decides the class (x < 3: 0, x < 6: 1, else 2; with two classes
// 1 for 3 <= x < 6, else 0); beside it c (nominal, 4 values), n (i32 in [-5, 5]) and b (bool), which
// carry no signal. Values come from the calling thread's random state of the test module.
struct tMixedProblem {
    greedyTest::tProblem problem;
    std::vector<unsigned char> labels;

    tMixedProblem(std::size_t rows, std::size_t classes = 3) : problem(rows) {
        std::vector<float> x(rows);
        std::vector<unsigned char> c(rows);
        std::vector<int> n(rows);
        std::vector<bool> b(rows);
        for (std::size_t r = 0; r < rows; ++r) {
            x[r] = 10.0f * koML::randomFloat();
            c[r] = static_cast<unsigned char>(koML::randomInt(0, 3));
            n[r] = static_cast<int>(koML::randomInt(0, 10)) - 5;
            b[r] = koML::randomFloat() < 0.5f;
            const auto band = static_cast<std::size_t>(x[r] / 3.0f);
            // Two classes: the middle band against both ends, which no box separates (a box holds x
            // at or above a threshold; c, n and b carry no signal), so one split leaves a child impure.
            labels.push_back(static_cast<unsigned char>(classes == 2 ? band == 1 : std::min(classes - 1, band)));
        }
        problem.input<unsigned char>(greedyTest::nominal<unsigned char>("c", 4), c);
        problem.input<float>(greedyTest::numerical<float>("x", 0.0f, 10.0f), x);
        problem.input<int>(greedyTest::numerical<int>("n", -5, 5), n);
        problem.input<bool>(greedyTest::numerical<bool>("b", false, true), b);
    }

    // The label column over T with `classes` values.
    template <class T>
    void output(std::size_t classes) {
        std::vector<T> typed;
        for (unsigned char label : labels) typed.push_back(static_cast<T>(label));
        problem.output<T>(classes, typed);
    }
};

// Every leaf of a box tree with its depth, outside child before inside child.
inline std::vector<std::pair<const koML::tClassificationLeaf*, std::uint64_t>> leavesOf(const koML::tBoxNode& root) {
    std::vector<std::pair<const koML::tClassificationLeaf*, std::uint64_t>> leaves;
    std::vector<std::pair<const koML::tBoxNode*, std::uint64_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (node->index() == 2) {
            leaves.emplace_back(&std::get<2>(*node), depth);
            continue;
        }
        const koML::tBoxSplit& split = *std::get<1>(*node);
        stack.emplace_back(split.inside.get(), depth + 1);
        stack.emplace_back(split.outside.get(), depth + 1);
    }
    return leaves;
}

} // namespace swarmTest
