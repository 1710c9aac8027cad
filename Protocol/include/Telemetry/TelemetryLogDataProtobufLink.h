#pragma once

#include "Protocol/Telemetry/ITelemetryProtobufLink.h"
#include "Protocol/Telemetry/TelemetryMessages.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace protocol {
namespace telemetry {

// Puts log records into a StoreLogRecords batch and reads the backend's StoreLogRecordsResponse.
class TelemetryLogDataProtobufLink final
    : public ITelemetryProtobufLink<::telemetry::LogData, ::telemetry::StoreLogRecords> {
public:
    explicit TelemetryLogDataProtobufLink(std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : timeProvider_(std::move(timeProvider)) {}

    void Print(std::ostream* stream) const override;
    void BatchMessage(const ::telemetry::LogData* message, ::telemetry::StoreLogRecords* batch) const override;
    // A warning record "Deleted [<count>] records" on the channel "telemetry", stamped now.
    void BatchLostMessages(size_t lostCount, ::telemetry::StoreLogRecords* batch) const override;
    std::pair<std::string, uint64_t> ParseServerResponse(const std::string& answer) const override;

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
