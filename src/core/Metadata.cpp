#include "core/Metadata.h"

#include "core/Json.h"
#include "core/JsonFile.h"
#include "core/Terminal.h"

namespace koML {

namespace {

using koTerminal::escapeControl;

// "min" or "max" of "bounds" as a value of the attribute's type. A missing member gives the empty
// value; a member that is present but not a value of the type (an integer literal for "f32", a
// number out of the type's range) ends the program, naming the attribute.
DataValue readBound(const rapidjson::Value& entry, const char* which, tDataTypeId type, const std::string& name) {
    const rapidjson::Value* bounds = json::findMember(entry, "bounds");
    const rapidjson::Value* bound = bounds == nullptr ? nullptr : json::findMember(*bounds, which);
    if (bound == nullptr) return jsonToDataValue(type, rapidjson::Value());
    DataValue value = jsonToDataValue(type, *bound);
    if (type != dataTypeVoid && isEmptyValue(value))
        koTerminal::exitProgram("Bound does not fit the data type of attribute: " + escapeControl(name));
    return value;
}

std::unique_ptr<IAttribute> readNumerical(const rapidjson::Value& entry, const std::string& file) {
    const std::string typeName = json::stringMember(entry, "data-type", file);
    const auto type = findDataType(typeName);
    if (!type) koTerminal::exitProgram("Unknown DataColumn type.");
    std::string name = json::stringMember(entry, "name", file);
    tBounds bounds;
    bounds.min = readBound(entry, "min", *type, name);
    bounds.max = readBound(entry, "max", *type, name);
    return makeNumericalAttribute[*type](std::move(name), std::move(bounds));
}

std::unique_ptr<IAttribute> readNominal(const rapidjson::Value& entry, const std::string& file) {
    const tDataTypeId type = parseDataType(json::stringMember(entry, "data-type", file));
    std::string name = json::stringMember(entry, "name", file);
    std::vector<std::string> values;
    if (const rapidjson::Value* list = json::findMember(entry, "values")) {
        json::asArray(*list, "values", file);
        values.reserve(list->Size());
        for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
            values.push_back(json::asString((*list)[i], "values[" + std::to_string(i) + "]", file));
    }
    const rapidjson::Value* ordered = json::findMember(entry, "ordered");
    const bool isOrdered = ordered != nullptr && ordered->IsTrue();
    return makeNominalAttribute[type](std::move(name), std::move(values), isOrdered);
}

} // namespace

std::unique_ptr<tMetadata> readMetadata(const std::filesystem::path& path) {
    const rapidjson::Document document = loadValidatedJson(path, "metadata-schema.json");
    const std::string file = path.string();
    auto metadata = std::make_unique<tMetadata>();

    const rapidjson::Value& attributes = json::arrayMember(document, "attributes", file);
    metadata->attributes.reserve(attributes.Size());
    for (rapidjson::SizeType i = 0; i < attributes.Size(); ++i) {
        const rapidjson::Value& entry = json::asObject(attributes[i], "attributes[" + std::to_string(i) + "]", file);
        const std::string kind = json::stringMember(entry, "type", file);
        std::unique_ptr<IAttribute> attribute;
        if (kind == "nominal") attribute = readNominal(entry, file);
        else if (kind == "numerical") attribute = readNumerical(entry, file);
        else koTerminal::exitProgram("Unknown attribute type: " + escapeControl(kind));
        const IAttribute* pointer = attribute.get();
        metadata->attributes.push_back(std::move(attribute));
        metadata->attributeMap.emplace(asAttribute(*pointer).name, pointer);
    }

    const rapidjson::Value& features = json::arrayMember(document, "features", file);
    for (rapidjson::SizeType i = 0; i < features.Size(); ++i) {
        const rapidjson::Value& entry = json::asObject(features[i], "features[" + std::to_string(i) + "]", file);
        std::string featureName = json::stringMember(entry, "feature-name", file);
        const std::string attributeName = json::stringMember(entry, "attribute-name", file);
        auto found = metadata->attributeMap.find(attributeName);
        if (found == metadata->attributeMap.end())
            koTerminal::exitProgram("Unknown feature's attribute: " + escapeControl(attributeName));
        metadata->featureMap.emplace(std::move(featureName), found->second);
    }
    return metadata;
}

} // namespace koML
