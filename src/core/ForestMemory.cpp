#include "core/ForestMemory.h"

#include "core/MachineMemory.h"
#include "core/Terminal.h"

#include <charconv>
#include <chrono>
#include <iterator>
#include <utility>

namespace koML {

namespace {

constexpr std::int64_t readingInterval = 10'000'000; // nanoseconds

// Appends without allocating once `text` has room: the message of a failed allocation is made in
// room reserved before.
void appendMebibytes(std::string& text, std::uint64_t bytes) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), bytes >> 20);
    text.append(digits, end.ptr).append(" MiB");
}

// What the process holds against what it may use, and what to do about it.
void appendHeldMemory(std::string& text, std::uint64_t resident, std::uint64_t addressSpace, std::uint64_t usable) {
    appendMebibytes(text, resident);
    text.append(" (in an address space of ");
    appendMebibytes(text, addressSpace);
    text.append(") of the ");
    appendMebibytes(text, usable);
    text.append(" of memory it can use. Ask for fewer trees (\"number-of-trees\") or smaller ones.");
}

constexpr std::size_t messageRoom = 512;

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::string mebibytesText(std::uint64_t bytes) {
    std::string text;
    appendMebibytes(text, bytes);
    return text;
}

bool forestCanFit(std::uint64_t numberOfTrees, std::uint64_t leastTreeBytes, std::uint64_t usable) {
    return leastTreeBytes == 0 || numberOfTrees <= usable / leastTreeBytes;
}

bool nearMemoryLimit(std::uint64_t resident, std::uint64_t addressSpace, std::uint64_t usable) {
    // Tenths and twentieths of the usable figure, so that no product overflows.
    const std::uint64_t tenth = usable / 10;
    const std::uint64_t twentieth = usable / 20;
    if (resident >= usable - tenth) return true;
    return addressSpace >= usable - twentieth && resident >= addressSpace / 2;
}

tForestMemoryWatch::tForestMemoryWatch() : tForestMemoryWatch(usableMemoryBytes()) {}

tForestMemoryWatch::tForestMemoryWatch(std::uint64_t usable) : usable(usable) { message.reserve(messageRoom); }

void tForestMemoryWatch::treeGrown() {
    const std::int64_t now = steadyNanoseconds();
    std::int64_t due = nextReading.load(std::memory_order_relaxed);
    // One thread takes each reading; the others go on growing.
    if (now < due || !nextReading.compare_exchange_strong(due, now + readingInterval, std::memory_order_relaxed))
        return;
    const std::uint64_t resident = residentMemoryBytes();
    const std::uint64_t addressSpace = addressSpaceBytes();
    if (!nearMemoryLimit(resident, addressSpace, usable)) return;
    std::string text = "The forest does not fit in memory: while its trees grew, the process came to hold ";
    appendHeldMemory(text, resident, addressSpace, usable);
    koTerminal::exitProgram(std::move(text));
}

void tForestMemoryWatch::outOfMemory() {
    // The trees grown so far are released by now, but into the heaps of the threads that grew them:
    // the message is made in room reserved before.
    message.assign("Out of memory while the trees grew: the process holds ");
    appendHeldMemory(message, residentMemoryBytes(), addressSpaceBytes(), usable);
    koTerminal::exitProgram(std::move(message));
}

} // namespace koML
