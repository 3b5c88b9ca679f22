#include "store/classification/JsonToClassifier.h"

#include "classifiers/ForestClassifier.h"
#include "classifiers/OvoForestClassifier.h"
#include "classifiers/OvrForestClassifier.h"
#include "core/ProgressBar.h"
#include "core/Terminal.h"
#include "store/classification/ClassificationTreeJson.h"
#include "store/classification/TreeStore.h"

#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace koML {

namespace fs = std::filesystem;

namespace {

enum class tModelKind { forest, oneVsRest, oneVsOne };

// A model as read, before it becomes a classifier of its label type.
struct tModelParts {
    std::unique_ptr<tFeatureTable> features;
    tModelKind kind = tModelKind::forest;
    std::vector<tWeightedClassificationTree> trees;
    tPairwiseClassifiers subModels;
};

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
};

[[noreturn]] void damaged(const std::string& file, const std::string& what) {
    koTerminal::exitProgram(koTerminal::escapeControl(file) + ": " + what);
}

tModelKind readKind(const rapidjson::Value& summary, const std::string& file) {
    const std::string type = json::stringMember(summary, "type", file);
    if (type == "ForestClassifier") return tModelKind::forest;
    if (type == "OvrForestClassifier") return tModelKind::oneVsRest;
    if (type == "OvoForestClassifier") return tModelKind::oneVsOne;
    koTerminal::exitProgram("JsonToClassifier, unknown classifier type: " + koTerminal::escapeControl(type));
}

std::uint64_t readClassCount(const tModelReading& reading, const rapidjson::Value& summary, const std::string& file) {
    if (reading.classCount) return *reading.classCount;
    const rapidjson::Value& labels = json::arrayMember(summary, "output-labels", file);
    for (const rapidjson::Value& label : labels.GetArray()) json::asString(label, "output-labels", file);
    if (labels.Size() > reading.classLimit)
        damaged(file, "\"output-labels\" holds " + std::to_string(labels.Size()) +
                          " labels, more than the model's label type can number.");
    return labels.Size();
}

void readForest(const tModelReading& reading, const fs::path& folder, const rapidjson::Value& summary,
                const std::string& file, std::uint64_t classCount, tModelParts& parts) {
    const std::vector<tTreeFile> files = readTreeEntries(folder, summary, file);
    if (files.empty()) damaged(file, "a forest needs at least one tree, and \"trees\" is empty.");
    parts.trees.resize(files.size());
    readTreeFiles(files, reading.concurrency, reading.verbose,
                  [&](std::size_t i, const rapidjson::Value& root, const std::string& treeFile) {
                      parts.trees[i].root = jsonToClassificationNode(root, {*parts.features, classCount, treeFile});
                      parts.trees[i].weight = files[i].weight;
                  });
}

tModelParts readModel(const tModelReading& reading, const fs::path& folder, const rapidjson::Value& summary,
                      std::vector<fs::path>& enclosing);

// The canonical form of an existing folder, for recognising a folder met before.
fs::path canonicalFolder(const fs::path& folder) {
    std::error_code error;
    fs::path canonical = fs::canonical(folder, error);
    return error ? folder.lexically_normal() : canonical;
}

std::unique_ptr<Classifier<bool>> buildSubModel(tModelParts parts);

std::unique_ptr<Classifier<bool>> readSubModel(const tModelReading& reading, const fs::path& folder,
                                               const std::string& file, const tFeatureTable& features,
                                               std::vector<fs::path>& enclosing) {
    if (enclosing.size() > maxSubModelDepth)
        damaged(file, "sub-models nest deeper than " + std::to_string(maxSubModelDepth) + " levels.");
    const fs::path canonical = canonicalFolder(folder);
    for (const fs::path& outer : enclosing)
        if (outer == canonical)
            damaged(file, "\"classifiers\" leads back to an enclosing model folder: " + folder.string());
    const rapidjson::Document subSummary = loadModelJson(folder / summaryFileName);
    enclosing.push_back(canonical);
    tModelParts parts =
        readModel({reading.metadata, 1u, false, std::uint64_t{2}, 2, &features}, folder, subSummary, enclosing);
    enclosing.pop_back();
    return buildSubModel(std::move(parts));
}

