#pragma once

// Learner settings as JSON, and the separable fixture (tests/learners/fixtures/separable): 36 rows
// whose "colour" (red, green, blue) is decided by "x" alone, beside a noise column "y".

#include "core/DataSet.h"
#include "core/Json.h"
#include "core/LabeledDataSet.h"
#include "core/Metadata.h"
#include "learners/LearnClassifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

namespace tovanTest {

inline rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

// Grower settings: GreedyNarrow1D trees (depth 5, leaves of 2, feature proportion 0.3) in a classic
// forest of 4 trees (sampling 0.7, out-of-bag 0.1).
inline const char* const baseGrowerSettings = R"({
    "tree-settings": {"type": "GreedyNarrow1D", "max-depth": 5, "desired-leaf-size": 2, "feature-proportion": 0.3},
    "forest-settings": {"type": "ClassicForest", "number-of-trees": 4, "sampling-proportion": 0.7, "oob-proportion": 0.1}
})";

// One change to a settings document: the member `key` of the object `section` (or of the root when
// `section` is empty) set to the JSON text `value`, or removed when `value` is empty.
struct tMemberChange {
    std::string section;
    std::string key;
    std::string value;
};

inline void applyChange(rapidjson::Document& document, const tMemberChange& change) {
    rapidjson::Value& object = change.section.empty() ? document : document[change.section.c_str()];
    object.RemoveMember(change.key.c_str());
    if (change.value.empty()) return;
    rapidjson::Document value;
    value.Parse(change.value.c_str());
    EXPECT_FALSE(value.HasParseError()) << change.value;
    object.AddMember(rapidjson::Value(change.key.c_str(), document.GetAllocator()),
                     rapidjson::Value(value, document.GetAllocator()), document.GetAllocator());
}

inline rapidjson::Document changedSettings(const std::string& base, std::initializer_list<tMemberChange> changes) {
    rapidjson::Document document = parseJson(base);
    for (const tMemberChange& change : changes) applyChange(document, change);
    return document;
}

// Learner settings around the given grower settings text, with a "reduction-strategy" when given.
inline rapidjson::Document learnerSettings(const std::string& growerSettings,
                                           const std::optional<std::string>& strategy) {
    std::string text = R"({"mode": "classification", )";
    if (strategy) text += "\"reduction-strategy\": \"" + *strategy + "\", ";
    text += "\"grower-settings\": " + growerSettings + "}";
    return parseJson(text);
}

// Reads the learner settings as a learning driver does, then learns the classifier.
template <class T, unsigned N, bool V>
std::unique_ptr<koML::Classifier<T>> learnFromJson(const rapidjson::Value& learner, const koML::LabeledDataSet<T>& view) {
    return koML::learnClassifier<T, N, V>(
        koML::readClassificationLearner(learner, view.data->inputs.size(), std::is_same_v<T, bool>), view);
}

inline std::string growerSettings(const std::string& forestType, const std::string& treeType = "GreedyNarrow1D",
                                  const std::string& extraTree = "\"max-depth\": 20, \"desired-leaf-size\": 1",
                                  const std::string& extraForest = "\"number-of-trees\": 5, \"sampling-proportion\": 1.0") {
    return R"({"tree-settings": {"type": ")" + treeType + R"(", "feature-proportion": 1.0, )" + extraTree +
           R"(}, "forest-settings": {"type": ")" + forestType + R"(", )" + extraForest + "}}";
}

// The separable fixture, loaded as the learning driver loads data: inputs x and y, output colour.
struct tSeparableFixture {
    std::filesystem::path folder = std::filesystem::path(TOVAN_SOURCE_DIR) / "tests/learners/fixtures/separable";
    std::unique_ptr<koML::tMetadata> metadata = koML::readMetadata(folder / "metadata.json");
    std::unique_ptr<koML::DataSet> data =
        koML::loadDataSet(*metadata, std::set<std::string>{"x", "y", "colour"}, "CSV", folder / "train.csv");
    koML::tInputOutputFeatures problem{{data->find("x"), data->find("y")}, data->find("colour")};

    std::unique_ptr<koML::LabeledDataSet<unsigned char>> view() const {
        auto result = std::make_unique<koML::LabeledDataSet<unsigned char>>(&problem);
        for (std::uint64_t r = 0; r < data->rowCount(); ++r) result->addRow(r, 1.0f);
        return result;
    }
};

// The share of the view's rows that the classifier labels correctly.
template <class T, class C>
double trainingAccuracy(const C& classifier, const koML::LabeledDataSet<T>& view) {
    std::size_t correct = 0;
    for (const auto& row : view.rows())
        if (classifier.predict(koML::readInstance(view.data->inputs, row.row)).first == view.label(row.row)) ++correct;
    return static_cast<double>(correct) / static_cast<double>(view.size());
}

} // namespace tovanTest
