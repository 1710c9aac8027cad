#pragma once

#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace tavrin {
namespace protocol {
namespace rtp {

// Whether a per-stream pipeline needs one of its optional FEC or RED stages, read from up to three
// media descriptions, and the payload types to build it with. On the send side the three are the
// local stream media (the payload types the packets arrive with), the local SDP media (the payload
// types sent) and the remote SDP media. Each predicate stops at its first failing step; what earlier
// steps wrote stays written. Stateless; any thread.
class SdpBasedDecisions {
public:
    using PayloadTypes = std::unordered_set<sdp::SdpRtpPayloadType>;
    using PayloadTypeMapping = std::unordered_map<uint8_t, uint8_t>;
    using Media = std::shared_ptr<sdp::SdpMedia>;

    // The VP8, VP9 and H264 payload types of the media (the set is cleared first); true when any.
    static bool TryGetEncodedMediaTypes(const Media& media, PayloadTypes* payloadTypes);
    // Every media has "ulpfec", all under one payload type; *fecPayloadType holds the last one read.
    static bool IsFecEnabledInAllSdps(std::initializer_list<Media> medias, sdp::SdpRtpPayloadType* fecPayloadType);
    // Adds `from`'s payload type to `to`'s for each protocol both have under different numbers
    // (a key already present keeps its value); true when any such protocol was met.
    static bool TryGetPayloadTypeMappingIfDifferent(const Media& from, const Media& to, PayloadTypeMapping* mapping);
    // The payload types differ between the stream and the connection, and both carry "red".
    static bool ShouldAddDestinationRedRemovalFilter(const Media& localStreamMedia, const Media& localSdpMedia,
                                                     const Media& remoteSdpMedia,
                                                     sdp::SdpRtpPayloadType* streamRedPayloadType,
                                                     sdp::SdpRtpPayloadType* localRedPayloadType,
                                                     PayloadTypes* streamPayloadTypes, PayloadTypes* localPayloadTypes);
    // The stream carries RED and ULPFEC, the connection sends encoded video, and the two connection
    // descriptions do not agree on one ULPFEC payload type.
    static bool ShouldAddFecRemovalFilter(const Media& localStreamMedia, const Media& localSdpMedia,
                                          const Media& remoteSdpMedia, PayloadTypes* encodedPayloadTypes,
                                          sdp::SdpRtpPayloadType* redPayloadType,
                                          sdp::SdpRtpPayloadType* fecPayloadType);
    // The connection sends encoded video, the stream carries RED, and all three share one ULPFEC type.
    static bool DoesFecEncoderUseUpdateExistingFecStrategy(const Media& localStreamMedia, const Media& localSdpMedia,
                                                           const Media& remoteSdpMedia,
                                                           sdp::SdpRtpPayloadType* redPayloadType,
                                                           sdp::SdpRtpPayloadType* fecPayloadType);
    // The stream starts here ("x-origin") without ULPFEC, the connection sends encoded video with RED,
    // and the local and remote descriptions share one ULPFEC type.
    static bool DoesFecEncoderUseCreateNewFecStrategy(const Media& localStreamMedia, const Media& localSdpMedia,
                                                      const Media& remoteSdpMedia, PayloadTypes* encodedPayloadTypes,
                                                      sdp::SdpRtpPayloadType* redPayloadType,
                                                      sdp::SdpRtpPayloadType* fecPayloadType);
    // The first media has encoded video and both carry "red" under one payload type.
    static bool ShouldAddRedConversionFilter(const Media& first, const Media& second, PayloadTypes* encodedPayloadTypes,
                                             sdp::SdpRtpPayloadType* redPayloadType);
    // The second media has encoded video and "red", and both share one ULPFEC payload type.
    static bool ShouldAddFecDecoder(const Media& first, const Media& second, sdp::SdpRtpPayloadType* redPayloadType,
                                    sdp::SdpRtpPayloadType* fecPayloadType);
    // The media has encoded video, "ulpfec" and "red".
    static bool ShouldAddTransitionLoggingRtpStreamSource(const Media& media, sdp::SdpRtpPayloadType* redPayloadType,
                                                          sdp::SdpRtpPayloadType* fecPayloadType);
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
