/*
 * Maps and unmaps the chunks with mmap and munmap, hands out word runs from the newest chunk of
 * the arena, and reuses a run given back whenever a later request has exactly its length.
 */
#include "forests/mcts/MappedChunks.h"

#include <algorithm>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace koML {

tMappedChunk::tMappedChunk(std::size_t bytes) : bytes(bytes) {
    void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with MAP_FAILED rather than a null pointer, so that value is turned
    // into std::bad_alloc here.
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    address = mapped;
}

tMappedChunk::~tMappedChunk() {
    if (address != nullptr) ::munmap(address, bytes);
}

// The moved-from chunk keeps a null address, so its destructor unmaps nothing and the mapping is
// unmapped once.
tMappedChunk::tMappedChunk(tMappedChunk&& other) noexcept
    : address(std::exchange(other.address, nullptr)), bytes(std::exchange(other.bytes, 0)) {}

tMappedChunk& tMappedChunk::operator=(tMappedChunk&& other) noexcept {
    if (this != &other) {
        if (address != nullptr) ::munmap(address, bytes);
        address = std::exchange(other.address, nullptr);
        bytes = std::exchange(other.bytes, 0);
    }
    return *this;
}

std::uint64_t* tWordArena::allocate(std::size_t words) {
    if (const auto found = givenBack.find(words); found != givenBack.end() && !found->second.empty()) {
        std::uint64_t* run = found->second.back();
        found->second.pop_back();
        // Only fresh anonymous pages start out zero; a reused run still holds its earlier contents
        // and is cleared here.
        std::fill(run, run + words, std::uint64_t{0});
        return run;
    }
    // A request that does not fit the rest of the last chunk starts a new one, and the old tail
    // stays unused: with 65500 words used, a request of 100 maps a fresh chunk of 65536 words. A
    // request above chunkWords gets a chunk of exactly its own size.
    if (chunks.empty() || used + words > chunks.back().size() / sizeof(std::uint64_t)) {
        const std::size_t size = (words > chunkWords ? words : chunkWords) * sizeof(std::uint64_t);
        chunks.emplace_back(size);
        mapped += size;
        used = 0;
    }
    std::uint64_t* run = static_cast<std::uint64_t*>(chunks.back().data()) + used;
    used += words;
    return run;
}

void tWordArena::giveBack(std::uint64_t* run, std::size_t words) { givenBack[words].push_back(run); }

void tWordArena::clear() {
    // The given-back pointers point into the chunks, so they are dropped together with them.
    givenBack.clear();
    chunks.clear();
    chunks.shrink_to_fit();
    used = 0;
    mapped = 0;
}

} // namespace koML
