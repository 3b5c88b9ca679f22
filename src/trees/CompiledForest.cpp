/*
 * Compiles pointer trees into flat arrays and evaluates rows against them. In a compiled tree, a
 * reference is either a node index or a leaf index tagged with leafFlag. Nodes hold a test, a
 * feature and either a threshold or a bit-set slice in setWords. Leaves are stored flat: width
 * floats each for classification, or one value and score each for regression. The builder's
 * addSplit and addLeaf must precede finish, which chooses one test for the whole tree when all its
 * nodes share it. Forest constructors record each feature's column type, so bindColumns can reject
 * unsuitable columns before walk reads raw storage. Trees are walked one after another over blocks
 * of rows, and the blocks run in parallel.
 */
#include "trees/CompiledForest.h"

#include "trees/CompiledForestMaking.h"
#include "core/Parallel.h"
#include "core/Instances.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace koML {

namespace {

// Positions run from 0 up to leafFlag minus 1, so OR-ing leafFlag into a leaf position never
// collides with a node position.
constexpr std::size_t maxRefs = leafFlag; // node and leaf positions stay below the flag bit

// The threshold test of each numerical data type, in id order (void has none: it always holds).
constexpr tCompiledTest thresholdTests[dataTypeCount] = {
    tCompiledTest::always,        tCompiledTest::thresholdBool, tCompiledTest::thresholdU8,
    tCompiledTest::thresholdU16,  tCompiledTest::thresholdU32,  tCompiledTest::thresholdU64,
    tCompiledTest::thresholdI8,   tCompiledTest::thresholdI16,  tCompiledTest::thresholdI32,
    tCompiledTest::thresholdI64,  tCompiledTest::thresholdF32,  tCompiledTest::thresholdF64};

// The value-set test of each code type (ids 1 to 5).
constexpr tCompiledTest setTests[6] = {tCompiledTest::always, tCompiledTest::setBool, tCompiledTest::setU8,
                                       tCompiledTest::setU16, tCompiledTest::setU32,  tCompiledTest::setU64};

// The data type of the column a test reads (void: none).
tDataTypeId columnTypeOf(tCompiledTest test) {
    // The mapping relies on enum order. Threshold tests and set tests each run contiguously in
    // data-type order from Bool. For example, setU16 lies two past setBool, so it maps to
    // dataTypeBool plus 2, the U16 id in the table above.
    if (test == tCompiledTest::always) return dataTypeVoid;
    if (test >= tCompiledTest::setBool)
        return static_cast<tDataTypeId>(static_cast<int>(test) - static_cast<int>(tCompiledTest::setBool) + dataTypeBool);
    return static_cast<tDataTypeId>(static_cast<int>(test) - static_cast<int>(tCompiledTest::thresholdBool) + dataTypeBool);
}

template <class V>
V valueAt(const tCompiledColumn& column, std::uint64_t row) {
    // values is the column's untyped storage pointer. The cast is correct only because bindColumns
    // requires the column type that the node's test compares.
    return static_cast<const V*>(column.values)[row];
}

bool inSet(const std::uint64_t* setWords, const tCompiledNode& node, unsigned long long code) {
    // The set covers codes below node.value.set.size, and any other code is passed to
    // codeBeyondSet.
    if (code >= node.value.set.size) codeBeyondSet(code, node.value.set.size);
    // Code c lives in word offset + c/64 at bit c%64. For example, code 70 reads bit 6 of the
    // node's second word.
    return ((setWords[node.value.set.offset + code / 64] >> (code % 64)) & 1u) != 0;
}

// True sends the row to the second child, as the attribute's test does, for a node of test Test.
template <tCompiledTest Test>
inline bool testAs(const std::uint64_t* setWords, const tCompiledNode& node, const tCompiledColumn& column,
                   std::uint64_t row) {
    using enum tCompiledTest;
    // Thresholds are written as !(value < threshold), so a value equal to the threshold goes to
    // the second child. A float NaN compares false, so it goes second as well.
    if constexpr (Test == always) return true;
    else if constexpr (Test == thresholdBool) return !((*column.bits)[row] < node.value.b);
    else if constexpr (Test == thresholdU8) return !(valueAt<unsigned char>(column, row) < static_cast<unsigned char>(node.value.u));
    else if constexpr (Test == thresholdU16) return !(valueAt<unsigned short>(column, row) < static_cast<unsigned short>(node.value.u));
    else if constexpr (Test == thresholdU32) return !(valueAt<unsigned int>(column, row) < static_cast<unsigned int>(node.value.u));
    else if constexpr (Test == thresholdU64) return !(valueAt<unsigned long long>(column, row) < node.value.u);
    else if constexpr (Test == thresholdI8) return !(valueAt<signed char>(column, row) < static_cast<signed char>(node.value.i));
    else if constexpr (Test == thresholdI16) return !(valueAt<short>(column, row) < static_cast<short>(node.value.i));
    else if constexpr (Test == thresholdI32) return !(valueAt<int>(column, row) < static_cast<int>(node.value.i));
    else if constexpr (Test == thresholdI64) return !(valueAt<long long>(column, row) < node.value.i);
    else if constexpr (Test == thresholdF32) return !(valueAt<float>(column, row) < node.value.f32);
    else if constexpr (Test == thresholdF64) return !(valueAt<double>(column, row) < node.value.f64);
    else if constexpr (Test == setBool) return inSet(setWords, node, (*column.bits)[row] ? 1u : 0u);
    else if constexpr (Test == setU8) return inSet(setWords, node, valueAt<unsigned char>(column, row));
    else if constexpr (Test == setU16) return inSet(setWords, node, valueAt<unsigned short>(column, row));
    else if constexpr (Test == setU32) return inSet(setWords, node, valueAt<unsigned int>(column, row));
    else return inSet(setWords, node, valueAt<unsigned long long>(column, row));
}

// One past the last test. finish stores this value as uniformTest for a tree that mixes tests.
constexpr std::size_t testCount = static_cast<std::size_t>(tCompiledTest::setU64) + 1;

// The test of a node whatever its kind.
inline bool goesSecond(const std::uint64_t* setWords, const tCompiledNode& node, const tCompiledColumn& column,
                       std::uint64_t row) {
    using enum tCompiledTest;
    // The mixed walker pays for this switch at every node. The uniform walkers call testAs
    // directly.
    switch (node.test) {
    case always: return true;
    case thresholdBool: return testAs<thresholdBool>(setWords, node, column, row);
    case thresholdU8: return testAs<thresholdU8>(setWords, node, column, row);
    case thresholdU16: return testAs<thresholdU16>(setWords, node, column, row);
    case thresholdU32: return testAs<thresholdU32>(setWords, node, column, row);
    case thresholdU64: return testAs<thresholdU64>(setWords, node, column, row);
    case thresholdI8: return testAs<thresholdI8>(setWords, node, column, row);
    case thresholdI16: return testAs<thresholdI16>(setWords, node, column, row);
    case thresholdI32: return testAs<thresholdI32>(setWords, node, column, row);
    case thresholdI64: return testAs<thresholdI64>(setWords, node, column, row);
    case thresholdF32: return testAs<thresholdF32>(setWords, node, column, row);
    case thresholdF64: return testAs<thresholdF64>(setWords, node, column, row);
    case setBool: return testAs<setBool>(setWords, node, column, row);
    case setU8: return testAs<setU8>(setWords, node, column, row);
    case setU16: return testAs<setU16>(setWords, node, column, row);
    case setU32: return testAs<setU32>(setWords, node, column, row);
    case setU64: return testAs<setU64>(setWords, node, column, row);
    }
    // Reached only for a value outside the enum; such a node is treated like always.
    return true;
}

// Rows walked side by side through one tree: their steps are independent, so the loads of one
// row's next node and value overlap those of the others instead of waiting in turn.
constexpr std::size_t sideBySide = 8;

// One tree over the rows: reach(i, leaf) receives the leaf that row i of the list reaches (its
// position in the leaf table). Uniform is the test every node of the tree has (its comparison
// chosen once per tree), or testCount for a tree of mixed tests.
template <std::size_t Uniform, class Leaf, class Reach>
void walkTree(const tCompiledTreeOf<Leaf>& tree, std::span<const tCompiledColumn> columns,
              std::span<const std::uint64_t> rows, const Reach& reach) {
    // Raw pointers are taken once so the inner step does not reload the vectors' data.
    const tCompiledNode* nodes = tree.nodes.data();
    const std::uint64_t* setWords = tree.setWords.data();
    auto step = [&](tCompiledRef ref, std::uint64_t row) {
        const tCompiledNode& node = nodes[ref];
        bool second;
        if constexpr (Uniform == testCount) second = goesSecond(setWords, node, columns[node.feature], row);
        else second = testAs<static_cast<tCompiledTest>(Uniform)>(setWords, node, columns[node.feature], row);
        return node.child[second ? 1 : 0];
    };
    std::size_t r = 0;
    // Rows are processed in full groups of eight. For example, 19 rows give two groups, rows 0 to
    // 15, and the remaining three go through the single-row loop below.
    for (; r + sideBySide <= rows.size(); r += sideBySide) {
        tCompiledRef refs[sideBySide];
        for (std::size_t j = 0; j < sideBySide; ++j) refs[j] = tree.root;
        // If the root is already a leaf, every row reaches it and no step is taken.
        bool moving = (tree.root & leafFlag) == 0;
        // A pass repeats while any row in the group is still at an inner node. Rows that have
        // reached a leaf are skipped, so deeper paths cost only their own steps.
        while (moving) {
            moving = false;
            for (std::size_t j = 0; j < sideBySide; ++j) {
                if ((refs[j] & leafFlag) != 0) continue;
                refs[j] = step(refs[j], rows[r + j]);
                moving = true;
            }
        }
        // Clearing the flag turns the reference into the leaf's position in the leaf table.
        for (std::size_t j = 0; j < sideBySide; ++j) reach(r + j, refs[j] & ~leafFlag);
    }
    for (; r < rows.size(); ++r) {
        tCompiledRef ref = tree.root;
        while ((ref & leafFlag) == 0) ref = step(ref, rows[r]);
        reach(r, ref & ~leafFlag);
    }
}

// One tree over the rows with the walker of its uniform test, or the mixed one.
template <class Leaf, class Reach>
void walkTreeRows(const tCompiledTreeOf<Leaf>& tree, std::span<const tCompiledColumn> columns,
                  std::span<const std::uint64_t> rows, const Reach& reach) {
    using tWalker = void (*)(const tCompiledTreeOf<Leaf>&, std::span<const tCompiledColumn>,
                             std::span<const std::uint64_t>, const Reach&);
    // The table is built at compile time with testCount + 1 entries. Entry k is the walker
    // specialised on test k, and the last entry is the mixed walker.
    static constexpr auto walkers = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<tWalker, sizeof...(I)>{&walkTree<I, Leaf, Reach>...};
    }(std::make_index_sequence<testCount + 1>{});
    // uniformTest must not exceed testCount. finish only ever stores a test value or testCount.
    walkers[tree.uniformTest](tree, columns, rows, reach);
}

