#pragma once

#include "Pipeline/Payload.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"
#include "Protocol/Rtp/Parsing/RtpContributingSources.h"
#include "Protocol/Rtp/Parsing/RtpHeader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {

// The RTP fixed header and CSRC list (RFC 3550 section 5.1) that a payload's fields describe:
//
//   byte 0   V=2, P from the info's padding, X when the info has an extension (the writer adds CC)
//   byte 1   M from the payload's marker, PT from the info
//   2-3      low 16 bits of the payload's sequence number
//   4-7      low 32 bits of its RTP time stamp
//   8-11     SSRC: low 32 bits of its identifier
class RtpHeaderFromPayload {
public:
    static void Fill(const pipeline::Payload& payload, const pipeline::rtp::RtpPayloadInfo& info,
                     parsing::RtpHeader* header, parsing::RtpContributingSources* sources) {
        header->firstByte = static_cast<uint8_t>(parsing::RtpHeader::kVersion << 6);
        if (info.padding) {
            header->firstByte |= 0x20;
        }
        if (info.extensionHeaderSize != 0) {
            header->firstByte |= 0x10;
        }
        header->secondByte = static_cast<uint8_t>(
            ((payload.GetMarker() == pipeline::MediaMarker::kLastPacketInFrame ? 1 : 0) << 7) | (info.type & 0x7f));
        header->sequenceNumber = static_cast<uint16_t>(payload.GetSequenceNumber() & 0xffff);
        header->timestamp = static_cast<uint32_t>(payload.GetRtpTimeStamp() & 0xffffffff);
        header->ssrc = static_cast<uint32_t>(payload.GetPayloadIdentifier().GetValue() & 0xffffffff);
        const size_t sourceCount =
            std::min<size_t>(info.contributingSrcCount, parsing::RtpContributingSources::kMaximumCount);
        for (size_t i = 0; i < sourceCount; ++i) {
            sources->TryPushBack(info.contributingSrcs[i]);
        }
    }
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
