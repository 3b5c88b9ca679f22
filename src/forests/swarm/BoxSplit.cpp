/*
 * Turns a swarm position into a box split over a node's sampled features and scores such boxes by
 * class entropy. makeBoxSplit builds the conditions from the attributes. tBoxFitnessContext
 * gathers the node's sampled columns once into typed arrays. fitness then draws the nominal value
 * sets, narrows one byte flag per row column by column and scores the two flagged sides, keeping
 * scores in a small hash table keyed by their class sums. insideFlags replays a built box's
 * conditions on the same arrays and hands the flags back in view order. With unit weights the rows
 * are grouped by class, so class sums become counts of flags.
 */
#include "forests/swarm/BoxSplit.h"

#include "core/Random.h"
#include "core/Terminal.h"
#include "growers/common/SplitScore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace koML {

namespace {

// The number of coordinates an attribute takes in a position.
std::size_t coordinatesOf(const IAttribute& attribute) {
    // A nominal attribute owns one coordinate per value and any other attribute one; makeBoxSplit
    // and the fitness context both advance their offsets by this, so the two layouts agree.
    const Attribute& data = asAttribute(attribute);
    return data.isNominal() ? data.valueCount() : 1;
}

// A numerical column's values over the rows, in the column's own type ("bool" as bytes), with the
// smallest and largest of those that are not NaN.
tBoxFitnessContext::tValues gatherValues(const DataColumn& column, const std::vector<tWeightedIndex>& rows) {
    // A monostate storage (a "void" column) gives an empty alternative, which the narrowing steps
    // treat as a condition that holds for every row.
    return std::visit(
        [&rows](const auto& storage) -> tBoxFitnessContext::tValues {
            using S = std::decay_t<decltype(storage)>;
            if constexpr (std::is_same_v<S, std::monostate>) {
                return std::monostate{};
            } else {
                using V = std::conditional_t<std::is_same_v<S, std::vector<bool>>, unsigned char, typename S::value_type>;
                tBoxFitnessContext::tNumbers<V> numbers;
                numbers.values.reserve(rows.size());
                for (const tWeightedIndex& row : rows) {
                    const auto v = static_cast<V>(storage[row.row]);
                    numbers.values.push_back(v);
                    // v != v holds only for a floating NaN and never for integer types; NaN values
                    // stay in the array but are kept out of low and high.
                    if (v != v) {
                        numbers.nans = true;
                    } else if (!numbers.numbers) {
                        numbers.low = numbers.high = v;
                        numbers.numbers = true;
                    } else {
                        numbers.low = std::min(numbers.low, v);
                        numbers.high = std::max(numbers.high, v);
                    }
                }
                return numbers;
            }
        },
        column.rawStorage());
}

// A nominal column's codes over the rows; a code beyond the attribute's values ends the program.
std::vector<std::uint32_t> gatherCodes(const DataColumn& column, std::size_t valueCount,
                                       const std::vector<tWeightedIndex>& rows) {
    // Every code is checked below valueCount here, so the later indexing of present and set by
    // code stays in bounds; with valueCount 3, a code of 3 ends the program.
    std::vector<std::uint32_t> codes;
    codes.reserve(rows.size());
    std::visit(
        [&](const auto& storage) {
            using S = std::decay_t<decltype(storage)>;
            if constexpr (std::is_same_v<S, std::monostate>) {
                koTerminal::exitProgram(std::string("A nominal feature has no value codes."));
            } else {
                for (const tWeightedIndex& row : rows) {
                    // Widening to unsigned long long lets one check and one message serve every
                    // integral storage; a negative signed code wraps to a huge value and fails the
                    // check.
                    const auto code = static_cast<unsigned long long>(storage[row.row]);
                    if (code >= valueCount)
                        koTerminal::exitProgram("Value code " + std::to_string(code) +
                                                " is beyond the value set of a split (" + std::to_string(valueCount) +
                                                " values).");
                    codes.push_back(static_cast<std::uint32_t>(code));
                }
            }
        },
        column.rawStorage());
    return codes;
}

// A threshold as a value of the gathered type V ("bool" thresholds as bytes 0 and 1).
template <class V>
V thresholdAs(const DataValue& threshold) {
    // Only byte-gathered columns reach this branch with a bool threshold, which becomes 1 or 0; an
    // unsigned char threshold of a byte column falls through to std::get.
    if constexpr (std::is_same_v<V, unsigned char>) {
        if (threshold.index() == dataTypeBool) return std::get<bool>(threshold) ? 1 : 0;
    }
    // std::get throws std::bad_variant_access when the threshold holds another type than V.
    return std::get<V>(threshold);
}

// flags[r] = !(values[r] < t), or flags[r] &= the same when `And` (a NaN value or threshold
// holds), in blocks of a fixed number of rows, which the compiler turns into vector instructions.
template <bool And, class V>
void narrowNotBelow(unsigned char* __restrict flags, const V* __restrict values, std::size_t n, V t) {
    // The fixed-length inner loop is what lets the compiler use vector instructions; the tail loop
    // takes the n % 16 leftover rows. For n = 37, two blocks cover rows 0 to 31 and the tail
    // covers rows 32 to 36.
    constexpr std::size_t block = 16;
    std::size_t r = 0;
    for (; r + block <= n; r += block)
        for (std::size_t j = 0; j < block; ++j) {
            // The test is written as !(v < t) rather than v >= t, so a NaN value or a NaN
            // threshold makes the condition hold.
            const auto holds = static_cast<unsigned char>(!(values[r + j] < t));
            flags[r + j] = And ? static_cast<unsigned char>(flags[r + j] & holds) : holds;
        }
    for (; r < n; ++r) {
        const auto holds = static_cast<unsigned char>(!(values[r] < t));
        flags[r] = And ? static_cast<unsigned char>(flags[r] & holds) : holds;
    }
}

// flags[r] = set[codes[r]], or flags[r] &= the same when `And`.
template <bool And>
void narrowInSet(unsigned char* __restrict flags, const std::uint32_t* __restrict codes, std::size_t n,
                 const unsigned char* __restrict set) {
    // Each set entry is 0 or 1, so the flags stay 0 or 1 under &; every code was checked below
    // valueCount when gathered.
    for (std::size_t r = 0; r < n; ++r)
        flags[r] = And ? static_cast<unsigned char>(flags[r] & set[codes[r]]) : set[codes[r]];
}

// The number of set flags (each 0 or 1) among n. The byte lanes of a block add up to 255 blocks
// before they are summed, so that the compiler adds a whole block in one instruction.
std::uint32_t countFlags(const unsigned char* flags, std::size_t n) {
    constexpr std::size_t block = 16;
    constexpr std::size_t laneLimit = 255;
    std::uint32_t count = 0;
    std::size_t r = 0;
    // Each pass adds at most 255 blocks into fresh zeroed lanes, and a lane gains at most 1 per
    // block, so it never wraps. For n = 4100 (256 blocks and 4 rows), one pass takes 255 blocks, a
    // second pass 1 block, and the tail 4 flags.
    while (n - r >= block) {
        const std::size_t blocks = std::min((n - r) / block, laneLimit);
        unsigned char lanes[block] = {};
        for (std::size_t b = 0; b < blocks; ++b, r += block)
            for (std::size_t j = 0; j < block; ++j) lanes[j] = static_cast<unsigned char>(lanes[j] + flags[r + j]);
        for (std::size_t j = 0; j < block; ++j) count += lanes[j];
    }
    for (; r < n; ++r) count += flags[r];
    // Adding 0/1 flags in any order gives an exact integer, so this count equals the row-order sum
    // of the unit weights.
    return count;
}

// With every weight 1 the class weights of a side are row counts, and a float sum of ones in any
// order is the exact count below 2^24: counting gives the row-order float sums exactly.
bool unitWeightsOf(const std::vector<tWeightedIndex>& rows) {
    // From 2^24 rows on, a float sum of ones stops being exact (2^24 + 1 is not representable), so
    // such views take the weighted path even with unit weights; an empty view counts as
    // unit-weighted.
    if (rows.size() >= (std::size_t{1} << 24)) return false;
    return std::all_of(rows.begin(), rows.end(), [](const tWeightedIndex& row) { return row.weight == 1.0f; });
}

// The threshold that IAttribute::splitFromFloats makes of the coordinate at `offset`, as a value
// of the gathered type V: f32 and f64 directly, other types through the attribute.
template <class V>
V thresholdOf(const IAttribute& attribute, const DynamicArray& position, std::size_t offset) {
    // A float coordinate is used as it is and a double one is widened exactly; every other type
    // takes the first alternative of the attribute's split, so its rounding is the attribute's
    // own.
    if constexpr (std::is_same_v<V, float>) return position[offset];
    else if constexpr (std::is_same_v<V, double>) return static_cast<double>(position[offset]);
    else return thresholdAs<V>(std::get<0>(attribute.splitFromFloats(position.view(), offset)));
}

} // namespace

