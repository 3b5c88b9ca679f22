#pragma once

#include "core/JsonFwd.h"
#include "core/LabeledDataSet.h"

namespace koML {

// Every classification tree type searches an ordered "f32" or "f64" feature between the bounds
// its attribute gives ("min" and "max" in the metadata): the greedy and distribution-normalised
// histograms bin the values between them, the histogram grower starts its node intervals from
// them, and the random searches draw thresholds within them. A kept input feature of that kind
// whose attribute has no "min" or "max" (absent, or null) would end the run at its first split
// search, in the middle of the learning; the learning drivers call this first, before any work.
//
// Ends the program with
//   Attribute "<name>" has no bounds: tree type "<type>" needs its "min" and "max" in the metadata.
// ("has no "min"" or "has no "max"" when one of them is there) for the first such input feature.
// Settings whose forest type never looks at the tree type (a treeless forest, which checks what it
// needs itself), or whose tree or forest type is absent or unknown (reading the settings reports
// that), need nothing here. Bounds of the wrong kind are refused where the data is read.
void refuseAbsentBounds(const rapidjson::Value& learnerSettings, const tInputOutputFeatures& features);

} // namespace koML
