#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace exceptions {

// Composes text in a caller's fixed buffer without allocating, locking or throwing, so that signal
// handlers can use it. Text beyond the capacity is cut; the buffer always ends with a NUL.
class SignalTextWriter {
public:
    SignalTextWriter(char* buffer, size_t capacity);

    SignalTextWriter& Append(const char* text);
    SignalTextWriter& AppendDecimal(long long value);
    SignalTextWriter& AppendHex(uintptr_t value);

    const char* Text() const { return buffer_; }
    size_t Length() const { return length_; }

    // "Signal [<handler>] with signal number [<n>]", then for every signal but SIGUSR1
    // " and siginfo [<description> (<code text><details>)]".
    void AppendSignalDescription(const char* handlerName, int signalNumber, const siginfo_t* info);

    // The text of a code that any signal may carry (sent by kill(), sigqueue() ...).
    void AppendAnyCode(const siginfo_t* info);

private:
    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
};

}  // namespace exceptions
}  // namespace tavrin