void readSubModels(const tModelReading& reading, const fs::path& folder, const rapidjson::Value& summary,
                   const std::string& file, std::uint64_t expected, tModelParts& parts,
                   std::vector<fs::path>& enclosing) {
    const rapidjson::Value& paths = json::arrayMember(summary, "classifiers", file);
    if (paths.Size() != expected)
        damaged(file, "\"classifiers\" holds " + std::to_string(paths.Size()) + " sub-models instead of " +
                          std::to_string(expected) + ".");
    std::vector<fs::path> folders;
    folders.reserve(paths.Size());
    for (const rapidjson::Value& path : paths.GetArray())
        folders.push_back(resolveModelPath(folder, json::asString(path, "classifiers", file), file, "classifiers"));
    std::optional<koTerminal::ProgressBar> bar;
    if (reading.verbose) {
        bar.emplace(folders.size());
        bar->update(0);
    }
    parts.subModels.classifiers.reserve(folders.size());
    for (const fs::path& subFolder : folders) {
        parts.subModels.classifiers.push_back(readSubModel(reading, subFolder, file, *parts.features, enclosing));
        if (bar) bar->update(parts.subModels.classifiers.size());
    }
}

tModelParts readModel(const tModelReading& reading, const fs::path& folder, const rapidjson::Value& summary,
                      std::vector<fs::path>& enclosing) {
    const std::string file = (folder / summaryFileName).string();
    json::asObject(summary, "summary", file);
    tModelParts parts;
    parts.features = readModelTemplate(json::arrayMember(summary, "template", file), reading.metadata, file);
    parts.kind = readKind(summary, file);
    if (reading.enclosingFeatures != nullptr && parts.features->names != reading.enclosingFeatures->names)
        damaged(file, "\"template\" differs from the enclosing model's.");
    const std::uint64_t classCount = readClassCount(reading, summary, file);
    switch (parts.kind) {
    case tModelKind::forest: readForest(reading, folder, summary, file, classCount, parts); break;
    case tModelKind::oneVsRest: readSubModels(reading, folder, summary, file, classCount, parts, enclosing); break;
    case tModelKind::oneVsOne: {
        const std::uint64_t dimension = json::uint64Member(summary, "dimension", file);
        if (dimension != classCount)
            damaged(file, "\"dimension\" " + std::to_string(dimension) + " differs from the model's " +
                              std::to_string(classCount) + " classes.");
        parts.subModels.dimension = dimension;
        // K equals the length of an array, far below 2^32, so K(K-1)/2 cannot overflow.
        const std::uint64_t pairs = dimension == 0 ? 0 : dimension * (dimension - 1) / 2;
        readSubModels(reading, folder, summary, file, pairs, parts, enclosing);
        break;
    }
    }
    return parts;
}

template <class T>
std::unique_ptr<Classifier<T>> buildClassifier(tModelParts parts) {
    switch (parts.kind) {
    case tModelKind::forest: return makeForestClassifier<T>(std::move(parts.features), std::move(parts.trees));
    case tModelKind::oneVsRest:
        return makeOvrForestClassifier<T>(std::move(parts.features), std::move(parts.subModels.classifiers));
    case tModelKind::oneVsOne: break;
    }
    return makeOvoForestClassifier<T>(std::move(parts.features), std::move(parts.subModels));
}

std::unique_ptr<Classifier<bool>> buildSubModel(tModelParts parts) { return buildClassifier<bool>(std::move(parts)); }

// How many classes the label type can number.
template <class T>
constexpr std::uint64_t classLimit() {
    if constexpr (std::is_same_v<T, bool>) return 2;
    else if constexpr (sizeof(T) < sizeof(std::uint64_t)) return std::uint64_t{std::numeric_limits<T>::max()} + 1;
    else return std::numeric_limits<std::uint64_t>::max();
}

} // namespace

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> JsonToClassifier<T, N, V>::exec(tJsonToInput input) const {
    std::vector<fs::path> enclosing{canonicalFolder(*input.modelFolder)};
    const tModelReading reading{*input.metadata, N, V, std::nullopt, classLimit<T>(), nullptr};
    return buildClassifier<T>(readModel(reading, *input.modelFolder, *input.summary, enclosing));
}

template class JsonToClassifier<bool, 16u, true>;
template class JsonToClassifier<unsigned char, 16u, true>;
template class JsonToClassifier<unsigned short, 16u, true>;
template class JsonToClassifier<unsigned int, 16u, true>;
template class JsonToClassifier<unsigned long long, 16u, true>;
template class JsonToClassifier<bool, 1u, false>;

} // namespace koML
