/*
 * Declares command-line options whose values sit behind one static pointer, so instances share
 * them; GetOptions hands them out as pointer to const.
 */
#pragma once

#include "Common/Environment/ICommandLineOptions.h"
#include "Common/Logging/LogLevel.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace logging {

// The "Telemetry Logging Options" group: whether records go to telemetry, and from which level.
class TelemetryLoggingCommandLineOptions : public environment::ICommandLineOptions {
public:
    struct Options {
        // A fresh Options already has telemetry on from Info upward, unlike the syslog group,
        // which starts at Off.
        LogLevel minimumLogLevel = LogLevel::Info;
        bool isEnabled = true;
    };

    static constexpr const char* kMinimumLogLevel = "minimum-telemetry-log-level";
    static constexpr const char* kIsEnabled = "telemetry-enabled";

    // The default initializer is an empty std::function; invoking it would throw
    // std::bad_function_call, so it must be tested first.
    explicit TelemetryLoggingCommandLineOptions(const std::function<void(Options*)>& initializer = {});

    void CreateOptions(
        const std::shared_ptr<environment::CommandLineOptionsDescriptionBuilder>& builder) const override;
    bool ValidateOptions(const boost::program_options::variables_map& variables, std::string* error) const override;

    std::shared_ptr<const Options> GetOptions() const;

private:
    static std::shared_ptr<Options> options_;
};

}  // namespace logging
}  // namespace tavrin
