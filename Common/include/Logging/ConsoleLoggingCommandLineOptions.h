/*
 * Declares the command-line option for the console log level; its values sit in static storage
 * shared by all instances, and callers of GetOptions receive them as const.
 */
#pragma once

#include "Common/Environment/ICommandLineOptions.h"
#include "Common/Logging/LogLevel.h"

#include <functional>
#include <memory>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// The "Console Logging Options" group: the level of standard output and standard error.
class ConsoleLoggingCommandLineOptions : public environment::ICommandLineOptions {
public:
    struct Options {
        // Starts as a present value of Off, not as an empty optional, so a test for presence alone
        // does not tell whether console logging is on.
        boost::optional<LogLevel> logLevel{LogLevel::Off};
    };

    static constexpr const char* kLogLevel = "log-console";

    explicit ConsoleLoggingCommandLineOptions(const std::function<void(Options*)>& initializer = {});

    void CreateOptions(
        const std::shared_ptr<environment::CommandLineOptionsDescriptionBuilder>& builder) const override;
    bool ValidateOptions(const boost::program_options::variables_map& variables, std::string* error) const override;

    std::shared_ptr<const Options> GetOptions() const;

private:
    static std::shared_ptr<Options> options_;
};

}  // namespace logging
}  // namespace tavrin
