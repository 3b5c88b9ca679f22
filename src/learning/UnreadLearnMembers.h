#pragma once

#include "core/HeldFolders.h"
#include "core/JsonFwd.h"
#include "core/Metadata.h"

#include <filesystem>
#include <string>
#include <vector>

namespace koML {

// What a learn run tells the user it ignores of the files they wrote: the members of the settings
// file and of its metadata file that no reader reads, and the names in "ignored-features" that
// the metadata does not hold (they ignore nothing).
struct tUnreadLearnMembers {
    std::vector<std::string> settings; // places, as unreadMembers gives them
    std::vector<std::string> unheldIgnoredFeatures;
    std::filesystem::path metadataFile; // as the run joined it
    std::vector<std::string> metadata;
};

// The texts of "ignored-features" that name no feature of the metadata, each once, in list order.
// Anything else in the list (an element that is no text, a member that is no list) is left to
// the run.
std::vector<std::string> unheldIgnoredFeatures(const rapidjson::Value& settings, const tMetadata& metadata);

// Prints the lines about the settings file (its members, then its "ignored-features" names):
//   settingsFile + ": member \"" + place + "\" is not read by tovan; it is ignored."
//   settingsFile + ": \"ignored-features\" names \"" + name + "\", which the metadata does not hold;
//   it is ignored."
// then those about the metadata file's members, in the first form.
void printUnreadLearnMembers(const std::filesystem::path& settingsFile, const tUnreadLearnMembers& unread);

// Prints for one learn settings document (already parsed; settingsFile names it in the lines and
// is the folder "metadata-file" is joined to) exactly the lines that a learn run from it prints
// about its settings file, its "ignored-features" names and its metadata file. For a caller that
// runs the learns with tLearnRunExtras::nameUnreadMembers false (the grid search, once per
// data-set settings file before its first point). Never ends the program: when the schema or the
// metadata cannot be read, it names what it can and leaves the fault to the run. With `inputs`, the
// metadata is read as the runs read it (tLearnRunExtras::inputs).
void nameUnreadLearnMembers(const rapidjson::Value& settings, const std::filesystem::path& settingsFile,
                            const ISettingsInputs* inputs = nullptr);

} // namespace koML
