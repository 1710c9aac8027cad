#pragma once

#include "Common/Exceptions/Posix/IStackTraceProvider.h"

namespace tavrin {
namespace exceptions {

// Symbolised stack traces from glibc's backtrace, one demangled frame per line.
class AppleStackTraceProvider : public IStackTraceProvider {
public:
    std::string GetStackTrace() const override;

    // The frames the signal handler captured on the signalled thread; the calling thread's stack
    // when none were captured.
    std::string GetStackTraceAfterSignal(const TavrinSignal& signal) const override;
};

}  // namespace exceptions
}  // namespace tavrin
