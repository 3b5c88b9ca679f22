#pragma once

namespace koML {

// Registers the model kind "ForestClassifier": a forest of weighted trees, saved as "size" and
// "trees" in the summary and one tree file per tree; predict explains it and verify lists its rules.
void registerForestModelKind();

} // namespace koML
