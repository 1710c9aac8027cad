/*
 * Forwards a new log context to the Logging object, which the handler co-owns and so keeps alive,
 * and reports success.
 */
#include "Logging/LoggingRequestHandler.h"

#include "Common/Logging/Logging.h"

namespace tavrin {
namespace logging {

LoggingRequestHandler::LoggingRequestHandler(const std::shared_ptr<Logging>& logging) : logging_(logging) {}

bool LoggingRequestHandler::TryHandleUpdateContext(const std::string& context) {
    logging_->SetLogContext(context);
    return true;
}

}  // namespace logging
}  // namespace tavrin
