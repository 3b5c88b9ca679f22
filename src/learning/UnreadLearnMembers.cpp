#include "learning/UnreadLearnMembers.h"

#include "core/Json.h"
#include "core/JsonFile.h"
#include "core/Terminal.h"
#include "core/UnreadMembers.h"
#include "learning/LearnDriver.h"

#include <string_view>
#include <unordered_set>

namespace koML {

std::vector<std::string> unheldIgnoredFeatures(const rapidjson::Value& settings, const tMetadata& metadata) {
    std::vector<std::string> names;
    const rapidjson::Value* list = json::findMember(settings, "ignored-features");
    if (list == nullptr || !list->IsArray()) return names;
    std::unordered_set<std::string_view> named;
    for (const rapidjson::Value& element : list->GetArray()) {
        if (!element.IsString()) continue;
        const std::string_view name(element.GetString(), element.GetStringLength());
        if (metadata.featureMap.count(std::string(name)) == 0 && named.insert(name).second) names.emplace_back(name);
    }
    return names;
}

void printUnreadLearnMembers(const std::filesystem::path& settingsFile, const tUnreadLearnMembers& unread) {
    nameUnreadMembers(settingsFile, unread.settings);
    const std::string fileText = koTerminal::escapeControl(settingsFile.string());
    for (const std::string& name : unread.unheldIgnoredFeatures)
        printIgnoredNote(fileText + ": \"ignored-features\" names \"" + koTerminal::escapeControl(name) +
                         "\", which the metadata does not hold; it is ignored.");
    nameUnreadMembers(unread.metadataFile, unread.metadata);
}

void nameUnreadLearnMembers(const rapidjson::Value& settings, const std::filesystem::path& settingsFile,
                            const ISettingsInputs* inputs) {
    tUnreadLearnMembers unread;
    koTerminal::runTrial([&] { unread.settings = JsonSchema("settings-schema.json").unreadMembers(settings); });
    // The metadata's lines, and the names it does not hold, only from a metadata file read whole,
    // as the run reads it.
    koTerminal::runTrial([&] {
        const std::string file = settingsFile.string();
        const tInputFile metadataFile = settingsInput(settingsFolder(settingsFile),
                                                      json::pathMember(settings, "metadata-file", file), inputs);
        std::vector<std::string> metadataPlaces;
        const std::unique_ptr<tMetadata> metadata = readMetadata(metadataFile, {.unreadMembers = &metadataPlaces});
        unread.unheldIgnoredFeatures = unheldIgnoredFeatures(settings, *metadata);
        unread.metadataFile = metadataFile.path;
        unread.metadata = std::move(metadataPlaces);
    });
    printUnreadLearnMembers(settingsFile, unread);
}

} // namespace koML