// The offset advances by each attribute's coordinate count, so the i-th condition reads the
// coordinates laid out for the i-th sampled feature; .at throws std::out_of_range for an index
// past the table.
std::vector<tBoxCondition> makeBoxSplit(const tBoxBuilderContext& context, const DynamicArray& position) {
    std::vector<tBoxCondition> conditions;
    conditions.reserve(context.sample->size());
    std::size_t offset = 0;
    for (std::size_t f : *context.sample) {
        const IAttribute& attribute = *context.features->attributes.at(f);
        conditions.push_back(tBoxCondition{f, attribute.splitFromFloats(position.view(), offset)});
        offset += coordinatesOf(attribute);
    }
    return conditions;
}

// labels are taken by value: on the weighted path they are moved into the member, on the unit path
// they are only used to group the rows. inside has one flag per row, and classSums holds both
// sides, starting at zero.
tBoxFitnessContext::tBoxFitnessContext(const tBoxBuilderContext& box, const tInputOutputFeatures& data,
                                       const std::vector<tWeightedIndex>& rows, std::vector<std::size_t> labels,
                                       std::size_t classCount, float total)
    : classCount(classCount), total(total), inside(rows.size()), classSums(2 * classCount),
      unitWeights(unitWeightsOf(rows)) {
    // Unit weights: the rows grouped by class, in view order within a class (a counting sort).
    std::vector<tWeightedIndex> grouped;
    if (unitWeights) {
        // This is a counting sort. classBegins[c + 1] first counts class c, and the prefix sums
        // then make classBegins[c] the first grouped position of class c. For labels 1, 0, 1 with
        // 2 classes, the counts are [0, 1, 2], the prefix sums [0, 1, 3] and order is [1, 0, 2].
        // Every label must be below classCount.
        classBegins.assign(classCount + 1, 0);
        for (std::size_t label : labels) ++classBegins[label + 1];
        for (std::size_t c = 0; c < classCount; ++c) classBegins[c + 1] += classBegins[c];
        std::vector<std::size_t> next(classBegins.begin(), classBegins.end() - 1);
        order.resize(rows.size());
        // order[i] is the view position of grouped row i; insideFlags uses it to scatter the flags
        // back into view order.
        for (std::size_t r = 0; r < rows.size(); ++r) order[next[labels[r]]++] = r;
        grouped.reserve(rows.size());
        for (std::size_t r : order) grouped.push_back(rows[r]);
        // viewFlags is sized once here, so insideFlags allocates nothing.
        viewFlags.resize(rows.size());
    } else {
        this->labels = std::move(labels);
        weights.reserve(rows.size());
        for (const tWeightedIndex& row : rows) weights.push_back(row.weight);
    }
    // On the unit path every column is gathered in grouped order, so the column arrays, inside and
    // classBegins all share one row order.
    const std::vector<tWeightedIndex>& taken = unitWeights ? grouped : rows;

    columns.reserve(box.sample->size());
    std::size_t offset = 0;
    for (std::size_t f : *box.sample) {
        const IAttribute* attribute = box.features->attributes.at(f);
        const Attribute& attributeData = asAttribute(*attribute);
        const DataColumn& column = data.inputs.at(f)->data;
        // valueCount stays 0 for a numerical column; the other members are filled per kind below.
        tColumn gathered{attribute, offset, 0, attributeData.isNominal(), {}, {}, {}, {}};
        if (gathered.nominal) {
            gathered.valueCount = attributeData.valueCount();
            gathered.codes = gatherCodes(column, gathered.valueCount, taken);
            gathered.present.assign(gathered.valueCount, 0);
            // present marks only the codes that some row of the node holds, so narrowBySet ignores
            // values that are absent from the node.
            for (std::uint32_t code : gathered.codes) gathered.present[code] = 1;
            // set is sized once; fitness and insideFlags overwrite it for each box.
            gathered.set.resize(gathered.valueCount);
        } else {
            gathered.values = gatherValues(column, taken);
        }
        offset += coordinatesOf(*attribute);
        columns.push_back(std::move(gathered));
    }

    // The fitness of the boxes that hold no row and every row, summed as flaggedFitness sums.
    float sideTotals[2] = {0.0f, 0.0f};
    if (unitWeights) {
        for (std::size_t c = 0; c < classCount; ++c)
            classSums[c] = static_cast<float>(static_cast<std::uint32_t>(classBegins[c + 1] - classBegins[c]));
        sideTotals[0] = static_cast<float>(static_cast<std::uint32_t>(rows.size()));
    } else {
        // The sums are added in view order, as flaggedFitness adds them, so the float results
        // match bit for bit.
        for (std::size_t r = 0; r < weights.size(); ++r) {
            classSums[this->labels[r]] += weights[r];
            sideTotals[0] += weights[r];
        }
    }
    everyRowOutside = scoreOfSums(sideTotals);
    // The outside half starts filled and the inside half zero, so swapping the halves moves every
    // class to the inside and leaves the outside empty for the every-row score.
    std::swap_ranges(classSums.begin(), classSums.begin() + static_cast<std::ptrdiff_t>(classCount),
                     classSums.begin() + static_cast<std::ptrdiff_t>(classCount));
    std::swap(sideTotals[0], sideTotals[1]);
    everyRowInside = scoreOfSums(sideTotals);

    // Unit keys are the per-class inside counts alone, since the outside counts follow from the
    // class sizes; weighted keys need the bits of all 2K sums and both side totals. For K = 3 that
    // is 3 words on the unit path and 8 on the weighted one.
    scoreKeyWords = unitWeights ? classCount : 2 * classCount + 2;
    scoreKey.resize(scoreKeyWords);
    // Above rememberedClasses classes, scores stays empty and rememberedScore always computes;
    // otherwise the table has 2^8 = 256 slots.
    if (classCount <= rememberedClasses) {
        scoreKeys.resize(scoreKeyWords << scoreSlotBits);
        scores.resize(std::size_t{1} << scoreSlotBits);
        scoreFilled.resize(std::size_t{1} << scoreSlotBits);
    }
}

