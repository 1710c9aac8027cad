#include "Cli/SdkCommandLineParser.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Environment/HelpInfoCommandLineOptions.h"
#include "Common/System/Checks.h"

#include <iostream>
#include <utility>

namespace tavrin {
namespace sdk {
namespace cli {

SdkCommandLineParser::SdkCommandLineParser(std::shared_ptr<const buildinfo::BuildInfo> buildInfo,
                                           bool telemetryOffByDefault)
    : buildInfo_(std::move(buildInfo)), telemetryOffByDefault_(telemetryOffByDefault) {}

int SdkCommandLineParser::TryReadingCommandLineArguments(
    int argc, const char** argv, const environment::CommandLineArguments::ParsingOptions& parsingOptions,
    std::shared_ptr<environment::CommandLineArguments>* commandLineArguments) {
    const bool telemetryOff = telemetryOffByDefault_;
    const auto help = std::make_shared<environment::HelpInfoCommandLineOptions>();
    const auto sdk = std::make_shared<SdkSpecificCommandLineOptions>();
    const auto commonLogging = std::make_shared<logging::CommonLoggingCommandLineOptions>();
    const auto fileLogging = std::make_shared<logging::FileLoggingCommandLineOptions>();
    const auto sysLogging = std::make_shared<logging::SysLoggingCommandLineOptions>();
    const auto consoleLogging = std::make_shared<logging::ConsoleLoggingCommandLineOptions>();
    const auto telemetryLogging = std::make_shared<logging::TelemetryLoggingCommandLineOptions>(
        [telemetryOff](logging::TelemetryLoggingCommandLineOptions::Options* options) {
            if (telemetryOff) {
                options->isEnabled = false;
            }
        });
    const auto networkConditioning = std::make_shared<peer::NetworkConditioningCommandLineOptions>();
    const auto ancillaryData = std::make_shared<media::AncillaryDataCommandLineOptions>();
    const auto deckLinkMediaSource = std::make_shared<media::DeckLinkMediaSourceCommandLineOptions>();
    const auto uriMediaSource = std::make_shared<media::UriMediaSourceCommandLineOptions>();

    std::shared_ptr<environment::CommandLineArguments> arguments;
    std::string error;
    if (!environment::CommandLineArguments::TryCreateCommandLineArguments(
            argc, argv,
            {help, sdk, commonLogging, fileLogging, sysLogging, consoleLogging, telemetryLogging, networkConditioning,
             ancillaryData, deckLinkMediaSource, uriMediaSource},
            parsingOptions, &arguments, &error)) {
        std::cerr << error;
        return kRejected;
    }
    if (help->GetOptions()->CheckIfHelpInfoIsRequestedAndPrintHelpMessage("Tavrin CLI", *arguments, *buildInfo_)) {
        return kHelpOrVersionPrinted;
    }
    *commandLineArguments = arguments;
    sdkOptions_ = std::make_shared<const SdkOptions>(*arguments, sdk->GetOptions(), commonLogging->GetOptions(),
                                                     consoleLogging->GetOptions(), fileLogging->GetOptions(),
                                                     sysLogging->GetOptions(), telemetryLogging->GetOptions(),
                                                     networkConditioning->GetOptions(), ancillaryData->GetOptions(),
                                                     deckLinkMediaSource->GetOptions(), uriMediaSource->GetOptions());
    return kParsed;
}

std::shared_ptr<const SdkOptions> SdkCommandLineParser::GetSdkOptions() const {
    TAVRIN_CHECK(sdkOptions_, "sdkOptions are not initialized");
    return *sdkOptions_;
}

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
