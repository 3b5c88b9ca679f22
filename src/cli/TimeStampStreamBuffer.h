#pragma once

#include <ostream>
#include <streambuf>

namespace koTerminal {

// Puts the local time "[%H:%M:%S] " in front of every line written to a stream while it is
// installed. It installs itself as the stream's buffer on construction, forwards every
// character to the previous buffer, and gives that buffer back on destruction.
class koTimeStampStreamBuffer : public std::streambuf {
public:
    explicit koTimeStampStreamBuffer(std::ostream& owner);
    ~koTimeStampStreamBuffer() override;

    koTimeStampStreamBuffer(const koTimeStampStreamBuffer&) = delete;
    koTimeStampStreamBuffer& operator=(const koTimeStampStreamBuffer&) = delete;

protected:
    int sync() override;
    int_type overflow(int_type c) override;

private:
    void writeStamp();

    std::streambuf* wrapped = nullptr;
    std::ostream* owner;
    bool atLineStart = true;
};

} // namespace koTerminal
