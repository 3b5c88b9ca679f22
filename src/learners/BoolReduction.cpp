/*
 * Builds the pieces the one-vs-rest and one-vs-one learners share: a two-valued bool attribute
 * owned by the reduction, label columns over it sized to the label column's row count,
 * sub-problems pairing them with the caller's inputs, and escaped class names for progress output.
 */
#include "learners/BoolReduction.h"

#include "core/Terminal.h"

#include <utility>
#include <vector>

namespace koML {

// problem is kept by reference, so the caller's feature set must outlive the reduction.
BoolReduction::BoolReduction(const tInputOutputFeatures& problem)
    : problem(problem),
      boolAttribute(makeNominalAttribute[dataTypeBool]("bool", std::vector<std::string>{"false", "true"}, false)) {}

std::unique_ptr<Feature> BoolReduction::makeLabelColumn(std::string name) const {
    // The column gets the attribute through a raw pointer, and the reduction keeps ownership of
    // it.
    return std::make_unique<Feature>(std::move(name), boolAttribute.get(), problem.output->data.rowCount());
}

tInputOutputFeatures BoolReduction::subProblem(const Feature& column) const {
    return tInputOutputFeatures{problem.inputs, &column};
}

template <class T>
std::string className(const IAttribute& labelAttribute, std::uint64_t code) {
    // The code is narrowed to T before it is shown, and escaping keeps control characters out of
    // the terminal.
    return koTerminal::escapeControl(labelAttribute.toString(DataValue(std::in_place_type<T>, static_cast<T>(code))));
}

// Explicit instantiations for the non-bool label types, matching the extern declarations.
template std::string className<unsigned char>(const IAttribute&, std::uint64_t);
template std::string className<unsigned short>(const IAttribute&, std::uint64_t);
template std::string className<unsigned int>(const IAttribute&, std::uint64_t);
template std::string className<unsigned long long>(const IAttribute&, std::uint64_t);

} // namespace koML
