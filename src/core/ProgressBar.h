#pragma once

#include <cstdint>

namespace koTerminal {

// Thread-safe text progress bar on standard output. Its owner keeps the count of finished items
// (an atomic counter shared by its workers), calls update(0) once so the empty bar shows, and then
// update(counter after increment) each time a worker finishes an item. Intermediate updates use a
// try-lock of the console lock (koTerminal::consoleMutex) and are dropped while another thread
// draws or the program is ending, so no worker waits for the terminal and nothing is drawn after
// a fatal message; the update that reports done == total waits, draws the full bar and a newline
// exactly once.
// Drawing leaves standard output in fixed notation with 2 digits after the point.
class ProgressBar {
public:
    explicit ProgressBar(std::uint64_t total, std::uint64_t width = 50);
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Reports that `done` of `total` items are finished; may draw. Safe from any thread.
    void update(std::uint64_t done);
    // Writes "\r", yellow "[", width * fraction stars (truncated), spaces up to the width, "]",
    // reset, " (", fraction * 100 with 2 decimals, "%)" and flushes. Called by update with the
    // console lock held.
    void draw(double fraction);

    std::uint64_t total;
    std::uint64_t width;
    bool finished = false;
};

} // namespace koTerminal
