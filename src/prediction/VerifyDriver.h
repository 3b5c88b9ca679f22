#pragma once

#include "classifiers/Classifier.h"
#include "core/Json.h"
#include "core/Metadata.h"
#include "core/Instances.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace koML {

// Turns the classification forest of a model folder into rule sets, tree by tree, printing
// "#trees => " with the number of trees and, after each tree, "#rules => " with the number of
// rules so far. Other classifiers get a notice and a normal end; output types without labels end
// with "Output feature type must be nominal.".
void verifyModel(const std::filesystem::path& modelFolder);

// Loads the classifier of label type T and prints its rule counts when it is a plain forest.
template <class T>
void verifyForestClassifier(const std::filesystem::path& modelFolder, const tMetadata& metadata,
                            const rapidjson::Document& summary);

[[noreturn]] void raiseOutputNotNominal(const std::filesystem::path& modelFolder, const tMetadata& metadata,
                                        const rapidjson::Document& summary);

// How much memory the rule lists of one verification may take: the current list, the next tree's
// rules and their combination together.
inline constexpr std::size_t ruleMemoryLimit = std::size_t{2} << 30;

// How much work the combining of one verification may take, in condition tests: combining a list
// of r rules with a tree of l leaves intersects the conditions of every pair, r x l x (number of
// features) tests, whether or not the pair survives. Most pairs of large forests leave an empty
// cell, so the memory limit alone does not bound the time. 2^30 is the scale at which forests
// reach the memory limit (100-tree forests on 8 and on 30 features reached it after about 2^29.5
// tests), and where most pairs leave an empty cell it takes about 15 to 45 s of one core (15 to
// 45 ns a test, measured on a loaded 8-core machine); a 100-tree forest of the iris example needs
// about 10^7.
inline constexpr std::uint64_t ruleWorkLimit = std::uint64_t{1} << 30;

// Prints the counts for a forest's trees. When a combination would take the rule lists past
// `memoryLimit`, or the condition tests of all combinations so far past `workLimit`, ends the
// program with a message naming the tree reached and the rule count.
void printRuleCounts(const tFeatureTable& features, const std::vector<tWeightedClassificationTree>& trees,
                     std::size_t memoryLimit = ruleMemoryLimit, std::uint64_t workLimit = ruleWorkLimit);

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(verifyForestClassifier)

} // namespace koML
