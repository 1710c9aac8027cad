#pragma once

#include "Protocol/Telemetry/ITelemetryHttpSession.h"

#include "Common/System/IPrintable.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Makes the HTTP session of one upload URI; each call a new one with a connection session of its own.
class ITelemetryHttpSessionFactory : public system::IPrintable {
public:
    ~ITelemetryHttpSessionFactory() override = default;

    virtual std::shared_ptr<ITelemetryHttpSession> CreateTelemetryHttpSession() const = 0;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
