#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/Payload.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace media {

// Decides what leaves a gap-handling stage for each payload, such as filler ahead of a payload
// that follows a hole in the stream.
class IGapHandlingStrategy : public system::IPrintable {
public:
    using EmitFunction = std::function<void(const std::shared_ptr<pipeline::Payload>&)>;

    ~IGapHandlingStrategy() override = default;

    // Calls emit once per payload that is to leave the stage, in the order they are to leave it.
    virtual void HandleGap(const std::shared_ptr<pipeline::Payload>& payload, const EmitFunction& emit) = 0;
};

}  // namespace media
}  // namespace tavrin
