#pragma once

#include "Protocol/Rtcp/IRtcpDecryptedCompoundMessageHandler.h"
#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"
#include "Rtcp/RtcpPayloadFilter.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Reads the compound message of every RTCP payload and offers it to the handlers in order; a
// payload that cannot be read, or that a handler stops, goes no further.
class DecodingRtcpMessageFilter final : public RtcpPayloadFilter {
public:
    DecodingRtcpMessageFilter(std::vector<std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>>&& handlers,
                              std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> converter);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override;

private:
    const std::vector<std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>> handlers_;
    const std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> converter_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
