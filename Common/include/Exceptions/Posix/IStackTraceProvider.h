#pragma once

#include "Common/Exceptions/Posix/TavrinSignal.h"

#include <string>

namespace tavrin {
namespace exceptions {

// Describes a stack as text, one frame per line.
class IStackTraceProvider {
public:
    virtual ~IStackTraceProvider() = default;

    // The stack of the calling thread.
    virtual std::string GetStackTrace() const = 0;

    // The stack of the thread that received the signal.
    virtual std::string GetStackTraceAfterSignal(const TavrinSignal& signal) const = 0;
};

}  // namespace exceptions
}  // namespace tavrin