// Adds (or, for the first tree, sets) a classification leaf's weights times the tree weight.
inline void addLeaf(const tCompiledTree& tree, std::size_t leaf, std::size_t width, bool first, float* sums) {
    // Leaves are stored back to back, width entries each. For example, leaf 3 of width 4 starts at
    // entry 12.
    const float* weights = tree.leaves.data() + leaf * width;
    const float weight = tree.weight;
    // The first tree starts the sums from zero, as the pointer walk does (so a product of -0
    // gives a sum of +0 there too).
    if (first)
        for (std::size_t c = 0; c < width; ++c) sums[c] = 0.0f;
    // Classification sums are weighted by tree weight. The regression overload below adds leaves
    // unweighted and averages them afterwards.
    for (std::size_t c = 0; c < width; ++c) sums[c] += weights[c] * weight;
}

// Adds (or, for the first tree, sets) a regression leaf's value and score, each sum started from
// zero as the pointer forest starts it.
template <class R>
inline void addLeaf(const tValueAndScore<R>& leaf, bool first, tValueAndScore<R>& sums) {
    // Resetting to a default value means the first tree's leaf is added to zero rather than
    // copied, matching the classification overload.
    if (first) sums = tValueAndScore<R>{};
    sums.value += leaf.value;
    sums.score += leaf.score;
}

