/*
 * Registers the console log level option and gives access to the value read. Its single static
 * Options object is shared by the instances: CreateOptions passes the builder the address of the
 * level inside it, and GetOptions returns it read-only. Parsing and printing of the level are
 * borrowed from the common logging options, so both accept the same names.
 */
#include "Common/Logging/ConsoleLoggingCommandLineOptions.h"

#include "Common/Environment/CommandLineArguments.h"
#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/Logging/CommonLoggingCommandLineOptions.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace logging {

using Builder = environment::CommandLineOptionsDescriptionBuilder;

std::shared_ptr<ConsoleLoggingCommandLineOptions::Options> ConsoleLoggingCommandLineOptions::options_ =
    std::make_shared<ConsoleLoggingCommandLineOptions::Options>();

ConsoleLoggingCommandLineOptions::ConsoleLoggingCommandLineOptions(const std::function<void(Options*)>& initializer) {
    ProtectedInitialize(initializer, &options_);
}

void ConsoleLoggingCommandLineOptions::CreateOptions(const std::shared_ptr<Builder>& builder) const {
    // The level is optional, so a level that was not given can be told apart from each of the real
    // levels, including Off.
    builder->AddSection("Console Logging Options")
        .AddOption(
            Builder::OptionInfo<boost::optional<LogLevel>>{
                kLogLevel, "Console log level " + environment::CommandLineArguments::GetCliLogLevelsHelp(), {}, {}},
            CommonLoggingCommandLineOptions::TryReadLogLevel, CommonLoggingCommandLineOptions::TryWriteLogLevel,
            &options_->logLevel);
}

bool ConsoleLoggingCommandLineOptions::ValidateOptions(const boost::program_options::variables_map&,
                                                       std::string*) const {
    // There is a single option here, so no combination needs checking.
    return true;
}

std::shared_ptr<const ConsoleLoggingCommandLineOptions::Options> ConsoleLoggingCommandLineOptions::GetOptions() const {
    TAVRIN_CHECK(options_ != nullptr, "Options requested prior to being initialized");
    return options_;
}

}  // namespace logging
}  // namespace tavrin
