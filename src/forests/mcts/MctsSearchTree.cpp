#include "forests/mcts/MctsSearchTree.h"
#include "core/Instances.h"

namespace koML {

template <class T>
void MctsNode<T>::addValue(float x) {
    valueSum += x;
    ++visitCount;
    meanValue = valueSum / static_cast<float>(visitCount);
}

template <class T>
void MctsNode<T>::backpropagate(float value) {
    MctsNode* node = this;
    float x = value;
    while (true) {
        node->addValue(x);
        if (!node->parent) return;
        MctsSplitNode<T>& split = *node->parent;
        const bool right = node->isRight != 0;
        if (right) {
            split.rightValueSum += x;
            ++split.rightVisitCount;
        } else {
            split.leftValueSum += x;
            ++split.leftVisitCount;
        }
        split.updateValue();
        const float whole = split.leftWeight + split.rightWeight;
        const float own = right ? split.rightWeight : split.leftWeight;
        const float other = right ? split.leftWeight : split.rightWeight;
        const float otherMean = right ? split.leftValueSum / static_cast<float>(split.leftVisitCount)
                                      : split.rightValueSum / static_cast<float>(split.rightVisitCount);
        x = (own / whole) * x + (other / whole) * otherMean;
        node = split.parent.get();
    }
}

template <class T>
void MctsNode<T>::propagateExhausted() {
    MctsNode* node = this;
    while (true) {
        for (const auto& split : node->splits)
            if (!split->exhausted) return;
        node->exhausted = true;
        if (!node->parent) return;
        MctsSplitNode<T>& split = *node->parent;
        if (!(split.left->exhausted && split.right->exhausted)) return;
        split.exhausted = true;
        node = split.parent.get();
    }
}

template <class T>
void MctsNode<T>::unlink() {
    // Every node still to unlink is held here, so none is freed before its links are cut.
    std::vector<std::shared_ptr<MctsNode>> pending;
    auto cut = [&pending](MctsNode& node) {
        for (const auto& split : node.splits) {
            pending.push_back(split->left);
            pending.push_back(split->right);
            split->parent.reset();
        }
        node.splits.clear();
        node.parent.reset();
    };
    cut(*this);
    while (!pending.empty()) {
        std::shared_ptr<MctsNode> node = std::move(pending.back());
        pending.pop_back();
        if (node) cut(*node);
    }
}

template <class T>
void MctsSplitNode<T>::updateValue() {
    const float whole = leftWeight + rightWeight;
    value = (leftWeight / whole) * (leftValueSum / static_cast<float>(leftVisitCount)) +
            (rightWeight / whole) * (rightValueSum / static_cast<float>(rightVisitCount));
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(MctsNode)
TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(MctsSplitNode)

} // namespace koML
