#include "forests/mcts/MctsForest.h"

#include "classifiers/ForestFrame.h"
#include "core/MachineMemory.h"
#include "core/Startup.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <semaphore>
#include <string>

namespace koML {

namespace {

// What one thread may reserve besides the search tree it grows: its stack and the 64 MB heap of its
// allocator arena, both counted in the address space that ulimit -v bounds.
constexpr std::uint64_t reservePerThread = std::uint64_t{72} << 20;

// A tree grower that lets at most `limit` grow calls of another run at once; the others wait for a
// place (the growers run no parallel work of their own, so a waiting thread blocks nothing).
template <class T>
class tThrottledGrower : public IPartitionTreeGrower<T> {
public:
    tThrottledGrower(const IPartitionTreeGrower<T>& grower, std::uint64_t limit)
        : grower(grower), places(static_cast<std::ptrdiff_t>(limit)) {}

    std::unique_ptr<tPartitionNode<T>> grow(const LabeledDataSet<T>& data) const override {
        const tPlace place(places);
        return grower.grow(data);
    }
    std::unique_ptr<tPartitionNode<T>> growFrom(std::unique_ptr<LabeledDataSet<T>>&& data) const override {
        const tPlace place(places);
        return grower.growFrom(std::move(data));
    }

private:
    struct tPlace {
        explicit tPlace(std::counting_semaphore<>& places) : places(places) { places.acquire(); }
        ~tPlace() { places.release(); }
        std::counting_semaphore<>& places;
    };

    const IPartitionTreeGrower<T>& grower;
    mutable std::counting_semaphore<> places;
};

std::string gigabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(bytes) / 1e9);
    return text;
}

} // namespace

std::uint64_t treesAtOnce(std::uint64_t available, std::uint64_t perTree, std::uint64_t wanted) {
    const std::uint64_t fitting = perTree == 0 ? wanted : available / perTree;
    return std::min(wanted, std::max<std::uint64_t>(fitting, 1));
}

std::uint64_t memoryForSearches(unsigned threads) {
    const std::uint64_t usable = usableMemoryBytes();
    const std::uint64_t held = addressSpaceBytes() + threads * reservePerThread;
    return usable > held ? usable - held : 0;
}

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> MctsForest<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    // The constructor made the tree grower; a caller that swapped in another kind ends here with a
    // message (std::bad_cast) rather than a wrong bound.
    const auto& searchGrower = dynamic_cast<const MctsTreeGrower<T>&>(*this->treeGrower);
    // As many searches at once as the arena has threads: N, or one per core on a smaller machine.
    const unsigned threads = Basics::arenaConcurrency(N);
    const std::uint64_t wanted = std::min<std::uint64_t>(threads, this->settings.numberOfTrees);
    const std::uint64_t perTree = searchGrower.searchTreeBound(*data.data, data.size());
    const std::uint64_t available = memoryForSearches(threads);
    const std::uint64_t atOnce = treesAtOnce(available, perTree, wanted);
    const tThrottledGrower<T> throttled(searchGrower, atOnce);
    if (atOnce < wanted) {
        std::cout << "MctsForest: " << atOnce << (atOnce == 1 ? " tree" : " trees") << " at a time instead of "
                  << wanted << ": a search tree may take up to " << gigabytes(perTree) << ", and "
                  << gigabytes(available) << " of the process's memory is free for them." << std::endl;
    }
    const IPartitionTreeGrower<T>* grower = atOnce < wanted ? &throttled : static_cast<const IPartitionTreeGrower<T>*>(&searchGrower);
    return growForestClassifier<T, N, V>(
        {&data, grower, this->settings.numberOfTrees, this->settings.samplingProportion, this->sample});
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(MctsForest)

} // namespace koML
