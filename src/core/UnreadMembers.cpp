#include "core/UnreadMembers.h"

#include "core/Json.h"
#include "core/Terminal.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace koML {

namespace {

using rapidjson::Value;

std::string_view textOf(const Value& text) { return {text.GetString(), text.GetStringLength()}; }

// A schema and the schema document it stands in, against which its local "$ref" resolve.
struct tSchema {
    const Value* value;
    const Value* root;
};

// The sets of schemas that describe the values of a document, each set one node: the values that
// the same schemas describe (the elements of one array, the entries of one list of objects) share
// their node, so a schema is expanded and its "properties" gathered once per node, not per value.
// Nodes are made as the document reaches them, so a schema that refers to itself costs nothing.
class Description {
public:
    Description(const Value& schema, const tSchemaFiles& files) : files(files) { top = intern({{&schema, &schema}}); }

    std::size_t root() const { return top; }

    // The node of member `name` of a value that `node` describes; none when no schema declares it.
    std::optional<std::size_t> member(std::size_t node, std::string_view name) {
        if (!nodes[node].membersKnown) gatherMembers(node);
        const auto found = nodes[node].members.find(name);
        if (found == nodes[node].members.end()) return std::nullopt;
        return found->second;
    }

    // The node of every element of an array that `node` describes.
    std::size_t items(std::size_t node) {
        if (!nodes[node].items) {
            std::vector<tSchema> seeds;
            for (const tSchema& schema : nodes[node].schemas) {
                const Value* items = json::findMember(*schema.value, "items");
                if (items != nullptr) seeds.push_back({items, schema.root});
            }
            const std::size_t id = intern(std::move(seeds));
            nodes[node].items = id;
        }
        return *nodes[node].items;
    }

private:
    struct tNode {
        std::vector<tSchema> schemas; // every schema that describes the value, references followed
        bool membersKnown = false;
        std::unordered_map<std::string_view, std::size_t> members;
        std::optional<std::size_t> items;
    };

    const tSchemaFiles& files;
    std::vector<tNode> nodes;
    std::map<std::vector<const Value*>, std::size_t> ids;
    std::size_t top = 0;

    void gatherMembers(std::size_t node) {
        std::unordered_map<std::string_view, std::vector<tSchema>> seeds;
        for (const tSchema& schema : nodes[node].schemas) {
            const Value* properties = json::findMember(*schema.value, "properties");
            if (properties == nullptr || !properties->IsObject()) continue;
            for (const auto& property : properties->GetObject())
                seeds[textOf(property.name)].push_back({&property.value, schema.root});
        }
        std::unordered_map<std::string_view, std::size_t> members;
        for (auto& [name, schemas] : seeds) members.emplace(name, intern(std::move(schemas)));
        // Only now: intern may have moved the nodes.
        nodes[node].members = std::move(members);
        nodes[node].membersKnown = true;
    }

    std::size_t intern(std::vector<tSchema> seeds) {
        std::vector<tSchema> schemas = expand(std::move(seeds));
        std::vector<const Value*> key;
        for (const tSchema& schema : schemas) key.push_back(schema.value);
        std::sort(key.begin(), key.end());
        const auto [found, added] = ids.emplace(std::move(key), nodes.size());
        if (added) nodes.push_back({std::move(schemas), false, {}, std::nullopt});
        return found->second;
    }

    // The seeds and every schema they lead to through "$ref" and the branches of "allOf", "anyOf"
    // and "oneOf", each once.
    std::vector<tSchema> expand(std::vector<tSchema> work) const {
        std::vector<tSchema> schemas;
        std::set<const Value*> seen;
        while (!work.empty()) {
            const tSchema schema = work.back();
            work.pop_back();
            if (!schema.value->IsObject() || !seen.insert(schema.value).second) continue;
            schemas.push_back(schema);
            const Value* reference = json::findMember(*schema.value, "$ref");
            const std::optional<tSchema> target =
                reference != nullptr && reference->IsString() ? resolve(textOf(*reference), schema.root) : std::nullopt;
            if (target) work.push_back(*target);
            for (const char* keyword : {"allOf", "anyOf", "oneOf"}) {
                const Value* branches = json::findMember(*schema.value, keyword);
                if (branches == nullptr || !branches->IsArray()) continue;
                for (const Value& branch : branches->GetArray()) work.push_back({&branch, schema.root});
            }
        }
        return schemas;
    }

    // "#/pointer" into the schema's own document, "file.json#/pointer" into another schema file.
    // A reference that leads nowhere describes nothing (the validator has judged the schema).
    std::optional<tSchema> resolve(std::string_view reference, const Value* root) const {
        const std::size_t hash = reference.find('#');
        if (hash == std::string_view::npos) return std::nullopt;
        const Value* document = root;
        if (hash > 0) document = files ? files(reference.substr(0, hash)) : nullptr;
        if (document == nullptr) return std::nullopt;
        const rapidjson::Pointer pointer(reference.data() + hash, reference.size() - hash);
        if (!pointer.IsValid()) return std::nullopt;
        const Value* target = pointer.Get(*document);
        if (target == nullptr) return std::nullopt;
        return tSchema{target, document};
    }
};

// An object or array of the document being walked, with the node that describes it and the
// member or element to visit next (so the one before leads to the frame above it).
struct tFrame {
    const Value* value;
    std::size_t node;
    rapidjson::SizeType next;
};

std::string placeOf(const std::vector<tFrame>& stack, std::string_view name) {
    std::string place;
    const auto appendName = [&place](std::string_view part) {
        if (!place.empty()) place += '/';
        place += part;
    };
    for (std::size_t i = 0; i + 1 < stack.size(); ++i) {
        const tFrame& frame = stack[i];
        if (frame.value->IsObject()) appendName(textOf((frame.value->MemberBegin() + (frame.next - 1))->name));
        else place += "[" + std::to_string(frame.next - 1) + "]";
    }
    appendName(name);
    return place;
}

} // namespace

std::vector<std::string> unreadMembers(const Value& document, const Value& schema, const tSchemaFiles& files) {
    Description description(schema, files);
    std::vector<std::string> places;
    // An explicit stack: the document's nesting may be as deep as the parser allows.
    std::vector<tFrame> stack;
    const auto enter = [&stack](const Value& value, std::size_t node) {
        if (value.IsObject() || value.IsArray()) stack.push_back({&value, node, 0});
    };
    enter(document, description.root());
    while (!stack.empty()) {
        tFrame& top = stack.back();
        if (top.value->IsObject()) {
            if (top.next == top.value->MemberCount()) {
                stack.pop_back();
                continue;
            }
            const auto& member = *(top.value->MemberBegin() + top.next++);
            const std::optional<std::size_t> node = description.member(top.node, textOf(member.name));
            if (node) enter(member.value, *node);
            else places.push_back(placeOf(stack, textOf(member.name)));
        } else {
            if (top.next == top.value->Size()) {
                stack.pop_back();
                continue;
            }
            const Value& element = (*top.value)[top.next++];
            enter(element, description.items(top.node));
        }
    }
    return places;
}

void printIgnoredNote(const std::string& line, bool plain) {
    if (plain) std::cout << line << std::endl;
    else std::cout << koTerminal::colourYellow << line << koTerminal::colourReset << std::endl;
}

void nameUnreadMembers(const std::filesystem::path& file, const std::vector<std::string>& places, bool plain) {
    const std::string fileText = koTerminal::escapeControl(file.string());
    for (const std::string& place : places)
        printIgnoredNote(fileText + ": member \"" + koTerminal::escapeControl(place) +
                             "\" is not read by tovan; it is ignored.",
                         plain);
}

} // namespace koML
