/*
 * Defines the "ForestClassifier" model kind as static functions registered under that name. write
 * stores the forest's weighted trees through writeClassificationNode. read rebuilds them either as
 * pointer trees or, for prediction alone, straight into a compiled forest. trees exposes the
 * stored tree list. entry pairs these with typeid(ForestClassifier<T>), and the casts in write and
 * trees assume a classifier of that type.
 */
#include "store/classification/ForestModelJson.h"

#include "classifiers/ForestClassifier.h"
#include "store/classification/ClassificationTreeJson.h"
#include "store/classification/ModelKinds.h"
#include "store/classification/WeightedTreesJson.h"
#include "store/common/ModelFolder.h"

#include <typeinfo>

namespace koML {

namespace {

template <class T>
struct ForestModelKind {
    static void write(const tModelWrite& write, const Classifier<T>& classifier, rapidjson::Document& summary) {
        writeWeightedTrees(write, static_cast<const ForestClassifier<T>&>(classifier).trees, summary,
                           &writeClassificationNode);
    }

    // A forest read for prediction alone: the tree files go straight into the compiled form, with the
    // same checks and messages as the trees' reader.
    static std::unique_ptr<Classifier<T>> readCompiled(tModelRead& read) {
        const std::vector<tTreeFile> files = readTreeEntries(read.folder, read.summary, read.file);
        const tFeatureTable& features = *read.features;
        // The vector is sized up front so that the reader for tree file i fills only slot i,
        // whatever the concurrency.
        std::vector<tCompiledTree> compiled(files.size());
        readTreeFiles(files, read.concurrency, read.verbose,
                      [&](std::size_t i, const rapidjson::Value& root, const std::string& treeFile) {
                          compiled[i] = jsonToCompiledTree(root, {features, read.classCount, treeFile}, files[i].weight);
                      });
        // read.features is moved into the classifier here, after every tree file has been read
        // against it.
        return std::make_unique<ForestClassifier<T>>(
            std::move(read.features), std::make_unique<const tCompiledForest>(std::move(compiled), read.classCount));
    }

    static std::unique_ptr<Classifier<T>> read(tModelRead& read) {
        // The reference is taken before read.features is moved into the classifier. The tree
        // readers use it while read still owns the table.
        const tFeatureTable& features = *read.features;
        if (read.compiledOnly) return readCompiled(read);
        std::vector<tWeightedClassificationTree> trees = readWeightedTrees<tWeightedClassificationTree>(
            read, [&](const rapidjson::Value& root, const std::string& treeFile) {
                return jsonToClassificationNode(root, {features, read.classCount, treeFile});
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
