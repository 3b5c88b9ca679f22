#include "store/classification/ClassifierToJson.h"

#include "classifiers/ForestClassifier.h"
#include "classifiers/OvoForestClassifier.h"
#include "classifiers/OvrForestClassifier.h"
#include "core/JsonFile.h"
#include "core/ProgressBar.h"
#include "core/Terminal.h"
#include "store/classification/ClassificationTreeJson.h"
#include "store/classification/ModelFolder.h"
#include "store/classification/TreeStore.h"

#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

namespace koML {

namespace fs = std::filesystem;

namespace {

// What the writer needs of a classifier, whatever its label type.
struct tModelDescription {
    const char* type = nullptr;
    const tFeatureTable* features = nullptr;
    const std::vector<tWeightedClassificationTree>* trees = nullptr; // forests
    std::vector<const Classifier<bool>*> subModels;                  // one-vs-rest, one-vs-one
    std::optional<std::uint64_t> dimension;                          // one-vs-one
};

std::vector<const Classifier<bool>*> subModelsOf(const std::vector<std::unique_ptr<Classifier<bool>>>& owned) {
    std::vector<const Classifier<bool>*> subModels;
    subModels.reserve(owned.size());
    for (const auto& sub : owned) subModels.push_back(sub.get());
    return subModels;
}

template <class T>
tModelDescription describe(const Classifier<T>* classifier) {
    if (classifier == nullptr) throwModelStoreFailure("ClassifierToJson: Unknown classifier.");
    if (const auto* forest = dynamic_cast<const ForestClassifier<T>*>(classifier))
        return {"ForestClassifier", forest->features.get(), &forest->trees, {}, {}};
    if (const auto* ovr = dynamic_cast<const OvrForestClassifier<T>*>(classifier))
        return {"OvrForestClassifier", ovr->features.get(), nullptr, subModelsOf(ovr->classifiers), {}};
    if (const auto* ovo = dynamic_cast<const OvoForestClassifier<T>*>(classifier))
        return {"OvoForestClassifier", ovo->features.get(), nullptr, subModelsOf(ovo->classifiers), ovo->dimension};
    throwModelStoreFailure("ClassifierToJson: Unknown classifier.");
}

// The texts of the label attribute's values, in code order.
template <class T>
std::vector<std::string> labelTexts(const IAttribute* label) {
    const Attribute* attribute = label == nullptr ? nullptr : asAttribute(label);
    if (attribute == nullptr || !attribute->isNominal()) throwModelStoreFailure("Output feature type must be nominal.");
    if (attribute->dataType != dataTypeIdOf<T>)
        throwModelStoreFailure("ClassifierToJson: the output attribute's data type is not the model's label type.");
    std::vector<std::string> texts;
    texts.reserve(attribute->valueCount());
    for (std::size_t c = 0; c < attribute->valueCount(); ++c) {
        const T code = [c] {
            if constexpr (std::is_same_v<T, bool>) return c != 0;
            else return static_cast<T>(c);
        }();
        texts.push_back(label->toString(DataValue(std::in_place_type<T>, code)));
    }
    return texts;
}

// One model folder to write: where, how it is named in messages, and what goes into it.
struct tModelWrite {
    const fs::path& folder;
    const fs::path& shownFolder;
    const fs::path& metadataFile;
    std::string_view outputType;
    const std::vector<std::string>& labels;
    unsigned concurrency;
    bool verbose;
};

void writeModel(const tModelWrite& write, const tModelDescription& model);

void writeForest(const tModelWrite& write, const tModelDescription& model, rapidjson::Document& summary) {
    auto& allocator = summary.GetAllocator();
    const std::vector<tWeightedClassificationTree>& trees = *model.trees;
    // A forest without trees classifies nothing, and no reader would take it back.
    if (trees.empty()) throwModelStoreFailure("ClassifierToJson: a forest without trees cannot be saved.");
    summary.AddMember("size", rapidjson::Value().SetUint64(trees.size()), allocator);
    std::vector<float> weights;
    weights.reserve(trees.size());
    for (const auto& tree : trees) weights.push_back(tree.weight);
    const std::vector<tTreeEntry> entries = writeTreeStore(
        {write.folder, write.shownFolder, write.concurrency, write.verbose}, weights,
        [&trees](std::size_t i, tTreeFileWriter& writer) {
            if (!trees[i].root) throwModelStoreFailure("ClassifierToJson: a forest holds a tree without a root.");
            return writeClassificationNode(*trees[i].root, writer);
        });
    summary.AddMember("trees", treeEntriesToJson(entries, allocator), allocator);
}

// One complete bool model folder per sub-classifier, one after another, trees on this thread.
void writeSubModels(const tModelWrite& write, const tModelDescription& model, rapidjson::Document& summary) {
    auto& allocator = summary.GetAllocator();
    static const std::vector<std::string> boolLabels{"false", "true"};
    createModelSubFolder(write.folder / classifierStoreName);
    std::optional<koTerminal::ProgressBar> bar;
    if (write.verbose) {
        bar.emplace(model.subModels.size());
        bar->update(0);
    }
    rapidjson::Value paths(rapidjson::kArrayType);
    std::uint64_t finished = 0;
    for (const Classifier<bool>* sub : model.subModels) {
        const std::string path = std::string(classifierStoreName) + "/" + randomName();
        const tModelDescription subModel = describe<bool>(sub);
        const fs::path folder = write.folder / path;
        const fs::path shownFolder = write.shownFolder / path;
        createModelSubFolder(folder);
        writeModel({folder, shownFolder, write.metadataFile, "bool", boolLabels, 1u, false}, subModel);
        paths.PushBack(rapidjson::Value(path.c_str(), allocator), allocator);
        if (bar) bar->update(++finished);
    }
    summary.AddMember("classifiers", paths, allocator);
}

void writeModel(const tModelWrite& write, const tModelDescription& model) {
    copyMetadataFile(write.metadataFile, write.folder);
    rapidjson::Document summary;
    summary.SetObject();
    auto& allocator = summary.GetAllocator();
    summary.AddMember("mode", "classification", allocator);
    summary.AddMember("output-type",
                      rapidjson::Value(write.outputType.data(),
                                       static_cast<rapidjson::SizeType>(write.outputType.size()), allocator),
                      allocator);
    summary.AddMember("output-labels", stringArrayToJson(write.labels, allocator), allocator);
    summary.AddMember("template", stringArrayToJson(model.features->names, allocator), allocator);
    summary.AddMember("type", rapidjson::StringRef(model.type), allocator);
    if (model.trees != nullptr) {
        writeForest(write, model, summary);
    } else {
        if (model.dimension) summary.AddMember("dimension", rapidjson::Value().SetUint64(*model.dimension), allocator);
        writeSubModels(write, model, summary);
    }
    writeJsonCompact(tJsonOutput{std::move(summary), write.folder / summaryFileName});
}

} // namespace

template <class T, unsigned N, bool V>
bool ClassifierToJson<T, N, V>::exec(tClassifierToJsonInput<T> input) const {
    const fs::path& target = *input.modelFolder;
    if constexpr (V)
        std::cout << "Saving classifier to: " << koTerminal::colourBlue << target.string() << koTerminal::colourReset
                  << std::endl;
    saveModelFolder(target, [&](const fs::path& folder, const fs::path& shownFolder) {
        const tModelDescription model = describe<T>(input.classifier);
        const std::vector<std::string> labels = labelTexts<T>(input.labelAttribute);
        writeModel({folder, shownFolder, *input.metadataFile, dataTypeName(dataTypeIdOf<T>), labels, N, V}, model);
    });
    return true;
}

#define TOVAN_CLASSIFIER_TO_JSON_INSTANCES(T)        \
    template class ClassifierToJson<T, 16u, true>;  \
    template class ClassifierToJson<T, 16u, false>;
TOVAN_CLASSIFIER_TO_JSON_INSTANCES(bool)
TOVAN_CLASSIFIER_TO_JSON_INSTANCES(unsigned char)
TOVAN_CLASSIFIER_TO_JSON_INSTANCES(unsigned short)
TOVAN_CLASSIFIER_TO_JSON_INSTANCES(unsigned int)
TOVAN_CLASSIFIER_TO_JSON_INSTANCES(unsigned long long)
#undef TOVAN_CLASSIFIER_TO_JSON_INSTANCES
template class ClassifierToJson<bool, 1u, false>;

} // namespace koML
