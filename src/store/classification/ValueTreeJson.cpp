/*
 * Converts value trees to and from JSON by plugging value-specific pieces into the generic
 * tree-node walkers. tValueSplitHead handles a split's feature index and condition, a leaf lambda
 * handles the label, and a split's first and second children become "left" and "right". One writer
 * function serves both the tree-file writer and a plain string buffer.
 */
#include "store/classification/ValueTreeJson.h"

#include "store/common/ModelFolder.h"
#include "store/common/TreeNodeJson.h"
#include "core/Instances.h"

namespace koML {

namespace {

// The members of a value split before its children: "featureIndex" and the rule, no weight.
struct tValueSplitHead {
    template <class Split, class Handler>
    bool write(const Split& split, Handler& out) const {
        jsonKey(out, "featureIndex");
        out.Uint64(split.featureIndex);
        // The condition writer's result is returned as it is, so a NaN or infinite threshold makes
        // the whole tree write return false.
        return splitConditionToJson(split.criterion, out);
    }
    template <class Split>
    void read(const rapidjson::Value& node, Split& split, const tFeatureTable& features, const std::string& file) const {
        tSplitHead head = readValueSplitHead(node, features, file);
        split.featureIndex = head.featureIndex;
        split.criterion = std::move(head.condition);
    }
};

template <class T, class Handler>
bool writeNode(const tValueNode<T>& root, Handler& out) {
    auto leaf = [](const T& label, Handler& h) {
        h.StartObject();
        jsonKey(h, "value");
        // The label is widened to an unsigned integer, so a bool label is stored as 0 or 1 and a
        // u16 label of 300 as 300.
        h.Uint64(static_cast<std::uint64_t>(label));
        // The argument 1 is the member count of the leaf object, which holds only "value".
        return h.EndObject(1);
    };
    const tTreeNodeWriting<tValueNode<T>, decltype(leaf), tValueSplitHead> how{
        &tValueSplit<T>::first, &tValueSplit<T>::second, leaf, "ClassifierToJson"};
    return writeTreeNodes(root, out, how);
}

// The stored integer is checked against the dimension before it becomes a label, so that no
// value wraps into a label of the model (256 into 0 for u8 labels).
template <class T>
T readLabel(const rapidjson::Value& value, const tValueTreeReading& reading) {
    // A negative integer passes this test and fails the next one, so -1 gets the "not a label"
    // message; 1.5 or a string gets the "an integer" message.
    if (!value.IsInt64() && !value.IsUint64()) json::memberError(reading.file, "value", "an integer");
    // With dimension 3, stored values 0, 1 and 2 pass and 3 is refused; with dimension 0 every
    // value is refused.
    if (!value.IsUint64() || value.GetUint64() >= reading.dimension)
        damagedModelFile(reading.file, "a leaf's \"value\" " + json::toJsonString(value) +
                                          " is not a label of the model: labels run from 0 to below its \"dimension\" (" +
                                          std::to_string(reading.dimension) + ").");
    const std::uint64_t stored = value.GetUint64();
    // For bool labels, any nonzero code that passed the dimension check becomes true.
    if constexpr (std::is_same_v<T, bool>) return stored != 0;
    else return static_cast<T>(stored);
}

} // namespace

template <class T>
bool writeValueNode(const tValueNode<T>& root, tTreeFileWriter& writer) {
    return writeNode<T>(root, writer);
}

template <class T>
std::optional<std::string> valueNodeToJsonText(const tValueNode<T>& root) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // On false the partial text in the buffer is dropped and no string is returned.
    if (!writeNode<T>(root, writer)) return std::nullopt;
    return std::string(buffer.GetString(), buffer.GetSize());
}

template <class T>
std::unique_ptr<tValueNode<T>> jsonToValueNode(const rapidjson::Value& root, const tValueTreeReading& reading) {
    // The lambda carries the reading, so the generic walker can check each label against the
    // dimension without knowing about it.
    auto leaf = [&reading](const rapidjson::Value& value) { return readLabel<T>(value, reading); };
    const tTreeNodeReading<tValueNode<T>, decltype(leaf), tValueSplitHead> how{
        "value", &tValueSplit<T>::first, &tValueSplit<T>::second, leaf};
    return readTreeNodes(root, reading.file, reading.features, how);
}

TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(writeValueNode)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(valueNodeToJsonText)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(jsonToValueNode)

} // namespace koML
