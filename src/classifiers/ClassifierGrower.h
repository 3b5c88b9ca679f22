#pragma once

#include "classifiers/Classifier.h"
#include "core/ForestSettings.h"
#include "core/LabeledDataSet.h"
#include "trees/PartitionTree.h"

#include <memory>

namespace koML {

// Turns a labelled training view into a trained classifier. The view is only read, and the grower
// is not changed: getClassifier may be called any number of times, each call growing a new,
// independent classifier. Growers are held and destroyed through this interface, which destroys
// the whole grower with everything it owns.
template <class T>
class IClassifierGrower {
public:
    virtual std::unique_ptr<Classifier<T>> getClassifier(const LabeledDataSet<T>& data) = 0;
    virtual ~IClassifierGrower() = default;
};

// The base of the forest growers that grow their trees with one tree grower: the forest settings
// and the owned tree grower, both set at construction and never changed. The tree grower's grow
// is called on this one object from every thread of the growing arena at once.
template <class T>
class ClassificationForestGrower : public IClassifierGrower<T> {
public:
    tForestSettings settings;
    std::unique_ptr<PartitionTreeGrower<T>> treeGrower;

protected:
    ClassificationForestGrower(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower)
        : settings(settings), treeGrower(std::move(treeGrower)) {}
};

} // namespace koML
