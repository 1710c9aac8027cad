#pragma once

#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>
#include <set>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
class IRtpMessageSource;
}  // namespace rtp
}  // namespace protocol
namespace media {

// Passes every payload on; control payloads of the chosen kinds are first published into the
// stream origin too, so that whoever serves the stream receives the request.
class StreamOriginControlPacketPublisher final : public pipeline::ISharedPayloadFilter {
public:
    // Throws TavrinException without a message source.
    StreamOriginControlPacketPublisher(const std::shared_ptr<protocol::rtp::IRtpMessageSource>& rtpMessageSource,
                                       const std::vector<pipeline::control::ControlPayloadType>& controlPayloadTypes);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<protocol::rtp::IRtpMessageSource> rtpMessageSource_;
    const std::set<pipeline::control::ControlPayloadType> controlPayloadTypes_;
};

}  // namespace media
}  // namespace tavrin
