#pragma once

#include "PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// An object to which a dispatcher hands a payload and its sink back, on the dispatcher's thread.
class IPayloadProcessor {
public:
    virtual ~IPayloadProcessor() = default;

    virtual void ProcessIncomingPayload(const std::shared_ptr<Payload>& payload,
                                        const MediaSinkHandler2<const std::shared_ptr<Payload>&>& sinkHandler) = 0;
};

}  // namespace pipeline
}  // namespace tavrin
