/*
 * Builds a JSON object with one entry per sampling level (tree, branch, node), each choosing by
 * the method "best" with its own proportion, then creates the output's folder and writes the
 * object pretty-printed.
 */
#include "prep/FormulaExtractionSettings.h"

#include <iostream>

#include "core/FileSystem.h"
#include "core/JsonFile.h"
#include "core/Terminal.h"

void generateFormulaExtractionSettings(const std::filesystem::path& outputFile) {
    std::cout << "Generating formula extraction settings..." << std::endl;
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    // Each pair gives a level's member name and its proportion; StringRef keeps only a reference
    // to the name, which holds because the names are string literals.
    for (auto [name, proportion] : {std::pair{"tree_sampling", 0.1}, std::pair{"branch_sampling", 0.2},
                                    std::pair{"node_sampling", 1.0}}) {
        rapidjson::Value level(rapidjson::kObjectType);
        level.AddMember("method", "best", allocator);
        level.AddMember("proportion", proportion, allocator);
        document.AddMember(rapidjson::StringRef(name), level, allocator);
    }
    koML::createDirectories(outputFile.parent_path());
    std::cout << "Writing formula extraction settings into: " << koTerminal::colourBlue << outputFile.string()
              << koTerminal::colourReset << std::endl;
    koML::writeJsonPretty({std::move(document), outputFile});
    std::cout << "Done." << std::endl;
}
