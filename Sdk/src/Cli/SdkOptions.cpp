#include "Cli/SdkOptions.h"

#include "Media/UriMediaSourceOptionsProvider.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace cli {

SdkOptions::SdkOptions(const environment::CommandLineArguments&,
                       std::shared_ptr<const SdkSpecificCommandLineOptions::Options> sdk,
                       std::shared_ptr<const logging::CommonLoggingCommandLineOptions::Options> commonLogging,
                       std::shared_ptr<const logging::ConsoleLoggingCommandLineOptions::Options> consoleLogging,
                       std::shared_ptr<const logging::FileLoggingCommandLineOptions::Options> fileLogging,
                       std::shared_ptr<const logging::SysLoggingCommandLineOptions::Options> sysLogging,
                       std::shared_ptr<const logging::TelemetryLoggingCommandLineOptions::Options> telemetryLogging,
                       std::shared_ptr<const peer::NetworkConditioningCommandLineOptions::Options> networkConditioning,
                       std::shared_ptr<const media::AncillaryDataCommandLineOptions::Options> ancillaryData,
                       std::shared_ptr<const media::DeckLinkMediaSourceCommandLineOptions::Options> deckLinkMediaSource,
                       std::shared_ptr<const media::UriMediaSourceCommandLineOptions::Options> uriMediaSource)
    : sdkSpecificOptions(std::move(sdk)),
      commonLoggingOptions(std::move(commonLogging)),
      consoleLoggingOptions(std::move(consoleLogging)),
      fileLoggingOptions(std::move(fileLogging)),
      sysLoggingOptions(std::move(sysLogging)),
      telemetryLoggingOptions(std::move(telemetryLogging)),
      networkConditioningOptions(std::move(networkConditioning)),
      ancillaryDataOptions(std::move(ancillaryData)),
      deckLinkMediaSourceOptions(std::move(deckLinkMediaSource)),
      uriMediaSourceOptions(std::move(uriMediaSource)) {
    media::UriMediaSourceOptionsProvider::Set(uriMediaSourceOptions);
}

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
