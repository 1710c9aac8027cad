#pragma once

#include "Protocol/Telemetry/ITelemetryProducer.h"
#include "Protocol/Telemetry/TelemetryMessages.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Logging/ILogSink.h"
#include "Common/Logging/LogLevel.h"
#include "Common/System/IPrintable.h"

#include <boost/date_time/posix_time/ptime.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tavrin {
namespace environment {
class IDeviceInfo;
class RunTimeInformationProvider;
}  // namespace environment
namespace protocol {
namespace telemetry {

// Turns every log record at or above the minimum level into a telemetry log record, stamped with the
// environment, the application and platform, the SDK version, the run time and the session id while
// one is known, and hands it to the log producer, which uploads it later on its own thread.
class TelemetryLogSink final : public logging::ILogSink, public system::IPrintable {
public:
    TelemetryLogSink(std::shared_ptr<ITelemetryProducer<::telemetry::LogData>> producer, logging::LogLevel minimumLevel,
                     std::string environmentName, const std::string& applicationName,
                     const environment::IDeviceInfo& deviceInfo, const buildinfo::BuildInfo& buildInfo,
                     std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation);

    void Consume(const logging::ILogRecord& record) override;
    void Print(std::ostream* stream) const override;

    logging::LogLevel GetMinimumLevel() const { return minimumLevel_; }

    // The backend session id the records are tagged with, while a session is online.
    void SetSessionId(const std::string& sessionId);
    void ClearSessionId();
    std::optional<std::string> GetSessionId() const;

    // The record's time in UTC as Boost writes a time point in ISO 8601 extended form (no fraction at a
    // whole second), then "Z".
    static std::string FormatTimeStamp(const boost::posix_time::ptime& time);

private:
    const std::shared_ptr<ITelemetryProducer<::telemetry::LogData>> producer_;
    const logging::LogLevel minimumLevel_;
    const std::string environment_;
    const std::string source_;
    const std::string version_;
    const std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation_;
    mutable std::mutex sessionIdMutex_;
    std::optional<std::string> sessionId_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
