/*
 * Produces stack text from a fresh backtrace of the calling thread or from frames that a signal
 * handler captured earlier, leaving out the capturing function itself.
 */
#include "Common/Exceptions/Posix/AppleStackTraceProvider.h"

#include "Exceptions/Posix/StackTraceLineFormatter.h"

#include <execinfo.h>

#include <vector>

namespace tavrin {
namespace exceptions {
namespace {

constexpr int kMaximumFramesCaptured = 2048;

}  // namespace

std::string AppleStackTraceProvider::GetStackTrace() const {
    std::vector<void*> frames(kMaximumFramesCaptured);
    const int count = backtrace(frames.data(), kMaximumFramesCaptured);
    // Frame 0 is this function.
    return StackTraceLineFormatter::FormatFrames(frames.data(), static_cast<size_t>(count), 1);
}

std::string AppleStackTraceProvider::GetStackTraceAfterSignal(const TavrinSignal& signal) const {
    if (signal.frames == nullptr) {
        // Without captured frames the trace describes the calling thread, which need not be the
        // one that got the signal.
        return GetStackTrace();
    }
    // Frame 0 is the handler that captured them.
    return StackTraceLineFormatter::FormatFrames(signal.frames, signal.frameCount, 1);
}

}  // namespace exceptions
}  // namespace tavrin
