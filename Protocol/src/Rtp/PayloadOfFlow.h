#pragma once

#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// The payload a stage of either pipeline form works on: the payload itself, or the container's.
inline const std::shared_ptr<pipeline::Payload>& PayloadOfFlow(const std::shared_ptr<pipeline::Payload>& payload) {
    return payload;
}

inline const std::shared_ptr<pipeline::Payload>& PayloadOfFlow(const pipeline::PayloadContainer& container) {
    return container.payload;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
