#include "cli/TimeStampStreamBuffer.h"

#include "core/Terminal.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace koTerminal {

// Installing and removing the buffer take the console lock too: a worker thread that fails while
// the buffer is being removed writes its message through it while it still exists.
koTimeStampStreamBuffer::koTimeStampStreamBuffer(std::ostream& ownerStream) : owner(&ownerStream) {
    const std::lock_guard<std::recursive_mutex> lock(consoleMutex());
    wrapped = owner->rdbuf();
    owner->rdbuf(this);
}

koTimeStampStreamBuffer::~koTimeStampStreamBuffer() {
    const std::lock_guard<std::recursive_mutex> lock(consoleMutex());
    if (owner != nullptr) {
        owner->rdbuf(wrapped);
    }
}

// Every write takes the console lock, which a failing thread's exitProgram holds to the end: a
// thread that writes while another one fails waits there, so the fatal message is written whole
// and is the last text.
int koTimeStampStreamBuffer::sync() {
    const std::lock_guard<std::recursive_mutex> lock(consoleMutex());
    return wrapped->pubsync();
}

void koTimeStampStreamBuffer::writeStamp() {
    // The wall clock, truncated to whole seconds, shown as local time of day.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::time_t seconds =
        static_cast<std::time_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    std::tm local{};
    localtime_r(&seconds, &local);
    // Formatted in place: the stamp of a message about an exhausted memory must not allocate.
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "[%H:%M:%S] ", &local);
    wrapped->sputn(text, static_cast<std::streamsize>(length));
}

koTimeStampStreamBuffer::int_type koTimeStampStreamBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const std::lock_guard<std::recursive_mutex> lock(consoleMutex());
    if (atLineStart) {
        writeStamp();
    }
    const char character = traits_type::to_char_type(c);
    atLineStart = character == '\n' || character == '\r';
    return wrapped->sputc(character);
}

} // namespace koTerminal
