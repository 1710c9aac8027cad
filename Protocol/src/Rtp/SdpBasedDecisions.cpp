/*
 * Answers which RED and FEC stages a stream needs by comparing the payload types in up to three
 * media descriptions: the stream's own, the local one and the remote one. Each decision is a chain
 * of lookups that stops at the first one to fail, and hands back the payload type numbers the
 * stage will work with. Those outputs may be partly written when the answer is false, so callers
 * should read them only after true. No state is kept between calls.
 */
#include "Protocol/Rtp/SdpBasedDecisions.h"

#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

using pipeline::MediaProtocol;
using sdp::SdpAccessHelper;
using sdp::SdpRtpPayloadType;

// Turns the helper's optional into a bool and an output, so that lookups can be chained with &&.
// The output is left as it was when the protocol is absent.
bool TryGetPayloadType(const SdpBasedDecisions::Media& media, MediaProtocol protocol, SdpRtpPayloadType* payloadType) {
    const auto found = SdpAccessHelper::TryGetPayloadType(media, protocol);
    if (!found) {
        return false;
    }
    *payloadType = *found;
    return true;
}

}  // namespace

// Collects the numbers of whichever of the three video codecs the media lists. The set is cleared
// first, so it holds nothing from an earlier call, and one codec is enough for true.
bool SdpBasedDecisions::TryGetEncodedMediaTypes(const Media& media, PayloadTypes* payloadTypes) {
    payloadTypes->clear();
    for (const auto protocol : {MediaProtocol::kVp8, MediaProtocol::kVp9, MediaProtocol::kH264}) {
        if (const auto payloadType = SdpAccessHelper::TryGetPayloadType(media, protocol)) {
            payloadTypes->insert(*payloadType);
        }
    }
    return !payloadTypes->empty();
}

// True only when every media lists ULPFEC under one and the same number: 116 and 116 pass, 116 and
// 117 do not. An empty list is false. The output is overwritten by each media in turn, and on true
// it holds the common number.
bool SdpBasedDecisions::IsFecEnabledInAllSdps(std::initializer_list<Media> medias, SdpRtpPayloadType* fecPayloadType) {
    if (medias.size() == 0) {
        return false;
    }
    bool same = true;
    boost::optional<SdpRtpPayloadType> first;
    for (const auto& media : medias) {
        if (!TryGetPayloadType(media, MediaProtocol::kUlpfec, fecPayloadType)) {
            return false;
        }
        if (!first) {
            first = *fecPayloadType;
        } else if (*first != *fecPayloadType) {
            same = false;
        }
    }
    return same;
}

// Compares number by number for the protocols both sides list; one found on a single side is
// ignored. If VP8 is 96 in the first and 100 in the second, the mapping gains 96 to 100. Entries
// are added to what the caller's mapping already holds, and the result tells whether this call
// found a difference.
bool SdpBasedDecisions::TryGetPayloadTypeMappingIfDifferent(const Media& from, const Media& to,
                                                            PayloadTypeMapping* mapping) {
    const auto fromTypes = SdpAccessHelper::GetMediaProtocolToPayloadType(from);
    const auto toTypes = SdpAccessHelper::GetMediaProtocolToPayloadType(to);
    bool different = false;
    for (const auto& entry : fromTypes) {
        const auto found = toTypes.find(entry.first);
        if (found != toTypes.end() && found->second != entry.second) {
            mapping->emplace(static_cast<uint8_t>(entry.second), static_cast<uint8_t>(found->second));
            different = true;
        }
    }
    return different;
}

bool SdpBasedDecisions::ShouldAddDestinationRedRemovalFilter(const Media& localStreamMedia, const Media& localSdpMedia,
                                                             const Media& /*remoteSdpMedia*/,
                                                             SdpRtpPayloadType* streamRedPayloadType,
                                                             SdpRtpPayloadType* localRedPayloadType,
                                                             PayloadTypes* streamPayloadTypes,
                                                             PayloadTypes* localPayloadTypes) {
    PayloadTypeMapping mapping;
    if (!TryGetPayloadTypeMappingIfDifferent(localStreamMedia, localSdpMedia, &mapping)) {
        return false;
    }
    // The two sets receive the numbers that differ, old ones on the stream side and new ones on
    // the local side. They are filled before the RED lookups, so they can be non-empty even when
    // the answer is false.
    for (const auto& entry : mapping) {
        streamPayloadTypes->insert(entry.first);
        localPayloadTypes->insert(entry.second);
    }
    return TryGetPayloadType(localStreamMedia, MediaProtocol::kRed, streamRedPayloadType) &&
           TryGetPayloadType(localSdpMedia, MediaProtocol::kRed, localRedPayloadType);
}

