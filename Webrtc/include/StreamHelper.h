#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Protocol/BitRate/BitRateControlsType.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Webrtc/IStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace webrtc {

// What the media side asks of a stream's description. Each call reads the stream's current
// description. The SSRC, CNAME and label questions read the first media section; every other
// question needs exactly one. Failures throw TavrinException.
//
// Remote descriptions may list payload types without an rtpmap line (static types such as PCMU
// 0) and may mix clock rates in one section: the protocol and clock-rate questions skip a payload
// type without an rtpmap line, with a warning, and GetPayloadTypeToClockRateMapping answers per
// payload type where GetClockRate has no single answer.
class StreamHelper {
public:
    static protocol::sdp::SdpMediaSsrc GetSsrc(const std::shared_ptr<IStream>& stream);
    static std::vector<protocol::sdp::SdpMediaSsrc> GetSsrcs(const std::shared_ptr<IStream>& stream);
    static bool TryGetLabel(const std::shared_ptr<IStream>& stream, std::string* label);
    static std::string GetLabel(const std::shared_ptr<IStream>& stream);
    static std::string GetCname(const std::shared_ptr<IStream>& stream);
    // In media-line order, repeats kept.
    static std::vector<protocol::sdp::SdpRtpPayloadType> GetRtpPayloadTypes(const std::shared_ptr<IStream>& stream);
    // One entry per listed payload type that has an rtpmap line, in media-line order.
    static std::vector<pipeline::MediaProtocol> GetMediaProtocols(const std::shared_ptr<IStream>& stream);
    static std::unordered_map<protocol::sdp::SdpRtpPayloadType, pipeline::MediaProtocol>
    GetPayloadTypeToMediaProtocolMapping(const std::shared_ptr<IStream>& stream);
    static std::unordered_map<protocol::sdp::SdpRtpPayloadType, uint32_t> GetPayloadTypeToClockRateMapping(
        const std::shared_ptr<IStream>& stream);
    static pipeline::MediaType GetMediaType(const std::shared_ptr<IStream>& stream);
    // The clock rate of the first listed payload type that has an rtpmap line.
    static uint32_t GetFirstClockRate(const std::shared_ptr<IStream>& stream);
    // The first payload type of a protocol gives its clock rate.
    static std::unordered_map<pipeline::MediaProtocol, uint32_t> GetClockRates(const std::shared_ptr<IStream>& stream);
    // The one clock rate of every protocol; fails when they differ.
    static uint32_t GetClockRate(const std::shared_ptr<IStream>& stream);
    // Sets only MaximumBitRateInBps, and only when the description announces a bit rate.
    static void UpdateBitRateControls(const std::shared_ptr<IStream>& stream,
                                      protocol::bitrate::BitRateControlsType* controls);
    // kUnknown when the section has no origination attribute.
    static protocol::sdp::XSdpOriginationValueType GetSdpOriginationType(const std::shared_ptr<IStream>& stream);
};

}  // namespace webrtc
}  // namespace tavrin
