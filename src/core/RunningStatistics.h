#pragma once

#include <limits>
#include <mutex>
#include <ostream>
#include <string>

namespace koML {

// Count, mean, smallest and largest value and sum of squared deviations of a stream of values,
// updated one value at a time (Welford). Adding is guarded by the record's mutex, so several
// threads may add to one record; the fields are read once the adding is over. Made in place,
// never copied or moved.
struct tRunningStatistics {
    double count = 0.0;
    double mean = 0.0;
    double min = std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::lowest();
    double m2 = 0.0;
    std::mutex mutex;

    tRunningStatistics() = default;
    tRunningStatistics(const tRunningStatistics&) = delete;
    tRunningStatistics& operator=(const tRunningStatistics&) = delete;

    void add(double x);
    // Half-width of the normal confidence interval of the mean for the quantile z: the sample
    // standard deviation (0 below two values) over the square root of the count, times z. NaN
    // when nothing was added.
    double halfWidth(double z) const;
};

// A figure as the reports print it: "%f", except that every NaN prints as "nan" (never "-nan").
std::string formatFigure(double value);
// The same, appended to a line.
void appendFigure(std::string& line, double value);

// Writes the mean (in single precision; "nan" when nothing was added) and the half-width for
// z = 1.96, both green, as mean " ± " half-width.
void printMeanAndHalfWidth(std::ostream& out, const tRunningStatistics& statistics);

} // namespace koML
