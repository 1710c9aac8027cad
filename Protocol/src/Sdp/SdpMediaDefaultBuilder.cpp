#include "Protocol/Sdp/SdpMediaDefaultBuilder.h"

#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpFormatParameterAttributeValue.h"
#include "Protocol/Sdp/SdpMidAttributeValue.h"
#include "Protocol/Sdp/SdpMsidAttributeValue.h"
#include "Protocol/Sdp/SdpRtcpFeedbackAttributeValue.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"
#include "Protocol/Sdp/SdpSetupAttributeValue.h"

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

using pipeline::MediaProtocol;

constexpr uint32_t kFirstHostCandidatePriority = 0x7EFB00FF;
constexpr uint32_t kCryptoTag = 1;
constexpr const char* kCryptoKeyMethod = "inline";
constexpr const char* kNetworkType = "IN";
constexpr const char* kCandidateFoundation = "0";
constexpr const char* kCandidateExtensionName = "generation";
constexpr const char* kCandidateExtensionValue = "0";
constexpr const char* kSsrcGroupSemantics = "FID";

// How a line of the input section is carried into the generated one.
enum class Carry { kAsIs, kRtpMap, kRtcpFeedback, kFmtp, kSetup, kDrop };

Carry CarryOf(SdpAttributeValueType type) {
    const auto number = static_cast<unsigned>(type);
    switch (type) {
        case SdpAttributeValueType::kGroup:
        case SdpAttributeValueType::kRtcpMux:
        case SdpAttributeValueType::kMid:
        case SdpAttributeValueType::kMaxPtime:
        case SdpAttributeValueType::kTool:
        case SdpAttributeValueType::kIceOptions:
        case SdpAttributeValueType::kRtcp:
        case SdpAttributeValueType::kRtcpRsize:
        case SdpAttributeValueType::kUnknownAttribute:
            return Carry::kAsIs;
        case SdpAttributeValueType::kRtpMap:
            return Carry::kRtpMap;
        case SdpAttributeValueType::kRtcpFeedback:
            return Carry::kRtcpFeedback;
        case SdpAttributeValueType::kFmtp:
            return Carry::kFmtp;
        case SdpAttributeValueType::kSetup:
            return Carry::kSetup;
        case SdpAttributeValueType::kXOriginTool:
        case SdpAttributeValueType::kXSdpOrigination:
            return Carry::kDrop;
        default:
            // Every other x- attribute travels on.
            return number >= 101 && number <= 127 ? Carry::kAsIs : Carry::kDrop;
    }
}

}  // namespace

SdpMediaDefaultBuilder::SdpMediaDefaultBuilder(std::shared_ptr<const SdpDefaultBuilderUtilities> utilities,
                                               std::shared_ptr<const SdpMediaBuilderFactory> mediaBuilderFactory)
    : utilities_(std::move(utilities)), mediaBuilderFactory_(std::move(mediaBuilderFactory)) {}

SdpMediaDefaultBuilder& SdpMediaDefaultBuilder::AddIpAddress(const std::shared_ptr<network::IpAddress>& address) {
    ipAddresses_.push_back(address);
    return *this;
}

SdpMediaDefaultBuilder& SdpMediaDefaultBuilder::AddMediaProtocol(const MediaProtocol& protocol) {
    if (mediaProtocolSet_.insert(protocol).second) {
        mediaProtocols_.push_back(protocol);
    }
    return *this;
}

SdpMediaDefaultBuilder& SdpMediaDefaultBuilder::AddSsrc(const SdpMediaSsrc& ssrc,
                                                        const boost::optional<std::string>& trackId) {
    ssrcs_.emplace_back(ssrc, trackId);
    return *this;
}

SdpMediaDefaultBuilder& SdpMediaDefaultBuilder::AddHeaderExtension(const HeaderExtensionElementDataType& type) {
    headerExtensions_.push_back(type);
    return *this;
}

SdpMediaDefaultBuilder& SdpMediaDefaultBuilder::AddXOriginTool(const std::string& name, const std::string& version) {
    originTools_.push_back(OriginTool{name, version});
    return *this;
}

