#pragma once

// The kinds of classifier that the model store saves and loads. Each kind registers, from its own
// file, the type name its summaries carry ("type"), the classifier class it stands for, its writer
// and reader, and what predict and verify may do with it. The store, predict and verify look kinds
// up here; a classifier of a kind nobody registered cannot be saved ("ClassifierToJson: Unknown
// classifier.") and a summary naming an unknown type cannot be loaded.

#include "classifiers/Classifier.h"
#include "trees/ClassificationTree.h"
#include "core/Json.h"
#include "core/Instances.h"
#include "core/Metadata.h"
#include "core/NameTable.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace koML {

// One model folder being written: where, how it is named in messages, and what every summary says.
struct tModelWrite {
    const std::filesystem::path& folder;
    const std::filesystem::path& shownFolder;
    const std::filesystem::path& metadataFile;
    std::string_view outputType;
    const std::vector<std::string>& labels;
    unsigned concurrency; // task-arena concurrency of the tree files: 1 or 16
    bool verbose;         // progress bars
};

// One model folder being read. The summary's shared members are read already: the feature table
// of its "template" and the class count (the number of "output-labels", or 2 for a sub-model).
struct tModelRead {
    const tMetadata& metadata;
    unsigned concurrency;
    bool verbose;
    const std::filesystem::path& folder;
    const rapidjson::Value& summary;
    const std::string& file; // the summary's path, for messages
    std::uint64_t classCount;
    std::unique_ptr<tFeatureTable>& features; // taken by the classifier that is built
    // The canonical folders of the enclosing models, innermost last (sub-models must not lead back).
    std::vector<std::filesystem::path>& enclosing;
    // A kind that has a compiled form may build that alone (see tJsonToInput); sub-models never do.
    bool compiledOnly = false;
};

template <class T>
struct tClassifierKind {
    // The classifier class of the kind, for finding the kind of a classifier to save.
    std::type_index type = typeid(void);
    // Adds the kind's members to the summary and writes its files into write.folder; raises
    // tModelStoreFailure on a failure.
    void (*write)(const tModelWrite& write, const Classifier<T>& classifier, rapidjson::Document& summary) = nullptr;
    // Reads the kind's members and files, checking them, and builds the classifier.
    std::unique_ptr<Classifier<T>> (*read)(tModelRead& read) = nullptr;
    // The weighted trees whose paths explain a prediction (predict -e) and whose leaves become rules
    // (verify); nullptr for a kind that combines its parts otherwise.
    const std::vector<tWeightedClassificationTree>* (*trees)(const Classifier<T>& classifier) = nullptr;
    // The bool sub-classifiers the kind writes as model folders of their own (writeSubModel), so
    // that a save can find every kind before it makes anything; nullptr for a kind without any.
    std::vector<const Classifier<bool>*> (*subModels)(const Classifier<T>& classifier) = nullptr;
};

// The kinds of label type T, by type name.
template <class T>
tNameTable<tClassifierKind<T>>& classifierKindTable();

// A kind with its type name.
template <class T>
using tNamedClassifierKind = std::pair<std::string, tClassifierKind<T>>;

// The kind of a classifier, or nullptr when no kind stands for its class.
template <class T>
const tNamedClassifierKind<T>* findClassifierKind(const Classifier<T>& classifier);

// Registers Kind<T>::entry() under the name for every label type.
template <template <class> class Kind>
void registerClassifierKind(std::string_view name) {
    forEachLabelType([name]<class T>() { classifierKindTable<T>().add(name, Kind<T>::entry()); });
}

// The summary's "dimension" (the number of label values of a kind that stores it), which must equal
// the model's class count; anything else ends the program with a message naming the summary.
std::uint64_t readModelDimension(const tModelRead& read);

// For the kinds made of bool sub-models: writes the sub-classifier as a complete model folder
// (trees on the calling thread, no progress), and reads one back from a folder that the enclosing
// summary names (with the sub-model's class count 2 and the enclosing model's "template").
void writeSubModel(const tModelWrite& enclosing, const Classifier<bool>& classifier,
                   const std::filesystem::path& folder, const std::filesystem::path& shownFolder);
std::unique_ptr<Classifier<bool>> readSubModel(const tModelRead& enclosing, const std::filesystem::path& folder,
                                               const tFeatureTable& features);

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(classifierKindTable)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(findClassifierKind)

} // namespace koML
