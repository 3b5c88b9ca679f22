#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Json.h"
#include "prep/QuantileSummary.h"

namespace koPrep {

// Counts distinct cell texts, up to `cap` texts (0: no cap). Once the cap is reached
// nothing more is counted, not even a repeat of a known text. Texts are kept in the order
// they were first counted, which is the order of every walk over them.
struct tTextCounter {
    explicit tTextCounter(std::uint64_t cap) : cap(cap) {}

    void count(std::string_view text);
    std::size_t size() const { return texts.size(); }
    const std::vector<std::pair<std::string, std::uint64_t>>& counts() const { return texts; }

    std::uint64_t cap;

private:
    std::unordered_map<std::string, std::size_t> positions;
    std::vector<std::pair<std::string, std::uint64_t>> texts;
    std::mutex mutex;
};

// The data type name of a nominal attribute with n values: "bool" for 2, then the smallest
// unsigned type whose largest value is not below n ("u8" for up to 255, 0 and 1 included).
const char* nominalDataType(std::uint64_t n);

// The statistics collector of one column. Cells arrive from several file readers at once;
// every addValue holds `mutex` for its whole run, and so does every change of missingCount.
class IAttributeAggregator {
public:
    IAttributeAggregator(std::string name, const std::set<std::string>* placeHolders)
        : name(std::move(name)), placeHolders(placeHolders) {}
    virtual ~IAttributeAggregator() = default;

    virtual void addValue(std::string_view cell) = 0;
    // The column's entry of the feature-statistics file and of the metadata "attributes".
    virtual rapidjson::Value getFeatureStats(rapidjson::Document::AllocatorType& allocator) = 0;
    virtual rapidjson::Value getMetadata(rapidjson::Document::AllocatorType& allocator) = 0;
    // "singleton" when the column holds a single distinct text and is left out of the files.
    virtual bool isSingleton() const = 0;

    void addMissing(std::uint64_t count);

    std::string name;
    std::uint64_t missingCount = 0;
    const std::set<std::string>* placeHolders;
    std::mutex mutex;

protected:
    bool isPlaceHolder(std::string_view cell) const;
    rapidjson::Value nominalMetadata(const tTextCounter& texts, rapidjson::Document::AllocatorType& allocator);
    rapidjson::Value nominalStats(const tTextCounter& texts, rapidjson::Document::AllocatorType& allocator);
};

// A column declared "numerical": every non-missing cell must be a number (minus infinity
// included). Written as numerical only when 82 distinct number texts occurred, otherwise as
// nominal over them; the bounds and statistics of the numerical form are those of its finite
// numbers.
class tNumericalAggregator : public IAttributeAggregator {
public:
    static constexpr std::uint64_t distinctCap = 82;

    tNumericalAggregator(std::string name, const std::set<std::string>* placeHolders)
        : IAttributeAggregator(std::move(name), placeHolders) {}

    void addValue(std::string_view cell) override;
    rapidjson::Value getFeatureStats(rapidjson::Document::AllocatorType& allocator) override;
    rapidjson::Value getMetadata(rapidjson::Document::AllocatorType& allocator) override;
    bool isSingleton() const override;

    bool isNumerical() const { return texts.size() == distinctCap; }

    tQuantileSummary summary; // the finite numbers
    tTextCounter texts{distinctCap};

private:
    // A column whose numbers are all minus infinity has no finite number to describe it: the
    // lowest finite double, the nearest to them, stands in for them.
    void standInForMinusInfinity();
};

// A column declared "nominal": every distinct non-missing text is a value.
class tNominalAggregator : public IAttributeAggregator {
public:
    tNominalAggregator(std::string name, const std::set<std::string>* placeHolders)
        : IAttributeAggregator(std::move(name), placeHolders) {}

    void addValue(std::string_view cell) override;
    rapidjson::Value getFeatureStats(rapidjson::Document::AllocatorType& allocator) override;
    rapidjson::Value getMetadata(rapidjson::Document::AllocatorType& allocator) override;
    bool isSingleton() const override { return texts.size() == 1; }

    tTextCounter texts{0};
};

} // namespace koPrep
