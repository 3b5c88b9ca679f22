#pragma once

// Support for the Monte-Carlo forest tests: a finishing grower that records what it is given.

#include "forests/mcts/MctsSearchTree.h"
#include "trees/PartitionTree.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace mctsTest {

// The split nodes below a search-tree node, in the tree's order.
template <class T>
std::vector<koML::tMctsIndex> splitsOf(const koML::MctsSearchTree<T>& tree, koML::tMctsIndex node) {
    std::vector<koML::tMctsIndex> splits;
    if (tree.hasSplits(node))
        for (koML::tMctsIndex s = tree.firstSplit(node); s != koML::noMctsIndex; s = tree.nextSplit(s))
            splits.push_back(s);
    return splits;
}

// A tree grower that leaves every view it is given a leaf (a copy) and records the row counts.
template <class T>
class RecordingGrower : public koML::PartitionTreeGrower<T> {
public:
    std::unique_ptr<koML::tPartitionNode<T>> grow(const koML::LabeledDataSet<T>& data) const override {
        const std::lock_guard<std::mutex> lock(mutex);
        rowCounts.push_back(data.size());
        return koML::makePartitionLeaf(data.clone());
    }

    std::vector<std::size_t> calls() const {
        const std::lock_guard<std::mutex> lock(mutex);
        return rowCounts;
    }

private:
    mutable std::mutex mutex;
    mutable std::vector<std::size_t> rowCounts;
};

// Every row of every leaf of a partition tree, leaves in depth-first order, first child first.
template <class T>
std::vector<koML::tWeightedIndex> leafRows(const koML::tPartitionNode<T>& root) {
    std::vector<koML::tWeightedIndex> rows;
    std::vector<const koML::tPartitionNode<T>*> pending{&root};
    while (!pending.empty()) {
        const koML::tPartitionNode<T>* node = pending.back();
        pending.pop_back();
        if (const auto* split = std::get_if<1>(node)) {
            pending.push_back((*split)->second.get());
            pending.push_back((*split)->first.get());
            continue;
        }
        for (const koML::tWeightedIndex& row : std::get<2>(*node)->rows()) rows.push_back(row);
    }
    return rows;
}

} // namespace mctsTest
