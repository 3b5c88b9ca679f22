/*
 * Saves a regression forest as a model folder. savableForest first checks that the regressor is a
 * ForestRegressor, that it has trees and that every tree has a root, and it ends the program
 * otherwise, so nothing reaches the disk. exec then hands writeModel to saveModelFolder, which
 * supplies the folder to write into. writeModel copies the metadata file, writes one tree file per
 * tree through writeTreeStore, and writes the summary last, because the summary's "trees" member
 * needs the entries the store returns.
 */
#include "store/regression/RegressorToJson.h"

#include "core/JsonFile.h"
#include "core/Terminal.h"
#include "store/common/ModelFolderStage.h"
#include "store/common/TreeStore.h"
#include "store/regression/RegressionTreeJson.h"

#include <iostream>
#include <vector>

namespace koML {

namespace fs = std::filesystem;

namespace {

// The forest to save, checked before anything is written.
template <class R>
const ForestRegressor<R>& savableForest(const Regressor<R>* regressor) {
    // The cast yields null for any regressor that is not a forest of this output type, which leads
    // to the unknown-regressor exit.
    const auto* forest = dynamic_cast<const ForestRegressor<R>*>(regressor);
    if (forest == nullptr) koTerminal::exitProgram(std::string("RegressorToJson: Unknown regressor."));
    if (forest->trees().empty())
        koTerminal::exitProgram(std::string("RegressorToJson: a forest without trees cannot be saved."));
    // Checking every root here lets the writer callback dereference trees[i].root without its own
    // test.
    for (const tWeightedRegressionTree<R>& tree : forest->trees())
        if (!tree.root) koTerminal::exitProgram(std::string("RegressorToJson: a forest holds a tree without a root."));
    return *forest;
}

template <class R>
void writeModel(const ForestRegressor<R>& forest, const fs::path& metadataFile, const tTreeStoreWriting& writing) {
    copyMetadataFile(metadataFile, writing.folder);
    rapidjson::Document summary;
    summary.SetObject();
    auto& allocator = summary.GetAllocator();
    summary.AddMember("mode", "regression", allocator);
    // The output type is fixed at compile time from R: float gives "f32", and any other R gives
    // "f64".
    summary.AddMember("output-type", std::is_same_v<R, float> ? "f32" : "f64", allocator);
    summary.AddMember("template", stringArrayToJson(forest.featureTable().names, allocator), allocator);
    summary.AddMember("type", "ForestRegressor", allocator);
    const std::vector<tWeightedRegressionTree<R>>& trees = forest.trees();
    summary.AddMember("size", rapidjson::Value().SetUint64(trees.size()), allocator);
    // Weights are collected in forest order, so index i given to the callback names the same tree
    // in trees and in weights.
    std::vector<float> weights;
    weights.reserve(trees.size());
    for (const auto& tree : trees) weights.push_back(tree.weight);
    const std::vector<tTreeEntry> entries =
        writeTreeStore(writing, weights, [&trees](std::size_t i, tTreeFileWriter& writer) {
            return writeRegressionNode<R>(*trees[i].root, writer);
        });
    summary.AddMember("trees", treeEntriesToJson(entries, allocator), allocator);
    // The summary is moved into the output and written compactly beside the tree store.
    writeJsonCompact(tJsonOutput{std::move(summary), writing.folder / summaryFileName});
}

} // namespace

template <class R, unsigned N, bool V>
bool RegressorToJson<R, N, V>::exec(tRegressorToJsonInput<R> input) const {
    const fs::path& target = *input.modelFolder;
    if constexpr (V)
        std::cout << "Saving regressor to: " << koTerminal::colourBlue << target.string() << koTerminal::colourReset
                  << std::endl;
    // Validation happens before saveModelFolder, so a forest that cannot be saved leaves any
    // existing model folder untouched.
    const ForestRegressor<R>& forest = savableForest(input.regressor);
    saveModelFolder(target, [&](const fs::path& folder, const fs::path& shownFolder) {
        // The lambda captures input by reference, so the metadata path must stay valid until the
        // save completes.
        writeModel(forest, *input.metadataPath, {folder, shownFolder, N, V});
    });
    return true;
}

// These explicit instantiations match the extern declarations in the header. Any other R, N or V
// combination does not link.
template class RegressorToJson<float, 16u, true>;
template class RegressorToJson<double, 16u, true>;
template class RegressorToJson<float, 16u, false>;
template class RegressorToJson<double, 16u, false>;

} // namespace koML
