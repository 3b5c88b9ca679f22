// Measures how the trees of an evolutionary forest ("EaForest") change over its passes: for a
// train-and-test learn settings file, grows the initial forest of the settings' tree grower on the
// training rows and runs the passes, printing after the initial evaluation and after selected passes
// the population size, the node count of its trees (mean, mean of the nodes some instance can
// reach, largest), their depth (mean and largest), the fitness (best, mean, worst) and the elapsed
// time (which includes the counting of reachable nodes). Not a test: run it by hand.
//
// Usage: bench_ea_tree_sizes SETTINGS_FILE [RUNS]
// The settings' "number-of-trees", "sampling-proportion" and "tree-settings" are used as they stand;
// RUNS (default 1) repeats the whole search, each run printing its own table.
#include "core/DataSet.h"
#include "core/Json.h"
#include "core/JsonFile.h"
#include "core/Metadata.h"
#include "core/Startup.h"
#include "families/Families.h"
#include "forests/evolutionary/EaForest.h"
#include "forests/evolutionary/UnreachableBranches.h"
#include "learners/GrowerFactory.h"
#include "learners/LearnerSettings.h"
#include "learning/LearnDriver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace koML;

struct tTreeSize {
    std::size_t nodes = 0;
    std::size_t depth = 0;
};

tTreeSize sizeOf(const ea::tFlatTree& tree) {
    tTreeSize size{tree.size(), 0};
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        size.depth = std::max(size.depth, depth);
        if (!tree.isLeaf(node)) {
            stack.emplace_back(node + 1, depth + 1);
            stack.emplace_back(tree[node].second, depth + 1);
        }
    }
    return size;
}

void printRow(std::uint64_t pass, const ea::tPopulation& population, double seconds, const tFeatureTable& table) {
    double nodes = 0, depth = 0, fitness = 0, live = 0;
    std::size_t maxNodes = 0, maxDepth = 0;
    for (const auto& individual : population) {
        const tTreeSize size = sizeOf(individual.tree);
        nodes += static_cast<double>(size.nodes);
        depth += static_cast<double>(size.depth);
        maxNodes = std::max(maxNodes, size.nodes);
        maxDepth = std::max(maxDepth, size.depth);
        fitness += individual.weight;
        // The nodes that some instance can reach.
        live += static_cast<double>(ea::withoutUnreachableBranches(individual.tree, table).size());
    }
    const double n = static_cast<double>(population.size());
    std::printf("| %4llu | %5zu | %9.1f | %9.1f | %9zu | %6.1f | %6zu | %.4f | %.4f | %.4f | %7.2f |\n",
                static_cast<unsigned long long>(pass), population.size(), nodes / n, live / n, maxNodes, depth / n, maxDepth,
                population.front().weight, fitness / n, population.back().weight, seconds);
}

template <class T>
void measure(const tInputOutputFeatures& training, const tGrowerSettings& settings) {
    auto view = std::make_unique<LabeledDataSet<T>>(&training);
    for (std::uint64_t r = 0; r < training.output->data.rowCount(); ++r) view->addRow(r, 1.0f);
    EaForest<T, 16u, false> forest(settings.forest, makeTreeGrower<T>(settings.treeType, settings.tree));
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    ea::tPopulation initial = forest.growInitialForest(*view);
    std::printf("initial forest of %zu trees grown in %.2f s\n", initial.size(), elapsed());
    std::printf("| pass | trees | nodes avg | live avg | nodes max | depth avg | depth max | best | mean | worst | s |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    EaRun<T, 16u> run(*view, std::move(initial));
    run.evaluatePopulation();
    printRow(0, run.population, elapsed(), run.featureTable());
    const std::set<std::uint64_t> shown{1, 2, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    for (std::uint64_t pass = 1; pass <= ea::passes; ++pass) {
        run.pass();
        if (shown.count(pass) != 0) printRow(pass, run.population, elapsed(), run.featureTable());
    }
}

} // namespace

int main(int argc, char** argv) {
    Basics::ProcessSetup setup;
    registerFamilies();
    if (argc < 2) {
        std::cerr << "Usage: bench_ea_tree_sizes SETTINGS_FILE [RUNS]\n";
        return 2;
    }
    const std::filesystem::path settingsFile = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 1;
    const std::string file = settingsFile.string();
    const rapidjson::Document settings = loadJson(settingsFile);
    const std::filesystem::path folder = settingsFolder(settingsFile);
    const auto metadata = readMetadata(joinSettingsPath(folder, json::stringMember(settings, "metadata-file", file)));
    std::set<std::string> columns;
    for (const auto& [name, attribute] : metadata->featureMap) columns.insert(name);
    const rapidjson::Value& trainingFile = json::objectMember(settings, "training-dataset", file);
    const auto data = loadDataSet(*metadata, columns, json::stringMember(trainingFile, "type", file),
                                  joinSettingsPath(folder, json::stringMember(trainingFile, "path", file)));
    const tInputOutputFeatures training = selectOutputFeature(*data, json::stringMember(settings, "output-feature", file));
    const rapidjson::Value& learner = json::objectMember(settings, "learner-settings", file);
    const tGrowerSettings grower = readClassificationGrowerSettings(learner, training.inputs.size());
    std::printf("%s: %llu rows, %zu inputs, trees of %s\n", file.c_str(),
                static_cast<unsigned long long>(data->rowCount()), training.inputs.size(), grower.treeType.c_str());
    for (int run = 0; run < runs; ++run) {
        switch (training.output->data.dataType()) {
        case dataTypeBool: measure<bool>(training, grower); break;
        case dataTypeU8: measure<unsigned char>(training, grower); break;
        case dataTypeU16: measure<unsigned short>(training, grower); break;
        case dataTypeU32: measure<unsigned int>(training, grower); break;
        case dataTypeU64: measure<unsigned long long>(training, grower); break;
        default: std::cerr << "The output feature must be nominal.\n"; return 1;
        }
    }
    return 0;
}
