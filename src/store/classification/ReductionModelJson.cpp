/*
 * Saves and loads the one-vs-rest and one-vs-one classifiers as lists of bool sub-model folders.
 * Writing creates "classifier-store" under the model folder, gives each sub-classifier a randomly
 * named folder in it, and records the relative paths in "classifiers" in the order of the
 * classifier's vector. Reading checks the number of paths against the expected count, then
 * resolves them and reads the sub-models back in that same order. Both directions run one
 * sub-model after another, with a progress bar over sub-models when verbose.
 */
#include "store/classification/ReductionModelJson.h"

#include "classifiers/OvoForestClassifier.h"
#include "classifiers/OvrForestClassifier.h"
#include "core/ProgressBar.h"
#include "core/Terminal.h"
#include "store/classification/ModelKinds.h"
#include "store/common/ModelFolderStage.h"

#include <optional>
#include <typeinfo>

namespace koML {

namespace fs = std::filesystem;

namespace {

// One complete bool model folder per sub-classifier, one after another, trees on this thread.
void writeSubModels(const tModelWrite& write, const std::vector<std::unique_ptr<Classifier<bool>>>& subModels,
                    rapidjson::Document& summary) {
    auto& allocator = summary.GetAllocator();
    // The store folder must exist before any sub-model folder is created inside it.
    createModelSubFolder(write.folder / classifierStoreName);
    std::optional<koTerminal::ProgressBar> bar;
    if (write.verbose) {
        bar.emplace(subModels.size());
        // update(0) shows the empty bar before the first sub-model is written, and each finished
        // sub-model then advances it by one.
        bar->update(0);
    }
    rapidjson::Value paths(rapidjson::kArrayType);
    std::uint64_t finished = 0;
    for (const auto& sub : subModels) {
        // A null sub-classifier is refused only when the loop reaches it, after earlier sub-models
        // were already written; the store's entry points remove what the failed save made.
        if (!sub) throwModelStoreFailure("ClassifierToJson: Unknown classifier.");
        // The path is kept relative and joined with '/', so resolveModelPath can later read it
        // back below the model folder; shownFolder gives the same path for messages.
        const std::string path = std::string(classifierStoreName) + "/" + randomName();
        const fs::path folder = write.folder / path;
        createModelSubFolder(folder);
        writeSubModel(write, *sub, folder, write.shownFolder / path);
        paths.PushBack(rapidjson::Value(path.c_str(), allocator), allocator);
        if (bar) bar->update(++finished);
    }
    summary.AddMember("classifiers", paths, allocator);
}

// The sub-classifiers of a reduction classifier, as the save looks them over before writing.
template <template <class> class Reduction, class T>
std::vector<const Classifier<bool>*> subModelsOf(const Classifier<T>& classifier) {
    std::vector<const Classifier<bool>*> subModels;
    for (const auto& sub : static_cast<const Reduction<T>&>(classifier).classifiers) subModels.push_back(sub.get());
    return subModels;
}

// The sub-models that "classifiers" names, `expected` of them, read one after another.
std::vector<std::unique_ptr<Classifier<bool>>> readSubModels(const tModelRead& read, std::uint64_t expected) {
    const rapidjson::Value& paths = json::arrayMember(read.summary, "classifiers", read.file);
    // The count is checked before any path is resolved or any sub-model folder is opened.
    if (paths.Size() != expected)
        damagedModelFile(read.file, "\"classifiers\" holds " + std::to_string(paths.Size()) + " sub-models instead of " +
                               std::to_string(expected) + ".");
    std::vector<fs::path> folders;
    folders.reserve(paths.Size());
    // Every path is resolved before the first sub-model is read, so a path that leaves the model
    // folder ends the program before any reading work.
    for (const rapidjson::Value& path : paths.GetArray())
        folders.push_back(
            resolveModelPath(read.folder, json::asPath(path, "classifiers", read.file), read.file, "classifiers"));
    std::optional<koTerminal::ProgressBar> bar;
    if (read.verbose) {
        bar.emplace(folders.size());
        bar->update(0);
    }
    std::vector<std::unique_ptr<Classifier<bool>>> subModels;
    subModels.reserve(folders.size());
    for (const fs::path& subFolder : folders) {
        // Each sub-model is read against the enclosing model's feature table. read.features still
        // owns it here and is moved into the built classifier only after all sub-models are read.
        subModels.push_back(readSubModel(read, subFolder, *read.features));
        if (bar) bar->update(subModels.size());
    }
    return subModels;
}

template <class T>
struct OvrModelKind {
    static void write(const tModelWrite& write, const Classifier<T>& classifier, rapidjson::Document& summary) {
        writeSubModels(write, static_cast<const OvrForestClassifier<T>&>(classifier).classifiers, summary);
    }
    static std::unique_ptr<Classifier<T>> read(tModelRead& read) {
        // One-vs-rest expects exactly one sub-model per class, for example 3 folders for 3
        // classes.
        std::vector<std::unique_ptr<Classifier<bool>>> subModels = readSubModels(read, read.classCount);
        return makeOvrForestClassifier<T>(std::move(read.features), std::move(subModels));
    }
    static tClassifierKind<T> entry() {
        // Only four members are given: trees is nullptr because these kinds combine sub-models,
        // and subModelsOf lets a save find each sub-classifier's kind before anything is written.
        return {typeid(OvrForestClassifier<T>), &write, &read, nullptr, &subModelsOf<OvrForestClassifier, T>};
    }
};

template <class T>
struct OvoModelKind {
    static void write(const tModelWrite& write, const Classifier<T>& classifier, rapidjson::Document& summary) {
        const auto& ovo = static_cast<const OvoForestClassifier<T>&>(classifier);
        summary.AddMember("dimension", rapidjson::Value().SetUint64(ovo.dimension), summary.GetAllocator());
        writeSubModels(write, ovo.classifiers, summary);
    }
    static std::unique_ptr<Classifier<T>> read(tModelRead& read) {
        const std::uint64_t dimension = readModelDimension(read);
        tPairwiseClassifiers pairs;
        pairs.dimension = dimension;
        // K equals the length of an array, far below 2^32, so K(K-1)/2 cannot overflow.
        pairs.classifiers = readSubModels(read, dimension == 0 ? 0 : dimension * (dimension - 1) / 2);
        return makeOvoForestClassifier<T>(std::move(read.features), std::move(pairs));
    }
    static tClassifierKind<T> entry() {
        return {typeid(OvoForestClassifier<T>), &write, &read, nullptr, &subModelsOf<OvoForestClassifier, T>};
    }
};

} // namespace

void registerReductionModelKinds() {
    // These names are the "type" strings that summaries carry and that loading looks up in the
    // table.
    registerClassifierKind<OvrModelKind>("OvrForestClassifier");
    registerClassifierKind<OvoModelKind>("OvoForestClassifier");
}

} // namespace koML
