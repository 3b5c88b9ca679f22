#pragma once

namespace koML {

// Registers the model kinds "OvrForestClassifier" (one-vs-rest: K bool sub-models) and
// "OvoForestClassifier" (one-vs-one: "dimension" K and K(K-1)/2 bool sub-models), saved as
// "classifiers" in the summary and one complete model folder per sub-model in "classifier-store/".
// predict does not explain them and verify lists no rules for them.
void registerReductionModelKinds();

} // namespace koML
