/*
 * Lets a caller offer a context string to an implementation that answers with a bool.
 */
#pragma once

#include <string>

namespace tavrin {
namespace logging {

class ILoggingRequestHandler {
public:
    virtual ~ILoggingRequestHandler() = default;

    virtual bool TryHandleUpdateContext(const std::string& context) = 0;
};

}  // namespace logging
}  // namespace tavrin