SdpMediaDefaultBuilder& SdpMediaDefaultBuilder::AddLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    additionalLineValues_.push_back(line);
    return *this;
}

const std::string& SdpMediaDefaultBuilder::GetMid() const {
    TAVRIN_CHECK(mid_.has_value(), "Mid must be set");
    return *mid_;
}

void SdpMediaDefaultBuilder::GetProtocolToPayloadTypes(
    const std::shared_ptr<SdpMedia>& media, std::vector<MediaProtocol>* protocols,
    std::unordered_map<MediaProtocol, std::vector<PayloadTypeStruct>>* protocolToPayloadTypes) const {
    std::unordered_map<SdpRtpPayloadType, MediaProtocol> payloadTypeToProtocol;
    SdpAccessHelper::VisitAttributeValues<SdpRtpMapAttributeValue>(
        media, SdpAttributeValueType::kRtpMap, [&](const std::shared_ptr<SdpRtpMapAttributeValue>& rtpMap) {
            if (rtpMap->GetMediaProtocol() == MediaProtocol::kUndefined) {
                return;
            }
            (*protocolToPayloadTypes)[rtpMap->GetMediaProtocol()].push_back(
                PayloadTypeStruct{rtpMap->GetPayloadType(), rtpMap->GetClockRate(), rtpMap->GetEncodingParameters()});
            payloadTypeToProtocol.emplace(rtpMap->GetPayloadType(), rtpMap->GetMediaProtocol());
        });
    std::unordered_set<MediaProtocol> seen;
    for (const SdpRtpPayloadType payloadType : media->GetMediaLineValue()->GetFormats().GetList()) {
        const auto found = payloadTypeToProtocol.find(payloadType);
        if (found != payloadTypeToProtocol.end() && seen.insert(found->second).second) {
            protocols->push_back(found->second);
        }
    }
    TAVRIN_DEBUG_ASSERT(protocols->size() == protocolToPayloadTypes->size(),
                        "Number of supported media protocols [" << protocols->size()
                                                                << "] must match the number of supported protocol "
                                                                   "to payload type mappings ["
                                                                << protocolToPayloadTypes->size() << "]");
}

