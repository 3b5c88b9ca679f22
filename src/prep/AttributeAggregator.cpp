/*
 * Gathers per-column statistics from CSV cells and builds them into JSON metadata and statistics
 * entries. tTextCounter counts distinct cell texts in first-seen order under a lock, with an
 * optional cap. Numerical aggregators parse each cell, feed finite numbers to a running summary
 * and count every parsed text as well. Nominal aggregators only count texts. Both count
 * placeholder cells as missing. After all cells are added, getMetadata and getFeatureStats build
 * the entries; a numerical aggregator that is not numerical falls back to the nominal form of its
 * counted texts.
 */
#include "prep/AttributeAggregator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Numbers.h"
#include "core/Terminal.h"
#include "prep/CsvCells.h"

namespace koPrep {

using Allocator = rapidjson::Document::AllocatorType;

void tTextCounter::count(std::string_view text) {
    std::lock_guard lock(mutex);
    // Once cap distinct texts are held, every later cell is ignored, even a repeat of a text
    // already held, so its count stops growing. A cap of 0 means no cap.
    if (cap != 0 && texts.size() >= cap)
        return;
    // positions maps each text to its index in texts, so a repeat only increments that entry's
    // count.
    auto [position, inserted] = positions.try_emplace(std::string(text), texts.size());
    if (inserted)
        texts.emplace_back(position->first, 0);
    ++texts[position->second].second;
}

const char* nominalDataType(std::uint64_t n) {
    // Picks the narrowest type for n distinct values: 2 gives bool, 1 or 200 give u8, 300 gives
    // u16, 70000 gives u32, and more than 4294967295 gives u64.
    if (n == 2)
        return "bool";
    if (n <= 255)
        return "u8";
    if (n <= 65535)
        return "u16";
    if (n > 4294967295ULL)
        return "u64";
    return "u32";
}

void IAttributeAggregator::addMissing(std::uint64_t count) {
    std::lock_guard lock(mutex);
    missingCount += count;
}

bool IAttributeAggregator::isPlaceHolder(std::string_view cell) const {
    return placeHolders->find(std::string(cell)) != placeHolders->end();
}

namespace {

rapidjson::Value text(std::string_view s, Allocator& allocator) {
    return rapidjson::Value(s.data(), static_cast<rapidjson::SizeType>(s.size()), allocator);
}

rapidjson::Value valueCount(std::string_view value, std::uint64_t occurrence, Allocator& allocator) {
    rapidjson::Value entry(rapidjson::kObjectType);
    entry.AddMember("value", text(value, allocator), allocator);
    entry.AddMember("occurrence", rapidjson::Value(static_cast<uint64_t>(occurrence)), allocator);
    return entry;
}

// One feature's entry of the statistics file (stats and distribution moved in).
rapidjson::Value statsEntry(const std::string& name, const char* type, std::uint64_t missing, rapidjson::Value& stats,
                            rapidjson::Value& distribution, Allocator& allocator) {
    rapidjson::Value entry(rapidjson::kObjectType);
    entry.AddMember("attribute-name", text(name, allocator), allocator);
    entry.AddMember("type", rapidjson::StringRef(type), allocator);
    entry.AddMember("number-of-missing-values", rapidjson::Value(static_cast<uint64_t>(missing)), allocator);
    // Adding a rapidjson value moves it, so the caller's stats and distribution are left null
    // after this call.
    entry.AddMember("stats", stats, allocator);
    entry.AddMember("distribution", distribution, allocator);
    return entry;
}

} // namespace

rapidjson::Value IAttributeAggregator::nominalMetadata(const tTextCounter& texts, Allocator& allocator) {
    std::vector<std::string_view> sorted;
    sorted.reserve(texts.size());
    for (const auto& entry : texts.counts())
        sorted.push_back(entry.first);
    // std::string_view compares through char_traits<char>, which orders bytes as unsigned.
    std::sort(sorted.begin(), sorted.end());
    rapidjson::Value values(rapidjson::kArrayType);
    for (std::string_view value : sorted)
        values.PushBack(text(value, allocator), allocator);

    rapidjson::Value attribute(rapidjson::kObjectType);
    attribute.AddMember("type", "nominal", allocator);
    attribute.AddMember("name", text(name, allocator), allocator);
    attribute.AddMember("ordered", false, allocator);
    // The data type is sized by the number of distinct texts, not by how often they occur.
    attribute.AddMember("data-type", rapidjson::StringRef(nominalDataType(texts.size())), allocator);
    attribute.AddMember("values", values, allocator);
    return attribute;
}

rapidjson::Value IAttributeAggregator::nominalStats(const tTextCounter& texts, Allocator& allocator) {
    // A column without any counted text (every cell missing, or no rows) has no most or
    // least common value: both are the empty text with occurrence 0, and the mean count is 0.
    const std::pair<std::string, std::uint64_t> none{"", 0};
    const std::pair<std::string, std::uint64_t>* most = &none;
    const std::pair<std::string, std::uint64_t>* least = &none;
    std::uint64_t bestCount = 0;
    std::uint64_t lowestCount = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t total = 0;
    rapidjson::Value distribution(rapidjson::kArrayType);
    for (const auto& entry : texts.counts()) {
        // Strict comparisons keep the earliest text in counting order on ties, for both the most
        // and the least common value.
        if (entry.second > bestCount) {
            bestCount = entry.second;
            most = &entry;
        }
        if (entry.second < lowestCount) {
            lowestCount = entry.second;
            least = &entry;
        }
        total += entry.second;
        distribution.PushBack(valueCount(entry.first, entry.second, allocator), allocator);
    }
    // The mean count is an integer, rounded down: counts 3, 2 and 2 give 7 / 3 = 2.
    const std::uint64_t meanCount = texts.size() == 0 ? 0 : total / texts.size();

    rapidjson::Value stats(rapidjson::kObjectType);
    stats.AddMember("most-common-value", valueCount(most->first, most->second, allocator), allocator);
    stats.AddMember("least-common-value", valueCount(least->first, least->second, allocator), allocator);
    stats.AddMember("mean-count", rapidjson::Value(static_cast<uint64_t>(meanCount)), allocator);

    return statsEntry(name, "nominal", missingCount, stats, distribution, allocator);
}

void tNumericalAggregator::addValue(std::string_view cell) {
    std::lock_guard lock(mutex);
    if (std::optional<double> number = parseNumber(cell)) {
        // Minus infinity is a number of the column, but JSON holds no infinity: the bounds and
        // the statistics are taken over the finite numbers.
        if (std::isfinite(*number))
            summary.add(*number);
        // The text of every parsed number, infinities included, is counted too. isSingleton and
        // the nominal fallback read these counts.
        texts.count(cell);
    } else if (isPlaceHolder(cell)) {
        ++missingCount;
    } else {
        koTerminal::exitProgram("Can't parse value: " + koTerminal::escapeControl(cell));
    }
}

// True only when the column is not numerical and holds exactly one distinct text.
bool tNumericalAggregator::isSingleton() const { return !isNumerical() && texts.size() == 1; }

void tNumericalAggregator::standInForMinusInfinity() {
    if (summary.minimum > summary.maximum) // no finite number was added
        summary.add(std::numeric_limits<double>::lowest());
}

rapidjson::Value tNumericalAggregator::getMetadata(Allocator& allocator) {
    if (!isNumerical())
        return nominalMetadata(texts, allocator);
    standInForMinusInfinity();
    // Single precision when both bounds rounded to float are finite: a bound just beyond the
    // largest float, by less than half a step, rounds to it and reads back as an f32 bound.
    const bool single = koML::roundsToFiniteFloat(summary.minimum) && koML::roundsToFiniteFloat(summary.maximum);

    rapidjson::Value bounds(rapidjson::kObjectType);
    bounds.AddMember("min", summary.minimum, allocator);
    bounds.AddMember("max", summary.maximum, allocator);
    rapidjson::Value attribute(rapidjson::kObjectType);
    attribute.AddMember("type", "numerical", allocator);
    attribute.AddMember("name", text(name, allocator), allocator);
    attribute.AddMember("data-type", rapidjson::StringRef(single ? "f32" : "f64"), allocator);
    attribute.AddMember("bounds", bounds, allocator);
    return attribute;
}

rapidjson::Value tNumericalAggregator::getFeatureStats(Allocator& allocator) {
    if (!isNumerical())
        return nominalStats(texts, allocator);
    standInForMinusInfinity();
    summary.flush();
    rapidjson::Value stats(rapidjson::kObjectType);
    stats.AddMember("min", summary.minimum, allocator);
    stats.AddMember("max", summary.maximum, allocator);
    stats.AddMember("mean", summary.mean(), allocator);
    rapidjson::Value distribution(rapidjson::kArrayType);
    for (double quantile : summary.percentiles())
        distribution.PushBack(quantile, allocator);

    return statsEntry(name, "numerical", missingCount, stats, distribution, allocator);
}

void tNominalAggregator::addValue(std::string_view cell) {
    std::lock_guard lock(mutex);
    // Placeholder cells never reach the counter, so they take no slot under the cap and never
    // appear among the values or the distribution.
    if (isPlaceHolder(cell))
        ++missingCount;
    else
        texts.count(cell);
}

rapidjson::Value tNominalAggregator::getFeatureStats(Allocator& allocator) { return nominalStats(texts, allocator); }

rapidjson::Value tNominalAggregator::getMetadata(Allocator& allocator) { return nominalMetadata(texts, allocator); }

} // namespace koPrep
