#pragma once

#include "classifiers/ForestRegistry.h"
#include "growers/common/TreeGrowerRegistry.h"

#include <string>
#include <vector>

// The classification learner types as the tests and the benchmarks take them: every tree type and
// forest type that the start-up list registers (koML::registerFamilies), so that a new family's
// types are tested and measured without an edit elsewhere. The few types whose road differs from
// the usual one are named below, with what the tests must know of them and cannot ask the
// registries. The command tests and bench/families read the same through tovan_learner_types.
namespace learnerTypes {

// What a tree type's splits store as their score.
enum class tSplitScore {
    gain,             // the information gain: the node's entropy less the children's weighted entropy
    classOneShare,    // the share of class 1
    distributionGain, // the node's entropy with shares w * (1 / W) less the distribution-normalised score
};

struct tTreeType {
    std::string name;
    tSplitScore score = tSplitScore::gain;
    bool twoClass = false; // grows two-class trees only (bool labels)
};

struct tForestType {
    std::string name;
    bool savable = true;   // its models have a model-folder form (the registry's traits say)
    bool plain = false;    // its saved models are not classic forests: predict -e and verify refuse them
    bool abstains = false; // its models may give a row no class weight at all
};

// The tree types whose splits store something else than the information gain, or that grow over
// some label types only.
inline const tTreeType unusualTreeTypes[] = {
    {"BinGN1D", tSplitScore::classOneShare, true},
    {"DistTreeGrower", tSplitScore::distributionGain},
};

// The forest types whose models differ from a classic forest's.
inline const tForestType unusualForestTypes[] = {
    // A calibrated tree's leaf that no held-out row reaches is empty: a row may reach only such leaves.
    {.name = "CalibratedFG", .abstains = true},
    {.name = "SimpleValueForest", .plain = true},
};

// The registered tree types, in registration order.
inline std::vector<tTreeType> treeTypes() {
    std::vector<tTreeType> types;
    for (const std::string& name : koML::treeGrowerTable<bool>().names()) {
        types.push_back({name});
        for (const tTreeType& unusual : unusualTreeTypes)
            if (unusual.name == name) types.back() = unusual;
    }
    return types;
}

// The registered forest types (forest, treeless and wrapping growers), in registration order.
inline std::vector<tForestType> forestTypes() {
    std::vector<tForestType> types;
    for (const std::string& name : koML::forestTraitsTable().names()) {
        types.push_back({name});
        for (const tForestType& unusual : unusualForestTypes)
            if (unusual.name == name) types.back() = unusual;
        types.back().savable = koML::forestTraitsTable().find(name)->savable;
    }
    return types;
}

} // namespace learnerTypes
