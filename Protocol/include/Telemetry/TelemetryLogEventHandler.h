#pragma once

#include "Protocol/Telemetry/ITelemetryWorkerEventHandler.h"
#include "Protocol/Telemetry/TelemetryMessages.h"

namespace tavrin {
namespace protocol {
namespace telemetry {

// Ignores every notice of the LogData upload: the lost count inside the next batch is the only report.
class TelemetryLogEventHandler final : public ITelemetryWorkerEventHandler<::telemetry::LogData> {
public:
    void HandleFailedSend(const std::vector<std::shared_ptr<::telemetry::LogData>>&, size_t,
                          const std::string&) override {}
    void HandleFinishedSend(const std::vector<std::shared_ptr<::telemetry::LogData>>&, size_t,
                            const std::string&) override {}
    void HandleQueueOverflow(const std::shared_ptr<::telemetry::LogData>&, const std::string&) override {}
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
