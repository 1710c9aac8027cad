#pragma once

#include "Pipeline/MediaSinkHandler2.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Decides what of a send pipeline's RTP payloads goes on, FEC payloads included; T is the payload
// kind of the pipeline (`const std::shared_ptr<Payload>&` or `PayloadContainer&&`).
template <typename T>
class IFecEncodingStrategy {
public:
    virtual ~IFecEncodingStrategy() = default;
    virtual void AddPayload(T payload, const pipeline::MediaSinkHandler2<T>& sink) = 0;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
