#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace koML {

// The float vector of the particle swarm, stored in blocks of four floats (16 bytes) so that the
// swarm updates four coordinates at a time. Element i is data()[i], lane i mod 4 of block i / 4;
// the lanes of the last block beyond the size carry no meaning: block-wise arithmetic computes on
// them and nothing reads them as elements.
//
// An array owns its storage (16-byte aligned, zero-filled when allocated, never shrunk) or is
// mapped onto floats that somebody else owns: a mapped array never frees or reallocates that
// memory, keeps its size for life, and its owner keeps blockCount() × 4 floats behind it, since
// block-wise users read and write whole blocks. Sizes stay below 2^32.
class DynamicArray {
public:
    static constexpr std::size_t lanes = 4;

    // The empty array: no storage, size 0.
    DynamicArray() = default;
    // Mapped onto n foreign floats.
    DynamicArray(float* foreign, std::uint32_t n);
    // Takes the other array's storage (owned or mapped) over; the other is left empty.
    DynamicArray(DynamicArray&& other) noexcept;
    // An owned copy (also of a mapped array).
    DynamicArray(const DynamicArray& other);
    // Resizes to the other's size, then copies its whole blocks (spare lanes included). A mapped
    // target of the same size receives the copy in the foreign memory; of another size it throws
    // as resize does.
    DynamicArray& operator=(const DynamicArray& other);
    // Frees (or forgets) the own storage, then takes the other's over; the other is left empty.
    DynamicArray& operator=(DynamicArray&& other) noexcept;
    ~DynamicArray() { reset(); }

    // The size becomes n. Same size: nothing happens (mapped arrays too). A mapped array throws
    // std::runtime_error("Can't resize a mapped dynamic array!") and n of 2^32 or more
    // std::length_error, both leaving the array unchanged. Storage is allocated only when the
    // capacity is too small (the old contents are then not carried over), else kept as it is.
    // An array of exactly one element broadcasts it: afterwards all n elements equal it.
    void resize(std::uint64_t n);
    // Frees owned storage (forgets mapped memory, leaving it untouched); the array becomes empty.
    void reset();

    float* data() { return elements; }
    const float* data() const { return elements; }
    std::uint32_t size() const { return count; }
    // The blocks that hold the elements: ceil(size / 4).
    std::uint32_t blockCount() const { return (count + 3u) / 4u; }
    // The blocks of storage behind the array.
    std::uint32_t capacity() const { return capacityBits & ~mappedFlag; }
    bool mapped() const { return (capacityBits & mappedFlag) != 0; }

    float& operator[](std::size_t i) { return elements[i]; }
    float operator[](std::size_t i) const { return elements[i]; }
    std::span<const float> view() const { return {elements, count}; }

private:
    static constexpr std::uint32_t mappedFlag = 0x80000000u;

    float* elements = nullptr;
    std::uint32_t count = 0;
    // The low 31 bits count the blocks of storage; the high bit says the storage is mapped.
    std::uint32_t capacityBits = 0;
};

} // namespace koML
