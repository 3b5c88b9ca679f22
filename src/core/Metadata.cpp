/*
 * Reads a metadata JSON file into attributes and name maps. Loading validates the file against the
 * schema and refuses repeated attribute or feature names. Each attribute entry is then built as
 * nominal or numerical, and every feature is linked to its attribute by name. A numerical bound
 * that does not fit its data type is not refused at once: its message is stored in unfitBounds,
 * and refuseUnfitBound ends the program later, only for attributes that a data set keeps.
 */
#include "core/Metadata.h"

#include "core/Json.h"
#include "core/JsonFile.h"
#include "core/Terminal.h"

#include <limits>
#include <set>
#include <type_traits>

namespace koML {

namespace {

using koTerminal::escapeControl;

// How a bound of the data type is written, for the line after the refusal of one that is not.
std::string boundAdvice(tDataTypeId type, const rapidjson::Value& bound) {
    const std::string name(dataTypeName(type));
    // Bool, f32 and f64 each get fixed advice. All other types fall through to the integer message
    // below.
    if (type == dataTypeBool) return "Write the bounds of a bool attribute as true or false.";
    // For f32, a fractional number that still failed to convert must lie outside the float range.
    if (type == dataTypeF32 && bound.IsDouble())
        return "The bounds of an f32 attribute lie within the float range (a magnitude up to 3.4028235e38); use the "
               "data type \"f64\" for larger numbers.";
    if (type == dataTypeF32 || type == dataTypeF64)
        return "Write the bounds of an f32 or f64 attribute as numbers with a fraction, such as 4.0 (a number "
               "without one, such as 4, is read as an integer).";
    // The integer types get their own minimum-to-maximum range in the message. For a non-integral
    // type the range stays empty.
    return visitDataType(type, [&name](auto t) {
        using V = typename decltype(t)::type;
        std::string range;
        if constexpr (std::is_integral_v<V>)
            range = std::to_string(std::numeric_limits<V>::min()) + " to " + std::to_string(std::numeric_limits<V>::max());
        // Type names starting with i take "an", as in "an i16". The others take "a".
        const char* article = name.front() == 'i' ? "an " : "a "; // "an i16", "a u8"
        return "Write the bounds of " + std::string(article) + name + " attribute as whole numbers from " + range +
               ", without a fraction or exponent, such as 4.";
    });
}

// "min" or "max" of "bounds" as a value of the attribute's type. A missing or null member gives
// the empty value. A member that is present but not a value of the type (an integer literal for
// "f32", a number out of the type's range) gives the empty value too, and the refusal of that
// bound is noted for the attribute: it ends the program once a data set keeps a feature of it.
DataValue readBound(const rapidjson::Value& entry, const char* which, tDataTypeId type, std::string& unfit) {
    const rapidjson::Value* bounds = json::findMember(entry, "bounds");
    const rapidjson::Value* bound = bounds == nullptr ? nullptr : json::findMember(*bounds, which);
    // A missing or null bound is converted from a default null Value, which gives the empty value
    // and no advice.
    if (bound == nullptr || bound->IsNull()) return jsonToDataValue(type, rapidjson::Value());
    DataValue value = jsonToDataValue(type, *bound);
    // An empty result from a present bound means the JSON did not fit the type. Only the first
    // advice is kept, so a bad "min" wins over a bad "max".
    if (type != dataTypeVoid && isEmptyValue(value) && unfit.empty()) unfit = boundAdvice(type, *bound);
    return value;
}

std::unique_ptr<IAttribute> readNumerical(const rapidjson::Value& entry, const std::string& file, std::string& unfit) {
    const std::string typeName = json::stringMember(entry, "data-type", file);
    const auto type = findDataType(typeName);
    // findDataType returns nothing for an unknown name.
    if (!type) koTerminal::exitProgram("Unknown DataColumn type.");
    std::string name = json::stringMember(entry, "name", file);
    tBounds bounds;
    bounds.min = readBound(entry, "min", *type, unfit);
    bounds.max = readBound(entry, "max", *type, unfit);
    // The heading naming the attribute is added once, in front of whichever advice readBound kept.
    if (!unfit.empty())
        unfit = "Bound does not fit the data type of attribute: " + escapeControl(name) + "\n" + unfit;
    // The attribute is built by a factory chosen by the type id, and it still receives any empty
    // bound.
    return makeNumericalAttribute[*type](std::move(name), std::move(bounds));
}

std::unique_ptr<IAttribute> readNominal(const rapidjson::Value& entry, const std::string& file) {
    const tDataTypeId type = parseDataType(json::stringMember(entry, "data-type", file));
    std::string name = json::stringMember(entry, "name", file);
    std::vector<std::string> values;
    // "values" is optional, and without it the attribute gets an empty value list.
    if (const rapidjson::Value* list = json::findMember(entry, "values")) {
        json::asArray(*list, "values", file);
        values.reserve(list->Size());
        for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
            values.push_back(json::asString((*list)[i], "values[" + std::to_string(i) + "]", file));
    }
    const rapidjson::Value* ordered = json::findMember(entry, "ordered");
    // The attribute is ordered only when "ordered" is the literal true. A missing member or any
    // other value means unordered.
    const bool isOrdered = ordered != nullptr && ordered->IsTrue();
    return makeNominalAttribute[type](std::move(name), std::move(values), isOrdered);
}

// Ends the program when two entries of the array `list` of the document have the same string
// member `key`; `entries` names them in the message and `reason` says why that cannot work.
void refuseRepeatedNames(const rapidjson::Value& document, const char* list, const char* key, const std::string& file,
                         const char* entries, const char* reason) {
    const rapidjson::Value& array = json::arrayMember(document, list, file);
    std::set<std::string> seen;
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        const rapidjson::Value& entry = json::asObject(array[i], std::string(list) + "[" + std::to_string(i) + "]", file);
        std::string name = json::stringMember(entry, key, file);
        // insert returns false in .second for a name already in the set, so the second occurrence
        // triggers the refusal.
        if (!seen.insert(name).second)
            koTerminal::exitProgram(escapeControl(file) + ": two " + entries + " are named \"" + escapeControl(name) + "\"; " +
                                    reason + ", so the second would never be used. Rename or remove one of them.");
    }
}

} // namespace

