#include "cli/gridsearch/GridSearchInputs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Any name the file system allows becomes a text that any JSON file holds and that no other name
// becomes: well-formed UTF-8 stays, other bytes and "%" are written as "%" and two hex digits.
TEST(GridSearchInputs, NamesAreTextsOfTheirBytes) {
    const struct {
        std::string name;
        std::string text;
    } cases[] = {
        {"/data/tt-settings.json", "/data/tt-settings.json"},
        {"/data/r\xC3\xA9sum\xC3\xA9.json", "/data/r\xC3\xA9sum\xC3\xA9.json"},
        {"s\xED\xA0\x80.json", "s%ED%A0%80.json"},         // a surrogate's bytes
        {"\xC3(\xFF.json", "%C3(%FF.json"},                // a cut sequence, a byte never in UTF-8
        {"100%.json", "100%25.json"},                      // so that "%ED" and the byte ED differ
        {"%ED%A0%80.json", "%25ED%25A0%2580.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(koML::nameText(c.name), c.text) << c.name;
}

} // namespace
