#pragma once

#include "core/Attribute.h"
#include "core/LabeledDataSet.h"

#include <memory>
#include <string>
#include <vector>

namespace koML {

// The input features as a model keeps them: names and attributes (not owned: the metadata's),
// both in the input order of the learning problem. Held by std::unique_ptr.
struct tFeatureTable {
    std::vector<std::string> names;
    std::vector<const IAttribute*> attributes;
};

// A table with copies of the input names and attribute pointers (the output is not included).
std::unique_ptr<tFeatureTable> makeFeatureTable(const tInputOutputFeatures& features);
// Frees a table (never its attributes); a null pointer is ignored.
void deleteFeatureTable(std::unique_ptr<tFeatureTable>& table);

} // namespace koML
