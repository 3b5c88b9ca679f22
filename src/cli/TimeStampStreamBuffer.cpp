#include "cli/TimeStampStreamBuffer.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace koTerminal {

koTimeStampStreamBuffer::koTimeStampStreamBuffer(std::ostream& ownerStream)
    : wrapped(ownerStream.rdbuf()), owner(&ownerStream) {
    owner->rdbuf(this);
}

koTimeStampStreamBuffer::~koTimeStampStreamBuffer() {
    if (owner != nullptr) {
        owner->rdbuf(wrapped);
    }
}

int koTimeStampStreamBuffer::sync() {
    return wrapped->pubsync();
}

void koTimeStampStreamBuffer::writeStamp() {
    // The wall clock, truncated to whole seconds, shown as local time of day.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::time_t seconds =
        static_cast<std::time_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    std::tm local{};
    localtime_r(&seconds, &local);
    std::ostringstream stamp;
    stamp << std::put_time(&local, "[%H:%M:%S] ");
    const std::string text = stamp.str();
    wrapped->sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

koTimeStampStreamBuffer::int_type koTimeStampStreamBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    if (atLineStart) {
        writeStamp();
    }
    const char character = traits_type::to_char_type(c);
    atLineStart = character == '\n' || character == '\r';
    return wrapped->sputc(character);
}

} // namespace koTerminal