// Blocks of rows walked in parallel: walkBlock(rows, out) fills width entries per row.
template <class Out, class WalkBlock>
std::vector<Out> walkBlocksInParallel(std::span<const std::uint64_t> rows, std::size_t width, WalkBlock walkBlock) {
    // Row i's results occupy entries i*width up to (i+1)*width, so blocks write disjoint ranges
    // and need no locking.
    std::vector<Out> out(rows.size() * width);
    const std::size_t blockRows = tCompiledColumnTypes::rowsPerTask(rows.size());
    // This is a ceiling division. For example, 1000 rows with 64-row blocks gives 16 blocks, and
    // the last holds 40 rows. Zero rows give zero blocks.
    const std::size_t blocks = (rows.size() + blockRows - 1) / blockRows;
    Basics::detail::parallelIndices<16u>(blocks, [&](std::size_t block) {
        const std::size_t first = block * blockRows;
        const std::size_t count = std::min(blockRows, rows.size() - first);
        // Each block's output pointer is offset by its first row, so walk's row indices stay
        // relative to the block.
        walkBlock(rows.subspan(first, count), out.data() + first * width);
    });
    return out;
}

// The same test of a value held as a DataValue.
bool valueGoesSecond(const std::uint64_t* setWords, const tCompiledNode& node, const DataValue& value) {
    // std::get throws std::bad_variant_access when the value's alternative is not the type the
    // node compares.
    switch (node.test) {
    case tCompiledTest::always: return true;
    case tCompiledTest::thresholdBool: return !(std::get<bool>(value) < node.value.b);
    case tCompiledTest::thresholdU8: return !(std::get<unsigned char>(value) < static_cast<unsigned char>(node.value.u));
    case tCompiledTest::thresholdU16: return !(std::get<unsigned short>(value) < static_cast<unsigned short>(node.value.u));
    case tCompiledTest::thresholdU32: return !(std::get<unsigned int>(value) < static_cast<unsigned int>(node.value.u));
    case tCompiledTest::thresholdU64: return !(std::get<unsigned long long>(value) < node.value.u);
    case tCompiledTest::thresholdI8: return !(std::get<signed char>(value) < static_cast<signed char>(node.value.i));
    case tCompiledTest::thresholdI16: return !(std::get<short>(value) < static_cast<short>(node.value.i));
    case tCompiledTest::thresholdI32: return !(std::get<int>(value) < static_cast<int>(node.value.i));
    case tCompiledTest::thresholdI64: return !(std::get<long long>(value) < node.value.i);
    case tCompiledTest::thresholdF32: return !(std::get<float>(value) < node.value.f32);
    case tCompiledTest::thresholdF64: return !(std::get<double>(value) < node.value.f64);
    case tCompiledTest::setBool: return inSet(setWords, node, std::get<bool>(value) ? 1u : 0u);
    case tCompiledTest::setU8: return inSet(setWords, node, std::get<unsigned char>(value));
    case tCompiledTest::setU16: return inSet(setWords, node, std::get<unsigned short>(value));
    case tCompiledTest::setU32: return inSet(setWords, node, std::get<unsigned int>(value));
    case tCompiledTest::setU64: return inSet(setWords, node, std::get<unsigned long long>(value));
    }
    return true;
}

