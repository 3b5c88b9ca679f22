/*
 * Writes a fixed grid-search settings file: the mode, the candidate reduction strategies, forest
 * types and tree types for that mode, and shared candidate lists for the numeric parameters and
 * the feature proportion. Two helpers turn brace lists into JSON arrays.
 */
#include "prep/GridSearchSettings.h"

#include <initializer_list>
#include <iostream>

#include "core/FileSystem.h"
#include "core/JsonFile.h"
#include "core/Terminal.h"
#include "prep/PathRules.h"

namespace {

using Allocator = rapidjson::Document::AllocatorType;

// T is deduced from the brace list, so {100, 500} gives an array of integers and {0.8, 1.0} an
// array of doubles, and each element keeps that JSON number kind.
template <class T>
rapidjson::Value list(std::initializer_list<T> items, Allocator& allocator) {
    rapidjson::Value array(rapidjson::kArrayType);
    for (const T& item : items)
        array.PushBack(rapidjson::Value(item), allocator);
    return array;
}

// Strings go in by StringRef, without a copy into the allocator; every call here passes string
// literals.
rapidjson::Value texts(std::initializer_list<const char*> items, Allocator& allocator) {
    rapidjson::Value array(rapidjson::kArrayType);
    for (const char* item : items)
        array.PushBack(rapidjson::StringRef(item), allocator);
    return array;
}

} // namespace

void generateGridSearchSettings(int learningMode, const std::filesystem::path& outputFile) {
    const std::filesystem::path folder = outputFile.parent_path();
    koML::createDirectories(folder);
    std::cout << "Writing grid search settings in: " << koTerminal::colourBlue << koPrep::folderText(folder)
              << koTerminal::colourReset << std::endl;

    // Only mode 0 means classification; any other value, negatives included, gives the regression
    // grid with a single choice per type.
    const bool classification = learningMode == 0;
    rapidjson::Document document(rapidjson::kObjectType);
    Allocator& allocator = document.GetAllocator();
    document.AddMember("mode", rapidjson::StringRef(classification ? "classification" : "regression"), allocator);
    if (classification) {
        document.AddMember("reduction-strategy", texts({"none", "one-vs-rest", "one-vs-one"}, allocator), allocator);
        document.AddMember("forest-type", texts({"SimpleForest", "ClassicForest", "CascadeForest"}, allocator), allocator);
        document.AddMember("tree-type", texts({"RdGreedy1D", "GreedyNarrow1D", "SimpleTreeGrower"}, allocator), allocator);
    } else {
        document.AddMember("reduction-strategy", texts({"none"}, allocator), allocator);
        document.AddMember("forest-type", texts({"SimpleRegForest"}, allocator), allocator);
        document.AddMember("tree-type", texts({"RdGreedyReg1D"}, allocator), allocator);
    }
    // These lists are shared by both modes. Each of the five numeric parameters has two
    // candidates, so together they span 2^5 = 32 value sets.
    document.AddMember("number-of-trees", list({100, 500}, allocator), allocator);
    document.AddMember("sampling-proportion", list({0.8, 1.0}, allocator), allocator);
    document.AddMember("oob-proportion", list({0.05, 0.1}, allocator), allocator);
    document.AddMember("max-depth", list({5, 64}, allocator), allocator);
    document.AddMember("desired-leaf-size", list({1, 64}, allocator), allocator);
    document.AddMember("feature-proportion", texts({"sqrt", "golden", "all", "1/3"}, allocator), allocator);
    koML::writeJsonPretty({std::move(document), outputFile});
}
