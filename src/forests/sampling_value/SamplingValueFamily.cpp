/*
 * Hands each of the three forest grower class templates to registerForestGrowerFamily under the
 * name its forest type is known by.
 */
#include "forests/sampling_value/SamplingValueFamily.h"

#include "classifiers/ForestRegistry.h"
#include "forests/sampling_value/SamplingValueForests.h"

namespace koML {

void registerSamplingValueForests() {
    registerForestGrowerFamily<SimpleValueForest>("SimpleValueForest");
    registerForestGrowerFamily<WeightingForest>("WeightingForest");
    registerForestGrowerFamily<PrototypeSampleForest>("PrototypeSampleForest");
}

} // namespace koML
