#pragma once

namespace koML {

// Adds every learner family's names to the factory tables. Called once at start-up by
// the executable and by the test runners, before any learner is built.
void registerFamilies();

} // namespace koML
