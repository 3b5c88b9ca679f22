/*
 * Writes and reads the per-tree JSON files of a forest model and the summary's list of them.
 * Writing checks every weight first, creates the tree folder, then runs one task per tree that
 * emits the tree into a fresh atomic file under a random name and records its weight and relative
 * path at the tree's index; treeEntriesToJson turns those entries into the summary array. Reading
 * goes the other way: readTreeEntries checks the summary array and resolves each path, and
 * readTreeFiles parses every file in parallel and hands its root to the caller. A shared atomic
 * counter feeds the optional progress bar from all tasks.
 */
#include "store/common/TreeStore.h"

#include "core/AtomicFile.h"
#include "core/Parallel.h"
#include "core/ProgressBar.h"
#include "store/common/ModelFolderStage.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>

namespace koML {

namespace {

template <unsigned N, class Body>
void runIndexed(std::size_t count, Body& body) {
    // The batch takes a list of work items, so the indices are built in full: for count 3 the list
    // is {0, 1, 2}.
    std::vector<std::size_t> indices(count);
    std::iota(indices.begin(), indices.end(), std::size_t{0});
    // The wrapper holds the body by reference, so every task calls the same body object, and Batch
    // holds the wrapper by reference, which stays valid because exec runs inside this scope.
    auto lambda = Basics::makeLambda([&body](std::size_t i) { body(i); });
    Basics::Batch<N, decltype(lambda)&>(lambda).exec(std::move(indices));
}

// One task per index, grain 1, in a task arena of the given concurrency; the calling thread takes
// part. An exception of a task reaches the caller once the running tasks have ended.
template <class Body>
void parallelIndices(unsigned concurrency, std::size_t count, Body body) {
    // Only two widths exist: a concurrency of 0 or 1 takes width 1, and any larger value, say 4,
    // takes 16.
    if (concurrency <= 1) runIndexed<1u>(count, body);
    else runIndexed<16u>(count, body);
}

// Counts finished items into an optional progress bar (drawn at 0 when made).
class Progress {
public:
    Progress(bool verbose, std::size_t total) {
        if (!verbose) return;
        bar.emplace(total);
        bar->update(0);
    }
    void advance() {
        // fetch_add returns the count before this item, so adding 1 gives the number finished
        // including it; updates from concurrent tasks may reach the bar out of count order.
        if (bar) bar->update(finished.fetch_add(1) + 1);
    }

private:
    std::optional<koTerminal::ProgressBar> bar;
    // Atomic because advance is called from several tasks at once.
    std::atomic<std::uint64_t> finished{0};
};

std::string nonFiniteMessage(const std::filesystem::path& file) {
    return "Could not write a NaN or infinite number to JSON file: " + pathText(file);
}

} // namespace

std::vector<tTreeEntry> writeTreeStore(const tTreeStoreWriting& writing, const std::vector<float>& weights,
                                       const tTreeEmitter& emitTree) {
    // All weights are checked before the folder or any file is made, so a bad weight stops the
    // call before it creates anything; the message names the summary, where weights are stored.
    for (float weight : weights)
        if (!std::isfinite(weight))
            throwModelStoreFailure(nonFiniteMessage(writing.shownFolder / summaryFileName));
    createModelSubFolder(writing.folder / treeStoreName);
    // Sized up front so each task writes only its own slot i and the entries keep tree order
    // without a lock.
    std::vector<tTreeEntry> entries(weights.size());
    Progress progress(writing.verbose, weights.size());
    parallelIndices(writing.concurrency, weights.size(), [&](std::size_t i) {
        // Relative to the model folder, with a forward slash, since this exact text is what the
        // summary stores.
        const std::string path = std::string(treeStoreName) + "/" + randomName() + ".json";
        AtomicFile file(writing.folder / path, tOutputFolder::fresh);
        auto stream = std::make_unique<JsonFileStream>(file);
        tTreeFileWriter writer(*stream);
        // False means a non-finite number inside the tree, so the message names this tree's file
        // rather than the summary.
        if (!emitTree(i, writer)) throwModelStoreFailure(nonFiniteMessage(writing.shownFolder / path));
        // The buffered JSON is flushed into the file before commit, and commit is only reached
        // after a successful emit.
        stream->Flush();
        file.commit();
        // Recorded only after commit, so every filled entry refers to a committed file.
        entries[i] = tTreeEntry{weights[i], path};
        progress.advance();
    });
    return entries;
}

rapidjson::Value treeEntriesToJson(const std::vector<tTreeEntry>& entries,
                                   rapidjson::Document::AllocatorType& allocator) {
    rapidjson::Value trees(rapidjson::kArrayType);
    trees.Reserve(static_cast<rapidjson::SizeType>(entries.size()), allocator);
    for (const tTreeEntry& entry : entries) {
        rapidjson::Value object(rapidjson::kObjectType);
        object.AddMember("weight", static_cast<double>(entry.weight), allocator);
        // The path string is copied with the allocator, so the array does not refer to the
        // entries' strings once they are gone.
        object.AddMember("path", rapidjson::Value(entry.path.c_str(), allocator), allocator);
        trees.PushBack(std::move(object), allocator);
    }
    return trees;
}

std::vector<tTreeFile> readTreeEntries(const std::filesystem::path& folder, const rapidjson::Value& summary,
                                       const std::string& summaryFile) {
    const rapidjson::Value& trees = json::arrayMember(summary, "trees", summaryFile);
    // A forest without trees has no prediction; the writers never save one.
    if (trees.Empty()) damagedModelFile(summaryFile, "a forest needs at least one tree, and \"trees\" is empty.");
    std::vector<tTreeFile> files;
    files.reserve(trees.Size());
    for (rapidjson::SizeType i = 0; i < trees.Size(); ++i) {
        // Each entry must be an object; a failure names it by index, for example "trees[2]".
        const rapidjson::Value& entry = json::asObject(trees[i], "trees[" + std::to_string(i) + "]", summaryFile);
        // An absent "weight" gives 0; a present one must be a number and within float range.
        const float weight = json::findMember(entry, "weight") == nullptr
                                 ? 0.0f
                                 : modelFloat(json::numberMember(entry, "weight", summaryFile), "weight", summaryFile);
        const std::string path = json::pathMember(entry, "path", summaryFile);
        files.push_back(tTreeFile{weight, resolveModelPath(folder, path, summaryFile, "path")});
    }
    return files;
}

void readTreeFiles(const std::vector<tTreeFile>& files, unsigned concurrency, bool verbose,
                   const tTreeReader& readTree) {
    Progress progress(verbose, files.size());
    parallelIndices(concurrency, files.size(), [&](std::size_t i) {
        const std::string file = files[i].file.string();
        {
            const rapidjson::Document document = loadModelJson(files[i].file);
            readTree(i, document, file);
        }
        progress.advance();
    });
}

} // namespace koML