rapidjson::Document loadMetadataDocument(const tInputFile& input, const tMetadataReading& reading) {
    const std::filesystem::path& path = input.path;
    tDescribedJson loaded = loadDescribedJson(input, "metadata-schema.json", reading.digest);
    // The unread member places are handed out only when the caller asked for them.
    if (reading.unreadMembers != nullptr) *reading.unreadMembers = std::move(loaded.unreadMembers);
    rapidjson::Document document = std::move(loaded.document);
    const std::string file = path.string();
    // Both name checks run before any attribute is built, so the maps filled in readMetadata never
    // meet a duplicate key.
    refuseRepeatedNames(document, "attributes", "name", file, "attributes", "features find their attribute by name");
    refuseRepeatedNames(document, "features", "feature-name", file, "features",
                        "a data file's columns are found by feature name");
    return document;
}

std::unique_ptr<tMetadata> readMetadata(const tInputFile& input, const tMetadataReading& reading) {
    const rapidjson::Document document = loadMetadataDocument(input, reading);
    const std::string file = input.path.string();
    auto metadata = std::make_unique<tMetadata>();

    const rapidjson::Value& attributes = json::arrayMember(document, "attributes", file);
    metadata->attributes.reserve(attributes.Size());
    for (rapidjson::SizeType i = 0; i < attributes.Size(); ++i) {
        const rapidjson::Value& entry = json::asObject(attributes[i], "attributes[" + std::to_string(i) + "]", file);
        const std::string kind = json::stringMember(entry, "type", file);
        std::unique_ptr<IAttribute> attribute;
        std::string unfit;
        // Only the nominal and numerical kinds are known; any other kind ends the program.
        if (kind == "nominal") attribute = readNominal(entry, file);
        else if (kind == "numerical") attribute = readNumerical(entry, file, unfit);
        else koTerminal::exitProgram("Unknown attribute type: " + escapeControl(kind));
        // The raw pointer is taken before the unique_ptr is moved into the vector. The vector then
        // owns the object, and the maps refer to it without owning it.
        const IAttribute* pointer = attribute.get();
        metadata->attributes.push_back(std::move(attribute));
        metadata->attributeMap.emplace(asAttribute(*pointer).name, pointer);
        // Unfit messages are keyed by the attribute's pointer, which is how refuseUnfitBound looks
        // them up.
        if (!unfit.empty()) metadata->unfitBounds.emplace(pointer, std::move(unfit));
    }

    const rapidjson::Value& features = json::arrayMember(document, "features", file);
    for (rapidjson::SizeType i = 0; i < features.Size(); ++i) {
        const rapidjson::Value& entry = json::asObject(features[i], "features[" + std::to_string(i) + "]", file);
        std::string featureName = json::stringMember(entry, "feature-name", file);
        const std::string attributeName = json::stringMember(entry, "attribute-name", file);
        // A feature can name only an attribute defined earlier in this file, and an unknown name
        // ends the program.
        auto found = metadata->attributeMap.find(attributeName);
        if (found == metadata->attributeMap.end())
            koTerminal::exitProgram("Unknown feature's attribute: " + escapeControl(attributeName));
        // Several features may map to the same attribute.
        metadata->featureMap.emplace(std::move(featureName), found->second);
    }
    return metadata;
}

void refuseUnfitBound(const tMetadata& metadata, const IAttribute* attribute) {
    // Attributes with no recorded message pass without any effect.
    auto found = metadata.unfitBounds.find(attribute);
    if (found != metadata.unfitBounds.end()) koTerminal::exitProgram(found->second);
}

} // namespace koML
