/*
 * Collects a LoggingConfiguration from option objects. The constructor fills in syslog, console
 * and file settings from default-constructed options, so a builder is usable without further
 * calls. WithFileLoggingOptions may be called again to replace file settings and returns the
 * builder for chaining.
 */
#include "Common/Logging/LoggingBuilder.h"

#include "Common/Logging/ConsoleLoggingCommandLineOptions.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Logging/SysLoggingCommandLineOptions.h"

namespace tavrin {
namespace logging {

LoggingBuilder::LoggingBuilder() {
    const SysLoggingCommandLineOptions::Options sysLog;
    configuration_.sysLogLevel = sysLog.logLevel;
    configuration_.sysLogServer = sysLog.server;
    configuration_.consoleLogLevel = ConsoleLoggingCommandLineOptions::Options().logLevel;
    WithFileLoggingOptions(std::make_shared<const FileLoggingCommandLineOptions::Options>());
}

LoggingBuilder& LoggingBuilder::WithFileLoggingOptions(
    const std::shared_ptr<const FileLoggingCommandLineOptions::Options>& options) {
    // Off clears just the enabled flag; the other file settings stay as they were, and a later
    // call with another level enables file logging again.
    if (options->logLevel == LogLevel::Off) {
        configuration_.isFileLoggingEnabled = false;
        return *this;
    }
    configuration_.isFileLoggingEnabled = true;
    configuration_.fileLogLevel = options->logLevel;
    configuration_.logFileDirectory = options->directory.string();
    configuration_.logFileNameTemplate = LoggingUtilities::ProcessRunTimeInformationWildcards(options->nameTemplate);
    if (!options->enableFileRotation) {
        return *this;
    }
    // Also makes the file collection when there is none yet.
    configuration_.SetTemporaryLogFileTemplate(options->temporaryNameTemplate);
    // Must follow the call above: fileCollection may be unset before it, and these lines
    // dereference it.
    configuration_.fileCollection->maximumUsedDiskSpace = options->maximumUsedDiskSpace;
    configuration_.fileCollection->minimumFreeDiskSpace = options->minimumFreeDiskSpace;
    configuration_.fileCollection->maximumNumberOfFiles = options->maximumNumberOfFiles;
    configuration_.rotationSize = options->maximumFileSize;
    // A time point of 02:30:00 becomes {2, 30, 0, 0, true}, which Logging takes as a daily
    // rotation at that time. When unset, rotationTime is left unchanged.
    if (const auto& timePoint = options->rotationTimePoint) {
        configuration_.rotationTime = LoggingConfiguration::RotationTime{
            static_cast<uint8_t>(timePoint->hours()), static_cast<uint8_t>(timePoint->minutes()),
            static_cast<uint8_t>(timePoint->seconds()), 0, true};
    }
    return *this;
}

}  // namespace logging
}  // namespace tavrin
