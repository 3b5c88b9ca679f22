#include "store/classification/ClassifierToJson.h"

#include "core/JsonFile.h"
#include "core/Terminal.h"
#include "store/classification/ModelKinds.h"
#include "store/common/ModelFolderStage.h"

#include <iostream>
#include <string_view>
#include <vector>

namespace koML {

namespace fs = std::filesystem;

namespace {

// The kind of the classifier to save, found before anything is touched, together with the kinds
// of all its sub-models: a classifier without a model-folder form, at the top or as a sub-model,
// is refused before the model folder, a staging folder or a missing parent is made.
template <class T>
const tNamedClassifierKind<T>& savableKind(const Classifier<T>* classifier) {
    const tNamedClassifierKind<T>* kind = classifier == nullptr ? nullptr : findClassifierKind(*classifier);
    if (kind == nullptr) koTerminal::exitProgram(std::string("ClassifierToJson: Unknown classifier."));
    std::vector<const Classifier<bool>*> pending;
    if (kind->second.subModels != nullptr) pending = kind->second.subModels(*classifier);
    while (!pending.empty()) {
        const Classifier<bool>* sub = pending.back();
        pending.pop_back();
        const tNamedClassifierKind<bool>* subKind = sub == nullptr ? nullptr : findClassifierKind(*sub);
        if (subKind == nullptr) koTerminal::exitProgram(std::string("ClassifierToJson: Unknown classifier."));
        if (subKind->second.subModels == nullptr) continue;
        const std::vector<const Classifier<bool>*> nested = subKind->second.subModels(*sub);
        pending.insert(pending.end(), nested.begin(), nested.end());
    }
    return *kind;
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

// A model folder: the metadata copy, what the kind writes, and the summary, whose members every
// kind shares ("mode", "output-type", "output-labels", "template", "type") come first.
template <class T>
void writeModel(const tModelWrite& write, const tNamedClassifierKind<T>& kind,
                const Classifier<T>& classifier) {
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
    summary.AddMember("template", stringArrayToJson(classifier.features->names, allocator), allocator);
    summary.AddMember("type", rapidjson::Value(kind.first.c_str(), allocator), allocator);
    kind.second.write(write, classifier, summary);
    writeJsonCompact(tJsonOutput{std::move(summary), write.folder / summaryFileName});
}

} // namespace

void writeSubModel(const tModelWrite& enclosing, const Classifier<bool>& classifier, const fs::path& folder,
                   const fs::path& shownFolder) {
    static const std::vector<std::string> boolLabels{"false", "true"};
    const tNamedClassifierKind<bool>* kind = findClassifierKind(classifier);
    if (kind == nullptr) throwModelStoreFailure("ClassifierToJson: Unknown classifier.");
    writeModel<bool>({folder, shownFolder, enclosing.metadataFile, "bool", boolLabels, 1u, false}, *kind, classifier);
}

template <class T, unsigned N, bool V>
bool ClassifierToJson<T, N, V>::exec(tClassifierToJsonInput<T> input) const {
    const fs::path& target = *input.modelFolder;
    if constexpr (V)
        std::cout << "Saving classifier to: " << koTerminal::colourBlue << target.string() << koTerminal::colourReset
                  << std::endl;
    // What can be refused without writing is refused before anything is made: an earlier model at
    // the target stays as it was.
    const auto& kind = savableKind<T>(input.classifier);
    std::vector<std::string> labels;
    try {
        labels = labelTexts<T>(input.labelAttribute);
    } catch (const tModelStoreFailure& e) {
        koTerminal::exitProgram(e.message);
    }
    saveModelFolder(target, [&](const fs::path& folder, const fs::path& shownFolder) {
        writeModel<T>({folder, shownFolder, *input.metadataFile, dataTypeName(dataTypeIdOf<T>), labels, N, V}, kind,
                      *input.classifier);
    });
    return true;
}

#define TOVAN_CLASSIFIER_TO_JSON_INSTANCES(T)        \
    template class ClassifierToJson<T, 16u, true>;  \
    template class ClassifierToJson<T, 16u, false>;
TOVAN_EACH_LABEL_TYPE(TOVAN_CLASSIFIER_TO_JSON_INSTANCES)
#undef TOVAN_CLASSIFIER_TO_JSON_INSTANCES
template class ClassifierToJson<bool, 1u, false>;

} // namespace koML
