#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Told of each upload's outcome and of every record the full queue dropped.
template <typename ProtobufType>
class ITelemetryWorkerEventHandler {
public:
    virtual ~ITelemetryWorkerEventHandler() = default;

    virtual void HandleFailedSend(const std::vector<std::shared_ptr<ProtobufType>>& messages, size_t lostCount,
                                  const std::string& response) = 0;
    virtual void HandleFinishedSend(const std::vector<std::shared_ptr<ProtobufType>>& messages, size_t lostCount,
                                    const std::string& response) = 0;
    virtual void HandleQueueOverflow(const std::shared_ptr<ProtobufType>& message, const std::string& reason) = 0;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
