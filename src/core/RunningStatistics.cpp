#include "core/RunningStatistics.h"

#include "core/FixedFormat.h"
#include "core/Terminal.h"

#include <cmath>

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

void appendFigure(std::string& line, double value) {
    if (std::isnan(value)) line += "nan";
    else appendFixed(line, value);
}

std::string formatFigure(double value) {
    std::string text;
    appendFigure(text, value);
    return text;
}

void printMeanAndHalfWidth(std::ostream& out, const tRunningStatistics& statistics) {
    // The mean of no value at all is not defined.
    const double mean = statistics.count > 0 ? static_cast<float>(statistics.mean) : std::nan("");
    out << koTerminal::colourGreen << formatFigure(mean) << koTerminal::colourReset
        << " ± " << koTerminal::colourGreen << formatFigure(statistics.halfWidth(1.96)) << koTerminal::colourReset;
}

} // namespace koML
