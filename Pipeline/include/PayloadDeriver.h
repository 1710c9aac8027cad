#pragma once

#include "Common/Memory/Buffer2.h"
#include "Payload.h"
#include "PayloadInfo.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// Makes the payload that a PayloadBuilder started from another payload builds when given new Buffer2
// data, a media type and an info: every other field is the other payload's. The fields go straight
// into the new payload, with no builder's copy of them in between, for a stage that does this per
// packet.
class PayloadDeriver {
public:
    static std::shared_ptr<Payload> Derive(const Payload& from, memory::Buffer2&& data, MediaType mediaType,
                                           const PayloadInfo& info);
};

}  // namespace pipeline
}  // namespace tavrin
