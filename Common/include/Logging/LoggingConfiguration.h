#pragma once

#include "Common/Logging/LogLevel.h"
#include "Common/Network/IpAddressPortPair.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// What the logging core sets up: levels per sink and per channel, the syslog target and the log
// files. Read by Logging at construction and by Initialize; LoggingBuilder gives the defaults.
struct LoggingConfiguration {
    struct FileCollection {
        uint64_t maximumUsedDiskSpace;
        uint64_t minimumFreeDiskSpace;
        uint64_t maximumNumberOfFiles;
        // The active file, renamed after the name template at rotation; empty for none.
        std::string temporaryLogFileTemplate;
    };

    struct RotationTime {
        uint8_t hours;
        uint8_t minutes;
        uint8_t seconds;
        uint32_t microseconds;
        // A time of day when true, otherwise an interval.
        bool isTimePoint;
    };

    static constexpr uint64_t kDefaultRotationSize = 1073741824;

    boost::optional<std::string> logContext;
    boost::optional<LogLevel> sysLogLevel;
    std::shared_ptr<network::IpAddressPortPair> sysLogServer;
    bool isFileLoggingEnabled = false;
    boost::optional<LogLevel> consoleLogLevel;
    boost::optional<LogLevel> fileLogLevel;
    bool forceSynchronousLogSinks = false;
    std::string logFileDirectory;
    std::string logFileNameTemplate;
    std::unordered_map<std::string, LogLevel> channelLogLevels;
    bool isStatisticsReportingEnabled = false;
    boost::optional<FileCollection> fileCollection;
    uint64_t rotationSize = kDefaultRotationSize;
    boost::optional<RotationTime> rotationTime;

    // Makes the file collection present (without limits, temporary file "current-%e.log") when it
    // is absent, then sets its temporary file template; "%e" and "%p" are expanded.
    void SetTemporaryLogFileTemplate(const std::string& pattern);
};

}  // namespace logging
}  // namespace tavrin
