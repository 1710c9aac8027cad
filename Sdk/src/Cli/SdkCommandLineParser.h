#pragma once

#include "Cli/SdkOptions.h"

#include "Common/Environment/CommandLineArguments.h"

#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace buildinfo {
class BuildInfo;
}  // namespace buildinfo

namespace sdk {
namespace cli {

// Parses the SDK's option strings (and the TAVRIN_ variables) against every option group it knows and
// bundles the records into SdkOptions. One thread at a time.
class SdkCommandLineParser {
public:
    static constexpr int kParsed = 2;
    static constexpr int kRejected = 1;
    static constexpr int kHelpOrVersionPrinted = 0;

    SdkCommandLineParser(std::shared_ptr<const buildinfo::BuildInfo> buildInfo, bool telemetryOffByDefault);

    // argv[0] is the program name. kParsed, kRejected (the reason on standard error) or
    // kHelpOrVersionPrinted (on standard output).
    int TryReadingCommandLineArguments(int argc, const char** argv,
                                       const environment::CommandLineArguments::ParsingOptions& parsingOptions,
                                       std::shared_ptr<environment::CommandLineArguments>* commandLineArguments);

    // A failed check before a read has succeeded.
    std::shared_ptr<const SdkOptions> GetSdkOptions() const;

private:
    const std::shared_ptr<const buildinfo::BuildInfo> buildInfo_;
    const bool telemetryOffByDefault_;
    boost::optional<std::shared_ptr<const SdkOptions>> sdkOptions_;
};

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
