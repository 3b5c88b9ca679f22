#pragma once

// Storage of the Monte-Carlo search trees: arrays that grow by whole chunks mapped from the system
// and give every chunk back to it when they are cleared or destroyed. A search tree holds millions
// of small records for the time of one tree; in chunks of their own they neither move when the
// array grows (no copy, no second array alive at the same time) nor stay behind in the allocator's
// arenas once the tree is done, and they never change how the allocator serves the rest of the
// program.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace koML {

// One block of zero-filled memory mapped from the system; unmapped when destroyed. Pages count
// towards the resident memory only once written. std::bad_alloc when the system refuses.
class tMappedChunk {
public:
    explicit tMappedChunk(std::size_t bytes);
    ~tMappedChunk();
    tMappedChunk(tMappedChunk&& other) noexcept;
    tMappedChunk& operator=(tMappedChunk&& other) noexcept;
    tMappedChunk(const tMappedChunk&) = delete;
    tMappedChunk& operator=(const tMappedChunk&) = delete;

    void* data() const { return address; }
    std::size_t size() const { return bytes; }

private:
    void* address = nullptr;
    std::size_t bytes = 0;
};

// An array of plain records in chunks of 2^ChunkBits entries. Entries are appended one at a time,
// never removed, and never move: references stay valid until the array is cleared.
template <class X, unsigned ChunkBits>
class tChunkedArray {
    static_assert(std::is_trivially_copyable_v<X> && std::is_trivially_destructible_v<X>);

public:
    static constexpr std::size_t chunkEntries = std::size_t{1} << ChunkBits;
    static constexpr std::size_t chunkBytes = chunkEntries * sizeof(X);

    std::size_t size() const { return count; }
    X& operator[](std::size_t i) { return static_cast<X*>(chunks[i >> ChunkBits].data())[i & (chunkEntries - 1)]; }
    const X& operator[](std::size_t i) const {
        return static_cast<const X*>(chunks[i >> ChunkBits].data())[i & (chunkEntries - 1)];
    }

    // Appends an entry holding `value`; returns its index.
    std::size_t append(const X& value) {
        if ((count & (chunkEntries - 1)) == 0) chunks.emplace_back(chunkBytes);
        (*this)[count] = value;
        return count++;
    }

    // The memory mapped for the array.
    std::size_t mappedBytes() const { return chunks.size() * chunkBytes; }

    void clear() {
        chunks.clear();
        chunks.shrink_to_fit();
        count = 0;
    }

private:
    std::vector<tMappedChunk> chunks;
    std::size_t count = 0;
};

// Runs of 64-bit words handed out from chunks of at least 2^16 words; a run never moves. A run
// given back serves the next request of the same length; everything is freed when the arena is
// cleared.
class tWordArena {
public:
    static constexpr std::size_t chunkWords = std::size_t{1} << 16;

    // A run of `words` zero words.
    std::uint64_t* allocate(std::size_t words);
    // Gives a run of `words` words back.
    void giveBack(std::uint64_t* run, std::size_t words);
    std::size_t mappedBytes() const { return mapped; }
    void clear();

private:
    std::vector<tMappedChunk> chunks;
    std::size_t used = 0; // words used in the last chunk
    std::size_t mapped = 0;
    std::unordered_map<std::size_t, std::vector<std::uint64_t*>> givenBack; // by length
};

} // namespace koML
