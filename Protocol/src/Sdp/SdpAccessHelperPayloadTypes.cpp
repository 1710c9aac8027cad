#include "Protocol/Sdp/SdpAccessHelper.h"

#include "Common/System/InputDropCounter.h"
#include "Protocol/Sdp/SdpFormatParameterAttributeValue.h"
#include "Protocol/Sdp/SdpMediaFormatParameters.h"
#include "Sdp/SdpRtpMapFinder.h"

#include <boost/algorithm/string/trim.hpp>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

system::InputDropCounter missingPayloadTypeDrops("sdp-missing-payload-type");
system::InputDropCounter missingRtpMapDrops("sdp-missing-rtpmap");

using pipeline::MediaProtocol;

// The protocols whose format parameters the system reads: compressed video, opus and the
// uncompressed formats, range markers excluded.
bool HasReadableFormatParameters(MediaProtocol protocol) {
    const auto value = static_cast<uint16_t>(protocol);
    return (value >= static_cast<uint16_t>(MediaProtocol::kVp8) &&
            value <= static_cast<uint16_t>(MediaProtocol::kH264)) ||
           protocol == MediaProtocol::kOpus ||
           (value > static_cast<uint16_t>(MediaProtocol::kUncompressedVideoStart) &&
            value < static_cast<uint16_t>(MediaProtocol::kUncompressedVideoEnd)) ||
           (value > static_cast<uint16_t>(MediaProtocol::kUncompressedAudioStart) &&
            value < static_cast<uint16_t>(MediaProtocol::kUncompressedAudioEnd));
}

// "a=1;b = 2;;c" -> (a, 1), (b, 2), (c, ""): empty pieces dropped, names and values trimmed.
std::vector<std::pair<std::string, std::string>> SplitFormatParameters(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            const std::string piece = text.substr(start, end - start);
            const size_t equals = piece.find('=');
            std::string name = piece.substr(0, equals);
            std::string value = equals == std::string::npos ? std::string() : piece.substr(equals + 1);
            boost::algorithm::trim(name);
            boost::algorithm::trim(value);
            pairs.emplace_back(std::move(name), std::move(value));
        }
        start = end + 1;
    }
    return pairs;
}

const SdpRtpMapAttributeValue& GetRtpMap(const SdpMedia& media, SdpRtpPayloadType payloadType) {
    const SdpRtpMapAttributeValue* rtpMap = nullptr;
    const auto result = SdpRtpMapFinder::Find(media, payloadType, &rtpMap);
    TAVRIN_CHECK_AT_LEVEL(result != SdpRtpMapFinder::Result::kInvalidLine, logging::LogLevel::Warn,
                          "Invalid rtpmap value");
    TAVRIN_CHECK_AT_LEVEL(result == SdpRtpMapFinder::Result::kFound, logging::LogLevel::Warn,
                          "No matching rtpmap line found for SDP media and payload type [" << payloadType << "]");
    return *rtpMap;
}

}  // namespace

MediaProtocol SdpAccessHelper::GetProtocol(const std::shared_ptr<SdpMedia>& media,
                                           const SdpRtpPayloadType& payloadType) {
    return GetRtpMap(*media, payloadType).GetMediaProtocol();
}

uint32_t SdpAccessHelper::GetClockRate(const std::shared_ptr<SdpMedia>& media, const SdpRtpPayloadType& payloadType) {
    return GetRtpMap(*media, payloadType).GetClockRate();
}

std::unordered_map<MediaProtocol, uint32_t> SdpAccessHelper::GetClockRates(const std::shared_ptr<SdpMedia>& media) {
    const auto& payloadTypes = media->GetMediaLineValue()->GetFormats().GetList();
    TAVRIN_CHECK(!payloadTypes.empty(), "Must have at least one payload type");
    std::unordered_map<MediaProtocol, uint32_t> clockRates(payloadTypes.size());
    for (const SdpRtpPayloadType payloadType : payloadTypes) {
        const MediaProtocol protocol = GetProtocol(media, payloadType);
        const uint32_t clockRate = GetClockRate(media, payloadType);
        clockRates.emplace(protocol, clockRate);
    }
    return clockRates;
}

uint32_t SdpAccessHelper::GetFirstClockRate(const std::shared_ptr<SdpMedia>& media) {
    const auto& payloadTypes = media->GetMediaLineValue()->GetFormats().GetList();
    if (payloadTypes.empty()) {
        TAVRIN_DROP_INPUT(missingPayloadTypeDrops) << "Must have at least one payload type";
        // No first payload type to look up: a clock rate of 0 would only fail later, in a division.
        TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, "Must have at least one payload type");
    }
    return GetClockRate(media, payloadTypes.front());
}

boost::optional<SdpRtpPayloadType> SdpAccessHelper::TryGetPayloadType(const std::shared_ptr<SdpMedia>& media,
                                                                      const MediaProtocol& protocol) {
    if (const auto* lines = media->FindAttributeLines(SdpAttributeValueType::kRtpMap)) {
        for (const auto& line : *lines) {
            const auto* rtpMap = dynamic_cast<const SdpRtpMapAttributeValue*>(line->GetAttributeValue().get());
            if (rtpMap != nullptr && rtpMap->GetMediaProtocol() == protocol) {
                return rtpMap->GetPayloadType();
            }
        }
    }
    return boost::none;
}

