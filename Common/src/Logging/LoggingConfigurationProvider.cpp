#include "Common/Logging/LoggingConfigurationProvider.h"

namespace tavrin {
namespace logging {

std::atomic<bool> LoggingConfigurationProvider::debugLoggingEnabled{false};

}  // namespace logging
}  // namespace tavrin
