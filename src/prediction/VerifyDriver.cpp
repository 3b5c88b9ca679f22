/*
 * Counts the rules that combining a classification forest's trees one after another would yield,
 * printing the count after each tree. verifyModel reads the model files and dispatches on the
 * output data type. For label types it loads the classifier and, if the classifier's kind exposes
 * weighted trees, passes them to printRuleCounts; other types end the program. printRuleCounts
 * keeps a running total of condition tests and a memory budget. It ends the program before a
 * combination would exceed either.
 */
#include "prediction/VerifyDriver.h"

#include "core/Terminal.h"
#include "prediction/ModelFiles.h"
#include "prediction/RuleSet.h"
#include "store/classification/JsonToClassifier.h"
#include "store/classification/ModelKinds.h"
#include "core/Instances.h"

#include <algorithm>
#include <array>
#include <limits>
#include <iostream>
#include <stdexcept>
#include <string>

namespace koML {

namespace fs = std::filesystem;

namespace {

using tVerifier = void (*)(const fs::path&, const tMetadata&, const rapidjson::Document&);

// Chosen per data type at compile time: only label types reach verifyForestClassifier, and every
// other type ends the program.
const std::array<tVerifier, dataTypeCount> verifiers = makeDataTypeTable([](auto type) -> tVerifier {
    using V = typename decltype(type)::type;
    if constexpr (LabelType<V>) return &verifyForestClassifier<V>;
    else return &raiseOutputNotNominal;
});

const tClassificationNode& rootOf(const tWeightedClassificationTree& tree) {
    if (!tree.root) throw std::invalid_argument("A forest holds a tree without a root.");
    return *tree.root;
}

std::string memoryText(std::size_t bytes) {
    constexpr std::size_t mebibyte = std::size_t{1} << 20;
    // Exact multiples of a mebibyte print as MiB, so the default limit of 2^31 bytes prints as
    // "2048 MiB". A limit of 3000000 prints as "3000000 bytes".
    if (bytes >= mebibyte && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

[[noreturn]] void ruleLimitReached(std::size_t tree, std::size_t treeCount, std::size_t ruleCount,
                                   std::size_t memoryLimit) {
    // The message counts trees from 1, so index 1, the second tree, reads "tree 2 of N".
    koTerminal::exitProgram("Verification stopped at tree " + std::to_string(tree + 1) + " of " +
                            std::to_string(treeCount) + ": combining it with the " + std::to_string(ruleCount) +
                            " rules so far would take more than " + memoryText(memoryLimit) + " of memory.");
}

[[noreturn]] void workLimitReached(std::size_t tree, std::size_t treeCount, std::size_t ruleCount,
                                   std::uint64_t workLimit) {
    koTerminal::exitProgram("Verification stopped at tree " + std::to_string(tree + 1) + " of " +
                            std::to_string(treeCount) + ": combining it with the " + std::to_string(ruleCount) +
                            " rules so far would take the verification past " + std::to_string(workLimit) +
                            " condition tests (one per feature of every pair of rules).");
}

// The condition tests of combining `rules` rules with `leaves` rules over `features` features,
// saturated at the largest count.
std::uint64_t combiningTests(std::size_t rules, std::size_t leaves, std::size_t features) {
    // The product is formed in 128 bits so it cannot wrap before it is clamped. Zero features
    // count as 1, so 1000 rules x 50 leaves x 0 features gives 50000 tests.
    const unsigned __int128 tests = static_cast<unsigned __int128>(rules) * leaves * std::max<std::size_t>(features, 1);
    return tests > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                             : static_cast<std::uint64_t>(tests);
}

} // namespace

void raiseOutputNotNominal(const fs::path&, const tMetadata&, const rapidjson::Document&) {
    koTerminal::exitProgram(std::string("Output feature type must be nominal."));
}

void printRuleCounts(const tFeatureTable& features, const std::vector<tWeightedClassificationTree>& trees,
                     std::size_t memoryLimit, std::uint64_t workLimit) {
    std::cout << "#trees => " << trees.size() << std::endl;
    // An empty forest reports zero rules without reading any tree.
    if (trees.empty()) {
        std::cout << "#rules => 0" << std::endl;
        return;
    }
    std::vector<tRule> rules = treeRules(features, rootOf(trees.front()));
    // The first rule's weight count stands for every rule. A tree with no rules gives 0 classes.
    const std::size_t classCount = rules.empty() ? 0 : rules.front().classWeights.size();
    const std::size_t bytesPerRule = ruleBytes(features, classCount);
    std::uint64_t tests = 0;
    for (std::size_t i = 1; i < trees.size(); ++i) {
        std::cout << "#rules => " << rules.size() << std::endl;
        const std::vector<tRule> next = treeRules(features, rootOf(trees[i]));
        const std::uint64_t step = combiningTests(rules.size(), next.size(), features.attributes.size());
        // Written as step > limit - tests so that the sum is never formed. tests never exceeds
        // workLimit, so the difference cannot wrap.
        if (step > workLimit - tests) workLimitReached(i, trees.size(), rules.size(), workLimit);
        tests += step;
        // The combination may hold up to |rules| x |next| rules; it stops as soon as it would
        // take the three lists past the limit.
        const std::size_t held = (rules.size() + next.size()) * bytesPerRule;
        // For example, a 1000-byte limit with 100 bytes per rule and 3 + 4 rules held (700 bytes)
        // leaves room for 3 combined rules. When held reaches the limit, maxRules is 0 and the
        // combination fails at its first surviving pair.
        const std::size_t maxRules = held >= memoryLimit ? 0 : (memoryLimit - held) / bytesPerRule;
        std::optional<std::vector<tRule>> combined = combineRules(rules, next, maxRules);
        if (!combined) ruleLimitReached(i, trees.size(), rules.size(), memoryLimit);
        rules = std::move(*combined);
    }
    std::cout << "#rules => " << rules.size() << std::endl;
}

template <class T>
void verifyForestClassifier(const fs::path& modelFolder, const tMetadata& metadata, const rapidjson::Document& summary) {
    const std::unique_ptr<Classifier<T>> classifier = JsonToClassifier<T, 16u, true>().exec({&modelFolder, &metadata, &summary});
    // Rules come from the leaves of weighted trees: only kinds that predict with such trees alone.
    const tNamedClassifierKind<T>* kind = classifier ? findClassifierKind(*classifier) : nullptr;
    // A null classifier, an unknown kind, or a kind without a tree accessor all get the notice and
    // return normally.
    if (kind == nullptr || kind->second.trees == nullptr) {
        std::cout << "Verification module is only enabled for classification forests" << std::endl;
        return;
    }
    printRuleCounts(*classifier->features, *kind->second.trees(*classifier));
}

void verifyModel(const fs::path& modelFolder) {
    const tModelFiles model = readModelFiles(modelFolder);
    // A mode other than classification only prints this notice. Dispatch by output type still
    // follows, so a numerical output then ends with "Output feature type must be nominal.".
    if (modelMode(model) != "classification")
        std::cout << "Verification module is only enabled for classification models" << std::endl;
    verifiers[model.outputType](modelFolder, *model.metadata, model.summary);
}

TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(verifyForestClassifier)

} // namespace koML
