/*
 * Copies each input feature's name and attribute pointer into a new table in input order, so
 * names[i] and attributes[i] always describe the same feature.
 */
#include "core/FeatureTable.h"

namespace koML {

std::unique_ptr<tFeatureTable> makeFeatureTable(const tInputOutputFeatures& features) {
    auto table = std::make_unique<tFeatureTable>();
    // Reserving both vectors up front means the loop below never reallocates.
    table->names.reserve(features.inputs.size());
    table->attributes.reserve(features.inputs.size());
    for (const Feature* input : features.inputs) {
        table->names.push_back(input->name);
        table->attributes.push_back(input->attribute);
    }
    return table;
}

void deleteFeatureTable(std::unique_ptr<tFeatureTable>& table) { table.reset(); }

} // namespace koML
