#include "store/classification/ForestModelJson.h"

#include "classifiers/ForestClassifier.h"
#include "store/classification/ClassificationTreeJson.h"
#include "store/classification/ModelKinds.h"
#include "store/common/ModelFolder.h"
#include "store/common/TreeStore.h"

#include <typeinfo>

namespace koML {

namespace {

template <class T>
struct ForestModelKind {
    static void write(const tModelWrite& write, const Classifier<T>& classifier, rapidjson::Document& summary) {
        const std::vector<tWeightedClassificationTree>& trees = static_cast<const ForestClassifier<T>&>(classifier).trees;
        auto& allocator = summary.GetAllocator();
        // A forest without trees classifies nothing, and no reader would take it back.
        if (trees.empty()) throwModelStoreFailure("ClassifierToJson: a forest without trees cannot be saved.");
        summary.AddMember("size", rapidjson::Value().SetUint64(trees.size()), allocator);
        std::vector<float> weights;
        weights.reserve(trees.size());
        for (const auto& tree : trees) weights.push_back(tree.weight);
        const std::vector<tTreeEntry> entries = writeTreeStore(
            {write.folder, write.shownFolder, write.concurrency, write.verbose}, weights,
            [&trees](std::size_t i, tTreeFileWriter& writer) {
                if (!trees[i].root) throwModelStoreFailure("ClassifierToJson: a forest holds a tree without a root.");
                return writeClassificationNode(*trees[i].root, writer);
            });
        summary.AddMember("trees", treeEntriesToJson(entries, allocator), allocator);
    }

    static std::unique_ptr<Classifier<T>> read(tModelRead& read) {
        const std::vector<tTreeFile> files = readTreeEntries(read.folder, read.summary, read.file);
        if (files.empty()) damagedModelFile(read.file, "a forest needs at least one tree, and \"trees\" is empty.");
        std::vector<tWeightedClassificationTree> trees(files.size());
        const tFeatureTable& features = *read.features;
        readTreeFiles(files, read.concurrency, read.verbose,
                      [&](std::size_t i, const rapidjson::Value& root, const std::string& treeFile) {
                          trees[i].root = jsonToClassificationNode(root, {features, read.classCount, treeFile});
                          trees[i].weight = files[i].weight;
                      });
        return makeForestClassifier<T>(std::move(read.features), std::move(trees));
    }

    static const std::vector<tWeightedClassificationTree>* trees(const Classifier<T>& classifier) {
        return &static_cast<const ForestClassifier<T>&>(classifier).trees;
    }

    static tClassifierKind<T> entry() { return {typeid(ForestClassifier<T>), &write, &read, &trees}; }
};

} // namespace

void registerForestModelKind() { registerClassifierKind<ForestModelKind>("ForestClassifier"); }

} // namespace koML
