#pragma once

#include <atomic>

namespace tavrin {
namespace logging {

// Process-wide facts about the logging configuration, set once by the logging set-up.
class LoggingConfigurationProvider {
public:
    // True when logging is on and its most verbose configured level is All, Trace or Debug.
    static std::atomic<bool> debugLoggingEnabled;
};

}  // namespace logging
}  // namespace tavrin