template <class V>
tBoxFitnessContext::tReach tBoxFitnessContext::narrowByNumbers(const tNumbers<V>& numbers, V threshold, bool first) {
    // !(v < t) holds for a NaN value, and for every value when t is NaN.
    if (!numbers.numbers || !(numbers.low < threshold)) return tReach::everyRow;
    // When no value is NaN and even the largest is below t, !(v < t) fails for every row.
    if (!numbers.nans && numbers.high < threshold) return tReach::noRow;
    // The first condition to narrow sets the flags and later ones and into them, so the flags end
    // as the conjunction of all the narrowing conditions; conditions that hold for every row leave
    // them untouched.
    if (first) narrowNotBelow<false>(inside.data(), numbers.values.data(), numbers.values.size(), threshold);
    else narrowNotBelow<true>(inside.data(), numbers.values.data(), numbers.values.size(), threshold);
    return tReach::someRows;
}

// Differs from narrowByThreshold only in where the threshold comes from: a position coordinate
// converted through thresholdOf.
tBoxFitnessContext::tReach tBoxFitnessContext::narrowByPosition(const tColumn& column, const DynamicArray& position,
                                                                bool first) {
    return std::visit(
        [&](const auto& numbers) {
            using S = std::decay_t<decltype(numbers)>;
            if constexpr (std::is_same_v<S, std::monostate>) { // a "void" condition always holds
                return tReach::everyRow;
            } else {
                using V = decltype(numbers.low);
                return narrowByNumbers(numbers, thresholdOf<V>(*column.attribute, position, column.offset), first);
            }
        },
        column.values);
}

