#pragma once

#include "Common/Network/IInstrumentedSocketOptionsToDropStrategies.h"

namespace tavrin {
namespace webrtc {

// Builds, for each direction and transport, the composite of the impairments the options set, in a
// fixed order, and logs each impairment that takes effect. Holds nothing between calls.
class InstrumentedSocketOptionsToDropStrategies final : public network::IInstrumentedSocketOptionsToDropStrategies {
public:
    network::DropStrategies ConvertSocketOptionsToDropStrategies(
        const network::InstrumentedSocketOptions& options,
        const std::shared_ptr<logging::Logger>& logger) const override;
};

}  // namespace webrtc
}  // namespace tavrin
