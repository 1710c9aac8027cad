#pragma once

#include "Payload.h"
#include "PayloadContainer.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// The payload a flow value stands for, for filters that exist in both flavours: the shared
// payload itself, or a container's payload.
struct PayloadFlowAccessor {
    static const std::shared_ptr<Payload>& GetPayload(const std::shared_ptr<Payload>& payload) { return payload; }
    static const std::shared_ptr<Payload>& GetPayload(const PayloadContainer& container) { return container.payload; }
};

}  // namespace pipeline
}  // namespace tavrin
