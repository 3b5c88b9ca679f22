#pragma once

namespace Basics {

// Makes an interrupt (SIGINT, SIGTERM) remove this process's temporary files and staging folders
// (koML::removeTemporaries) before the process ends with the signal's usual status (128 + its
// number, the signal's own default action). The signals are blocked in the calling thread, and
// so in every thread started after it, and one dedicated thread waits for them: the cleaning runs
// as ordinary code, free to take the registry's lock and to walk folders, which a signal handler
// could not do safely. Call it first in main, before any other thread exists. A signal ignored
// when the process starts (a background job of a shell without job control, nohup) stays ignored.
void removeTemporariesOnInterrupt();

} // namespace Basics
