/*
 * Turns log records at or above a minimum level into protobuf messages and pushes them to a
 * telemetry producer. Source, environment and version are fixed in the constructor and copied into
 * each message. The session id can be changed at runtime under its own mutex, and a message
 * carries the one that is set when the record is consumed.
 */
#include "Protocol/Telemetry/TelemetryLogSink.h"

#include "Common/Environment/IDeviceInfo.h"
#include "Common/Environment/RunTimeInformationProvider.h"
#include "Common/Logging/ILogRecord.h"
#include "Common/System/Checks.h"

#include "telemetry.pb.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <ostream>
#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

namespace {

// Joins the parts with slashes and leaves out empty ones: "App", "Linux" and "5" give
// "App/Linux/5". Without a name the result is "Linux/5", without a version "App/Linux".
std::string Source(const std::string& applicationName, const environment::IDeviceInfo& device) {
    std::string source = applicationName;
    if (!applicationName.empty()) {
        source += "/";
    }
    source += device.GetOperatingSystem();
    const std::string version = device.GetOperatingSystemVersion();
    if (!version.empty()) {
        source += "/" + version;
    }
    return source;
}

::telemetry::LogDataLevel ConvertLogLevel(logging::LogLevel level) {
    // Trace has no counterpart of its own in this mapping and is sent as Debug.
    switch (level) {
        case logging::LogLevel::Trace:
        case logging::LogLevel::Debug:
            return ::telemetry::LogDataLevelDebug;
        case logging::LogLevel::Info:
            return ::telemetry::LogDataLevelInfo;
        case logging::LogLevel::Warn:
            return ::telemetry::LogDataLevelWarn;
        case logging::LogLevel::Error:
            return ::telemetry::LogDataLevelError;
        case logging::LogLevel::Fatal:
            return ::telemetry::LogDataLevelFatal;
        default:
            TAVRIN_DEBUG_ASSERT(
                false, "TelemetryLogSink::ConvertLogLevel -- Unrecognized logging::LogLevel [" << level << "]");
            // Where the debug assertion doesn't stop the program, a record with an unknown level
            // is still delivered, at the lowest level used here.
            return ::telemetry::LogDataLevelDebug;
    }
}

}  // namespace

TelemetryLogSink::TelemetryLogSink(std::shared_ptr<ITelemetryProducer<::telemetry::LogData>> producer,
                                   logging::LogLevel minimumLevel, std::string environmentName,
                                   const std::string& applicationName, const environment::IDeviceInfo& deviceInfo,
                                   const buildinfo::BuildInfo& buildInfo,
                                   std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformation)
    : producer_(std::move(producer)),
      minimumLevel_(minimumLevel),
      environment_(std::move(environmentName)),
      source_(Source(applicationName, deviceInfo)),
      version_(buildInfo.GetVersion()),
      runTimeInformation_(std::move(runTimeInformation)) {}

void TelemetryLogSink::Consume(const logging::ILogRecord& record) {
    const auto level = record.GetLogLevel();
    // Records without a level are dropped. The comparison is numeric, so the enum's values must
    // rise with severity; a record exactly at the minimum passes.
    if (!level || static_cast<uint16_t>(*level) < static_cast<uint16_t>(minimumLevel_)) {
        return;
    }
    auto data = std::make_shared<::telemetry::LogData>();
    data->set_level(ConvertLogLevel(*level));
    const auto time = record.GetTimeStamp();
    data->set_timestamp(FormatTimeStamp(time ? *time : boost::posix_time::ptime()));
    const auto channel = record.GetChannel();
    data->set_channel(channel ? *channel : std::string());
    const std::string& scope = record.GetScope();
    const auto raw = record.GetRawMessage();
    // Scope "Net" with message "up" becomes "Net: up"; without a scope the message stands alone. A
    // missing message counts as empty text.
    data->set_message(scope.empty() ? (raw ? *raw : std::string()) : scope + ": " + (raw ? *raw : std::string()));
    data->set_source(source_);
    {
        // The lock covers only the copy of the id, so the producer is called without it. With no
        // session id set, the field stays unset.
        std::lock_guard<std::mutex> lock(sessionIdMutex_);
        if (sessionId_) {
            data->set_sessionid(*sessionId_);
        }
    }
    data->set_environment(environment_);
    data->set_version(version_);
    // Dividing by a million turns microseconds into seconds: a count of 2500000 is sent as 2.5.
    data->set_runtime(static_cast<float>(runTimeInformation_->GetRunTime().count()) / 1000000.0F);
    producer_->PushMessage(std::move(data));
}

void TelemetryLogSink::Print(std::ostream* stream) const {
    *stream << "TelemetryLogSink[producer=" << *producer_ << "]";
}

void TelemetryLogSink::SetSessionId(const std::string& sessionId) {
    std::lock_guard<std::mutex> lock(sessionIdMutex_);
    sessionId_ = sessionId;
}

void TelemetryLogSink::ClearSessionId() {
    std::lock_guard<std::mutex> lock(sessionIdMutex_);
    sessionId_.reset();
}

std::optional<std::string> TelemetryLogSink::GetSessionId() const {
    std::lock_guard<std::mutex> lock(sessionIdMutex_);
    // Returns a copy made under the lock, so no reference to the guarded value gets out.
    return sessionId_;
}

// The ISO text carries no zone and nothing is converted here, so the appended "Z" is right only if
// the caller passes UTC.
std::string TelemetryLogSink::FormatTimeStamp(const boost::posix_time::ptime& time) {
    return boost::posix_time::to_iso_extended_string(time) + "Z";
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
