#include "prediction/Explanation.h"

#include <algorithm>
#include <stdexcept>
#include <variant>

namespace koML {

namespace {

// Follows the instance from `root` to its leaf, calling visit(feature index, split, side) at every
// split, side being the attribute's test (true: the second child). A loop: any depth is safe.
template <class Visit>
void walkPath(const tFeatureTable& features, const tInstance& instance, const tClassificationNode& root,
              Visit&& visit) {
    const tClassificationNode* node = &root;
    while (const auto* held = std::get_if<std::unique_ptr<tClassificationSplit>>(node)) {
        const tClassificationSplit& split = **held;
        const std::size_t feature = split.featureIndex;
        const bool side = features.attributes.at(feature)->test(split.condition, instance.at(feature));
        visit(feature, split, side);
        const std::unique_ptr<tClassificationNode>& child = side ? split.second : split.first;
        if (!child) throw std::invalid_argument("A tree split lacks a child.");
        node = child.get();
    }
}

void restrictDichotomy(tDichotomies& dichotomies, std::size_t feature, const tClassificationSplit& split, bool side) {
    if (IDichotomy* dichotomy = dichotomies.at(feature).get()) dichotomy->restrict(split.condition, side);
}

} // namespace

std::vector<float> pathFeatureWeights(const tFeatureTable& features, const tInstance& instance,
                                      const tClassificationNode& root) {
    std::vector<float> weights(features.attributes.size(), 0.0f);
    walkPath(features, instance, root,
             [&](std::size_t feature, const tClassificationSplit& split, bool) { weights.at(feature) += split.weight; });
    return weights;
}

tDichotomies pathDichotomies(const tFeatureTable& features, const tInstance& instance, const tClassificationNode& root) {
    tDichotomies dichotomies = makeWholeDomainDichotomies(features);
    walkPath(features, instance, root, [&](std::size_t feature, const tClassificationSplit& split, bool side) {
        restrictDichotomy(dichotomies, feature, split, side);
    });
    return dichotomies;
}

// One walk per tree does both: restricting the running intersection along a path gives what
// intersecting it with that path's dichotomies gives, as every region lies inside the whole
// domain. Each tree's weights are summed on their own first and then added to the totals, so the
// float sums do not depend on how the walk is organised.
tForestExplanation explainInstance(const tFeatureTable& features, const tInstance& instance,
                                   const std::vector<tWeightedClassificationTree>& trees) {
    const std::size_t featureCount = features.attributes.size();
    tForestExplanation explanation{std::vector<float>(featureCount, 0.0f), makeWholeDomainDichotomies(features)};
    std::vector<float> treeWeights(featureCount, 0.0f);
    for (const tWeightedClassificationTree& tree : trees) {
        if (!tree.root) continue;
        std::fill(treeWeights.begin(), treeWeights.end(), 0.0f);
        walkPath(features, instance, *tree.root, [&](std::size_t feature, const tClassificationSplit& split, bool side) {
            treeWeights.at(feature) += split.weight;
            restrictDichotomy(explanation.regions, feature, split, side);
        });
        for (std::size_t k = 0; k < featureCount; ++k) explanation.weights[k] += treeWeights[k];
    }
    return explanation;
}

} // namespace koML
