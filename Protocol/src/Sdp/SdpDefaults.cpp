#include "Protocol/Sdp/SdpDefaults.h"

#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"
#include "Protocol/Sdp/SdpSetupAttributeValue.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

using pipeline::MediaProtocol;

constexpr SdpRtpPayloadType kI420PayloadType = 105;
constexpr SdpRtpPayloadType kNv12PayloadType = 106;
constexpr SdpRtpPayloadType kMp4aLatmPayloadType = 96;
constexpr uint32_t kVideoClockRate = 90000;
constexpr uint32_t kOpusClockRate = 48000;
constexpr uint32_t kOpusChannels = 2;
constexpr uint32_t kPcmuClockRate = 8000;
constexpr uint16_t kDefaultSectionPortOffset = 1;
constexpr const char* kH264FormatParameters = "profile-level-id=42c02a;packetization-mode=1;level-asymmetry-allowed=1";
constexpr const char* kOpusFormatParameters = "minptime=10";
constexpr const char* kMaxPacketTime = "60";

const SdpDefaults::PayloadTypeTable kDataPayloadTypes = {
    {MediaProtocol::kTavrinData, {SdpDefaults::kTavrinDataPayloadType, kVideoClockRate, boost::none}},
};

const std::vector<MediaProtocol> kDefaultAudioProtocols = {MediaProtocol::kOpus, MediaProtocol::kPcmu};
const std::vector<MediaProtocol> kDefaultVideoProtocols = {MediaProtocol::kVp8, MediaProtocol::kH264,
                                                           MediaProtocol::kRed, MediaProtocol::kUlpfec};
const std::vector<MediaProtocol> kDefaultApplicationProtocols = {MediaProtocol::kTavrinData};

const SdpRtcpFeedbackType kVideoFeedbackTypes[] = {SdpRtcpFeedbackType::kNack, SdpRtcpFeedbackType::kCcmFir,
                                                   SdpRtcpFeedbackType::kGoogRemb, SdpRtcpFeedbackType::kTavrinTmmbn,
                                                   SdpRtcpFeedbackType::kNackPli};

bool Holds(const std::vector<MediaProtocol>& protocols, MediaProtocol protocol) {
    return std::find(protocols.begin(), protocols.end(), protocol) != protocols.end();
}

}  // namespace

const SdpDefaults::PayloadTypeTable SdpDefaults::kVideoPayloadTypes = {
    {MediaProtocol::kVp8, {kVP8PayloadType, kVideoClockRate, boost::none}},
    {MediaProtocol::kH264, {kH264PayloadType, kVideoClockRate, boost::none}},
    {MediaProtocol::kRed, {kRedPayloadType, kVideoClockRate, boost::none}},
    {MediaProtocol::kUlpfec, {kUlpFecPayloadType, kVideoClockRate, boost::none}},
    {MediaProtocol::kI420, {kI420PayloadType, kVideoClockRate, boost::none}},
    {MediaProtocol::kNv12, {kNv12PayloadType, kVideoClockRate, boost::none}},
};

const SdpDefaults::PayloadTypeTable SdpDefaults::kAudioPayloadTypes = {
    {MediaProtocol::kOpus, {kOpusPayloadType, kOpusClockRate, kOpusChannels}},
    {MediaProtocol::kPcmu, {kPulseCodeModulationUPayloadType, kPcmuClockRate, boost::none}},
    {MediaProtocol::kPcm, {kPulseCodeModulationUPayloadType, kPcmuClockRate, boost::none}},
};

const SdpDefaults::PayloadTypeTable SdpDefaults::kAudioInternalPayloadTypes = {
    {MediaProtocol::kMp4aLatm, {kMp4aLatmPayloadType, kOpusClockRate, boost::none}},
};

const std::unordered_map<SdpMediaValueType, std::vector<MediaProtocol>> SdpDefaults::kDefaultProtocols = {
    {SdpMediaValueType::kAudio, kDefaultAudioProtocols},
    {SdpMediaValueType::kVideo, kDefaultVideoProtocols},
    {SdpMediaValueType::kApplication, kDefaultApplicationProtocols},
};

const std::unordered_set<MediaProtocol> SdpDefaults::kSupportedMediaProtocols = {
    MediaProtocol::kOpus, MediaProtocol::kPcmu,   MediaProtocol::kVp8,        MediaProtocol::kH264,
    MediaProtocol::kRed,  MediaProtocol::kUlpfec, MediaProtocol::kTavrinData,
};

SdpDefaults::SdpDefaults(std::shared_ptr<const SdpAttributeValueFactory> attributeValueFactory,
                         std::shared_ptr<const SdpDefaultBuilderUtilities> utilities,
                         std::shared_ptr<disposable::DisposableFactory> disposableFactory)
    : attributeValueFactory_(std::move(attributeValueFactory)),
      utilities_(std::move(utilities)),
      disposableFactory_(std::move(disposableFactory)) {}

boost::optional<PayloadTypeStruct> SdpDefaults::TryGetPayloadTypeStructForMediaProtocol(const MediaProtocol& protocol) {
    for (const PayloadTypeTable* table :
         {&kVideoPayloadTypes, &kAudioPayloadTypes, &kAudioInternalPayloadTypes, &kDataPayloadTypes}) {
        const auto found = table->find(protocol);
        if (found != table->end()) {
            return found->second;
        }
    }
    return boost::none;
}

