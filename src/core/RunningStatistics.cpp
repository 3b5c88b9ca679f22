#include "core/RunningStatistics.h"

#include "core/Terminal.h"

#include <cmath>
#include <cstdio>

namespace koML {

void tRunningStatistics::add(double x) {
    std::lock_guard<std::mutex> lock(mutex);
    // Written so that a NaN replaces the minimum but never the maximum.
    if (!(x >= min)) min = x;
    if (x > max) max = x;
    count += 1.0;
    const double delta = x - mean;
    mean += delta / count;
    m2 += (x - mean) * delta;
}

double tRunningStatistics::halfWidth(double z) const {
    const double deviation = count < 2.0 ? 0.0 : std::sqrt(m2 / (count - 1.0));
    return deviation / std::sqrt(count) * z;
}

std::string formatFigure(double value) {
    if (std::isnan(value)) return "nan";
    char text[512];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

void printMeanAndHalfWidth(std::ostream& out, const tRunningStatistics& statistics) {
    // The mean of no value at all is not defined.
    const double mean = statistics.count > 0 ? static_cast<float>(statistics.mean) : std::nan("");
    out << koTerminal::colourGreen << formatFigure(mean) << koTerminal::colourReset
        << " ± " << koTerminal::colourGreen << formatFigure(statistics.halfWidth(1.96)) << koTerminal::colourReset;
}

} // namespace koML