tBoxFitnessContext::tReach tBoxFitnessContext::narrowByThreshold(const tColumn& column, const DataValue& threshold,
                                                                 bool first) {
    return std::visit(
        [&](const auto& numbers) {
            using S = std::decay_t<decltype(numbers)>;
            if constexpr (std::is_same_v<S, std::monostate>) {
                return tReach::everyRow;
            } else {
                using V = decltype(numbers.low);
                return narrowByNumbers(numbers, thresholdAs<V>(threshold), first);
            }
        },
        column.values);
}

tBoxFitnessContext::tReach tBoxFitnessContext::narrowBySet(const tColumn& column, bool first) {
    // Only codes present in the node decide. With present codes {0, 2}, the set [1, 0, 1] lets
    // every row in even though value 1 is out. A node without rows marks no code present and
    // counts as everyRow.
    bool everyRow = true;
    bool noRow = true;
    for (std::size_t i = 0; i < column.valueCount; ++i) {
        if (!column.present[i]) continue;
        everyRow = everyRow && column.set[i];
        noRow = noRow && !column.set[i];
    }
    if (everyRow) return tReach::everyRow;
    if (noRow) return tReach::noRow;
    if (first) narrowInSet<false>(inside.data(), column.codes.data(), column.codes.size(), column.set.data());
    else narrowInSet<true>(inside.data(), column.codes.data(), column.codes.size(), column.set.data());
    return tReach::someRows;
}

