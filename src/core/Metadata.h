#pragma once

#include "core/Attribute.h"
#include "core/FileReading.h"
#include "core/JsonFwd.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace koML {

// The attributes of a metadata file and the name maps into them. Owns the attributes; every
// Feature, feature table and classifier that points to one relies on the metadata outliving it.
// Built once by readMetadata and only read afterwards (safe to share between threads).
struct tMetadata {
    // One attribute per entry of "attributes", in file order.
    std::vector<std::unique_ptr<IAttribute>> attributes;
    // Attribute name to attribute (names are distinct: see loadMetadataDocument).
    std::map<std::string, const IAttribute*> attributeMap;
    // "feature-name" to the attribute its "attribute-name" names (feature names are distinct).
    // Walked in ascending byte order of the names.
    std::map<std::string, const IAttribute*> featureMap;
    // Numerical attributes with a bound that is not a value of their data type (their bound is
    // empty), with the message that refuses them; see refuseUnfitBound.
    std::map<const IAttribute*, std::string> unfitBounds;
};

// A metadata file as a JSON document, as every command reads one: validated against
// "metadata-schema.json", and refused when two attributes, or two features, have one name (a
// feature and its attribute usually share theirs). Features find their attribute, and data files
// their columns, by name, so the second of two would never be used; the refusal reads
//   path + ": two attributes are named \"" + name + "\"; features find their attribute by name, so
//   the second would never be used. Rename or remove one of them."
// and for features
//   path + ": two features are named \"" + name + "\"; a data file's columns are found by feature
//   name, so the second would never be used. Rename or remove one of them."
// What a reader of a metadata file asks to be told besides the document: the digest of the bytes
// read (as loadJson's), and the places of the file's members that no reader reads
// (JsonSchema::unreadMembers): a metadata file that the user wrote is named by the commands that
// read it, the copy in a model folder is not.
struct tMetadataReading {
    std::string* digest = nullptr;
    std::vector<std::string>* unreadMembers = nullptr;
};
// A held file (core/FileReading.h, tInputFile) is opened through its folder, and refused unless it
// is a regular file.
rapidjson::Document loadMetadataDocument(const tInputFile& file, const tMetadataReading& reading = {});

// Reads a metadata file with loadMetadataDocument. Never returns an error;
// failures end the program: the messages of loadMetadataDocument, "Unknown attribute type: " + type,
// "Unknown DataColumn type.", "Cannot make an nominal attribute of signed data-type: " + name,
// "Too many values for the data type of nominal attribute: " + name, and
// "Unknown feature's attribute: " + attribute name. A null bound is an absent bound (the empty
// value). A bound present but not a value of the attribute's type (an integer literal such as 4
// for "f32", a number out of the type's range) is noted in unfitBounds, not refused here: only
// the attributes a data set keeps a feature of need theirs.
// `reading` as for loadMetadataDocument.
std::unique_ptr<tMetadata> readMetadata(const tInputFile& file, const tMetadataReading& reading = {});

// Ends the program, for an attribute of unfitBounds, with
//   "Bound does not fit the data type of attribute: " + name
// and a second line saying how bounds of its data type are written (for "f32" and "f64", numbers
// with a fraction such as 4.0). The data set reader calls it for every column it keeps, so an
// empty bound never reaches the growers, far from its cause.
void refuseUnfitBound(const tMetadata& metadata, const IAttribute* attribute);

} // namespace koML