// The leaf a row given as values reaches in one tree.
template <class Leaf>
std::size_t leafOfValues(const tCompiledTreeOf<Leaf>& tree, std::span<const DataValue> values) {
    tCompiledRef ref = tree.root;
    while ((ref & leafFlag) == 0) {
        const tCompiledNode& node = tree.nodes[ref];
        // A row shorter than a feature the path uses throws instead of reading past the values.
        if (node.feature >= values.size()) throw std::out_of_range("compiled forest: a row without the split feature");
        ref = node.child[valueGoesSecond(tree.setWords.data(), node, values[node.feature]) ? 1 : 0];
    }
    return ref & ~leafFlag;
}

// Stores a threshold of the attribute's own type in the node; false for any other alternative.
bool storeThreshold(const DataValue& threshold, tDataTypeId dataType, tCompiledNode& node) {
    // This relies on DataValue alternatives being ordered by data-type id, so the index check
    // ensures the threshold matches the attribute's type.
    if (threshold.index() != dataType) return false;
    return std::visit(
        [&node](const auto& value) {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, std::monostate>) return false;
            else if constexpr (std::is_same_v<V, bool>) node.value.b = value;
            else if constexpr (std::is_same_v<V, float>) node.value.f32 = value;
            else if constexpr (std::is_same_v<V, double>) node.value.f64 = value;
            else if constexpr (std::is_unsigned_v<V>) node.value.u = value;
            else node.value.i = value;
            return true;
        },
        threshold);
}

} // namespace

