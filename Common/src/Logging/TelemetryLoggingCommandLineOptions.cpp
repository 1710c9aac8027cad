/*
 * Defines the telemetry command line options, a minimum log level and an on/off switch. They live
 * in one static Options object shared by all instances, which the constructor passes on for
 * initialization, CreateOptions binds to the command line and GetOptions exposes read-only.
 */
#include "Common/Logging/TelemetryLoggingCommandLineOptions.h"

#include "Common/Environment/CommandLineArguments.h"
#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/Logging/CommonLoggingCommandLineOptions.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace logging {

using Builder = environment::CommandLineOptionsDescriptionBuilder;

std::shared_ptr<TelemetryLoggingCommandLineOptions::Options> TelemetryLoggingCommandLineOptions::options_ =
    std::make_shared<TelemetryLoggingCommandLineOptions::Options>();

TelemetryLoggingCommandLineOptions::TelemetryLoggingCommandLineOptions(
    const std::function<void(Options*)>& initializer) {
    ProtectedInitialize(initializer, &options_);
}

// Both options are bound to fields of the current Options object, so options_ must not be replaced
// between this call and parsing. The level needs its own reader and writer functions, while the
// flag is registered without them.
void TelemetryLoggingCommandLineOptions::CreateOptions(const std::shared_ptr<Builder>& builder) const {
    builder->AddSection("Telemetry Logging Options")
        .AddOption(Builder::OptionInfo<LogLevel>{kMinimumLogLevel,
                                                 "Telemetry log level " +
                                                     environment::CommandLineArguments::GetCliLogLevelsHelp(),
                                                 {},
                                                 {}},
                   CommonLoggingCommandLineOptions::TryReadLogLevel, CommonLoggingCommandLineOptions::TryWriteLogLevel,
                   &options_->minimumLogLevel)
        .AddOption(Builder::OptionInfo<bool>{kIsEnabled, "Enable telemetry", {}, {}}, &options_->isEnabled);
}

// Any combination of the two options is accepted.
bool TelemetryLoggingCommandLineOptions::ValidateOptions(const boost::program_options::variables_map&,
                                                         std::string*) const {
    return true;
}

std::shared_ptr<const TelemetryLoggingCommandLineOptions::Options> TelemetryLoggingCommandLineOptions::GetOptions()
    const {
    // Guards against a null pointer; the static initializer above already supplies an object.
    TAVRIN_CHECK(options_ != nullptr, "Options requested prior to being initialized");
    return options_;
}

}  // namespace logging
}  // namespace tavrin
