#pragma once

// Fixtures of the forest-family tests: tree growers with known trees, and small labelled problems.

#include "classifiers/ClassifierTestSupport.h"
#include "core/SplitCondition.h"
#include "core/Terminal.h"

#include <stdexcept>
#include <string>

namespace tovanTest {

// Three rows of class 0 and one of class 1, at x = 0, 1, 2, 3; two classes for bool labels, three
// (the last without rows) for the others.
template <class T>
tLabelledData<T> threeOne() {
    return tLabelledData<T>({0, 1, 2, 3}, {0, 0, 0, 1}, std::is_same_v<T, bool> ? 2 : 3);
}

// `values` followed by zeros up to the class count of the label type's fixtures (2 or 3).
template <class T>
std::vector<float> padded(std::vector<float> values, std::size_t classes = std::is_same_v<T, bool> ? 2 : 3) {
    values.resize(classes, 0.0f);
    return values;
}

// A tree grower whose tree splits at x = 5 (score 0.75), both leaves holding the whole view.
template <class T>
class SplitAtFiveGrower : public koML::PartitionTreeGrower<T> {
public:
    std::unique_ptr<koML::tPartitionNode<T>> grow(const koML::LabeledDataSet<T>& data) const override {
        const koML::tSplitCandidate candidate{
            0, koML::makeThresholdCondition(koML::DataValue(std::in_place_index<10>, 5.0f)), 0.75f};
        auto split = koML::makePartitionSplit<T>(candidate, koML::makePartitionLeaf<T>(data.clone()),
                                                 koML::makePartitionLeaf<T>(data.clone()));
        return std::make_unique<koML::tPartitionNode<T>>(std::in_place_index<1>, std::move(split));
    }
};

// A tree grower that fails: by an exception, or by ending the program with a message.
template <class T>
class FailingGrower : public koML::PartitionTreeGrower<T> {
public:
    explicit FailingGrower(bool exits) : exits(exits) {}
    std::unique_ptr<koML::tPartitionNode<T>> grow(const koML::LabeledDataSet<T>&) const override {
        if (exits) koTerminal::exitProgram("the tree grower gave up");
        throw std::runtime_error("the tree grower failed");
    }
    bool exits;
};

} // namespace tovanTest