template <class Leaf>
std::optional<tCompiledRef> tCompiledTreeBuilderOf<Leaf>::addSplit(std::uint64_t featureIndex,
                                                                 const SplitCondition& condition) {
    // Returning nullopt marks this tree as not compilable. The count limit keeps every node index
    // below leafFlag.
    if (tree.nodes.size() >= maxRefs) return std::nullopt;
    const Attribute& attribute = asAttribute(*features.attributes[featureIndex]);
    tCompiledNode node;
    node.feature = static_cast<std::uint32_t>(featureIndex);
    if (attribute.isNominal()) {
        const tValueSet* set = std::get_if<1>(&condition);
        // A nominal split needs a non-null value-set condition on a code type with id 1 to 5.
        // Anything else cannot be compiled.
        if (set == nullptr || !*set || attribute.dataType < 1 || attribute.dataType > 5) return std::nullopt;
        const std::vector<bool>& bits = **set;
        if (bits.size() >= maxRefs || tree.setWords.size() >= maxRefs) return std::nullopt;
        node.test = setTests[attribute.dataType];
        // The node records where its words start and how many codes its set covers. inSet checks
        // codes against that size.
        node.value.set.offset = static_cast<std::uint32_t>(tree.setWords.size());
        node.value.set.size = static_cast<std::uint32_t>(bits.size());
        // (bits + 63) / 64 zeroed words are appended. For example, 70 codes take 2 words.
        tree.setWords.resize(tree.setWords.size() + (bits.size() + 63) / 64, 0);
        for (std::size_t code = 0; code < bits.size(); ++code)
            if (bits[code]) tree.setWords[node.value.set.offset + code / 64] |= std::uint64_t{1} << (code % 64);
    } else if (attribute.dataType == dataTypeVoid) {
        node.test = tCompiledTest::always; // the void attribute's test holds whatever the condition
    } else {
        // A numeric split needs the threshold alternative, and that threshold must be of the
        // attribute's own type.
        const DataValue* threshold = std::get_if<0>(&condition);
        if (threshold == nullptr || attribute.dataType >= dataTypeCount ||
            !storeThreshold(*threshold, attribute.dataType, node))
            return std::nullopt;
        node.test = thresholdTests[attribute.dataType];
    }
    tree.nodes.push_back(node);
    // A node reference is its plain index, with no flag set.
    return static_cast<tCompiledRef>(tree.nodes.size() - 1);
}

template <class Leaf>
std::optional<tCompiledRef> tCompiledTreeBuilderOf<Leaf>::addLeaf(std::span<const Leaf> entries) {
    if (entries.size() != width) return std::nullopt;
    // The leaf's position is the number of leaves already stored. With width 0 every leaf gets
    // position 0.
    const std::size_t index = width == 0 ? 0 : tree.leaves.size() / width;
    if (index >= maxRefs) return std::nullopt;
    tree.leaves.insert(tree.leaves.end(), entries.begin(), entries.end());
    // Tagging with leafFlag is what tells the walkers to stop at this reference.
    return static_cast<tCompiledRef>(index) | leafFlag;
}

template <class Leaf>
tCompiledTreeOf<Leaf> tCompiledTreeBuilderOf<Leaf>::finish(tCompiledRef root, float weight) {
    tree.root = root;
    tree.weight = weight;
    // One comparison for the whole tree when its nodes share it (a leaf alone has none to choose).
    tree.uniformTest = tree.nodes.empty() ? 0 : static_cast<std::uint8_t>(tree.nodes.front().test);
    for (const tCompiledNode& node : tree.nodes)
        if (node.test != tree.nodes.front().test) tree.uniformTest = testCount;
    // Trimming releases the builder's spare capacity before the tree is kept for prediction.
    tree.nodes.shrink_to_fit();
    tree.leaves.shrink_to_fit();
    // The finished tree is moved out, so the builder's tree is left in a moved-from state.
    return std::move(tree);
}

