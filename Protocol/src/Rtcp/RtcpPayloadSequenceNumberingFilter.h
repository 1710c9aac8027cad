#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Rtcp/RtcpPayloadFilter.h"
#include "Rtcp/SrtcpIndexCounters.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Gives every RTCP payload of a send pipeline its SRTCP index as sequence number: the next one of
// its sender SSRC under the pipeline's key, taken here, after the hop onto the pipeline's thread,
// so numbers rise in the order payloads leave. Other payloads pass unchanged.
class RtcpPayloadSequenceNumberingFilter final : public RtcpPayloadFilter {
public:
    RtcpPayloadSequenceNumberingFilter(std::shared_ptr<SrtcpIndexCounters> counters,
                                       SrtcpIndexCounters::KeyIdentity key);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override;

private:
    const std::shared_ptr<SrtcpIndexCounters> counters_;
    const SrtcpIndexCounters::KeyIdentity key_;
    threading::ThreadAsserter threadAsserter_;
    uint32_t lastSenderSsrc_ = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
