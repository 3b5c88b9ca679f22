#pragma once

// A labelled view whose single input feature "x" holds, per row, the key under which a stub
// classifier finds its answer for that row: a predicted label code and a class distribution.

#include "classifiers/Classifier.h"
#include "core/Attribute.h"
#include "core/DataSet.h"
#include "core/LabeledDataSet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace evaluatorTest {

template <class T>
class StubClassifier : public koML::Classifier<T> {
public:
    StubClassifier() : koML::Classifier<T>(std::make_unique<koML::tFeatureTable>()) {}
    // Predicts, for the row with key k, the label code predictions[k].
    explicit StubClassifier(const std::vector<std::uint64_t>& codes) : StubClassifier() {
        for (std::uint64_t k = 0; k < codes.size(); ++k) predictions[k] = codes[k];
    }

    std::pair<T, float> predict(const koML::tInstance& instance) const override {
        const std::uint64_t code = predictions.at(key(instance));
        if constexpr (std::is_same_v<T, bool>) return {code != 0, 1.0f};
        else return {static_cast<T>(code), 1.0f};
    }
    koML::tClassWeights getDistribution(const koML::tInstance& instance) const override {
        return distributions.at(key(instance));
    }

    std::map<std::uint64_t, std::uint64_t> predictions;
    std::map<std::uint64_t, koML::tClassWeights> distributions;

private:
    static std::uint64_t key(const koML::tInstance& instance) { return std::get<unsigned long long>(instance.at(0)); }
};

// Rows with a key and a label each; the output attribute is nominal with `classCount` values.
template <class T>
class LabelledRows {
public:
    LabelledRows(const std::vector<std::uint64_t>& keys, const std::vector<std::uint64_t>& labels,
                 std::size_t classCount, bool nominalOutput = true)
        : keyAttribute(koML::makeNumericalAttribute[koML::dataTypeU64](
              "x", koML::tBounds{koML::DataValue(0ull), koML::DataValue(~0ull)})),
          labelAttribute(nominalOutput ? koML::makeNominalAttribute[koML::dataTypeIdOf<T>]("y", names(classCount), false)
                                       : koML::makeNumericalAttribute[koML::dataTypeIdOf<T>](
                                             "y", koML::tBounds{koML::DataValue(T{}), koML::DataValue(T{})})),
          x("x", keyAttribute.get(), keys.size()),
          y("y", labelAttribute.get(), keys.size()) {
        for (std::size_t row = 0; row < keys.size(); ++row) {
            x.set(row, koML::DataValue(static_cast<unsigned long long>(keys[row])));
            if constexpr (std::is_same_v<T, bool>) y.set(row, koML::DataValue(labels[row] != 0));
            else y.set(row, koML::DataValue(std::in_place_type<T>, static_cast<T>(labels[row])));
        }
        features.inputs = {&x};
        features.output = &y;
        view = nominalOutput ? std::make_unique<koML::LabeledDataSet<T>>(&features)
                             : std::make_unique<koML::LabeledDataSet<T>>(&features, classCount);
    }

    // Rows added to the view, each with a weight (the evaluators ignore weights).
    LabelledRows& add(std::uint64_t row, float weight = 1.0f) {
        view->addRow(row, weight);
        return *this;
    }
    LabelledRows& addAll(float weight = 1.0f) {
        for (std::uint64_t row = 0; row < x.data.rowCount(); ++row) add(row, weight);
        return *this;
    }

    std::unique_ptr<koML::IAttribute> keyAttribute;
    std::unique_ptr<koML::IAttribute> labelAttribute;
    koML::Feature x;
    koML::Feature y;
    koML::tInputOutputFeatures features;
    std::unique_ptr<koML::LabeledDataSet<T>> view;

private:
    static std::vector<std::string> names(std::size_t count) {
        std::vector<std::string> result;
        for (std::size_t i = 0; i < count; ++i) result.push_back("class" + std::to_string(i));
        return result;
    }
};

} // namespace evaluatorTest