std::unordered_map<SdpRtpPayloadType, MediaProtocol> SdpAccessHelper::GetPayloadTypeToMediaProtocol(
    const std::shared_ptr<SdpMedia>& media) {
    std::unordered_map<SdpRtpPayloadType, MediaProtocol> protocols;
    VisitAttributeValues<SdpRtpMapAttributeValue>(
        media, SdpAttributeValueType::kRtpMap, [&protocols](const std::shared_ptr<SdpRtpMapAttributeValue>& rtpMap) {
            if (rtpMap->GetMediaProtocol() != MediaProtocol::kUndefined) {
                protocols.emplace(rtpMap->GetPayloadType(), rtpMap->GetMediaProtocol());
            }
        });
    return protocols;
}

std::unordered_map<MediaProtocol, SdpRtpPayloadType> SdpAccessHelper::GetMediaProtocolToPayloadType(
    const std::shared_ptr<SdpMedia>& media) {
    std::unordered_map<MediaProtocol, SdpRtpPayloadType> payloadTypes;
    VisitAttributeValues<SdpRtpMapAttributeValue>(
        media, SdpAttributeValueType::kRtpMap, [&payloadTypes](const std::shared_ptr<SdpRtpMapAttributeValue>& rtpMap) {
            if (rtpMap->GetMediaProtocol() != MediaProtocol::kUndefined) {
                payloadTypes.emplace(rtpMap->GetMediaProtocol(), rtpMap->GetPayloadType());
            }
        });
    return payloadTypes;
}

std::vector<MediaProtocol> SdpAccessHelper::GetMediaProtocols(const std::shared_ptr<SdpMedia>& media) {
    const auto protocolsByPayloadType = GetPayloadTypeToMediaProtocol(media);
    std::vector<MediaProtocol> protocols;
    for (const SdpRtpPayloadType payloadType : media->GetMediaLineValue()->GetFormats().GetList()) {
        const auto found = protocolsByPayloadType.find(payloadType);
        if (found != protocolsByPayloadType.end()) {
            protocols.push_back(found->second);
        }
    }
    return protocols;
}

std::unordered_map<SdpRtpPayloadType, std::pair<SdpMediaValueType, std::shared_ptr<SdpRtpMapAttributeValue>>>
SdpAccessHelper::GetPayloadTypeToMediaType(const std::shared_ptr<SdpMedia>& media) {
    const auto* lines = media->FindAttributeLines(SdpAttributeValueType::kRtpMap);
    if (lines == nullptr) {
        TAVRIN_DROP_INPUT(missingRtpMapDrops) << "Unable to get any RtpMap values from SdpMedia [" << *media << "]";
    }
    const auto& mediaLine = *media->GetMediaLineValue();
    std::unordered_map<SdpRtpPayloadType, std::pair<SdpMediaValueType, std::shared_ptr<SdpRtpMapAttributeValue>>>
        mediaTypes;
    for (const SdpRtpPayloadType payloadType : mediaLine.GetFormats().GetList()) {
        if (mediaTypes.count(payloadType) != 0) {
            continue;
        }
        std::shared_ptr<SdpRtpMapAttributeValue> last;
        if (lines != nullptr) {
            for (const auto& line : *lines) {
                auto rtpMap = std::dynamic_pointer_cast<SdpRtpMapAttributeValue>(line->GetAttributeValue());
                if (rtpMap && rtpMap->GetPayloadType() == payloadType) {
                    last = std::move(rtpMap);
                }
            }
        }
        mediaTypes.emplace(payloadType, std::make_pair(mediaLine.GetMediaType(), std::move(last)));
    }
    return mediaTypes;
}

std::vector<std::shared_ptr<ISdpMediaFormatParameters>> SdpAccessHelper::GetMediaFormatParameters(
    const std::shared_ptr<SdpMedia>& media, const SdpRtpPayloadType& payloadType) {
    const MediaProtocol protocol = GetProtocol(media, payloadType);
    const auto* lines = media->FindAttributeLines(SdpAttributeValueType::kFmtp);
    if (lines == nullptr) {
        return {};
    }
    const SdpFormatParameterAttributeValue* fmtp = nullptr;
    for (const auto& line : *lines) {
        const auto* value = dynamic_cast<const SdpFormatParameterAttributeValue*>(line->GetAttributeValue().get());
        if (value != nullptr && value->GetPayloadType() == payloadType) {
            fmtp = value;
            break;
        }
    }
    if (fmtp == nullptr || !HasReadableFormatParameters(protocol)) {
        return {};
    }
    const auto pairs = SplitFormatParameters(fmtp->GetFormatSpecificParameters());
    if (pairs.empty()) {
        return {};
    }
    auto parameters = std::make_shared<SdpMediaFormatParameters>(pairs);
    if (parameters->GetParameters().empty()) {
        return {};
    }
    return {std::move(parameters)};
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
