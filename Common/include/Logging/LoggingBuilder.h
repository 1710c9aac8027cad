#pragma once

#include "Common/Logging/FileLoggingCommandLineOptions.h"
#include "Common/Logging/LoggingConfiguration.h"

#include <memory>

namespace tavrin {
namespace logging {

// Turns the parsed logging option groups into the configuration of the logging core. The owner
// may also set the configuration's fields directly before handing it to Logging::CreateLogging.
class LoggingBuilder {
public:
    // The defaults of the console, file and syslog groups.
    LoggingBuilder();

    LoggingBuilder& WithFileLoggingOptions(
        const std::shared_ptr<const FileLoggingCommandLineOptions::Options>& options);

    LoggingConfiguration& GetConfiguration() { return configuration_; }
    const LoggingConfiguration& GetConfiguration() const { return configuration_; }

private:
    LoggingConfiguration configuration_;
};

}  // namespace logging
}  // namespace tavrin