template class tCompiledTreeBuilderOf<float>;
template class tCompiledTreeBuilderOf<tValueAndScore<float>>;
template class tCompiledTreeBuilderOf<tValueAndScore<double>>;

// For each feature, this records the column type of the last node that reads it. Features read
// only by always-nodes stay void, and the vector grows to the highest feature read.
void tCompiledColumnTypes::noteNodes(const std::vector<tCompiledNode>& nodes) {
    for (const tCompiledNode& node : nodes) {
        const tDataTypeId type = columnTypeOf(node.test);
        if (type == dataTypeVoid) continue;
        if (node.feature >= columnTypes.size()) columnTypes.resize(node.feature + 1, dataTypeVoid);
        columnTypes[node.feature] = type;
    }
}

tCompiledForest::tCompiledForest(std::vector<tCompiledTree>&& trees, std::size_t width)
    : trees(std::move(trees)), leafWidth(width) {
    // Types are noted from every tree when the forest is built, so bindColumns can check columns
    // against the whole forest.
    for (const tCompiledTree& tree : this->trees) noteNodes(tree.nodes);
}

std::unique_ptr<tCompiledForest> tCompiledForest::compile(const tFeatureTable& features,
                                                          const std::vector<tWeightedClassificationTree>& trees) {
    // A null result means the forest has no compiled form.
    if (trees.empty() || !trees.front().root) return nullptr;
    // The first leaf of the first tree gives the width every leaf must have.
    const tClassificationNode* first = trees.front().root.get();
    // The loop descends first children to the leftmost leaf. It stops early at a null split or a
    // missing first child.
    while (first->index() == 1 && *std::get_if<1>(first) && std::get<1>(*first)->first)
        first = std::get<1>(*first)->first.get();
    // If no leaf was reached, the width is unknown and compilation is abandoned.
    if (first->index() != 2) return nullptr;
    const std::size_t width = std::get<2>(*first).classCount;

    // One tree that cannot be compiled leaves the forest to the pointer form.
    auto addLeaf = [](tCompiledTreeBuilder& builder, const tClassificationLeaf& leaf) -> std::optional<tCompiledRef> {
        // A leaf that claims classes but has no array cannot be copied. builder.addLeaf then
        // rejects any count that differs from the width.
        if (leaf.classCount != 0 && !leaf.classWeights) return std::nullopt;
        return builder.addLeaf(std::span<const float>(leaf.classWeights.get(), leaf.classCount));
    };
    std::optional<std::vector<tCompiledTree>> compiled =
        compileEachTree<float>(trees, [&](const tWeightedClassificationTree& tree) {
            return compilePointerTree<float>(features, width, tree.root.get(), tree.weight, &tClassificationSplit::first,
                                             &tClassificationSplit::second, &tClassificationSplit::condition, addLeaf);
        });
    // A single tree that fails to compile makes the whole forest return null.
    if (!compiled) return nullptr;
    return std::make_unique<tCompiledForest>(std::move(*compiled), width);
}

std::optional<std::vector<tCompiledColumn>> tCompiledColumnTypes::bindColumns(std::span<const Feature* const> columns) const {
    // There must be a column for every feature that a node reads. Extra columns are bound but not
    // checked.
    if (columns.size() < columnTypes.size()) return std::nullopt;
    std::vector<tCompiledColumn> bound(columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const DataColumn& data = columns[k]->data;
        tCompiledColumn& column = bound[k];
        column.dataType = data.dataType();
        // Every feature that a node reads must have a column of the type its test compares.
        if (k < columnTypes.size() && columnTypes[k] != dataTypeVoid && columnTypes[k] != column.dataType)
            return std::nullopt;
        // vector<bool> has no data(), so bool columns keep a pointer to the vector. Storage of any
        // other type gives its raw data pointer.
        if (column.dataType == dataTypeBool) column.bits = &data.values<bool>();
        else
            column.values = std::visit(
                [](const auto& storage) -> const void* {
                    using S = std::decay_t<decltype(storage)>;
                    if constexpr (std::is_same_v<S, std::monostate> || std::is_same_v<S, std::vector<bool>>) return nullptr;
                    else return storage.data();
                },
                data.rawStorage());
    }
    return bound;
}

