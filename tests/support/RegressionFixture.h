#pragma once

// Regression problems of the tests: small in-memory ones (columns with their attributes, and the
// views over them), a seeded linear one, and the shipped servo example.

#include "core/Attribute.h"
#include "core/DataSet.h"
#include "core/Json.h"
#include "core/JsonFile.h"
#include "core/LabeledDataSet.h"
#include "core/Metadata.h"
#include "regression/ValuedDataSet.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace tovanTest {

// Owns the attributes and columns of one problem; `io` lists the inputs in the order they were
// added and the output (target) column.
template <class R>
class RegressionProblem {
public:
    explicit RegressionProblem(const std::vector<R>& targets) : rowCount(targets.size()) {
        constexpr koML::tDataTypeId id = koML::dataTypeIdOf<R>;
        auto& target = addColumn("target", koML::makeNumericalAttribute[id]("target", koML::tBounds{R(0), R(1)}));
        target.data.template values<R>() = targets;
        io.output = &target;
        io.inputs.clear();
    }

    // An ordered numerical input of value type F (float or double) with bounds min .. max of the values.
    template <class F = float>
    RegressionProblem& numerical(const std::string& name, const std::vector<F>& values) {
        F lo = values.empty() ? F(0) : values[0];
        F hi = lo;
        for (F v : values) {
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
        auto& feature =
            addColumn(name, koML::makeNumericalAttribute[koML::dataTypeIdOf<F>](name, koML::tBounds{lo, hi}));
        feature.data.template values<F>() = values;
        io.inputs.push_back(&feature);
        return *this;
    }

    // An ordered numerical input of value type F with the given bounds.
    template <class F>
    RegressionProblem& numericalWithin(const std::string& name, F min, F max, const std::vector<F>& values) {
        auto& feature =
            addColumn(name, koML::makeNumericalAttribute[koML::dataTypeIdOf<F>](name, koML::tBounds{min, max}));
        feature.data.template values<F>() = values;
        io.inputs.push_back(&feature);
        return *this;
    }

    // A nominal input with `valueCount` values ("v0", "v1", ...), codes of type V.
    template <class V = unsigned char>
    RegressionProblem& nominal(const std::string& name, std::size_t valueCount, const std::vector<V>& codes,
                               bool ordered = false) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < valueCount; ++i) names.push_back("v" + std::to_string(i));
        auto& feature =
            addColumn(name, koML::makeNominalAttribute[koML::dataTypeIdOf<V>](name, std::move(names), ordered));
        feature.data.template values<V>() = codes;
        io.inputs.push_back(&feature);
        return *this;
    }

    // A numerical input of any value type V (for the unsupported-type cases).
    template <class V, class Values = std::conditional_t<std::is_void_v<V>, int, V>>
    RegressionProblem& numericalOfType(const std::string& name, const std::vector<Values>& values) {
        if constexpr (std::is_void_v<V>) {
            io.inputs.push_back(&addColumn(name, koML::makeNumericalAttribute[0](name, koML::tBounds{})));
        } else {
            auto& feature = addColumn(name, koML::makeNumericalAttribute[koML::dataTypeIdOf<V>](
                                                name, koML::tBounds{V(0), V(1)}));
            feature.data.template values<V>() = values;
            io.inputs.push_back(&feature);
        }
        return *this;
    }

    // A view of every row, weight `weight` each, in row order.
    koML::ValuedDataSet<R> view(float weight = 1.0f) const {
        koML::ValuedDataSet<R> v(&io);
        for (std::size_t i = 0; i < rowCount; ++i) v.addRow(i, weight);
        return v;
    }

    koML::tInputOutputFeatures io;
    std::size_t rowCount;

private:
    koML::Feature& addColumn(const std::string& name, std::unique_ptr<koML::IAttribute> attribute) {
        features.push_back(std::make_unique<koML::Feature>(name, attribute.get(), rowCount));
        attributes.push_back(std::move(attribute));
        return *features.back();
    }

    std::vector<std::unique_ptr<koML::IAttribute>> attributes;
    std::vector<std::unique_ptr<koML::Feature>> features;
};

// y = 3 x1 - 2 x2 + noise, drawn from an engine seeded with `seed`: x1 uniform in
// [x1Low, x1Low + 10), x2 in [0, 10), noise in [-0.5, 0.5).
template <class R>
RegressionProblem<R> linearProblem(std::size_t n, unsigned seed, R x1Low = R(0)) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<R> x(R(0), R(10));
    std::uniform_real_distribution<R> noise(R(-0.5), R(0.5));
    std::vector<R> x1, x2, y;
    for (std::size_t i = 0; i < n; ++i) {
        x1.push_back(x1Low + x(engine));
        x2.push_back(x(engine));
        y.push_back(R(3) * x1.back() - R(2) * x2.back() + noise(engine));
    }
    RegressionProblem<R> problem(y);
    problem.template numerical<R>("x1", x1).template numerical<R>("x2", x2);
    return problem;
}

// The shipped servo example: its cross-validation settings (checked against the settings schema),
// its metadata and its data, with "Class" as the output and every other column as an input.
struct tServoExample {
    std::filesystem::path folder = std::filesystem::path(TOVAN_SOURCE_DIR) / "examples" / "servo-regression";
    std::filesystem::path metadataPath = folder / "servo-metadata.json";
    rapidjson::Document settings =
        koML::loadValidatedJson(folder / "servo-cv-settings.json", "settings-schema.json");
    std::unique_ptr<koML::tMetadata> metadata = koML::readMetadata(metadataPath);
    std::unique_ptr<koML::DataSet> data = everyColumn();
    koML::tInputOutputFeatures io = classAsOutput();

private:
    std::unique_ptr<koML::DataSet> everyColumn() const {
        std::set<std::string> columns;
        for (const auto& [name, attribute] : metadata->featureMap) columns.insert(name);
        return koML::loadDataSet(*metadata, columns, "CSV", folder / "servo.csv");
    }
    koML::tInputOutputFeatures classAsOutput() const {
        koML::tInputOutputFeatures features;
        for (const auto& [name, feature] : data->nameMap)
            if (name != "Class") features.inputs.push_back(feature);
        features.output = data->find("Class");
        return features;
    }
};

// A JSON document parsed from text (the test's own literal).
inline rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    return document;
}

} // namespace tovanTest