float tBoxFitnessContext::fitness(const DynamicArray& position) {
    // The value sets as IAttribute::splitFromFloats draws them, one draw per value in code order,
    // feature by feature and without allocating (thresholds draw nothing), whichever conditions
    // the rows turn out to need.
    for (tColumn& column : columns) {
        if (!column.nominal) continue;
        for (std::size_t i = 0; i < column.valueCount; ++i) {
            // The draws happen for every value of every nominal column before any narrowing, so
            // the random stream advances by the same amount however early the box turns out empty.
            const float u = randomFloat();
            const float p = position[column.offset + i];
            // A NaN probability always takes the value into the set; otherwise value i is taken
            // when its coordinate exceeds its draw.
            column.set[i] = std::isnan(p) || p > u ? 1 : 0;
        }
    }
    // narrowed records whether any condition has written the flags yet; until then the next
    // narrowing sets them rather than and-ing into them.
    bool narrowed = false;
    for (const tColumn& column : columns) {
        const tReach reach = column.nominal ? narrowBySet(column, !narrowed) : narrowByPosition(column, position, !narrowed);
        // One condition that no row passes leaves the box empty, so the remaining columns are
        // skipped and the precomputed no-row fitness is returned.
        if (reach == tReach::noRow) return everyRowOutside;
        narrowed = narrowed || reach == tReach::someRows;
    }
    // If every condition held for every row, the flags were never written, and the precomputed
    // every-row fitness stands in for counting them.
    return narrowed ? flaggedFitness() : everyRowInside;
}

float tBoxFitnessContext::flaggedFitness() {
    std::uint32_t* key = scoreKey.data();
    if (unitWeights) {
        // The inside rows of each class; the outside ones are the rest.
        for (std::size_t c = 0; c < classCount; ++c)
            key[c] = countFlags(inside.data() + classBegins[c], classBegins[c + 1] - classBegins[c]);
        // The lambda runs only when the table misses; it rebuilds both halves of classSums from
        // the counts. A class of 10 rows with key 4 has 6 rows outside and 4 inside.
        return rememberedScore(key, [&] {
            std::uint32_t outsideTotal = 0;
            std::uint32_t insideTotal = 0;
            for (std::size_t c = 0; c < classCount; ++c) {
                const auto rows = static_cast<std::uint32_t>(classBegins[c + 1] - classBegins[c]);
                classSums[c] = static_cast<float>(rows - key[c]);
                classSums[classCount + c] = static_cast<float>(key[c]);
                outsideTotal += rows - key[c];
                insideTotal += key[c];
            }
            // The side totals are exact integer sums converted once, just as the every-row and
            // no-row scores were made.
            const float sideTotals[2] = {static_cast<float>(outsideTotal), static_cast<float>(insideTotal)};
            return scoreOfSums(sideTotals);
        });
    }
    float sideTotals[2] = {0.0f, 0.0f};
    std::fill(classSums.begin(), classSums.end(), 0.0f);
    const std::size_t n = weights.size();
    for (std::size_t r = 0; r < n; ++r) {
        const unsigned char side = inside[r];
        // side is 0 or 1 and picks the outside or inside half of classSums; rows are added in view
        // order, as the constructor added them.
        classSums[side * classCount + labels[r]] += weights[r];
        sideTotals[side] += weights[r];
    }
    // The key is the exact bit pattern of each float sum, so only identical sums, not merely close
    // ones, share a remembered score.
    for (std::size_t i = 0; i < 2 * classCount; ++i) key[i] = std::bit_cast<std::uint32_t>(classSums[i]);
    key[2 * classCount] = std::bit_cast<std::uint32_t>(sideTotals[0]);
    key[2 * classCount + 1] = std::bit_cast<std::uint32_t>(sideTotals[1]);
    return rememberedScore(key, [&] { return scoreOfSums(sideTotals); });
}

