#pragma once

#include "Cli/SdkSpecificCommandLineOptions.h"

#include "Common/Logging/CommonLoggingCommandLineOptions.h"
#include "Common/Logging/ConsoleLoggingCommandLineOptions.h"
#include "Common/Logging/FileLoggingCommandLineOptions.h"
#include "Common/Logging/SysLoggingCommandLineOptions.h"
#include "Common/Logging/TelemetryLoggingCommandLineOptions.h"
#include "Media/AncillaryDataCommandLineOptions.h"
#include "Media/DeckLinkMediaSourceCommandLineOptions.h"
#include "Media/UriMediaSourceCommandLineOptions.h"
#include "Peer/NetworkConditioningCommandLineOptions.h"

#include <memory>

namespace tavrin {
namespace environment {
class CommandLineArguments;
}  // namespace environment

namespace sdk {
namespace cli {

// The parsed records of every option group, shared read-only by the context and its factories. Making
// one publishes its URI source record to the URI source builders.
class SdkOptions {
public:
    SdkOptions(const environment::CommandLineArguments& arguments,
               std::shared_ptr<const SdkSpecificCommandLineOptions::Options> sdk,
               std::shared_ptr<const logging::CommonLoggingCommandLineOptions::Options> commonLogging,
               std::shared_ptr<const logging::ConsoleLoggingCommandLineOptions::Options> consoleLogging,
               std::shared_ptr<const logging::FileLoggingCommandLineOptions::Options> fileLogging,
               std::shared_ptr<const logging::SysLoggingCommandLineOptions::Options> sysLogging,
               std::shared_ptr<const logging::TelemetryLoggingCommandLineOptions::Options> telemetryLogging,
               std::shared_ptr<const peer::NetworkConditioningCommandLineOptions::Options> networkConditioning,
               std::shared_ptr<const media::AncillaryDataCommandLineOptions::Options> ancillaryData,
               std::shared_ptr<const media::DeckLinkMediaSourceCommandLineOptions::Options> deckLinkMediaSource,
               std::shared_ptr<const media::UriMediaSourceCommandLineOptions::Options> uriMediaSource);

    const std::shared_ptr<const SdkSpecificCommandLineOptions::Options> sdkSpecificOptions;
    const std::shared_ptr<const logging::CommonLoggingCommandLineOptions::Options> commonLoggingOptions;
    const std::shared_ptr<const logging::ConsoleLoggingCommandLineOptions::Options> consoleLoggingOptions;
    const std::shared_ptr<const logging::FileLoggingCommandLineOptions::Options> fileLoggingOptions;
    const std::shared_ptr<const logging::SysLoggingCommandLineOptions::Options> sysLoggingOptions;
    const std::shared_ptr<const logging::TelemetryLoggingCommandLineOptions::Options> telemetryLoggingOptions;
    const std::shared_ptr<const peer::NetworkConditioningCommandLineOptions::Options> networkConditioningOptions;
    const std::shared_ptr<const media::AncillaryDataCommandLineOptions::Options> ancillaryDataOptions;
    const std::shared_ptr<const media::DeckLinkMediaSourceCommandLineOptions::Options> deckLinkMediaSourceOptions;
    const std::shared_ptr<const media::UriMediaSourceCommandLineOptions::Options> uriMediaSourceOptions;
};

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