std::shared_ptr<SdpMediaBuilder> SdpMediaDefaultBuilder::BuildSdpMediaBuilder() {
    TAVRIN_CHECK(indexInParentSdp_.has_value(), "IndexInParentSdp must be set");
    TAVRIN_CHECK(inputSdpMedia_.has_value(), "InputSdpMedia must be set");
    TAVRIN_CHECK(sendRecvValue_.has_value(), "SendRecvValue must be set");
    TAVRIN_CHECK(sdpOrigination_.has_value(), "SdpOrigination must be set");
    if (!mediaBuilder_) {
        mediaBuilder_ = mediaBuilderFactory_->CreateSdpMediaBuilder();
    }
    SdpMediaBuilder& builder = *mediaBuilder_;
    builder.WithIndexInParentSdp(*indexInParentSdp_);
    const auto& input = *inputSdpMedia_;

    std::vector<MediaProtocol> mediaLineProtocols;
    std::unordered_map<MediaProtocol, std::vector<PayloadTypeStruct>> protocolToPayloadTypes;
    GetProtocolToPayloadTypes(input, &mediaLineProtocols, &protocolToPayloadTypes);

    std::vector<SdpRtpPayloadType> selected;
    std::unordered_set<SdpRtpPayloadType> selectedSet;
    for (const MediaProtocol protocol : mediaProtocols_) {
        const auto found = protocolToPayloadTypes.find(protocol);
        if (found == protocolToPayloadTypes.end()) {
            continue;
        }
        for (const PayloadTypeStruct& payload : found->second) {
            selected.push_back(payload.payloadType);
            if (!selectedSet.insert(payload.payloadType).second) {
                TAVRIN_DEBUG_ASSERT(false, "SdpMediaDefaultBuilder is adding the same payload type ["
                                               << payload.payloadType << "] more than once");
            }
        }
    }

    const auto& inputLine = *input->GetMediaLineValue();
    builder.WithMediaLineValue(utilities_->CreateMediaLineValue(
        inputLine.GetMediaType(), network::Port(static_cast<uint16_t>(*indexInParentSdp_ + 1)),
        mediaLineProtocol_ ? *mediaLineProtocol_ : inputLine.GetProtocol().GetValue(), selected));
    for (const OriginTool& tool : originTools_) {
        builder.AddLineValue(utilities_->CreateXOriginToolValueLine(tool.Name, tool.Version));
    }
    builder.AddLineValue(utilities_->CreateXSdpOrigination(*sdpOrigination_));
    if (reliableTransport_) {
        builder.AddLineValue(utilities_->CreateXReliableTransport(*reliableTransport_));
    }
    TAVRIN_CHECK(cryptoKeyAndSalt_.has_value() == srtpProfile_.has_value(),
                 "Both crypto should be set [" << (cryptoKeyAndSalt_ ? 1 : 0) << "] and profile type should be set ["
                                               << (srtpProfile_ ? 1 : 0) << "]");
    if (cryptoKeyAndSalt_) {
        builder.AddLineValue(utilities_->CreateCryptoValueLine(kCryptoKeyMethod, *cryptoKeyAndSalt_, boost::none,
                                                               boost::none, boost::none, kCryptoTag, *srtpProfile_,
                                                               boost::none));
    }
    AddAddresses(builder);
    if (iceUfrag_) {
        builder.AddLineValue(utilities_->CreateUsernameValueLine(*iceUfrag_));
    }
    if (icePwd_) {
        builder.AddLineValue(utilities_->CreatePasswordValueLine(*icePwd_));
    }
    if (mid_) {
        builder.AddLineValue(utilities_->CreateSingleAttributeLineValueLine<SdpMidAttributeValue>(*mid_));
    }
    builder.AddLineValue(utilities_->CreateUnknownAttributeValueLine(*sendRecvValue_));
    AddInputLines(builder, selectedSet);
    AddSsrcLines(builder);
    for (const HeaderExtensionElementDataType extension : headerExtensions_) {
        builder.AddLineValue(utilities_->CreateExtMapValueLines(extension));
    }
    for (const auto& line : additionalLineValues_) {
        builder.AddLineValue(line);
    }
    return mediaBuilder_;
}

void SdpMediaDefaultBuilder::AddAddresses(SdpMediaBuilder& builder) const {
    if (ipAddresses_.empty()) {
        return;
    }
    builder.AddLineValue(
        utilities_->CreateConnectionValueLine(kNetworkType, ipAddresses_.front(), boost::none, boost::none));
    uint32_t priority = kFirstHostCandidatePriority + static_cast<uint32_t>(*indexInParentSdp_);
    const bool rtcpMux = (*inputSdpMedia_)->ContainsAttributeLines(SdpAttributeValueType::kRtcpMux);
    for (const auto& address : ipAddresses_) {
        TAVRIN_CHECK(udpPort_.has_value(), "UDP Port must be set");
        const auto candidate = [&](SdpCandidateAttributeComponentIdType component, uint32_t candidatePriority) {
            builder.AddLineValue(utilities_->CreateCandidateValueLine(
                kCandidateExtensionName, kCandidateExtensionValue, kCandidateFoundation, component,
                network::ProtocolType::kUdp, candidatePriority, address, *udpPort_,
                SdpCandidateAttributeCandidateType::kHost, boost::none, boost::none));
        };
        candidate(SdpCandidateAttributeComponentIdType::kRtp, priority);
        if (!rtcpMux) {
            candidate(SdpCandidateAttributeComponentIdType::kRtcp, priority + 1);
            priority += 2;
        } else {
            priority += 1;
        }
    }
}

