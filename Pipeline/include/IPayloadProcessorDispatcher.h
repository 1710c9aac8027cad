#pragma once

#include "Common/System/IPrintable.h"
#include "IPayloadProcessor.h"
#include "MediaSinkHandler2.h"
#include "Payload.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// Runs a processor on a payload and its sink on the dispatcher's own thread, later; callable from any
// thread.
class IPayloadProcessorDispatcher : public system::IPrintable {
public:
    ~IPayloadProcessorDispatcher() override = default;

    virtual void Dispatch(const std::shared_ptr<IPayloadProcessor>& processor, const std::shared_ptr<Payload>& payload,
                          const MediaSinkHandler2<const std::shared_ptr<Payload>&>& sink) = 0;
};

}  // namespace pipeline
}  // namespace tavrin
