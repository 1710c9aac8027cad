#include "Rtcp/RtcpPayloadSequenceNumberingFilter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Pipeline/PayloadBuilder.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// The sender SSRC of the first packet (octets 4 to 7); 0 when the payload is shorter.
uint32_t ReadSenderSsrc(const pipeline::Payload& payload) {
    uint8_t bytes[4] = {};
    if (payload.HasMediaDataAsBuffer2()) {
        const auto& buffer = payload.GetBuffer2();
        if (buffer.GetTotalSize() < 8) {
            return 0;
        }
        memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(buffer), bytes, 4, 4);
    } else if (payload.HasMediaDataAsIBuffer()) {
        const auto& buffer = payload.GetMediaData();
        return buffer->GetSize() < 8 ? 0 : buffer->GetUInt32(4);
    }
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

}  // namespace

RtcpPayloadSequenceNumberingFilter::RtcpPayloadSequenceNumberingFilter(std::shared_ptr<SrtcpIndexCounters> counters,
                                                                       SrtcpIndexCounters::KeyIdentity key)
    : counters_(std::move(counters)), key_(key) {}

void RtcpPayloadSequenceNumberingFilter::Print(std::ostream* stream) const {
    *stream << "RtcpPayloadSequenceNumberingFilter[sequenceNumber=" << counters_->PeekNext(key_, lastSenderSsrc_)
            << "]";
}

void RtcpPayloadSequenceNumberingFilter::ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "rtcp destination: number payload");
    if (payload == nullptr || (payload->GetMediaType() != pipeline::MediaType::kRtcp &&
                               payload->GetMediaType() != pipeline::MediaType::kSrtcp)) {
        sink(payload);
        return;
    }
    lastSenderSsrc_ = ReadSenderSsrc(*payload);
    pipeline::PayloadBuilder builder(payload);
    sink(builder.WithSequenceNumber(counters_->TakeNext(key_, lastSenderSsrc_)).BuildPayload());
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
