/*
 * Saves and loads the value-forest kind: a "dimension" plus weighted trees whose leaves store
 * label codes. Writing records the forest's dimension and passes the trees to the shared
 * weighted-tree writer together with the value-node writer. Reading checks the dimension against
 * the class count first, because every leaf is then checked against that dimension.
 */
#include "store/classification/ValueForestModelJson.h"

#include "classifiers/ValueForestClassifier.h"
#include "store/classification/ModelKinds.h"
#include "store/classification/ValueTreeJson.h"
#include "store/classification/WeightedTreesJson.h"

#include <typeinfo>

namespace koML {

namespace {

template <class T>
struct ValueForestModelKind {
    static void write(const tModelWrite& write, const Classifier<T>& classifier, rapidjson::Document& summary) {
        const auto& forest = static_cast<const ValueForestClassifier<T>&>(classifier);
        summary.AddMember("dimension", rapidjson::Value().SetUint64(forest.dimension), summary.GetAllocator());
        writeWeightedTrees(write, forest.trees, summary, &writeValueNode<T>);
    }

    // The dimension is the model's class count, and every leaf label lies below it.
    static std::unique_ptr<Classifier<T>> read(tModelRead& read) {
        const std::uint64_t dimension = readModelDimension(read);
        const tFeatureTable& features = *read.features;
        std::vector<tWeightedValueTree<T>> trees = readWeightedTrees<tWeightedValueTree<T>>(
            read, [&](const rapidjson::Value& root, const std::string& treeFile) {
                // Every tree file's root is checked against the same feature table and dimension,
                // and its own file is named in any message.
                return jsonToValueNode<T>(root, {features, dimension, treeFile});
            });
        // read.features is moved only after all trees are read, since the lambda reaches the table
        // through a reference to it.
        return std::make_unique<ValueForestClassifier<T>>(std::move(read.features), std::move(trees), dimension);
    }

    // The trees member is nullptr, and subModels keeps its nullptr default because this kind has
    // no sub-classifiers.
    static tClassifierKind<T> entry() { return {typeid(ValueForestClassifier<T>), &write, &read, nullptr}; }
};

} // namespace

void registerValueForestModelKind() { registerClassifierKind<ValueForestModelKind>("ValueForestClassifier"); }

} // namespace koML
