/*
 * Draws the progress bar under the shared console lock. update picks between an intermediate draw,
 * dropped when the lock is busy, and one final draw followed by a newline. draw builds the bar
 * text and marks the terminal line as unfinished until that newline.
 */
#include "core/ProgressBar.h"

#include "core/Terminal.h"

#include <iomanip>
#include <iostream>
#include <mutex>
#include <string>

namespace koTerminal {

ProgressBar::ProgressBar(std::uint64_t total, std::uint64_t width) : total(total), width(width) {}

void ProgressBar::update(std::uint64_t done) {
    const double fraction = static_cast<double>(done) / static_cast<double>(total);
    // fraction == fraction is false only for NaN, as with done 0 of total 0, which takes the final
    // path like done == total. done above 0 with total 0 gives infinity and an intermediate draw
    // of a full bar.
    if (fraction != 1.0 && fraction == fraction) {
        std::unique_lock<std::recursive_mutex> lock(consoleMutex(), std::try_to_lock);
        if (!lock.owns_lock()) return; // another thread is drawing: this update is dropped
        if (!finished) draw(fraction);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(consoleMutex());
    // finished stops a second full bar and newline when several workers report the total.
    if (finished) return;
    draw(1.0);
    std::cout << std::cout.widen('\n');
    std::cout.flush();
    setLineUnfinished(false);
    finished = true;
}

void ProgressBar::draw(double fraction) {
    // Truncated star count, kept within the bar (an overfull or undefined fraction cannot reach an
    // out-of-range float-to-integer conversion).
    const double cells = static_cast<double>(width) * fraction;
    // With width 50 and fraction 0.337, cells is 16.85 and 16 stars are drawn; NaN fails both
    // tests and gives 0.
    const std::uint64_t stars = cells >= static_cast<double>(width) ? width
                                : cells > 0.0                       ? static_cast<std::uint64_t>(cells)
                                                                    : 0;
    std::string bar;
    bar.reserve(width + 2);
    bar += '[';
    bar.append(stars, '*');
    if (stars < width) bar.append(width - stars, ' ');
    bar += ']';
    std::cout << '\r' << colourYellow << bar << colourReset << " (" << std::fixed << std::setprecision(2)
              << fraction * 100.0 << "%)";
    std::cout.flush();
    setLineUnfinished(true);
}

} // namespace koTerminal
