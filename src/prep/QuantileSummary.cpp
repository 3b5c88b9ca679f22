/*
 * Implements the quantile summary. add records the extremes and buffers values under the lock,
 * merging when the buffer fills. merge sorts the buffer and walks it together with the old
 * centroids, joining neighbours while their weight stays within the current step's limit. The
 * read-outs interpolate between centroid means and clamp to the observed minimum and maximum. They
 * see merged values only, so flush must come first.
 */
#include "prep/QuantileSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace koPrep {

namespace {

// S(1/1024) of the scale S(q) = q^3 (6q^2 - 15q + 10): the width of the first step.
constexpr double firstStepScale = 9.29958865469871e-9;
constexpr double stepWidth = 0.0009765625; // 1 / 1024

// a + (m - a) * w / j, the running mean of a group; the two-term form serves when the
// difference of two huge means of opposite sign is not finite.
double joinedMean(double a, double aWeight, double m, double w, double j) {
    double difference = m - a;
    if (std::isfinite(difference))
        return a + (difference * w) / j;
    return a * (aWeight / j) + m * (w / j);
}

// (high - low) * factor, finite whenever high and low are.
double spread(double high, double low, double factor) {
    double d = (high - low) * factor;
    if (std::isfinite(d))
        return d;
    return high * factor - low * factor;
}

} // namespace

// The extremes start inverted, so the first added value sets both.
tQuantileSummary::tQuantileSummary()
    : minimum(std::numeric_limits<double>::max()), maximum(std::numeric_limits<double>::lowest()) {
    centroids.reserve(centroidCapacity);
    buffer.reserve(bufferCapacity);
}

void tQuantileSummary::add(double value) {
    std::lock_guard lock(mutex);
    if (value < minimum)
        minimum = value;
    if (value > maximum)
        maximum = value;
    buffer.emplace_back(value, 1.0);
    // merge takes no lock of its own; here it runs inside add's lock.
    if (buffer.size() >= bufferCapacity)
        merge();
}

void tQuantileSummary::flush() {
    std::lock_guard lock(mutex);
    if (!buffer.empty())
        merge();
}

void tQuantileSummary::merge() {
    std::sort(buffer.begin(), buffer.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<double, double>> old = std::move(centroids);
    centroids.clear();
    centroids.reserve(centroidCapacity);
    // The buffered weight is counted before any limit is set, so the scale applies to the total
    // after this merge.
    double& W = totalWeight;
    for (const auto& item : buffer)
        W += item.second;

    double limit = W * firstStepScale;
    double boundary = limit;
    unsigned long long k = 0;

    std::size_t i = 0, j = 0;
    auto next = [&]() -> std::pair<double, double> {
        // Both inputs are sorted, so taking the smaller head each time yields every item in
        // ascending order. On a tie, the buffered value comes first.
        if (j >= old.size() || (i < buffer.size() && buffer[i].first <= old[j].first))
            return buffer[i++];
        return old[j++];
    };
    const std::size_t count = buffer.size() + old.size();

    std::pair<double, double> accumulator = next();
    double running = accumulator.second;
    for (std::size_t n = 1; n < count; ++n) {
        auto [m, w] = next();
        // Joining is decided with the limit in force before this item's weight is added. Equal
        // means always join, so ten copies of one value end as a single centroid of weight 10.
        bool joins = accumulator.second + w <= limit || m == accumulator.first;
        running += w;
        // When the running weight passes the end of a step, the step advances. The next limit
        // becomes that step's share, W·(S((k+1)/1024) − S(k/1024)).
        if (running > boundary) {
            ++k;
            double q = static_cast<double>(k + 1) * stepWidth;
            // Equals W·S(q) for the scale S in the comment above.
            double nextBoundary = (q * q) * (W * q) * ((6.0 * q - 15.0) * q + 10.0);
            limit = nextBoundary - boundary;
            boundary = nextBoundary;
        }
        if (joins) {
            double joined = accumulator.second + w;
            accumulator.first = joinedMean(accumulator.first, accumulator.second, m, w, joined);
            accumulator.second = joined;
        } else {
            centroids.push_back(accumulator);
            accumulator = {m, w};
        }
    }
    // The last group is never followed by an item that closes it, so it is stored after the loop.
    centroids.push_back(accumulator);
    buffer.clear();
}

// The rank t = q·W is located in a centroid p, scanning from the front for q up to 0.5 and from
// the back above that. Its position inside p, offset from p's middle, is scaled by the spacing of
// the neighbouring means. Example: for an inner centroid with 10 weight before it, weight 4 and t
// = 12, the offset is 0 and the result is its mean.
double tQuantileSummary::quantile(float q) const {
    const std::size_t n = centroids.size();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return centroids[0].first;
    const double W = totalWeight;
    const double t = static_cast<double>(q) * W;
    auto weight = [&](std::size_t i) { return centroids[i].second; };
    auto mean = [&](std::size_t i) { return centroids[i].first; };

    std::size_t p = n - 1;
    double before = 0.0;
    if (q <= 0.5f) {
        if (t <= weight(0)) {
            p = 0;
            before = weight(0);
        } else {
            double s = weight(0);
            before = W - weight(n - 1);
            for (std::size_t i = 1; i < n; ++i) {
                if (t < s + weight(i)) {
                    p = i;
                    before = s;
                    break;
                }
                s += weight(i);
            }
        }
    } else {
        before = W - weight(n - 1);
        if (t < before) {
            p = 0;
            for (std::size_t i = n - 1; i-- > 0;) {
                before -= weight(i);
                if (t >= before) {
                    p = i;
                    break;
                }
            }
        }
    }

    double d, lower, upper;
    if (p == 0) {
        d = spread(mean(1), mean(0), 1.0);
        lower = minimum;
        upper = mean(1);
    } else if (p == n - 1) {
        d = spread(mean(n - 1), mean(n - 2), 1.0);
        lower = mean(n - 2);
        upper = maximum;
    } else {
        d = spread(mean(p + 1), mean(p - 1), 0.5);
        lower = mean(p - 1);
        upper = mean(p + 1);
    }
    double v = ((t - before) / weight(p) - 0.5) * d + mean(p);
    // A NaN arising from an infinite spread falls back to the centroid's mean.
    if (std::isnan(v))
        v = mean(p);
    // Clamping keeps the value between the neighbouring means, or the observed minimum or maximum
    // at the ends.
    v = std::max(v, lower);
    v = std::min(v, upper);
    return v;
}

double tQuantileSummary::mean() const {
    // With nothing merged yet, the mean is 0.
    if (totalWeight <= 0.0)
        return 0.0;
    double sum = 0.0;
    for (const auto& [m, w] : centroids)
        sum += m * w;
    double result = sum / totalWeight;
    if (!std::isfinite(result)) {
        // The plain sum overflowed: weigh each mean first.
        result = 0.0;
        for (const auto& [m, w] : centroids)
            result += m * (w / totalWeight);
    }
    // Clamped so that the mean never lies outside the smallest and largest values added.
    return std::min(std::max(result, minimum), maximum);
}

std::vector<double> tQuantileSummary::percentiles() const {
    std::vector<double> result;
    result.reserve(99);
    float q = 0.01f;
    for (int i = 0; i < 99; ++i) {
        result.push_back(quantile(q));
        // Each step adds 0.01 in double and rounds back to float, so the 99 levels are the floats
        // nearest each running sum, not exact hundredths.
        q = static_cast<float>(static_cast<double>(q) + 0.01);
    }
    return result;
}

} // namespace koPrep
