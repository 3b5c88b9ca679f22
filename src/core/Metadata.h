#pragma once

#include "core/Attribute.h"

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
    // Attribute name to attribute; the first attribute of a name wins.
    std::map<std::string, const IAttribute*> attributeMap;
    // "feature-name" to the attribute its "attribute-name" names; the first binding of a name wins.
    // Walked in ascending byte order of the names.
    std::map<std::string, const IAttribute*> featureMap;
    // Numerical attributes with a bound that is not a value of their data type (their bound is
    // empty), with the message that refuses them; see refuseUnfitBound.
    std::map<const IAttribute*, std::string> unfitBounds;
};

// Reads and validates (against "metadata-schema.json") a metadata file. Never returns an error;
// failures end the program: the messages of loadValidatedJson, "Unknown attribute type: " + type,
// "Unknown DataColumn type.", "Cannot make an nominal attribute of signed data-type: " + name,
// "Too many values for the data type of nominal attribute: " + name, and
// "Unknown feature's attribute: " + attribute name. A null bound is an absent bound (the empty
// value). A bound present but not a value of the attribute's type (an integer literal such as 4
// for "f32", a number out of the type's range) is noted in unfitBounds, not refused here: only
// the attributes a data set keeps a feature of need theirs.
std::unique_ptr<tMetadata> readMetadata(const std::filesystem::path& path);

// Ends the program, for an attribute of unfitBounds, with
//   "Bound does not fit the data type of attribute: " + name
// and a second line saying how bounds of its data type are written (for "f32" and "f64", numbers
// with a fraction such as 4.0). The data set reader calls it for every column it keeps, so an
// empty bound never reaches the growers, far from its cause.
void refuseUnfitBound(const tMetadata& metadata, const IAttribute* attribute);

std::unique_ptr<tMetadata> readMetadata(const std::filesystem::path& path);

} // namespace koML
