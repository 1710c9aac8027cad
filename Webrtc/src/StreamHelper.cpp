/*
 * Answers questions about a stream by reading its SDP description anew on each call. Two helpers
 * choose the media section: FirstSection accepts several and takes the first, SingleSection
 * insists on exactly one. Questions about codecs and clock rates then go through
 * VisitMappedPayloadTypes, which pairs the payload types of the media line with their rtpmap
 * lines, and the public methods differ mainly in what they collect from those pairs. Missing data
 * makes most methods fail, while the TryGetLabel, UpdateBitRateControls and GetSdpOriginationType
 * methods tolerate some of it.
 */
#include "Webrtc/StreamHelper.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"

#include <chrono>
#include <cstring>
#include <sstream>

namespace tavrin {
namespace webrtc {

namespace {

using protocol::sdp::SdpAccessHelper;
using protocol::sdp::SdpMedia;
using protocol::sdp::SdpRtpMapAttributeValue;
using protocol::sdp::SdpRtpPayloadType;

// One logger for all calls, created on first use; C++ makes that initialisation thread-safe.
logging::Logger& HelperLogger() {
    static logging::Logger logger("StreamHelper", boost::none, false);
    return logger;
}

std::shared_ptr<SdpMedia> FirstSection(const std::shared_ptr<IStream>& stream) {
    // The local pointer holds on to one description, so the check and the access below see the
    // same one even if the stream gets a new description meanwhile.
    const auto sdp = stream->GetSdp();
    TAVRIN_CHECK_AT_LEVEL(sdp && !sdp->GetSdpMedias().empty(), logging::LogLevel::Warn,
                          "Stream needs at least one media track");
    return sdp->GetSdpMedias().front();
}

// A description with two sections passes FirstSection but fails here. The level is a parameter
// because GetSdpOriginationType uses Error instead of Warn.
std::shared_ptr<SdpMedia> SingleSection(const std::shared_ptr<IStream>& stream,
                                        logging::LogLevel level = logging::LogLevel::Warn) {
    const auto sdp = stream->GetSdp();
    TAVRIN_CHECK_AT_LEVEL(sdp && sdp->GetSdpMedias().size() == 1, level, "Stream needs one media track");
    return sdp->GetSdpMedias().front();
}

// Returns a reference into the section, so the caller must keep the section alive while using it.
// The list is never empty on return.
const std::vector<SdpRtpPayloadType>& PayloadTypes(const std::shared_ptr<SdpMedia>& media) {
    const auto& payloadTypes = media->GetMediaLineValue()->GetFormats().GetList();
    TAVRIN_CHECK_AT_LEVEL(!payloadTypes.empty(), logging::LogLevel::Warn, "Must have at least one payload type");
    return payloadTypes;
}

// The first rtpmap line of every payload type of the section.
std::unordered_map<SdpRtpPayloadType, const SdpRtpMapAttributeValue*> RtpMaps(const std::shared_ptr<SdpMedia>& media) {
    std::unordered_map<SdpRtpPayloadType, const SdpRtpMapAttributeValue*> rtpMaps;
    if (const auto* lines = media->FindAttributeLines(protocol::sdp::SdpAttributeValueType::kRtpMap)) {
        for (const auto& line : *lines) {
            // A line whose value is of another type, or null, yields a null pointer here and is
            // passed over.
            const auto* rtpMap = dynamic_cast<const SdpRtpMapAttributeValue*>(line->GetAttributeValue().get());
            if (rtpMap != nullptr) {
                // emplace leaves an existing entry alone, which is what makes the first line win
                // when a payload type has two.
                rtpMaps.emplace(rtpMap->GetPayloadType(), rtpMap);
            }
        }
    }
    return rtpMaps;
}

// Visits each listed payload type, in media-line order, with its rtpmap line; one without is
// skipped with a warning.
template <typename Visitor>
void VisitMappedPayloadTypes(const std::shared_ptr<SdpMedia>& media, Visitor visitor) {
    // Collected up front, so each payload type costs one lookup instead of a search through all
    // lines.
    const auto rtpMaps = RtpMaps(media);
    for (const SdpRtpPayloadType payloadType : PayloadTypes(media)) {
        const auto found = rtpMaps.find(payloadType);
        if (found == rtpMaps.end()) {
            // Throttled because these methods may be called often for the same stream. For payload
            // types 96 and 97 with an rtpmap line for 97 only, 96 is logged and the visitor runs
            // once, for 97.
            TAVRIN_LOG_THROTTLED(&HelperLogger(), Warn, std::chrono::seconds(5))
                << "No matching rtpmap line found for SDP media and payload type [" << payloadType
                << "]: the payload type is skipped";
            continue;
        }
        visitor(payloadType, *found->second);
    }
}

// Gives the spelling that MediaTypeFromString looks up, so a name changed here must change in its
// table too.
const char* SdpMediaName(protocol::sdp::SdpMediaValueType type) {
    switch (type) {
        case protocol::sdp::SdpMediaValueType::kAudio:
            return "audio";
        case protocol::sdp::SdpMediaValueType::kVideo:
            return "video";
        case protocol::sdp::SdpMediaValueType::kText:
            return "text";
        case protocol::sdp::SdpMediaValueType::kApplication:
            return "application";
        case protocol::sdp::SdpMediaValueType::kMessage:
            return "message";
        case protocol::sdp::SdpMediaValueType::kUnknown:
            return "unknown";
    }
    // Reached only by a value outside the enumerators; without a default label the compiler can
    // warn when a new one is not handled.
    return "Unknown";
}

// Exact, case-sensitive conversion of a media type name.
pipeline::MediaType MediaTypeFromString(const char* text) {
    // Holds more names than SdpMediaName produces, but no entry for "unknown", so an unknown
    // section type ends in the failure below.
    static const std::pair<const char*, pipeline::MediaType> kNames[] = {
        {"audio", pipeline::MediaType::kAudio},     {"video", pipeline::MediaType::kVideo},
        {"text", pipeline::MediaType::kText},       {"application", pipeline::MediaType::kApplication},
        {"message", pipeline::MediaType::kMessage}, {"adMarker", pipeline::MediaType::kAdMarker},
        {"RTCP", pipeline::MediaType::kRtcp},       {"SRTCP", pipeline::MediaType::kSrtcp},
        {"RTP", pipeline::MediaType::kRtp},         {"SRTP", pipeline::MediaType::kSrtp},
        {"control", pipeline::MediaType::kControl}, {"undefined", pipeline::MediaType::kUndefined},
    };
    for (const auto& name : kNames) {
        if (std::strcmp(name.first, text) == 0) {
            return name.second;
        }
    }
    TAVRIN_FAIL("FromString called with input [" << text << "] that can't be converted for enum ["
                                                 << "tavrin::pipeline::MediaType"
                                                 << "]");
}

}  // namespace

// Fails when the first section has no SSRC, so a caller that cannot rule this out should expect an
// exception. Further sections are ignored.
protocol::sdp::SdpMediaSsrc StreamHelper::GetSsrc(const std::shared_ptr<IStream>& stream) {
    const auto media = FirstSection(stream);
    protocol::sdp::SdpMediaSsrc ssrc;
    TAVRIN_CHECK_AT_LEVEL(SdpAccessHelper::TryGetSsrc(media, &ssrc), logging::LogLevel::Warn,
                          "Unable to obtain SSRC from SDP");
    return ssrc;
}

std::vector<protocol::sdp::SdpMediaSsrc> StreamHelper::GetSsrcs(const std::shared_ptr<IStream>& stream) {
    return SdpAccessHelper::GetSsrcs(FirstSection(stream));
}

// Does not use FirstSection, since a missing description or section has to give false here and not
// a failure.
bool StreamHelper::TryGetLabel(const std::shared_ptr<IStream>& stream, std::string* label) {
    const auto sdp = stream->GetSdp();
    if (!sdp || sdp->GetSdpMedias().empty()) {
        return false;
    }
    return SdpAccessHelper::TryGetSsrcAttribute(sdp->GetSdpMedias().front(),
                                                protocol::sdp::SdpSsrcAttributeValueType::kLabel, label);
}

std::string StreamHelper::GetLabel(const std::shared_ptr<IStream>& stream) {
    std::string label;
    // One message covers all causes: no description, no section and no label look the same to the
    // caller.
    TAVRIN_CHECK_AT_LEVEL(TryGetLabel(stream, &label), logging::LogLevel::Warn, "Unable to obtain label from SDP");
    return label;
}

std::string StreamHelper::GetCname(const std::shared_ptr<IStream>& stream) {
    return SdpAccessHelper::GetCname(FirstSection(stream));
}

std::vector<SdpRtpPayloadType> StreamHelper::GetRtpPayloadTypes(const std::shared_ptr<IStream>& stream) {
    // The result is a copy, made before the section held by the temporary pointer can go away.
    return PayloadTypes(SingleSection(stream));
}

// Keeps media-line order and repeats. Since unmapped payload types are skipped, the result can be
// shorter than that of GetRtpPayloadTypes, and the two must not be matched by position.
std::vector<pipeline::MediaProtocol> StreamHelper::GetMediaProtocols(const std::shared_ptr<IStream>& stream) {
    std::vector<pipeline::MediaProtocol> protocols;
    VisitMappedPayloadTypes(SingleSection(stream), [&](SdpRtpPayloadType, const SdpRtpMapAttributeValue& rtpMap) {
        protocols.push_back(rtpMap.GetMediaProtocol());
    });
    return protocols;
}

std::unordered_map<SdpRtpPayloadType, pipeline::MediaProtocol> StreamHelper::GetPayloadTypeToMediaProtocolMapping(
    const std::shared_ptr<IStream>& stream) {
    // Fetched once and used twice below, so that the size and the entries come from the same
    // description.
    const auto media = SingleSection(stream);
    std::unordered_map<SdpRtpPayloadType, pipeline::MediaProtocol> mapping;
    // An upper bound, because payload types without an rtpmap line add no entry.
    mapping.reserve(PayloadTypes(media).size());
    VisitMappedPayloadTypes(media, [&](SdpRtpPayloadType payloadType, const SdpRtpMapAttributeValue& rtpMap) {
        mapping.emplace(payloadType, rtpMap.GetMediaProtocol());
    });
    return mapping;
}

std::unordered_map<SdpRtpPayloadType, uint32_t> StreamHelper::GetPayloadTypeToClockRateMapping(
    const std::shared_ptr<IStream>& stream) {
    std::unordered_map<SdpRtpPayloadType, uint32_t> mapping;
    // The temporary section lives until the visit is over, which keeps the rtpmap pointers valid
    // throughout.
    VisitMappedPayloadTypes(SingleSection(stream),
                            [&](SdpRtpPayloadType payloadType, const SdpRtpMapAttributeValue& rtpMap) {
                                mapping.emplace(payloadType, rtpMap.GetClockRate());
                            });
    return mapping;
}

pipeline::MediaType StreamHelper::GetMediaType(const std::shared_ptr<IStream>& stream) {
    const auto media = SingleSection(stream);
    // Converts between the two enums by name, not by value, so their numbering may differ. kVideo
    // becomes "video" and then pipeline::MediaType::kVideo.
    return MediaTypeFromString(SdpMediaName(media->GetMediaLineValue()->GetMediaType()));
}

uint32_t StreamHelper::GetFirstClockRate(const std::shared_ptr<IStream>& stream) {
    boost::optional<uint32_t> first;
    // The visitor cannot stop the walk, so it remembers the first rate and ignores the rest. If 96
    // has no rtpmap line and 97 has 90000, the result is 90000.
    VisitMappedPayloadTypes(SingleSection(stream), [&](SdpRtpPayloadType, const SdpRtpMapAttributeValue& rtpMap) {
        if (!first) {
            first = rtpMap.GetClockRate();
        }
    });
    // Guards the dereference below, which is undefined for an empty optional. It fails when none
    // of the listed payload types is mapped.
    TAVRIN_CHECK_AT_LEVEL(first, logging::LogLevel::Warn, "No payload type of the stream has an rtpmap line");
    return *first;
}

std::unordered_map<pipeline::MediaProtocol, uint32_t> StreamHelper::GetClockRates(
    const std::shared_ptr<IStream>& stream) {
    std::unordered_map<pipeline::MediaProtocol, uint32_t> clockRates;
    VisitMappedPayloadTypes(SingleSection(stream), [&](SdpRtpPayloadType, const SdpRtpMapAttributeValue& rtpMap) {
        // Keyed by protocol, so the first payload type in media-line order decides: a protocol
        // listed at 90000 and again at 48000 is returned with 90000.
        clockRates.emplace(rtpMap.GetMediaProtocol(), rtpMap.GetClockRate());
    });
    return clockRates;
}

// Requires all protocols of the stream to share one clock rate and returns it. Unlike
// GetFirstClockRate, it throws when they differ, for instance at 90000 and 48000.
uint32_t StreamHelper::GetClockRate(const std::shared_ptr<IStream>& stream) {
    const auto clockRates = GetClockRates(stream);
    TAVRIN_CHECK_AT_LEVEL(!clockRates.empty(), logging::LogLevel::Warn,
                          "No payload type of the stream has an rtpmap line");
    // The order of an unordered map is unspecified, so which entry serves as the reference is
    // arbitrary. That affects only the wording of the error, as a successful return means all
    // rates are equal.
    const uint32_t reference = clockRates.begin()->second;
    for (const auto& entry : clockRates) {
        if (entry.second != reference) {
            std::ostringstream message;
            message << "Multiple clock rates not supported. Media protocol [" << entry.first << "] has clock rate ["
                    << entry.second << "] which does not match first clock rate [" << reference << "]";
            throw system::TavrinException(
                message.str(),
                "static uint32_t tavrin::webrtc::StreamHelper::GetClockRate(const std::shared_ptr<IStream> &)",
                __LINE__);
        }
    }
    return reference;
}

// Overwrites only the maximum bit rate, and only if the section states one; otherwise the value
// already in controls stays. The pointer must be valid, as it is not checked.
void StreamHelper::UpdateBitRateControls(const std::shared_ptr<IStream>& stream,
                                         protocol::bitrate::BitRateControlsType* controls) {
    const auto bitRate = SdpAccessHelper::TryGetBitRate(SingleSection(stream));
    if (bitRate) {
        controls->MaximumBitRateInBps = *bitRate;
    }
}

// A section without an origination gives kUnknown, but a stream without exactly one section still
// fails.
protocol::sdp::XSdpOriginationValueType StreamHelper::GetSdpOriginationType(const std::shared_ptr<IStream>& stream) {
    const auto media = SingleSection(stream, logging::LogLevel::Error);
    auto origination = protocol::sdp::XSdpOriginationValueType::kUnknown;
    if (!SdpAccessHelper::TryGetSdpOrigination(media, &origination)) {
        return protocol::sdp::XSdpOriginationValueType::kUnknown;
    }
    return origination;
}

}  // namespace webrtc
}  // namespace tavrin
