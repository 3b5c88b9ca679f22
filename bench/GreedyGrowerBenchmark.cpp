// Growing one greedy tree on 100,000 generated rows: 20 float features and 3 classes, and a
// problem led by a 50-value nominal feature.

#include "core/Startup.h"
#include "growers/greedy/GreedyNarrow1D.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Generates two classification problems of 100,000 rows and times the growing of one
// GreedyNarrow1D tree on each. A tBenchProblem owns the attributes and the feature columns; its io
// holds raw pointers to the features, and its view refers to that io. The columns must all be
// added and filled before makeView is called. Each problem is built once, on the first call of its
// function; growOneTree then grows a tree per iteration and reports the node count of the last
// tree grown.
constexpr std::size_t rowCount = 100000;
constexpr std::size_t classCount = 3;

// Attributes, columns and the root view of one generated problem.
struct tBenchProblem {
    // Features are built from attribute.get(), and io keeps raw feature pointers; the vectors hold
    // unique_ptrs, so those addresses stay put as the vectors grow.
    std::vector<std::unique_ptr<koML::IAttribute>> attributes;
    std::vector<std::unique_ptr<koML::Feature>> features;
    koML::tInputOutputFeatures io;
    std::unique_ptr<koML::LabeledDataSet<unsigned char>> view;

    // Columns are named "c" plus their index (c0, c1, ...), whatever name the attribute gets.
    // Inputs are appended to io.inputs in call order, and a non-input column replaces io.output.
    // The returned vector is filled by index up to rowCount.
    template <class V>
    std::vector<V>& addColumn(std::unique_ptr<koML::IAttribute> attribute, bool input) {
        auto feature = std::make_unique<koML::Feature>("c" + std::to_string(features.size()), attribute.get(), rowCount);
        attributes.push_back(std::move(attribute));
        features.push_back(std::move(feature));
        if (input) io.inputs.push_back(features.back().get());
        else io.output = features.back().get();
        return features.back()->data.values<V>();
    }
    // Value names are the name plus the code, so "class" gives class0, class1 and class2, stored
    // as u8 codes.
    std::vector<unsigned char>& addNominal(const std::string& name, std::size_t valueCount, bool input) {
        std::vector<std::string> values;
        for (std::size_t i = 0; i < valueCount; ++i) values.push_back(name + std::to_string(i));
        return addColumn<unsigned char>(koML::makeNominalAttribute[koML::dataTypeU8](name, values, false), input);
    }
    // The bounds [0, 1] match the uniform draws that fill these columns.
    std::vector<float>& addFloat(const std::string& name) {
        return addColumn<float>(koML::makeNumericalAttribute[koML::dataTypeF32](
                                    name, koML::tBounds{koML::DataValue(0.0f), koML::DataValue(1.0f)}),
                                true);
    }
    // Every row enters with weight 1.0; the reserve keeps the view from regrowing across the
    // 100,000 additions.
    void makeView() {
        view = std::make_unique<koML::LabeledDataSet<unsigned char>>(&io);
        view->reserve(rowCount);
        for (std::size_t r = 0; r < rowCount; ++r) view->addRow(r, 1.0f);
    }
};

// 20 float features in [0, 1]; the class depends on the first five, with noise.
const tBenchProblem& floatProblem() {
    // The data is generated on the first call, before the benchmark loop starts, so its cost is
    // not timed.
    static const tBenchProblem problem = [] {
        tBenchProblem p;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
        std::vector<std::vector<float>*> columns;
        for (int j = 0; j < 20; ++j) columns.push_back(&p.addFloat("x" + std::to_string(j)));
        auto& labels = p.addNominal("class", classCount, false);
        for (std::size_t r = 0; r < rowCount; ++r) {
            float sum = 0.0f;
            for (int j = 0; j < 20; ++j) {
                (*columns[j])[r] = uniform(random);
                if (j < 5) sum += (*columns[j])[r];
            }
            sum += 0.5f * uniform(random);
            // Five uniforms have a mean of 2.5, and the noise adds 0.25 on average. A sum of 2.0
            // gives class 0, 2.7 gives class 1 and 3.2 gives class 2.
            labels[r] = sum < 2.4f ? 0 : sum < 3.0f ? 1 : 2;
        }
        p.makeView();
        return p;
    }();
    return problem;
}

// A 50-value nominal feature that carries most of the class, and four float features.
const tBenchProblem& nominalProblem() {
    static const tBenchProblem problem = [] {
        tBenchProblem p;
        std::mt19937 random(13);
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
        auto& codes = p.addNominal("colour", 50, true);
        std::vector<std::vector<float>*> columns;
        for (int j = 0; j < 4; ++j) columns.push_back(&p.addFloat("x" + std::to_string(j)));
        auto& labels = p.addNominal("class", classCount, false);
        for (std::size_t r = 0; r < rowCount; ++r) {
            codes[r] = static_cast<unsigned char>(random() % 50);
            for (auto* column : columns) (*column)[r] = uniform(random);
            // For example, code 10 gives 10 % 7 = 3, so 3/7 ≈ 0.43; with x0 = 0.5 this adds 0.15
            // for a lean of about 0.58, which is class 1.
            const float lean = static_cast<float>(codes[r] % 7) / 7.0f + 0.3f * (*columns[0])[r];
            // About a fifth of the rows get a class drawn at random instead, which is the noise.
            labels[r] = uniform(random) < 0.2f ? static_cast<unsigned char>(random() % classCount)
                                               : static_cast<unsigned char>(lean < 0.4f ? 0 : lean < 0.8f ? 1 : 2);
        }
        p.makeView();
        return p;
    }();
    return problem;
}

// Walks the tree with an explicit stack and counts every split and leaf once; variant index 1 is a
// split that holds its two children.
std::size_t countNodes(const koML::tPartitionNode<unsigned char>& root) {
    std::size_t nodes = 0;
    std::vector<const koML::tPartitionNode<unsigned char>*> pending{&root};
    while (!pending.empty()) {
        const auto* node = pending.back();
        pending.pop_back();
        ++nodes;
        if (const auto* split = std::get_if<1>(node)) {
            pending.push_back((*split)->first.get());
            pending.push_back((*split)->second.get());
        }
    }
    return nodes;
}

void growOneTree(benchmark::State& state, const tBenchProblem& problem, float featureProportion) {
    // The grower is built once, outside the loop, so only grow and the node count are timed.
    const koML::GreedyNarrow1D<unsigned char> grower({1000, 1, featureProportion});
    std::size_t nodes = 0;
    for (auto _ : state) {
        auto root = grower.grow(*problem.view);
        // This count is taken inside the timed loop and is overwritten each iteration, so the
        // counter shows the last tree only.
        nodes = countNodes(*root);
        benchmark::DoNotOptimize(root);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    // Each iteration processes all rows, so the items rate reads as rows per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(rowCount));
}

void BM_GreedyTree_20Float3Classes(benchmark::State& state) { growOneTree(state, floatProblem(), 0.25f); }
void BM_GreedyTree_Nominal50Values(benchmark::State& state) { growOneTree(state, nominalProblem(), 1.0f); }

BENCHMARK(BM_GreedyTree_20Float3Classes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreedyTree_Nominal50Values)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    Basics::ProcessSetup setup;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
