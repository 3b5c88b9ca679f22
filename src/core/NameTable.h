#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace koML {

// The name tables behind the factories. Every family adds its names in one registration function,
// called from the start-up list (koML::registerFamilies) before anything is learnt or loaded;
// afterwards the tables are only read. A name not registered is unknown to the factories, which end
// the program with their "Unknown ..." messages.
//
// Names and entries in registration order; names match whole and case-sensitively. Registering a
// name again replaces its entry.
template <class Entry>
class tNameTable {
public:
    void add(std::string_view name, Entry entry) {
        for (auto& known : entries) {
            if (known.first == name) {
                known.second = entry;
                return;
            }
        }
        entries.emplace_back(std::string(name), entry);
    }
    // The entry of that name, or nullptr.
    const Entry* find(std::string_view name) const {
        for (const auto& known : entries)
            if (known.first == name) return &known.second;
        return nullptr;
    }
    // The first entry for which the predicate holds, or nullptr.
    template <class Predicate>
    const std::pair<std::string, Entry>* findIf(Predicate predicate) const {
        for (const auto& known : entries)
            if (predicate(known.second)) return &known;
        return nullptr;
    }
    // The registered names, in registration order.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        result.reserve(entries.size());
        for (const auto& known : entries) result.push_back(known.first);
        return result;
    }

private:
    std::vector<std::pair<std::string, Entry>> entries;
};

// Runs f.template operator()<T>() for the five label types.
template <class F>
void forEachLabelType(F&& f) {
    f.template operator()<bool>();
    f.template operator()<unsigned char>();
    f.template operator()<unsigned short>();
    f.template operator()<unsigned int>();
    f.template operator()<unsigned long long>();
}

// Runs f.template operator()<N, V>() for the three built combinations of concurrency and verbosity.
template <class F>
void forEachRunMode(F&& f) {
    f.template operator()<1u, false>();
    f.template operator()<16u, false>();
    f.template operator()<16u, true>();
}

} // namespace koML
