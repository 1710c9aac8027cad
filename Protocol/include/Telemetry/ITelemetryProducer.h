#pragma once

#include <ostream>
#include <string>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Queues telemetry messages and sends them in batches while started.
class ITelemetryProducer {
public:
    virtual ~ITelemetryProducer() = default;

    virtual void Print(std::ostream* stream) const = 0;
    virtual void PushMessage(std::string&& message) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