// The stream carries both RED and ULPFEC, but the local and remote descriptions do not agree on
// FEC, so it has to come out. The RED and FEC numbers returned are the stream's, since those are
// what its packets bear.
bool SdpBasedDecisions::ShouldAddFecRemovalFilter(const Media& localStreamMedia, const Media& localSdpMedia,
                                                  const Media& remoteSdpMedia, PayloadTypes* encodedPayloadTypes,
                                                  SdpRtpPayloadType* redPayloadType,
                                                  SdpRtpPayloadType* fecPayloadType) {
    if (!TryGetEncodedMediaTypes(localSdpMedia, encodedPayloadTypes) ||
        !TryGetPayloadType(localStreamMedia, MediaProtocol::kUlpfec, fecPayloadType) ||
        !TryGetPayloadType(localStreamMedia, MediaProtocol::kRed, redPayloadType)) {
        return false;
    }
    // The agreement check writes to its output; a separate variable keeps the stream's FEC number
    // from being overwritten.
    SdpRtpPayloadType scratch = 0;
    return !IsFecEnabledInAllSdps({localSdpMedia, remoteSdpMedia}, &scratch);
}

// Applies when the stream already brings FEC and all three descriptions use the same number for
// it. It excludes the create-new case below, which requires a stream without ULPFEC.
bool SdpBasedDecisions::DoesFecEncoderUseUpdateExistingFecStrategy(const Media& localStreamMedia,
                                                                   const Media& localSdpMedia,
                                                                   const Media& remoteSdpMedia,
                                                                   SdpRtpPayloadType* redPayloadType,
                                                                   SdpRtpPayloadType* fecPayloadType) {
    PayloadTypes encoded;
    return TryGetEncodedMediaTypes(localSdpMedia, &encoded) &&
           TryGetPayloadType(localStreamMedia, MediaProtocol::kRed, redPayloadType) &&
           IsFecEnabledInAllSdps({localSdpMedia, remoteSdpMedia, localStreamMedia}, fecPayloadType);
}

bool SdpBasedDecisions::DoesFecEncoderUseCreateNewFecStrategy(const Media& localStreamMedia, const Media& localSdpMedia,
                                                              const Media& remoteSdpMedia,
                                                              PayloadTypes* encodedPayloadTypes,
                                                              SdpRtpPayloadType* redPayloadType,
                                                              SdpRtpPayloadType* fecPayloadType) {
    // New FEC is made only for a stream marked with the x-origin attribute that lists no ULPFEC of
    // its own. The RED number therefore comes from the local description, not from the stream.
    if (!localStreamMedia->ContainsAttributeLines(sdp::SdpAttributeValueType::kXOrigin) ||
        !TryGetEncodedMediaTypes(localSdpMedia, encodedPayloadTypes) ||
        !TryGetPayloadType(localSdpMedia, MediaProtocol::kRed, redPayloadType) ||
        SdpAccessHelper::TryGetPayloadType(localStreamMedia, MediaProtocol::kUlpfec)) {
        return false;
    }
    return IsFecEnabledInAllSdps({localSdpMedia, remoteSdpMedia}, fecPayloadType);
}

bool SdpBasedDecisions::ShouldAddRedConversionFilter(const Media& first, const Media& second,
                                                     PayloadTypes* encodedPayloadTypes,
                                                     SdpRtpPayloadType* redPayloadType) {
    if (!TryGetEncodedMediaTypes(first, encodedPayloadTypes) ||
        !TryGetPayloadType(first, MediaProtocol::kRed, redPayloadType)) {
        return false;
    }
    // The second lookup reuses the same output, so the first number must be saved before it to be
    // compared. Differing RED numbers give false.
    const SdpRtpPayloadType firstRed = *redPayloadType;
    return TryGetPayloadType(second, MediaProtocol::kRed, redPayloadType) && *redPayloadType == firstRed;
}

// The second media decides the codec and RED conditions and supplies the RED number; the first
// only has to agree on the FEC number.
bool SdpBasedDecisions::ShouldAddFecDecoder(const Media& first, const Media& second, SdpRtpPayloadType* redPayloadType,
                                            SdpRtpPayloadType* fecPayloadType) {
    PayloadTypes encoded;
    return TryGetEncodedMediaTypes(second, &encoded) && IsFecEnabledInAllSdps({second, first}, fecPayloadType) &&
           TryGetPayloadType(second, MediaProtocol::kRed, redPayloadType);
}

// Looks at one description alone: a video codec, ULPFEC and RED must all be listed.
bool SdpBasedDecisions::ShouldAddTransitionLoggingRtpStreamSource(const Media& media, SdpRtpPayloadType* redPayloadType,
                                                                  SdpRtpPayloadType* fecPayloadType) {
    PayloadTypes encoded;
    return TryGetEncodedMediaTypes(media, &encoded) &&
           TryGetPayloadType(media, MediaProtocol::kUlpfec, fecPayloadType) &&
           TryGetPayloadType(media, MediaProtocol::kRed, redPayloadType);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
