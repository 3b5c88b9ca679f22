#pragma once

#include "core/Attribute.h"
#include "core/DataSet.h"
#include "core/LabeledDataSet.h"

#include <cstdint>
#include <memory>
#include <string>

namespace koML {

// What the one-vs-rest and one-vs-one learners share: each of their two-class sub-problems has a
// derived bool label column over every row of the data set (attribute "bool" with the values
// "false" and "true", owned here) as output, and the caller's input features as inputs, so that a
// sub-classifier's feature indexes mean what they mean in the whole problem.
class BoolReduction {
public:
    explicit BoolReduction(const tInputOutputFeatures& problem);

    // A new derived label column named `name`: all false, one row per row of the label column.
    std::unique_ptr<Feature> makeLabelColumn(std::string name) const;
    // The sub-problem of a derived column: a copy of the caller's input list, the column as output.
    tInputOutputFeatures subProblem(const Feature& column) const;

private:
    const tInputOutputFeatures& problem;
    std::unique_ptr<IAttribute> boolAttribute;
};

// The progress name of class `code` under the label attribute (its value name, made safe for the
// terminal).
template <class T>
std::string className(const IAttribute& labelAttribute, std::uint64_t code);

extern template std::string className<unsigned char>(const IAttribute&, std::uint64_t);
extern template std::string className<unsigned short>(const IAttribute&, std::uint64_t);
extern template std::string className<unsigned int>(const IAttribute&, std::uint64_t);
extern template std::string className<unsigned long long>(const IAttribute&, std::uint64_t);

} // namespace koML
