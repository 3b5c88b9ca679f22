/*
 * Rebuilds a regression forest from a parsed summary and its tree files. exec checks that the
 * summary is an object, reads the feature table first because every tree's splits are checked
 * against it, requires the forest type and collects the checked tree entries. It then reads all
 * tree files in parallel into either compiled trees or node trees, each at its entry's index, and
 * only after all are read does the feature table move into the forest.
 */
#include "store/regression/JsonToRegressor.h"

#include "core/Terminal.h"
#include "store/common/TreeNodeJson.h"
#include "store/common/TreeStore.h"
#include "store/regression/RegressionTreeJson.h"

#include <string>
#include <vector>

namespace koML {

namespace fs = std::filesystem;

namespace {

// The summary's "template" as a feature table; a summary without one lists no feature, which is
// refused as an empty list is.
std::unique_ptr<tFeatureTable> readFeatures(const rapidjson::Value& summary, const tMetadata& metadata,
                                            const std::string& file) {
    const rapidjson::Value* names = json::findMember(summary, "template");
    // An empty array stands in for a missing "template", so a summary without one meets the same
    // check as an empty list.
    const rapidjson::Value none(rapidjson::kArrayType);
    return readModelTemplate(names == nullptr ? none : *names, metadata, file);
}

void requireForest(const rapidjson::Value& summary, const std::string& file) {
    const std::string type = json::stringMember(summary, "type", file);
    // The type is passed through escapeControl before it is printed, as it comes straight from the
    // file.
    if (type != "ForestRegressor")
        koTerminal::exitProgram("JsonToRegressor, unknown regressor type: " + koTerminal::escapeControl(type));
}

} // namespace

template <class R, unsigned N, bool V>
std::unique_ptr<Regressor<R>> JsonToRegressor<R, N, V>::exec(tJsonToInput input) const {
    const fs::path& folder = *input.modelFolder;
    const rapidjson::Value& summary = *input.summary;
    const std::string file = (folder / summaryFileName).string();
    json::asObject(summary, "summary", file);
    // Read before the type check, so a bad template is reported ahead of a wrong type.
    std::unique_ptr<tFeatureTable> features = readFeatures(summary, *input.metadata, file);
    requireForest(summary, file);
    const std::vector<tTreeFile> files = readTreeEntries(folder, summary, file);
    // Read for prediction alone: the tree files go straight into the compiled form, with the same
    // checks and messages as the trees' reader.
    if (input.compiledOnly) {
        // Sized first so each task fills its own slot and the compiled forest keeps entry order.
        std::vector<tCompiledRegressionTree<R>> compiled(files.size());
        readTreeFiles(files, N, V, [&](std::size_t i, const rapidjson::Value& root, const std::string& treeFile) {
            compiled[i] = jsonToCompiledRegressionTree<R>(root, {*features, treeFile}, files[i].weight);
        });
        // features is moved only after readTreeFiles has returned, so no task still reads the
        // table through it.
        return ForestRegressor<R>::fromCompiled(
            std::move(features), std::make_unique<const tCompiledRegressionForest<R>>(std::move(compiled)));
    }
    std::vector<tWeightedRegressionTree<R>> trees(files.size());
    readTreeFiles(files, N, V, [&](std::size_t i, const rapidjson::Value& root, const std::string& treeFile) {
        trees[i].root = jsonToRegressionNode<R>(root, {*features, treeFile});
        trees[i].weight = files[i].weight;
    });
    return std::make_unique<ForestRegressor<R>>(std::move(features), std::move(trees));
}

// Only these two instantiations exist, both with width 16 and a progress bar.
template class JsonToRegressor<float, 16u, true>;
template class JsonToRegressor<double, 16u, true>;

} // namespace koML
