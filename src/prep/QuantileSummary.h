#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace koPrep {

// A bounded summary of a column of numbers: values are buffered unsorted and merged, a
// buffer at a time, into centroids (mean, weight) sorted by mean. The weight a centroid
// may take follows a smooth scale over 1024 steps, so the extremes stay single values
// while the middle of the distribution is held in larger groups.
struct tQuantileSummary {
    static constexpr std::size_t bufferCapacity = 8192;
    static constexpr std::size_t centroidCapacity = 2048;

    std::vector<std::pair<double, double>> centroids; // (mean, weight), ascending mean
    std::vector<std::pair<double, double>> buffer;    // (value, weight), arrival order
    double minimum;
    double maximum;
    double totalWeight = 0.0; // weight of the merged values only
    std::mutex mutex;

    tQuantileSummary();

    void add(double value);
    void flush();
    // Read-outs: call only after flush(), from one thread.
    double quantile(float q) const;
    double mean() const;
    // The 99 quantiles at 0.01 ... 0.99 as the feature statistics list them.
    std::vector<double> percentiles() const;

private:
    void merge();
};

} // namespace koPrep
