#pragma once

// The summary members and tree files of the kinds that are forests of weighted trees: "size", then
// "trees" with one {"weight", "path"} entry per tree, each tree in a file of its own in
// "tree-store". Each kind gives the writer and the reader of its tree nodes.

#include "store/classification/ModelKinds.h"
#include "store/common/ModelFolder.h"
#include "store/common/TreeStore.h"

#include <cstddef>
#include <string>
#include <vector>

namespace koML {

// Adds "size" and "trees" to the summary and writes the tree files, tree i by
// writeNode(const Node& root, tTreeFileWriter&) (false for a NaN or an infinity). A forest without
// trees or a tree without a root raises tModelStoreFailure.
template <class Tree, class WriteNode>
void writeWeightedTrees(const tModelWrite& write, const std::vector<Tree>& trees, rapidjson::Document& summary,
                        WriteNode writeNode) {
    // A forest without trees classifies nothing, and no reader takes it back.
    if (trees.empty()) throwModelStoreFailure("ClassifierToJson: a forest without trees cannot be saved.");
    auto& allocator = summary.GetAllocator();
    summary.AddMember("size", rapidjson::Value().SetUint64(trees.size()), allocator);
    std::vector<float> weights;
    weights.reserve(trees.size());
    for (const auto& tree : trees) weights.push_back(tree.weight);
    const std::vector<tTreeEntry> entries =
        writeTreeStore({write.folder, write.shownFolder, write.concurrency, write.verbose}, weights,
                       [&trees, &writeNode](std::size_t i, tTreeFileWriter& writer) {
                           if (!trees[i].root) throwModelStoreFailure("ClassifierToJson: a forest holds a tree without a root.");
                           return writeNode(*trees[i].root, writer);
                       });
    summary.AddMember("trees", treeEntriesToJson(entries, allocator), allocator);
}

// The trees that the summary's "trees" lists, in its order, each with its entry's weight and the root
// that readNode(const rapidjson::Value& root, const std::string& file) rebuilds from its tree file.
template <class Tree, class ReadNode>
std::vector<Tree> readWeightedTrees(const tModelRead& read, ReadNode readNode) {
    const std::vector<tTreeFile> files = readTreeEntries(read.folder, read.summary, read.file);
    std::vector<Tree> trees(files.size());
    readTreeFiles(files, read.concurrency, read.verbose,
                  [&](std::size_t i, const rapidjson::Value& root, const std::string& treeFile) {
                      trees[i].root = readNode(root, treeFile);
                      trees[i].weight = files[i].weight;
                  });
    return trees;
}

} // namespace koML
