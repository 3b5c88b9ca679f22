#pragma once

namespace koTerminal {

// The start-up banner: product art, version, and the concurrency check against the
// machine's hardware concurrency.
void printBanner();

} // namespace koTerminal
