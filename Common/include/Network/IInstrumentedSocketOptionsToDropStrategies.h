#pragma once

#include "Common/Network/IDispatchingStrategy.h"
#include "Common/Network/InstrumentedSocketOptions.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace network {

// The dispatching strategy of each direction and transport.
struct DropStrategies {
    std::shared_ptr<IDispatchingStrategy> incomingUdp;
    std::shared_ptr<IDispatchingStrategy> outgoingUdp;
    std::shared_ptr<IDispatchingStrategy> incomingTcp;
    std::shared_ptr<IDispatchingStrategy> outgoingTcp;
};

// Turns impairment options into the strategies that carry them out.
class IInstrumentedSocketOptionsToDropStrategies {
public:
    virtual ~IInstrumentedSocketOptionsToDropStrategies() = default;

    // New strategies on every call; throws when a value cannot be carried out.
    virtual DropStrategies ConvertSocketOptionsToDropStrategies(
        const InstrumentedSocketOptions& options, const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace network
}  // namespace tavrin
