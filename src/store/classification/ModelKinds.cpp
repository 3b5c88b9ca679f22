/*
 * Keeps one registry of model kinds per label type and finds a classifier's kind by its dynamic
 * class. It also checks a summary's "dimension" against the class count that the reader has
 * already taken.
 */
#include "store/classification/ModelKinds.h"

#include "store/common/ModelFolder.h"
#include "core/Instances.h"

#include <string>

namespace koML {

template <class T>
tNameTable<tClassifierKind<T>>& classifierKindTable() {
    // A function-local static is built on its first call, whichever caller comes first, and then
    // lives for the rest of the program.
    static tNameTable<tClassifierKind<T>> table;
    return table;
}

template <class T>
const tNamedClassifierKind<T>* findClassifierKind(const Classifier<T>& classifier) {
    // Because typeid reads the dynamic class through the reference, a kind matches only a
    // classifier of exactly its registered class, not a class derived from it.
    const std::type_index type(typeid(classifier));
    return classifierKindTable<T>().findIf([type](const tClassifierKind<T>& kind) { return kind.type == type; });
}

std::uint64_t readModelDimension(const tModelRead& read) {
    const std::uint64_t dimension = json::uint64Member(read.summary, "dimension", read.file);
    if (dimension != read.classCount)
        damagedModelFile(read.file, "\"dimension\" " + std::to_string(dimension) + " differs from the model's " +
                                        std::to_string(read.classCount) + " classes.");
    return dimension;
}

TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(classifierKindTable)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(findClassifierKind)

} // namespace koML
