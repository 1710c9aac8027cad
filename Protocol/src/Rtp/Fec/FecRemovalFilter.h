#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"

#include <ostream>
#include <unordered_set>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// For a connection that did not negotiate FEC: drops the FEC payloads of a stream that carries them
// and gives each encoded media payload back the sequence number it had at the origin (its ori-seq
// header-extension element), so the peer sees a plain stream without gaps.
class FecRemovalFilter : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    FecRemovalFilter(std::unordered_set<sdp::SdpRtpPayloadType> encodedMediaPacketTypes,
                     sdp::SdpRtpPayloadType redPacketType, sdp::SdpRtpPayloadType fecPacketType,
                     parsing::RtpHeaderExtensionReader rtpHeaderExtensionReader);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;

private:
    const std::unordered_set<sdp::SdpRtpPayloadType> encodedMediaPacketTypes_;
    const sdp::SdpRtpPayloadType redPacketType_;
    const sdp::SdpRtpPayloadType fecPacketType_;
    const parsing::RtpHeaderExtensionReader rtpHeaderExtensionReader_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
