#pragma once

#include "Common/System/IPrintable.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Takes telemetry records from any thread and uploads them in batches while started; never waits for
// the network.
template <typename ProtobufType>
class ITelemetryProducer : public system::IPrintable {
public:
    ~ITelemetryProducer() override = default;

    // Queues the record; discarded while the producer is not started, and then counted as lost.
    virtual void PushMessage(std::shared_ptr<ProtobufType>&& message) const = 0;
    virtual void PushMessages(std::vector<std::shared_ptr<ProtobufType>>&& messages) const = 0;
    // Both do nothing when already in that state.
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