template <class F>
float tBoxFitnessContext::rememberedScore(const std::uint32_t* key, F score) {
    // An empty table means more than rememberedClasses classes, and nothing is remembered.
    if (scores.empty()) return score();
    std::uint64_t hash = 0;
    // Each word is xor-ed in and then multiplied, which spreads every word into the high bits; the
    // top scoreSlotBits bits of the hash pick the slot.
    for (std::size_t i = 0; i < scoreKeyWords; ++i) hash = (hash ^ key[i]) * 0x9e3779b97f4a7c15ull;
    const std::size_t slot = static_cast<std::size_t>(hash >> (64 - scoreSlotBits));
    std::uint32_t* slotKey = scoreKeys.data() + slot * scoreKeyWords;
    // A slot counts only when it is filled and every key word matches, so a hash collision
    // recomputes the score and takes the slot over instead of returning another key's score.
    bool same = scoreFilled[slot] != 0;
    for (std::size_t i = 0; i < scoreKeyWords && same; ++i) same = key[i] == slotKey[i];
    if (same) return scores[slot];
    const float value = score();
    std::copy(key, key + scoreKeyWords, slotKey);
    scores[slot] = value;
    scoreFilled[slot] = 1;
    return value;
}

float tBoxFitnessContext::scoreOfSums(const float sideTotals[2]) const {
    // Each side's entropy comes from its own half of classSums and its own side total.
    const float outsideEntropy = entropyOfWeightsByReciprocal(classSums.data(), classCount, sideTotals[0]);
    const float insideEntropy = entropyOfWeightsByReciprocal(classSums.data() + classCount, classCount, sideTotals[1]);
    // The outside term comes first and the inside term is added to it, a fixed order so the same
    // sums always give the same float. For W = 8 with 4 rows outside at 1 bit and 4 pure rows
    // inside: -(4·1 + 4·0) / 8 = -0.5.
    float sum = sideTotals[0] * outsideEntropy;
    sum = sideTotals[1] * insideEntropy + sum;
    return -(sum / total);
}

const std::vector<unsigned char>& tBoxFitnessContext::insideFlags(const std::vector<tBoxCondition>& conditions) {
    // The box must come from this node's sample, one condition per gathered column in the same
    // order.
    if (conditions.size() != columns.size())
        throw std::invalid_argument("insideFlags: a box of another feature sample");
    for (std::size_t c = 0; c < conditions.size(); ++c) {
        if (!columns[c].nominal) continue;
        // std::get<1> throws std::bad_variant_access if a nominal column's condition is not a
        // value set.
        const std::vector<bool>& set = *std::get<1>(conditions[c].condition);
        if (set.size() != columns[c].valueCount) throw std::invalid_argument("insideFlags: a value set of another length");
        // The box's value set is copied into the scratch bytes as it stands; unlike fitness,
        // nothing is drawn.
        for (std::size_t i = 0; i < set.size(); ++i) columns[c].set[i] = set[i] ? 1 : 0;
    }
    // box starts as everyRow and each condition that does not let every row in replaces it, so
    // `first` stays true until some condition writes the flags; the loop stops at the first
    // condition that no row passes.
    tReach box = tReach::everyRow;
    for (std::size_t c = 0; c < conditions.size() && box != tReach::noRow; ++c) {
        const tColumn& column = columns[c];
        const bool first = box == tReach::everyRow;
        const tReach reach = column.nominal ? narrowBySet(column, first)
                                            : narrowByThreshold(column, std::get<0>(conditions[c].condition), first);
        if (reach != tReach::everyRow) box = reach;
    }
    // When no condition wrote the flags, or one let no row in after others had written them, the
    // flags are filled uniformly so that no stale values are left.
    if (box != tReach::someRows) std::fill(inside.begin(), inside.end(), box == tReach::everyRow ? 1 : 0);
    if (!unitWeights) return inside;
    // On the unit path inside is in class-grouped order, and order maps each grouped position back
    // to its view position.
    for (std::size_t i = 0; i < order.size(); ++i) viewFlags[order[i]] = inside[i];
    return viewFlags;
}

} // namespace koML
