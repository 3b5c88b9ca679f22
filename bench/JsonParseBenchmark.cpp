// The parse of every JSON file the program reads (koML::json::parse), on texts made in memory:
// - a tree file of a large model: a full tree of 2^17 - 1 nodes, each an object of five members
//   ("weight", "featureIndex", "threshold", "left", "right") or a leaf of one ("aggregate"), as
//   the model stores write them (about 13 MB): many small objects, the load of predict;
// - a summary-like object of 200,000 members with distinct names ("m0", "m1", ...), and an array
//   of 200,000 objects of three members: one wide object and many narrow ones.
// Figures are per parse; the bytes per second count the text.

#include "core/JsonParse.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// A node of the tree below depth `depth` (0: a leaf), written as the model stores write it.
void appendTree(std::string& text, int depth, unsigned& counter) {
    char number[64];
    if (depth == 0) {
        std::snprintf(number, sizeof number, "%.1f", static_cast<double>(counter++ % 40));
        text += R"({"aggregate":[)";
        text += number;
        text += ",0.0,1.0]}";
        return;
    }
    const unsigned id = counter++;
    std::snprintf(number, sizeof number, "%.17g", 0.25 + id * 1e-6);
    text += R"({"weight":)";
    text += number;
    text += R"(,"featureIndex":)" + std::to_string(id % 50);
    std::snprintf(number, sizeof number, "%.17g", 1.0 / (id + 3.0));
    text += R"(,"threshold":)";
    text += number;
    text += R"(,"left":)";
    appendTree(text, depth - 1, counter);
    text += R"(,"right":)";
    appendTree(text, depth - 1, counter);
    text += '}';
}

std::string treeText() {
    std::string text;
    unsigned counter = 0;
    appendTree(text, 16, counter);
    return text;
}

std::string wideObjectText() {
    std::string text = "{";
    for (int i = 0; i < 200000; ++i) text += (i == 0 ? "\"m" : ",\"m") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

std::string narrowObjectsText() {
    std::string text = "[";
    for (int i = 0; i < 200000; ++i)
        text += (i == 0 ? "" : ",") + std::string(R"({"weight":1.0,"path":"tree-store/x)") + std::to_string(i) +
                R"(.json","size":)" + std::to_string(i) + "}";
    return text + "]";
}

void parseText(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        rapidjson::Document document;
        const rapidjson::ParseResult result = koML::json::parse(text, document);
        if (result.IsError()) state.SkipWithError("the text does not parse");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ParseTreeFile(benchmark::State& state) {
    static const std::string text = treeText();
    parseText(state, text);
}
BENCHMARK(BM_ParseTreeFile)->Unit(benchmark::kMillisecond);

void BM_ParseWideObject(benchmark::State& state) {
    static const std::string text = wideObjectText();
    parseText(state, text);
}
BENCHMARK(BM_ParseWideObject)->Unit(benchmark::kMillisecond);

void BM_ParseNarrowObjects(benchmark::State& state) {
    static const std::string text = narrowObjectsText();
    parseText(state, text);
}
BENCHMARK(BM_ParseNarrowObjects)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
