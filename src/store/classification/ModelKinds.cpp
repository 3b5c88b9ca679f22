#include "store/classification/ModelKinds.h"

namespace koML {

template <class T>
tNameTable<tClassifierKind<T>>& classifierKindTable() {
    static tNameTable<tClassifierKind<T>> table;
    return table;
}

template <class T>
const tNamedClassifierKind<T>* findClassifierKind(const Classifier<T>& classifier) {
    const std::type_index type(typeid(classifier));
    return classifierKindTable<T>().findIf([type](const tClassifierKind<T>& kind) { return kind.type == type; });
}

#define TOVAN_CLASSIFIER_KIND_INSTANCE(T)                                                       \
    template tNameTable<tClassifierKind<T>>& classifierKindTable<T>();                         \
    template const tNamedClassifierKind<T>* findClassifierKind<T>(const Classifier<T>&);
TOVAN_EACH_LABEL_TYPE(TOVAN_CLASSIFIER_KIND_INSTANCE)

} // namespace koML
