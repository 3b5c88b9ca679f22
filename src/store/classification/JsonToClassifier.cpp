/*
 * Loads a classifier from a model folder. readModel checks the summary, reads the feature
 * template, looks up the kind by "type", settles the class count and hands a tModelRead to the
 * kind's reader. readSubModel reads a nested folder as a two-class bool model whose template must
 * equal a given feature table. A stack of canonical folder paths, pushed and popped around each
 * sub-model, bounds the nesting depth and catches folders that lead back to an enclosing one. Once
 * the whole model is read, exec rejects weights unfit for prediction.
 */
#include "store/classification/JsonToClassifier.h"

#include "core/Terminal.h"
#include "store/classification/ModelKinds.h"
#include "store/common/ModelFolder.h"

#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace koML {

namespace fs = std::filesystem;

namespace {

// How one model folder is read.
struct tModelReading {
    const tMetadata& metadata;
    unsigned concurrency;
    bool verbose;
    // The class count of a sub-model (always 2); nothing for the top model, whose count is the
    // number of its "output-labels", at most `classLimit`.
    std::optional<std::uint64_t> classCount;
    std::uint64_t classLimit;
    // The enclosing model's feature table (sub-models only).
    const tFeatureTable* enclosingFeatures;
    bool compiledOnly = false;
};

template <class T>
const tClassifierKind<T>& readKind(const rapidjson::Value& summary, const std::string& file) {
    const std::string type = json::stringMember(summary, "type", file);
    const tClassifierKind<T>* kind = classifierKindTable<T>().find(type);
    if (kind == nullptr)
        koTerminal::exitProgram("JsonToClassifier, unknown classifier type: " + koTerminal::escapeControl(type));
    return *kind;
}

std::uint64_t readClassCount(const tModelReading& reading, const rapidjson::Value& summary, const std::string& file) {
    // A sub-model's count is fixed at 2, and its "output-labels" are then not read at all.
    if (reading.classCount) return *reading.classCount;
    const rapidjson::Value& labels = json::arrayMember(summary, "output-labels", file);
    // Every label must be a string, though only their number is kept.
    for (const rapidjson::Value& label : labels.GetArray()) json::asString(label, "output-labels", file);
    // For unsigned char the limit is 256, so 257 labels are refused while 256 pass.
    if (labels.Size() > reading.classLimit)
        damagedModelFile(file, "\"output-labels\" holds " + std::to_string(labels.Size()) +
                          " labels, more than the model's label type can number.");
    return labels.Size();
}

// The members every summary shares, then the kind's own.
template <class T>
std::unique_ptr<Classifier<T>> readModel(const tModelReading& reading, const fs::path& folder,
                                         const rapidjson::Value& summary, std::vector<fs::path>& enclosing) {
    const std::string file = (folder / summaryFileName).string();
    json::asObject(summary, "summary", file);
    std::unique_ptr<tFeatureTable> features =
        readModelTemplate(json::arrayMember(summary, "template", file), reading.metadata, file);
    const tClassifierKind<T>& kind = readKind<T>(summary, file);
    // This runs after readKind, so an unknown type is reported before a template mismatch.
    if (reading.enclosingFeatures != nullptr && features->names != reading.enclosingFeatures->names)
        damagedModelFile(file, "\"template\" differs from the enclosing model's.");
    const std::uint64_t classCount = readClassCount(reading, summary, file);
    tModelRead read{reading.metadata, reading.concurrency, reading.verbose, folder, summary, file, classCount,
                    features, enclosing, reading.compiledOnly};
    return kind.read(read);
}

// The canonical form of an existing folder, for recognising a folder met before.
fs::path canonicalFolder(const fs::path& folder) {
    std::error_code error;
    fs::path canonical = fs::canonical(folder, error);
    // A folder that cannot be canonicalised, such as one that does not exist, falls back to its
    // lexical form and is compared by spelling.
    return error ? folder.lexically_normal() : canonical;
}

// How many classes the label type can number.
template <class T>
constexpr std::uint64_t classLimit() {
    // Types narrower than 64 bits number one more than their maximum, 255+1=256 for unsigned char.
    // For a 64-bit type that sum would wrap to 0, so its limit is the largest uint64 value
    // instead.
    if constexpr (std::is_same_v<T, bool>) return 2;
    else if constexpr (sizeof(T) < sizeof(std::uint64_t)) return std::uint64_t{std::numeric_limits<T>::max()} + 1;
    else return std::numeric_limits<std::uint64_t>::max();
}

} // namespace

std::unique_ptr<Classifier<bool>> readSubModel(const tModelRead& enclosing, const fs::path& folder,
                                               const tFeatureTable& features) {
    // The stack also holds the top folder, so its size counts every level above this sub-model;
    // the check runs before the folder is read.
    if (enclosing.enclosing.size() > maxSubModelDepth)
        damagedModelFile(enclosing.file, "sub-models nest deeper than " + std::to_string(maxSubModelDepth) + " levels.");
    const fs::path canonical = canonicalFolder(folder);
    // Comparing canonical forms catches a loop reached through another spelling or a symbolic
    // link.
    for (const fs::path& outer : enclosing.enclosing)
        if (outer == canonical)
            damagedModelFile(enclosing.file, "\"classifiers\" leads back to an enclosing model folder: " + folder.string());
    const rapidjson::Document subSummary = loadModelSummary(folder);
    // The folder is pushed only for this sub-model's read and popped afterwards, so sibling
    // sub-models are checked against their shared ancestors only.
    enclosing.enclosing.push_back(canonical);
    std::unique_ptr<Classifier<bool>> subModel = readModel<bool>(
        {enclosing.metadata, 1u, false, std::uint64_t{2}, 2, &features}, folder, subSummary, enclosing.enclosing);
    enclosing.enclosing.pop_back();
    return subModel;
}

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> JsonToClassifier<T, N, V>::exec(tJsonToInput input) const {
    // The top folder starts the stack, so a sub-model pointing back at it is refused.
    std::vector<fs::path> enclosing{canonicalFolder(*input.modelFolder)};
    // The top model's class count comes from its "output-labels", capped by what T can number.
    const tModelReading reading{*input.metadata, N, V, std::nullopt, classLimit<T>(), nullptr, input.compiledOnly};
    std::unique_ptr<Classifier<T>> classifier = readModel<T>(reading, *input.modelFolder, *input.summary, enclosing);
    // The weights are judged once, on the finished classifier after every sub-model has been read,
    // and a fault is reported against the top summary file.
    if (const tWeightJudgement judgement = classifier->judgeWeightsForPrediction();
        judgement.fault != tWeightFault::none)
        damagedModelFile((*input.modelFolder / summaryFileName).string(), judgement.why);
    return classifier;
}

template class JsonToClassifier<bool, 16u, true>;
template class JsonToClassifier<unsigned char, 16u, true>;
template class JsonToClassifier<unsigned short, 16u, true>;
template class JsonToClassifier<unsigned int, 16u, true>;
template class JsonToClassifier<unsigned long long, 16u, true>;
template class JsonToClassifier<bool, 1u, false>;

} // namespace koML
