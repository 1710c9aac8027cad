#pragma once

#include "Common/Logging/ILoggingRequestHandler.h"

#include <memory>

namespace tavrin {
namespace logging {

class Logging;

// Applies logging requests from the application to the logging core.
class LoggingRequestHandler : public ILoggingRequestHandler {
public:
    explicit LoggingRequestHandler(const std::shared_ptr<Logging>& logging);

    bool TryHandleUpdateContext(const std::string& context) override;

private:
    std::shared_ptr<Logging> logging_;
};

}  // namespace logging
}  // namespace tavrin
