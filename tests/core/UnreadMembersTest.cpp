#include "core/JsonFile.h"
#include "core/UnreadMembers.h"
#include "CoreSchemaFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

rapidjson::Document parsed(const char* text) {
    rapidjson::Document document;
    document.Parse(text);
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

std::string joined(const std::vector<std::string>& places) {
    std::string text;
    for (const std::string& place : places) text += place + ";";
    return text;
}

// The schema walk: which members count as read, and the place given to the others.
TEST(UnreadMembers, SchemaWalk) {
    const struct {
        const char* what;
        const char* schema;
        const char* document;
        const char* places;
    } cases[] = {
        {"nested properties, the unread member's interior not entered",
         R"({"properties": {"a": {"properties": {"b": {"properties": {"c": {}}}}}}})",
         R"({"a": {"b": {"c": 1, "d": 2}, "e": {"f": 3}}, "g": []})", "a/b/d;a/e;g;"},
        {"a local reference, also from within a definition",
         R"({"properties": {"x": {"$ref": "#/definitions/x"}},
             "definitions": {"x": {"properties": {"y": {"$ref": "#/definitions/y"}}},
                             "y": {"properties": {"z": {}}}}})",
         R"({"x": {"y": {"z": 1, "w": 2}}})", "x/y/w;"},
        {"every branch of anyOf, oneOf and allOf declares its members",
         R"({"properties": {"s": {}}, "anyOf": [{"properties": {"a": {}}}, {"properties": {"b": {}}}],
             "oneOf": [{"properties": {"c": {}}}], "allOf": [{"properties": {"s": {"properties": {"t": {}}}}}]})",
         R"({"a": 1, "b": 2, "c": 3, "d": 4, "s": {"t": 5, "u": 6}})", "d;s/u;"},
        {"array elements through items, in a list and at the root",
         R"({"items": {"properties": {"list": {"items": {"properties": {"name": {}}}}}}})",
         R"([{"list": [{"name": 1}, {"nme": 2}]}, {"lst": []}])", "[0]/list[1]/nme;[1]/lst;"},
        {"an array without items describes no element",
         R"({"properties": {"list": {"type": "array"}}})", R"({"list": [1, {"a": 2}, [{"b": 3}]]})",
         "list[1]/a;list[2][0]/b;"},
        {"a schema that refers to itself", R"({"properties": {"value": {}, "child": {"$ref": "#"}}})",
         R"({"child": {"child": {"value": 1, "child": {"valu": 2}}}})", "child/child/child/valu;"},
        {"a reference that leads nowhere describes nothing",
         R"({"properties": {"a": {"$ref": "#/definitions/none"}, "b": {"$ref": "other.json#/x"}}})",
         R"({"a": {"x": 1}, "b": {"y": 2}})", "a/x;b/y;"},
        {"a reference into another schema file",
         R"({"properties": {"a": {"$ref": "names.json#/definitions/a"}}})", R"({"a": {"known": 1, "unknown": 2}})",
         "a/unknown;"},
    };
    const rapidjson::Document names = parsed(R"({"definitions": {"a": {"properties": {"known": {}}}}})");
    const koML::tSchemaFiles files = [&](std::string_view file) -> const rapidjson::Value* {
        return file == "names.json" ? &names : nullptr;
    };
    for (const auto& c : cases) {
        const rapidjson::Document schema = parsed(c.schema);
        const rapidjson::Document document = parsed(c.document);
        EXPECT_EQ(joined(koML::unreadMembers(document, schema, files)), c.places) << c.what;
    }
}

// A loaded schema follows its references into the other schema files of the folder.
TEST(UnreadMembers, SchemaFilesReferToEachOther) {
    coreTest::SchemaFolder schemas;
    schemas.files().write("json-schemata/outer.json",
                          R"({"properties": {"inner": {"$ref": "inner.json#/definitions/inner"}}})");
    schemas.files().write("json-schemata/inner.json",
                          R"({"definitions": {"inner": {"properties": {"read": {}}}}})");
    const rapidjson::Document document = parsed(R"({"inner": {"read": 1, "unread": 2}, "other": 3})");
    EXPECT_EQ(joined(koML::JsonSchema("outer.json").unreadMembers(document)), "inner/unread;other;");
}

} // namespace
