#pragma once

#include "classifiers/Classifier.h"
#include "core/Json.h"
#include "core/Metadata.h"

#include <cstddef>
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

// Prints the counts for a forest's trees. When a combination would take the rule lists past
// `memoryLimit`, ends the program with a message naming the tree reached and the rule count.
void printRuleCounts(const tFeatureTable& features, const std::vector<tWeightedClassificationTree>& trees,
                     std::size_t memoryLimit = ruleMemoryLimit);

extern template void verifyForestClassifier<bool>(const std::filesystem::path&, const tMetadata&,
                                                  const rapidjson::Document&);
extern template void verifyForestClassifier<unsigned char>(const std::filesystem::path&, const tMetadata&,
                                                           const rapidjson::Document&);
extern template void verifyForestClassifier<unsigned short>(const std::filesystem::path&, const tMetadata&,
                                                            const rapidjson::Document&);
extern template void verifyForestClassifier<unsigned int>(const std::filesystem::path&, const tMetadata&,
                                                          const rapidjson::Document&);
extern template void verifyForestClassifier<unsigned long long>(const std::filesystem::path&, const tMetadata&,
                                                                const rapidjson::Document&);

} // namespace koML
