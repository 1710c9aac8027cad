#pragma once

#include "Protocol/Telemetry/ITelemetryProducer.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Logging/ILogSink.h"
#include "Common/Logging/LogLevel.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace tavrin {
namespace environment {
class IDeviceInfo;
class RunTimeInformationProvider;
}  // namespace environment
namespace protocol {
namespace telemetry {

// Hands every record at or above the minimum level to the log producer, as the record's formatted line.
// The telemetry message around it (environment, application, device) is the telemetry layer's.
class TelemetryLogSink final : public logging::ILogSink {
public:
    TelemetryLogSink(std::shared_ptr<ITelemetryProducer> logProducer, logging::LogLevel minimumLevel,
                     std::string environmentName, std::string applicationName,
                     const environment::IDeviceInfo& deviceInfo, const buildinfo::BuildInfo& buildInfo,
                     std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation)
        : logProducer_(std::move(logProducer)),
          minimumLevel_(minimumLevel),
          environmentName_(std::move(environmentName)),
          applicationName_(std::move(applicationName)),
          deviceInfo_(deviceInfo),
          buildInfo_(buildInfo),
          runTimeInformation_(std::move(runTimeInformation)) {}

    void Consume(const logging::ILogRecord& record) override {
        const auto level = record.GetLogLevel();
        if (!level || *level < minimumLevel_) {
            return;
        }
        logProducer_->PushMessage(std::string(record.GetFormattedMessage()));
    }

    logging::LogLevel GetMinimumLevel() const { return minimumLevel_; }

    // The backend session id the records are tagged with, while a session is online.
    void SetSessionId(const std::string& sessionId) {
        std::lock_guard<std::mutex> lock(sessionIdMutex_);
        sessionId_ = sessionId;
    }
    void ClearSessionId() {
        std::lock_guard<std::mutex> lock(sessionIdMutex_);
        sessionId_.reset();
    }
    std::optional<std::string> GetSessionId() const {
        std::lock_guard<std::mutex> lock(sessionIdMutex_);
        return sessionId_;
    }

private:
    const std::shared_ptr<ITelemetryProducer> logProducer_;
    const logging::LogLevel minimumLevel_;
    const std::string environmentName_;
    const std::string applicationName_;
    const environment::IDeviceInfo& deviceInfo_;
    const buildinfo::BuildInfo buildInfo_;
    const std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation_;
    mutable std::mutex sessionIdMutex_;
    std::optional<std::string> sessionId_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
