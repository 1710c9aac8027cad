#pragma once

#include "MediaSinkHandler2.h"
#include "Payload.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// Takes a payload and its sink back on the thread of the dispatcher it was handed to.
class IPayloadProcessor {
public:
    virtual ~IPayloadProcessor() = default;

    virtual void ProcessIncomingPayload(const std::shared_ptr<Payload>& payload,
                                        const MediaSinkHandler2<const std::shared_ptr<Payload>&>& sink) = 0;
};

}  // namespace pipeline
}  // namespace tavrin
