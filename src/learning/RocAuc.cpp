#include "learning/RocAuc.h"

#include <tbb/parallel_sort.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace koML {

namespace {

// Ascending scores with every NaN first: a strict weak order even when scores are NaN.
bool scoresBelow(const tBoolEvaluation& a, const tBoolEvaluation& b) {
    const bool aNan = std::isnan(a.score);
    const bool bNan = std::isnan(b.score);
    if (aNan || bNan) return aNan && !bNan;
    return a.score < b.score;
}

bool sameScore(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

template <unsigned N>
float BoolEvaluationsToRocAuc<N>::exec(std::vector<tBoolEvaluation> evaluations) const {
    tbb::parallel_sort(evaluations.begin(), evaluations.end(), scoresBelow);
    // Within a run of equal scores, every positive beats the negatives of lower runs and ties with
    // the negatives of its own run.
    std::uint64_t negatives = 0;
    std::uint64_t positives = 0;
    std::uint64_t wins = 0;
    std::uint64_t ties = 0;
    for (std::size_t begin = 0; begin < evaluations.size();) {
        std::size_t end = begin;
        std::uint64_t runPositives = 0;
        std::uint64_t runNegatives = 0;
        while (end < evaluations.size() && sameScore(evaluations[end].score, evaluations[begin].score)) {
            if (evaluations[end].positive) ++runPositives;
            else ++runNegatives;
            ++end;
        }
        wins += runPositives * negatives;
        ties += runPositives * runNegatives;
        positives += runPositives;
        negatives += runNegatives;
        begin = end;
    }
    if (positives == 0 || negatives == 0) return std::numeric_limits<float>::quiet_NaN();
    const double pairs = static_cast<double>(positives) * static_cast<double>(negatives);
    return static_cast<float>((static_cast<double>(wins) + 0.5 * static_cast<double>(ties)) / pairs);
}

template class BoolEvaluationsToRocAuc<16u>;

} // namespace koML
