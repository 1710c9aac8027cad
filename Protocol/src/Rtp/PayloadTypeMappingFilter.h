#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/PayloadFactory.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtp {

// Renumbers the RTP payload type of RTP and SRTP payloads through a table, where the two sides of
// a stream number the same format differently; the rest of the container stays.
class PayloadTypeMappingFilter final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    using Mapping = std::unordered_map<uint8_t, uint8_t>;

    PayloadTypeMappingFilter(Mapping payloadTypeMapping,
                             std::shared_ptr<const pipeline::PayloadFactory> payloadFactory);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;

private:
    const Mapping payloadTypeMapping_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
