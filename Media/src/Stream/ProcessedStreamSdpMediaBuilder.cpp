#include "Media/Stream/ProcessedStreamSdpMediaBuilder.h"

#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpDefaultBuilderUtilities.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpMediaBuilder.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpMediaLineProtocolType.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Protocol/Sdp/SdpMidAttributeValue.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcAttributeValueType.h"

#include <set>
#include <sstream>

namespace tavrin {
namespace media {
namespace stream {
namespace {

using pipeline::MediaProtocol;
using protocol::sdp::SdpMediaValueType;

constexpr uint32_t kFecClockRate = 90000;

bool IsStrictlyInside(uint16_t value, uint16_t familyBase) {
    return value > familyBase && value < familyBase + 0xFF;
}

// The media kind of a format's family; none for redundancy, data and the family markers.
boost::optional<SdpMediaValueType> TryGetMediaValueType(MediaProtocol protocol) {
    const auto value = static_cast<uint16_t>(protocol);
    if (IsStrictlyInside(value, 0x200) || IsStrictlyInside(value, 0x500) || IsStrictlyInside(value, 0x800)) {
        return SdpMediaValueType::kVideo;
    }
    if (IsStrictlyInside(value, 0x400) || IsStrictlyInside(value, 0x900)) {
        return SdpMediaValueType::kAudio;
    }
    return boost::none;
}

const char* MidTextOf(SdpMediaValueType type) {
    switch (type) {
        case SdpMediaValueType::kAudio:
            return "audio";
        case SdpMediaValueType::kVideo:
            return "video";
        case SdpMediaValueType::kText:
            return "text";
        case SdpMediaValueType::kApplication:
            return "application";
        case SdpMediaValueType::kMessage:
            return "message";
        case SdpMediaValueType::kUnknown:
            return "unknown";
    }
    return "Unknown";
}

template <typename Range, typename Print>
std::string Joined(const Range& range, Print print) {
    std::ostringstream stream;
    const char* separator = "";
    for (const auto& element : range) {
        stream << separator;
        print(stream, element);
        separator = ", ";
    }
    return stream.str();
}

}  // namespace

ProcessedStreamSdpMediaBuilder::ProcessedStreamSdpMediaBuilder(
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& alphaNumericRandomStringGenerator,
    const std::shared_ptr<const protocol::sdp::SdpAttributeValueFactory>& sdpAttributeValueFactory,
    const std::shared_ptr<const protocol::sdp::SdpDefaultBuilderUtilities>& sdpDefaultBuilderUtilities,
    const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory>& sdpMediaBuilderFactory)
    : alphaNumericRandomStringGenerator_(alphaNumericRandomStringGenerator),
      sdpAttributeValueFactory_(sdpAttributeValueFactory),
      sdpDefaultBuilderUtilities_(sdpDefaultBuilderUtilities),
      sdpMediaBuilderFactory_(sdpMediaBuilderFactory) {}

protocol::sdp::SdpMediaBuilder& ProcessedStreamSdpMediaBuilder::GetOrCreateMediaBuilder() {
    if (!mediaBuilder_) {
        mediaBuilder_ = sdpMediaBuilderFactory_->CreateSdpMediaBuilder();
    }
    return *mediaBuilder_;
}

ProcessedStreamSdpMediaBuilder& ProcessedStreamSdpMediaBuilder::WithIndexInParentSdp(size_t index) {
    GetOrCreateMediaBuilder().WithIndexInParentSdp(index);
    return *this;
}

ProcessedStreamSdpMediaBuilder& ProcessedStreamSdpMediaBuilder::AddMediaSection(
    const std::vector<MediaProtocol>& outputProtocols, const ShouldAddFecPayloadTypes& shouldAddFecPayloadTypes) {
    using namespace protocol::sdp;
    auto& mediaBuilder = GetOrCreateMediaBuilder();

    std::set<SdpMediaValueType> kinds;
    for (const MediaProtocol protocol : outputProtocols) {
        if (const auto kind = TryGetMediaValueType(protocol)) {
            kinds.insert(*kind);
        }
    }
    TAVRIN_CHECK(kinds.size() == 1,
                 "Must have exactly one media type across the output protocols. Received output protocols ["
                     << Joined(outputProtocols,
                               [](std::ostream& stream, MediaProtocol protocol) { stream << ToCString(protocol); })
                     << "] with media types ["
                     << Joined(kinds, [](std::ostream& stream, SdpMediaValueType kind) { stream << kind; }) << "]");
    const SdpMediaValueType kind = *kinds.begin();
    // Throws before anything is added when the index was never given.
    const auto port = network::Port(static_cast<uint16_t>(mediaBuilder.GetIndexInParentSdp() + 1));

    std::vector<SdpRtpPayloadType> payloadTypes;
    std::vector<std::shared_ptr<SdpRtpMapAttributeValue>> rtpMaps;
    for (const MediaProtocol protocol : outputProtocols) {
        const auto payloadType = SdpDefaults::TryGetPayloadTypeStructForMediaProtocol(protocol);
        if (!payloadType) {
            TAVRIN_DEBUG_ASSERT(false, "Couldn't get payload type struct for media protocol ["
                                           << ToCString(protocol) << "]. Skipping media protocol.");
            continue;
        }
        payloadTypes.push_back(payloadType->payloadType);
        rtpMaps.push_back(std::make_shared<SdpRtpMapAttributeValue>(
            payloadType->payloadType, ToCString(protocol), protocol, payloadType->clockRate, payloadType->channels));
    }
    if (shouldAddFecPayloadTypes == ShouldAddFecPayloadTypes::kYes) {
        for (const auto& fec : {std::make_pair(SdpDefaults::kRedPayloadType, MediaProtocol::kRed),
                                std::make_pair(SdpDefaults::kUlpFecPayloadType, MediaProtocol::kUlpfec)}) {
            payloadTypes.push_back(fec.first);
            rtpMaps.push_back(std::make_shared<SdpRtpMapAttributeValue>(fec.first, ToCString(fec.second), fec.second,
                                                                        kFecClockRate, boost::none));
        }
    }

    mediaBuilder.WithMediaLineValue(sdpDefaultBuilderUtilities_->CreateMediaLineValue(
        kind, port, SdpMediaLineProtocolType::kRtpAvpf, payloadTypes));
    mediaBuilder.AddLineValue(sdpDefaultBuilderUtilities_->CreateSingleAttributeLineValueLine<SdpMidAttributeValue>(
        std::string(MidTextOf(kind))));
    for (auto& rtpMap : rtpMaps) {
        mediaBuilder.AddLineValue(
            sdpDefaultBuilderUtilities_->CreateAttributeValueLine(SdpAttributeValueType::kRtpMap, std::move(rtpMap)));
    }
    return *this;
}

ProcessedStreamSdpMediaBuilder& ProcessedStreamSdpMediaBuilder::AddOriginAttributes(
    const protocol::sdp::XSdpOriginationValueType& origination) {
    using protocol::sdp::SdpAttributeValueType;
    auto& mediaBuilder = GetOrCreateMediaBuilder();
    mediaBuilder.AddLineValue(
        sdpDefaultBuilderUtilities_->CreateUnknownAttributeValueLine(SdpAttributeValueType::kSendOnly));
    mediaBuilder.AddLineValue(
        sdpDefaultBuilderUtilities_->CreateUnknownAttributeValueLine(SdpAttributeValueType::kXOrigin));
    mediaBuilder.AddLineValue(sdpDefaultBuilderUtilities_->CreateXSdpOrigination(origination));
    return *this;
}

ProcessedStreamSdpMediaBuilder& ProcessedStreamSdpMediaBuilder::AddOutputSsrcSection(
    const protocol::sdp::SdpMediaSsrc& ssrc, const boost::optional<std::string>& label) {
    using namespace protocol::sdp;
    auto& mediaBuilder = GetOrCreateMediaBuilder();
    mediaBuilder.AddLineValue(sdpDefaultBuilderUtilities_->CreateCnameSsrcValueLine(
        ssrc, alphaNumericRandomStringGenerator_->Generate(kCnameLength)));
    if (label) {
        mediaBuilder.AddLineValue(sdpDefaultBuilderUtilities_->CreateAttributeValueLine(
            SdpAttributeValueType::kSsrc,
            std::make_shared<SdpSsrcAttributeValue>(ssrc, SdpSsrcAttributeValueType::kLabel, *label)));
    }
    return *this;
}

std::shared_ptr<protocol::sdp::SdpMedia> ProcessedStreamSdpMediaBuilder::BuildSdpMedia() {
    return GetOrCreateMediaBuilder().BuildSdpMedia();
}

}  // namespace stream
}  // namespace media
}  // namespace tavrin
