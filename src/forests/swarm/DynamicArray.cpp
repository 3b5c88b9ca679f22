/*
 * Implements owned and mapped block storage for DynamicArray. Owned storage comes from aligned
 * operator new, zero-filled. A mapped array sets the high bit of capacityBits and is never freed
 * or reallocated. Copy construction and copy assignment go through resize, so a copy follows the
 * same allocation and mapping rules as any resize.
 */
#include "forests/swarm/DynamicArray.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace koML {

namespace {

// Four lanes of four-byte floats: 16 bytes, which is both the block size and the alignment.
constexpr std::size_t blockBytes = DynamicArray::lanes * sizeof(float);

// `blocks` zero-filled blocks of 16-byte aligned storage.
float* allocateBlocks(std::uint32_t blocks) {
    // The count is widened to size_t before multiplying, so blocks × 16 cannot overflow 32 bits.
    void* memory = ::operator new(std::size_t{blocks} * blockBytes, std::align_val_t{blockBytes});
    std::memset(memory, 0, std::size_t{blocks} * blockBytes);
    return static_cast<float*>(memory);
}

void freeBlocks(float* memory) {
    // Aligned operator new must be paired with the aligned delete of the same alignment.
    if (memory != nullptr) ::operator delete(memory, std::align_val_t{blockBytes});
}

} // namespace

DynamicArray::DynamicArray(float* foreign, std::uint32_t n)
    : elements(foreign), count(n), capacityBits(((n + 3u) / 4u) | mappedFlag) {}

DynamicArray::DynamicArray(DynamicArray&& other) noexcept
    : elements(std::exchange(other.elements, nullptr)), count(std::exchange(other.count, 0u)),
      capacityBits(std::exchange(other.capacityBits, 0u)) {}

// Starting from the empty array, the assignment's resize allocates fresh owned storage, even when
// the source is mapped.
DynamicArray::DynamicArray(const DynamicArray& other) : DynamicArray() { *this = other; }

DynamicArray& DynamicArray::operator=(const DynamicArray& other) {
    if (this == &other) return *this;
    resize(other.count);
    // Whole blocks are copied, spare lanes included. When count > 0, resize has left storage of at
    // least that many blocks.
    if (other.count > 0) std::memcpy(elements, other.elements, std::size_t{other.blockCount()} * blockBytes);
    return *this;
}

DynamicArray& DynamicArray::operator=(DynamicArray&& other) noexcept {
    if (this == &other) return *this;
    // The current storage is released first, so owned memory is not leaked when the pointer is
    // overwritten.
    reset();
    elements = std::exchange(other.elements, nullptr);
    count = std::exchange(other.count, 0u);
    capacityBits = std::exchange(other.capacityBits, 0u);
    return *this;
}

void DynamicArray::resize(std::uint64_t n) {
    // Returning before the mapped check is what lets a same-size copy land in a mapped array.
    if (n == count) return;
    if (mapped()) throw std::runtime_error("Can't resize a mapped dynamic array!");
    if (n > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("DynamicArray: size beyond 2^32 - 1");
    // Rounds up to whole blocks: n = 9 gives 3 blocks.
    const auto blocks = static_cast<std::uint32_t>((n + 3u) / 4u);
    // An array of one element broadcasts it to every lane of the blocks in use.
    const bool broadcast = count == 1;
    // The single element is read before any reallocation, which frees the old storage.
    const float value = broadcast ? elements[0] : 0.0f;
    // Storage only grows. A new allocation starts zeroed, and the old elements are not copied into
    // it.
    if (capacity() < blocks) {
        float* fresh = allocateBlocks(blocks);
        freeBlocks(elements);
        elements = fresh;
        capacityBits = blocks;
    }
    // Every lane of the blocks in use gets the value. For example, value 2.5 resized to 6 fills 2
    // blocks, so all 8 floats become 2.5.
    if (broadcast) std::fill(elements, elements + std::size_t{blocks} * lanes, value);
    count = static_cast<std::uint32_t>(n);
}

void DynamicArray::reset() {
    // Mapped memory belongs to its owner, so it is only forgotten.
    if (!mapped()) freeBlocks(elements);
    elements = nullptr;
    count = 0;
    capacityBits = 0;
}

} // namespace koML
