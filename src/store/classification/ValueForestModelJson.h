#pragma once

namespace koML {

// Registers the model kind "ValueForestClassifier": a forest of weighted value trees, saved as
// "dimension", "size" and "trees" in the summary and one value-tree file per tree; predict does not
// explain it and verify lists no rules of it.
void registerValueForestModelKind();

} // namespace koML
