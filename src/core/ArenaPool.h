#pragma once

#include <tbb/task_arena.h>

#include <memory>

namespace Basics {

// A task arena lent to one parallel loop for its duration, from a pool of arenas that finished
// loops gave back. Every loop used to make an arena of its own and end it after the loop; a grid
// search or a cross-validation makes thousands of such loops a second. oneTBB assigns workers to a
// new arena before they arrive, and an arena stays allocated until every worker assigned to it has
// come and left: when other processes hold the cores, the workers come late, the ended arenas pile
// up (hundreds of megabytes) and the workers spend their time walking the pile, so that a run
// became many times slower the longer it went. A lent arena is used by one loop at a time, so a
// thread that waits in it for the loop's end only ever takes that loop's iterations, as in an
// arena of its own.
class tLentArena {
public:
    // An arena of the given concurrency (one slot reserved for the calling thread), initialised.
    explicit tLentArena(unsigned concurrency);
    ~tLentArena(); // gives the arena back to the pool
    tLentArena(const tLentArena&) = delete;
    tLentArena& operator=(const tLentArena&) = delete;

    tbb::task_arena& arena() { return *lent; }

private:
    unsigned concurrency;
    std::unique_ptr<tbb::task_arena> lent;
};

// Ends and frees the pooled arenas, so that the end of the run can wait for oneTBB's workers.
// Called once no parallel loop runs any more.
void releasePooledArenas();

} // namespace Basics
