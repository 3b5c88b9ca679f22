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
};

// Reads and validates (against "metadata-schema.json") a metadata file. Never returns an error;
// failures end the program: the messages of loadValidatedJson, "Unknown attribute type: " + type,
// "Unknown DataColumn type.", "Cannot make an nominal attribute of signed data-type: " + name,
// "Too many values for the data type of nominal attribute: " + name,
// "Bound does not fit the data type of attribute: " + name (a "min" or "max" present but not a
// value of the attribute's type, such as an integer literal for "f32"), and
// "Unknown feature's attribute: " + attribute name.
std::unique_ptr<tMetadata> readMetadata(const std::filesystem::path& path);

} // namespace koML
