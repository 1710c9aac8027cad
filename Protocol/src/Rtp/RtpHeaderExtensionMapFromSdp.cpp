/*
 * Builds the header-extension id map of a media description by laying its ids over a copy of the
 * defaults. A listed kind with no id, or with one out of range, keeps its default binding.
 */
#include "Rtp/RtpHeaderExtensionMapFromSdp.h"

#include "Protocol/Sdp/SdpAccessHelper.h"

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

using sdp::HeaderExtensionElementDataType;

constexpr HeaderExtensionElementDataType kNamedKinds[] = {
    HeaderExtensionElementDataType::kAudioLevel,       HeaderExtensionElementDataType::kTransmissionTimeOffset,
    HeaderExtensionElementDataType::kAbsoluteSendTime, HeaderExtensionElementDataType::kVideoOrientation,
    HeaderExtensionElementDataType::kPlayoutDelay,     HeaderExtensionElementDataType::kOriSeq,
    HeaderExtensionElementDataType::kExtMarker,
};

}  // namespace

std::shared_ptr<const parsing::RtpHeaderExtensionMap> RtpHeaderExtensionMapFromSdp::Create(
    const std::shared_ptr<sdp::SdpMedia>& media) {
    // Copied so that Bind changes a map owned by this call and not the default one.
    auto map = std::make_shared<parsing::RtpHeaderExtensionMap>(*parsing::RtpHeaderExtensionMap::CreateDefault());
    for (const auto kind : kNamedKinds) {
        const auto id = sdp::SdpAccessHelper::TryGetRtpHeaderExtensionType(media, kind);
        // One-byte and two-byte element ids (RFC 8285 section 4); 0 and larger values name none.
        if (id && *id >= 1 && *id <= 255) {
            // The range check must come before this cast: 257 would otherwise wrap to 1 and bind
            // the wrong id.
            map->Bind(static_cast<uint8_t>(*id), kind);
        }
    }
    return map;
}

// Tests only that an id is found; unlike Create, it does not check the id's range.
bool RtpHeaderExtensionMapFromSdp::IsNegotiated(const std::shared_ptr<sdp::SdpMedia>& media,
                                                sdp::HeaderExtensionElementDataType kind) {
    return static_cast<bool>(sdp::SdpAccessHelper::TryGetRtpHeaderExtensionType(media, kind));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
