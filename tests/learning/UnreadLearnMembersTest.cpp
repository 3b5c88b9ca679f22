#include "learning/UnreadLearnMembers.h"

#include "LearnFixtures.h"
#include "learning/LearnDriver.h"
#include "support/CaptureStdout.h"
#include "support/TempFolder.h"

#include "core/Json.h"
#include "core/JsonFile.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace {

using tovanTest::learnFixture;

// The lines about ignored members and names, in order, without colour codes.
std::vector<std::string> ignoredLines(const std::string& output) {
    const std::string plain = std::regex_replace(output, std::regex("\x1b\\[[0-9]+m"), "");
    std::istringstream lines(plain);
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);)
        if (line.ends_with("; it is ignored.")) found.push_back(line);
    return found;
}

// A learn run names what it ignores of the settings and metadata files right after saying where
// it read them from, and nameUnreadLearnMembers prints the same lines for the settings document:
// the grid search, whose runs name nothing, names them through it once per data-set settings file.
TEST(UnreadLearnMembersTest, NamesWhatALearnRunNames) {
    tovanTest::TempFolder folder;
    std::filesystem::copy_file(learnFixture("small.csv"), folder / "small.csv");
    rapidjson::Document metadata = koML::loadJson(learnFixture("metadata.json"));
    metadata.AddMember("note", 1, metadata.GetAllocator());
    koML::writeJsonPretty(metadata, folder / "metadata.json");
    rapidjson::Document settings = koML::loadJson(learnFixture("bool-cv.json"));
    auto& allocator = settings.GetAllocator();
    settings["learner-settings"]["grower-settings"]["forest-settings"].AddMember("numbr-of-trees", 5, allocator);
    // A name the metadata lacks (twice: named once) and one it holds.
    for (const char* name : {"b\x07", "a", "b\x07"})
        settings["ignored-features"].PushBack(rapidjson::StringRef(name), allocator);
    const std::filesystem::path settingsFile = folder / "settings.json";
    koML::writeJsonPretty(settings, settingsFile);

    const std::string file = settingsFile.string();
    const std::vector<std::string> expected = {
        file + ": member \"learner-settings/grower-settings/forest-settings/numbr-of-trees\" is not read by tovan; "
               "it is ignored.",
        file + ": \"ignored-features\" names \"b\\x07\", which the metadata does not hold; it is ignored.",
        (folder / "metadata.json").string() + ": member \"note\" is not read by tovan; it is ignored.",
    };
    {
        tovanTest::CaptureStdout output;
        koML::learnFromSettings(settingsFile, std::nullopt, false, true);
        EXPECT_EQ(ignoredLines(output.text()), expected);
        const std::string text = output.text();
        EXPECT_LT(text.find("Metadata has been read from: "), text.find(expected.front())) << text;
        EXPECT_LT(text.find(expected.back()), text.find("Validation method:")) << text;
    }
    {
        tovanTest::CaptureStdout output;
        koML::nameUnreadLearnMembers(settings, settingsFile);
        EXPECT_EQ(ignoredLines(output.text()), expected);
    }
    {
        tovanTest::CaptureStdout output;
        koML::learnFromSettings(settingsFile, std::nullopt, false, true, {nullptr, false});
        EXPECT_EQ(ignoredLines(output.text()), std::vector<std::string>{});
    }
    // Without its metadata, the names of "ignored-features" cannot be judged: only the settings'
    // member is named, and the missing file is left to the run.
    std::filesystem::remove(folder / "metadata.json");
    tovanTest::CaptureStdout output;
    koML::nameUnreadLearnMembers(settings, settingsFile);
    EXPECT_EQ(ignoredLines(output.text()), std::vector<std::string>{expected.front()});
}

} // namespace