void SdpMediaDefaultBuilder::AddInputLines(SdpMediaBuilder& builder,
                                           const std::unordered_set<SdpRtpPayloadType>& selected) const {
    SdpAccessHelper::VisitValues<SdpAttributeLineValue>(
        *inputSdpMedia_, SdpLineValueType::kAttribute, [&](const std::shared_ptr<SdpAttributeLineValue>& line) {
            const auto& value = line->GetAttributeValue();
            switch (CarryOf(line->GetAttributeType())) {
                case Carry::kAsIs:
                    builder.AddLineValue(line);
                    break;
                case Carry::kRtpMap: {
                    const auto* rtpMap = dynamic_cast<const SdpRtpMapAttributeValue*>(value.get());
                    if (rtpMap != nullptr && rtpMap->GetMediaProtocol() != MediaProtocol::kUndefined &&
                        selected.count(rtpMap->GetPayloadType()) != 0) {
                        builder.AddLineValue(line);
                    }
                    break;
                }
                case Carry::kRtcpFeedback: {
                    const auto* feedback = dynamic_cast<const SdpRtcpFeedbackAttributeValue*>(value.get());
                    TAVRIN_CHECK(feedback != nullptr,
                                 "Unable to convert attribute line to SdpRtcpFeedbackAttributeValue [" << *line << "]");
                    const auto& number = feedback->GetContent().PayloadTypeNumber;
                    if (!number || selected.count(*number) != 0) {
                        builder.AddLineValue(line);
                    }
                    break;
                }
                case Carry::kFmtp: {
                    const auto* fmtp = dynamic_cast<const SdpFormatParameterAttributeValue*>(value.get());
                    TAVRIN_CHECK(
                        fmtp != nullptr,
                        "Unable to convert attribute line to SdpFormatParameterAttributeValue [" << *line << "]");
                    if (selected.count(fmtp->GetPayloadType()) != 0) {
                        builder.AddLineValue(line);
                    }
                    break;
                }
                case Carry::kSetup:
                    builder.AddLineValue(
                        setupRole_ ? utilities_->CreateSingleAttributeLineValueLine<SdpSetupAttributeValue>(*setupRole_)
                                   : line);
                    break;
                case Carry::kDrop:
                    break;
            }
        });
}

void SdpMediaDefaultBuilder::AddSsrcLines(SdpMediaBuilder& builder) const {
    const bool receiveOnly = *sendRecvValue_ == SdpAttributeValueType::kRecvOnly;
    if (ssrcs_.size() >= 2) {
        std::vector<SdpMediaSsrc> group;
        for (const auto& entry : ssrcs_) {
            group.push_back(entry.first);
        }
        builder.AddLineValue(utilities_->CreateSsrcGroupAttributeValueLine(kSsrcGroupSemantics, std::move(group)));
    }
    // The first entry fixes the track identifier of every entry.
    boost::optional<std::string> trackId;
    for (const auto& entry : ssrcs_) {
        if (!trackId) {
            const std::string random = utilities_->GetUuidGenerator()->GenerateRandomNumberAsString();
            trackId = entry.second ? *entry.second : random;
            if (receiveOnly) {
                AddMsid(builder);
            } else {
                builder.AddLineValue(utilities_->CreateMsidValueLine(mediaStreamId_.value_or(std::string()), *trackId));
            }
        }
        const std::string cname = cname_.value_or(std::string());
        if (receiveOnly) {
            builder.AddLineValue(utilities_->CreateCnameSsrcValueLine(entry.first, cname));
        } else {
            for (const auto& line : utilities_->CreateSsrcValueLines(
                     entry.first, cname, mediaStreamId_.value_or(std::string()), *trackId)) {
                builder.AddLineValue(line);
            }
        }
    }
}

void SdpMediaDefaultBuilder::AddMsid(SdpMediaBuilder& builder) const {
    SdpAccessHelper::VisitAttributeValues<SdpMsidAttributeValue>(
        *inputSdpMedia_, SdpAttributeValueType::kMsid, [&](const std::shared_ptr<SdpMsidAttributeValue>& msid) {
            const auto& content = msid->GetContent();
            builder.AddLineValue(
                utilities_->CreateMsidValueLine(content.Msid, content.MsidAppData.value_or(std::string())));
        });
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
