#pragma once

#include "IPayloadProcessor.h"
#include "System/IPrintable.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// Hands (processor, payload, sink) over to a thread of its own, which then calls the processor's
// ProcessIncomingPayload. A queued entry keeps the processor alive until it has run.
class IPayloadProcessorDispatcher : public system::IPrintable {
public:
    ~IPayloadProcessorDispatcher() override = default;

    virtual void Dispatch(const std::shared_ptr<IPayloadProcessor>& processor, const std::shared_ptr<Payload>& payload,
                          const MediaSinkHandler2<const std::shared_ptr<Payload>&>& sinkHandler) = 0;
};

}  // namespace pipeline
}  // namespace tavrin