std::shared_ptr<SdpMediaBuilder> SdpDefaults::CreateDefaultSdpMedia(const SdpMediaValueType& type) const {
    switch (type) {
        case SdpMediaValueType::kAudio:
            return CreateDefaultSdpMedia(type, kDefaultAudioProtocols, kAudioPayloadTypes);
        case SdpMediaValueType::kVideo:
            return CreateDefaultSdpMedia(type, kDefaultVideoProtocols, kVideoPayloadTypes);
        case SdpMediaValueType::kApplication:
            return CreateDefaultSdpMedia(type, kDefaultApplicationProtocols, kDataPayloadTypes);
        default:
            return CreateDefaultSdpMedia(type, {}, {});
    }
}

std::shared_ptr<SdpMediaBuilder> SdpDefaults::CreateDefaultSdpMedia(
    const SdpMediaValueType& type, const std::vector<MediaProtocol>& protocols,
    const PayloadTypeTable& mediaProtocolToPayloadTypes) const {
    auto builder = std::make_shared<SdpMediaBuilder>(disposableFactory_);
    builder->WithIndexInParentSdp(0);

    std::vector<SdpRtpPayloadType> payloadTypes;
    std::vector<std::shared_ptr<SdpRtpMapAttributeValue>> rtpMaps;
    for (const MediaProtocol protocol : protocols) {
        if (kSupportedMediaProtocols.count(protocol) == 0) {
            continue;
        }
        const auto found = mediaProtocolToPayloadTypes.find(protocol);
        TAVRIN_CHECK(found != mediaProtocolToPayloadTypes.end(),
                     "mediaProtocolToPayloadTypes must contain an entry for payload type [" << protocol << "]");
        const PayloadTypeStruct& payload = found->second;
        payloadTypes.push_back(payload.payloadType);
        rtpMaps.push_back(std::make_shared<SdpRtpMapAttributeValue>(payload.payloadType, pipeline::ToCString(protocol),
                                                                    protocol, payload.clockRate, payload.channels));
    }

    const network::Port port(static_cast<uint16_t>(builder->GetIndexInParentSdp() + kDefaultSectionPortOffset));
    builder->WithMediaLineValue(
        utilities_->CreateMediaLineValue(type, port, SdpMediaLineProtocolType::kRtpAvpf, payloadTypes));
    for (const auto& rtpMap : rtpMaps) {
        builder->AddLineValue(utilities_->CreateAttributeValueLine(SdpAttributeValueType::kRtpMap, rtpMap));
    }
    if (Holds(protocols, MediaProtocol::kH264)) {
        builder->AddLineValue(utilities_->CreateFmtpValueLine(kH264PayloadType, kH264FormatParameters));
    }
    builder->AddLineValue(utilities_->CreateXSdpOrigination(XSdpOriginationValueType::kDefault))
        .AddLineValue(utilities_->CreateUnknownAttributeValueLine(SdpAttributeValueType::kRtcpMux))
        .AddLineValue(utilities_->CreateSingleAttributeLineValueLine<SdpSetupAttributeValue>(
            SdpSetupAttributeRoleType::kActpass));

    if (type == SdpMediaValueType::kAudio) {
        builder->AddLineValue(utilities_->CreateFmtpValueLine(kOpusPayloadType, kOpusFormatParameters))
            .AddLineValue(
                utilities_->CreateUnknownAttributeValueLine(SdpAttributeValueType::kMaxPtime, kMaxPacketTime));
        for (const auto extension :
             {HeaderExtensionElementDataType::kAudioLevel, HeaderExtensionElementDataType::kAbsoluteSendTime,
              HeaderExtensionElementDataType::kPlayoutDelay, HeaderExtensionElementDataType::kExtMarker}) {
            builder->AddLineValue(utilities_->CreateExtMapValueLines(extension));
        }
    } else if (type == SdpMediaValueType::kVideo) {
        for (const auto extension :
             {HeaderExtensionElementDataType::kTransmissionTimeOffset,
              HeaderExtensionElementDataType::kAbsoluteSendTime, HeaderExtensionElementDataType::kPlayoutDelay,
              HeaderExtensionElementDataType::kExtMarker}) {
            builder->AddLineValue(utilities_->CreateExtMapValueLines(extension));
        }
        for (const MediaProtocol protocol : {MediaProtocol::kVp8, MediaProtocol::kH264}) {
            if (!Holds(protocols, protocol)) {
                continue;
            }
            const auto found = mediaProtocolToPayloadTypes.find(protocol);
            TAVRIN_CHECK(found != mediaProtocolToPayloadTypes.end(),
                         "mediaProtocolToPayloadTypes must contain an entry for payload type [" << protocol << "]");
            for (const SdpRtcpFeedbackType feedback : kVideoFeedbackTypes) {
                builder->AddLineValue(utilities_->CreateRtcpFeedbackValueLine(found->second.payloadType, feedback));
            }
        }
    }
    return builder;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
