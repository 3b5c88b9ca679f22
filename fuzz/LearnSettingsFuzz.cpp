// Fuzz target of the learn-settings reader: the input is a learn settings file beside a fixed
// metadata file and data files (fixtures/learn), run through the whole learn driver without a
// model folder. Settings that ask for long runs (many trees, runs, partitions or samples) and
// paths that leave the folder are set aside before the run: they are sound requests, only slow.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "core/JsonParse.h"
#include "core/Random.h"
#include "learning/LearnDriver.h"

#include "families/Families.h"

namespace {

// Bounds of the members that set the amount of work.
struct tWorkBound {
    std::string_view member;
    double limit;
};
constexpr tWorkBound workBounds[] = {{"number-of-trees", 6},     {"number-of-runs", 2},
                                     {"number-of-partitions", 12}, {"sampling-proportion", 4},
                                     {"oob-proportion", 4}};

bool withinWorkBounds(const rapidjson::Value& root) {
    std::vector<const rapidjson::Value*> stack{&root};
    while (!stack.empty()) {
        const rapidjson::Value& value = *stack.back();
        stack.pop_back();
        if (value.IsArray()) {
            for (const rapidjson::Value& element : value.GetArray()) stack.push_back(&element);
        } else if (value.IsString()) {
            if (std::string_view(value.GetString(), value.GetStringLength()).find("..") != std::string_view::npos) {
                return false;
            }
        } else if (value.IsObject()) {
            for (const auto& member : value.GetObject()) {
                const std::string_view name(member.name.GetString(), member.name.GetStringLength());
                for (const tWorkBound& bound : workBounds) {
                    if (name == bound.member && member.value.IsNumber() && member.value.GetDouble() > bound.limit) {
                        return false;
                    }
                }
                stack.push_back(&member.value);
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovanFuzz::setUp("learn");
    koML::registerFamilies();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = tovanFuzz::asText(data, size);
    rapidjson::Document document;
    if (!koML::json::parse(text, document).IsError() && !withinWorkBounds(document)) return -1;

    const std::filesystem::path settings = tovanFuzz::workFolder() / "settings.json";
    tovanFuzz::writeFile(settings, text);
    koML::testing::seedThreadRandom(size);
    tovanFuzz::runReader([&] { (void)koML::learnFromSettings(settings, std::nullopt, true, true); });
    return 0;
}