void tCompiledForest::walk(std::span<const tCompiledColumn> columns, std::span<const std::uint64_t> rows,
                           float* out) const {
    // Trees run in turn over all rows. The first tree sets each row's sums and later trees add to
    // them.
    for (std::size_t t = 0; t < trees.size(); ++t) {
        const tCompiledTree& tree = trees[t];
        const std::size_t width = leafWidth;
        const bool first = t == 0;
        // out + i*width is row i's slot within this block's output.
        walkTreeRows(tree, columns, rows, [&tree, width, first, out](std::size_t i, std::size_t leaf) {
            addLeaf(tree, leaf, width, first, out + i * width);
        });
    }
}

void tCompiledForest::walkValues(std::span<const DataValue> values, float* out) const {
    // This is the same accumulation for one row given as values, using checked variant reads
    // instead of raw columns.
    for (std::size_t t = 0; t < trees.size(); ++t) addLeaf(trees[t], leafOfValues(trees[t], values), leafWidth, t == 0, out);
}

// The target is about 32 tasks, rounded up to a multiple of 64 rows and clamped to 64..4096. For
// example, 1000 rows give a share of 32, so 64 rows per task; 200000 rows give 6250, rounded to
// 6272 and clamped to 4096.
std::size_t tCompiledColumnTypes::rowsPerTask(std::size_t rows) {
    constexpr std::size_t tasks = 32;
    const std::size_t share = (rows + tasks - 1) / tasks;
    return std::clamp<std::size_t>((share + 63) / 64 * 64, 64, 4096);
}

std::vector<float> tCompiledForest::walkInParallel(std::span<const tCompiledColumn> columns,
                                                   std::span<const std::uint64_t> rows) const {
    return walkBlocksInParallel<float>(rows, leafWidth, [&](std::span<const std::uint64_t> block, float* out) {
        walk(columns, block, out);
    });
}

template <class R>
tCompiledRegressionForest<R>::tCompiledRegressionForest(std::vector<tCompiledRegressionTree<R>>&& trees)
    : trees(std::move(trees)) {
    for (const tCompiledRegressionTree<R>& tree : this->trees) noteNodes(tree.nodes);
}

namespace {

// The mean of the sums over the trees, each in its own precision.
template <class R>
tValueAndScore<R> meanOf(const tValueAndScore<R>& sums, std::size_t treeCount) {
    // The value is divided in R precision and the score in float, each by the tree count.
    return {sums.value / static_cast<R>(treeCount), sums.score / static_cast<float>(treeCount)};
}

} // namespace

template <class R>
void tCompiledRegressionForest<R>::walk(std::span<const tCompiledColumn> columns, std::span<const std::uint64_t> rows,
                                        tValueAndScore<R>* out) const {
    for (std::size_t t = 0; t < trees.size(); ++t) {
        const tCompiledRegressionTree<R>& tree = trees[t];
        const bool first = t == 0;
        walkTreeRows(tree, columns, rows,
                     [&tree, first, out](std::size_t i, std::size_t leaf) { addLeaf(tree.leaves[leaf], first, out[i]); });
    }
    // Only after every tree has added its leaf are the sums turned into per-row means.
    for (std::size_t i = 0; i < rows.size(); ++i) out[i] = meanOf(out[i], trees.size());
}

template <class R>
tValueAndScore<R> tCompiledRegressionForest<R>::walkValues(std::span<const DataValue> values) const {
    tValueAndScore<R> sums;
    // As with walk, the first tree resets sums before adding, so the default value of sums is
    // never read as a partial result.
    for (std::size_t t = 0; t < trees.size(); ++t) addLeaf(trees[t].leaves[leafOfValues(trees[t], values)], t == 0, sums);
    return meanOf(sums, trees.size());
}

template <class R>
std::vector<tValueAndScore<R>> tCompiledRegressionForest<R>::walkInParallel(std::span<const tCompiledColumn> columns,
                                                                            std::span<const std::uint64_t> rows) const {
    // Width 1 gives one value-and-score entry per row, indexed directly by row.
    return walkBlocksInParallel<tValueAndScore<R>>(
        rows, 1, [&](std::span<const std::uint64_t> block, tValueAndScore<R>* out) { walk(columns, block, out); });
}

TOVAN_INSTANTIATE_CLASS_EACH_TARGET_TYPE(tCompiledRegressionForest)

} // namespace koML
