#pragma once

#include "core/JsonFwd.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace koML {

// A schema file of the schema folder that a "$ref" names ("file.json#/pointer"), as its JSON
// document, or nullptr when it is not at hand.
using tSchemaFiles = std::function<const rapidjson::Value*(std::string_view fileName)>;

// The members of a hand-written JSON file that no reader of the program reads, by place. The
// schema of a file format is the one description of what its readers read: a member is read when
// some schema that describes its object declares it in "properties". The schemas that describe a
// value are followed through "$ref" (within the schema file, or into another one through `files`),
// "allOf", "anyOf" and "oneOf" (every branch: a member that one branch declares may be read), and
// from an object to its members through "properties", from an array to its elements through
// "items" (one schema for every element). A member that is not read is named and not entered.
// Places join member names with "/" and give an element its index in brackets:
// "learner-settings/grower-settings/forest-settings/numbr-of-trees", "attributes[2]/nme",
// "[0]/stats/mode" in a file whose root is an array. Members come in document order. Linear in
// the document: each schema is looked at once per set of schemas that describes a value, not once
// per value, and each member costs one hash look-up.
std::vector<std::string> unreadMembers(const rapidjson::Value& document, const rapidjson::Value& schema,
                                       const tSchemaFiles& files = {});

// Prints one line on standard output that tells the user a part of a file they wrote is ignored:
// in yellow like the program's other warnings, or plain where a command prints no colour (draw).
void printIgnoredNote(const std::string& line, bool plain = false);

// Prints, for each place, the line
//   file + ": member \"" + place + "\" is not read by tovan; it is ignored."
// (file as the user gave it; both texts with their control characters escaped).
void nameUnreadMembers(const std::filesystem::path& file, const std::vector<std::string>& places, bool plain = false);

} // namespace koML
