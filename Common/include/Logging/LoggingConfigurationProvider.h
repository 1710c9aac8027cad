#pragma once

#include <atomic>

namespace tavrin {
namespace logging {

// Process-wide facts about the logging configuration, set by the logging set-up.
class LoggingConfigurationProvider {
public:
    // Set once, by the logging core, when any sink takes Debug or Trace records; never reset.
    // Factories read it to add debugging-only decorators.
    static std::atomic<bool> debugLoggingEnabled;
};

}  // namespace logging
}  // namespace tavrin
