#include "Webrtc/Master/MasterSlaveSdpGenerator.h"

#include "Common/System/Checks.h"
#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeLineValueContent.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpMediaLineValueContent.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"
#include "Protocol/Sdp/SdpSrtpProfileType.h"
#include "Protocol/Sdp/SdpSsrcAttributeValue.h"
#include "Protocol/Sdp/SdpUnknownAttributeValue.h"
#include "Protocol/Sdp/SdpXSdpOriginationAttributeValue.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {

using protocol::sdp::ISdpLineValue;
using protocol::sdp::Sdp;
using protocol::sdp::SdpAccessHelper;
using protocol::sdp::SdpAttributeLineValue;
using protocol::sdp::SdpAttributeValueType;
using protocol::sdp::SdpLineValueType;
using protocol::sdp::SdpMedia;
using protocol::sdp::SdpMediaLineProtocolType;

namespace {

constexpr size_t kCnameLength = 16;

// The three lines every generated description of one builder kind shares.
struct FixedLines {
    std::shared_ptr<SdpAttributeLineValue> dataRtpMap;
    std::shared_ptr<SdpAttributeLineValue> sendRecv;
    std::shared_ptr<SdpAttributeLineValue> origination;
};

FixedLines CreateFixedLines(const protocol::sdp::SdpLineFactory& lineFactory) {
    const auto dataProtocol = pipeline::MediaProtocol::kTavrinData;
    FixedLines lines;
    lines.dataRtpMap = lineFactory.CreateSdpAttributeLineValue(
        {SdpAttributeValueType::kRtpMap,
         std::make_shared<protocol::sdp::SdpRtpMapAttributeValue>(protocol::sdp::SdpDefaults::kTavrinDataPayloadType,
                                                                  pipeline::ToCString(dataProtocol), dataProtocol,
                                                                  90000, boost::none),
         boost::none});
    lines.sendRecv = lineFactory.CreateSdpAttributeLineValue(
        {SdpAttributeValueType::kSendRecv,
         std::make_shared<protocol::sdp::SdpUnknownAttributeValue>(SdpAttributeValueType::kSendRecv, boost::none),
         boost::none});
    lines.origination = lineFactory.CreateSdpAttributeLineValue(
        {SdpAttributeValueType::kXSdpOrigination,
         std::make_shared<protocol::sdp::SdpXSdpOriginationAttributeValue>(
             protocol::sdp::SdpStringEnum<protocol::sdp::XSdpOriginationValueType>(
                 protocol::sdp::XSdpOriginationValueType::kMasterSlave)),
         boost::none});
    return lines;
}

// One set per builder kind, made on first use and kept for the process.
template <typename TBuilder>
const FixedLines& GetFixedLines(const protocol::sdp::SdpLineFactory& lineFactory) {
    static const FixedLines lines = CreateFixedLines(lineFactory);
    return lines;
}

// The first of "sendonly", "recvonly", "sendrecv", "inactive" that the section carries.
std::optional<SdpAttributeValueType> GetDirection(const std::shared_ptr<SdpMedia>& media) {
    for (SdpAttributeValueType type : {SdpAttributeValueType::kSendOnly, SdpAttributeValueType::kRecvOnly,
                                       SdpAttributeValueType::kSendRecv, SdpAttributeValueType::kInactive}) {
        if (media->ContainsAttributeLines(type)) {
            return type;
        }
    }
    return std::nullopt;
}

protocol::sdp::SdpStringEnum<SdpMediaLineProtocolType> ToMasterProtocol(
    const protocol::sdp::SdpStringEnum<SdpMediaLineProtocolType>& protocol) {
    using P = SdpMediaLineProtocolType;
    switch (protocol.GetValue()) {
        case P::kUdp:
            return protocol::sdp::SdpStringEnum<P>(P::kUdp);
        case P::kRtpAvp:
        case P::kRtpSavp:
        case P::kUdpTlsRtpSavp:
        case P::kDccpTlsRtpSavp:
            return protocol::sdp::SdpStringEnum<P>(P::kRtpAvp);
        case P::kRtpAvpf:
        case P::kRtpSavpf:
        case P::kUdpTlsRtpSavpf:
        case P::kDccpTlsRtpSavpf:
            return protocol::sdp::SdpStringEnum<P>(P::kRtpAvpf);
        case P::kUnknown:
            TAVRIN_DEBUG_ASSERT(false, "Sdp media line protocol type [" << protocol.GetText() << "] is not recognized");
            return protocol;
    }
    return protocol;
}

bool IsAddressLess(const protocol::sdp::SdpCandidateAttributeValue& a,
                   const protocol::sdp::SdpCandidateAttributeValue& b) {
    const auto& left = a.GetContent();
    const auto& right = b.GetContent();
    if (left.Transport != right.Transport) {
        return static_cast<uint16_t>(left.Transport) < static_cast<uint16_t>(right.Transport);
    }
    if (left.ConnectionAddress != right.ConnectionAddress) {
        return left.ConnectionAddress < right.ConnectionAddress;
    }
    return left.Port < right.Port;
}

using Candidates = std::vector<std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>>;

// The size of the merge intersection of the two lists in their given order.
size_t CountMergeIntersection(const Candidates& first, const Candidates& second) {
    size_t count = 0;
    auto a = first.begin();
    auto b = second.begin();
    while (a != first.end() && b != second.end()) {
        if (IsAddressLess(**a, **b)) {
            ++a;
        } else if (IsAddressLess(**b, **a)) {
            ++b;
        } else {
            ++count;
            ++a;
            ++b;
        }
    }
    return count;
}

std::vector<std::shared_ptr<ISdpLineValue>> LinesExcept(const protocol::sdp::ISdpHasLineValue::LineValues& lines,
                                                        std::initializer_list<SdpLineValueType> excluded) {
    std::vector<std::shared_ptr<ISdpLineValue>> kept;
    for (const auto& line : lines) {
        if (std::find(excluded.begin(), excluded.end(), line->GetType()) == excluded.end()) {
            kept.push_back(line);
        }
    }
    return kept;
}

}  // namespace

MasterSlaveSdpGenerator::MasterSlaveSdpGenerator(
    const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
    const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory>& sdpMediaBuilderFactory,
    const std::shared_ptr<const protocol::sdp::SdpLineFactory>& sdpLineFactory,
    const std::shared_ptr<const protocol::sdp::SdpAttributeValueFactory>& attributeValueFactory,
    const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
    const std::shared_ptr<random::UuidGenerator>& uuidGenerator,
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& cnameGenerator,
    const std::shared_ptr<logging::Logger>& logger)
    : sdpBuilderFactory_(sdpBuilderFactory),
      sdpMediaBuilderFactory_(sdpMediaBuilderFactory),
      sdpLineFactory_(sdpLineFactory),
      sdpAttributeValueFactory_(attributeValueFactory),
      ssrcGenerator_(ssrcGenerator),
      uuidGenerator_(uuidGenerator),
      alphaNumericRandomStringGenerator_(cnameGenerator),
      logger_(logger) {}

bool MasterSlaveSdpGenerator::TryGetMasterSlaveAttribute(
    const std::shared_ptr<Sdp>& sdp, std::shared_ptr<protocol::sdp::SdpXMasterSlaveAttributeValue>* attribute) const {
    return SdpAccessHelper::TryGetAttributeValueFromSdp<protocol::sdp::SdpXMasterSlaveAttributeValue>(
        sdp, SdpAttributeValueType::kXMasterSlave, attribute);
}

bool MasterSlaveSdpGenerator::TryGenerate(const std::shared_ptr<Sdp>& masterSourceSdp,
                                          const std::shared_ptr<Sdp>& slaveSourceSdp,
                                          const std::shared_ptr<Sdp>& ssrcSourceSdp, std::shared_ptr<Sdp>* masterSdp,
                                          std::shared_ptr<Sdp>* slaveSdp) const {
    if (masterSourceSdp == nullptr || slaveSourceSdp == nullptr || ssrcSourceSdp == nullptr) {
        return false;
    }
    auto masterBuilder = std::make_shared<protocol::sdp::SdpBuilder>(sdpBuilderFactory_->GetDisposableFactory());
    auto slaveBuilder = std::make_shared<protocol::sdp::SdpBuilder>(sdpBuilderFactory_->GetDisposableFactory());
    if (!TryVerifyMedia(slaveSourceSdp)) {
        return false;
    }
    std::shared_ptr<protocol::sdp::SdpXMasterSlaveAttributeValue> attribute;
    if (!TryGetMasterSlaveAttribute(slaveSourceSdp, &attribute)) {
        return false;
    }
    const auto& masterMedias = masterSourceSdp->GetSdpMedias();
    const auto& slaveMedias = slaveSourceSdp->GetSdpMedias();
    const auto& ssrcMedias = ssrcSourceSdp->GetSdpMedias();
    // The walk pairs sections by position: sources of different lengths cannot be paired.
    if (masterMedias.size() != slaveMedias.size() || masterMedias.size() != ssrcMedias.size()) {
        TAVRIN_DEBUG_ASSERT(false, "Master, slave and ssrc source SDPs need as many media sections, but have ["
                                       << masterMedias.size() << "], [" << slaveMedias.size() << "] and ["
                                       << ssrcMedias.size() << "]");
        return false;
    }

    for (const auto& line : LinesExcept(masterSourceSdp->GetLineValues(), {SdpLineValueType::kAttribute})) {
        masterBuilder->AddLineValue(line);
    }
    for (const auto& line : LinesExcept(slaveSourceSdp->GetLineValues(), {SdpLineValueType::kAttribute})) {
        slaveBuilder->AddLineValue(line);
    }
    UpdateNonMediaSdp(masterSourceSdp, slaveSourceSdp, masterBuilder, slaveBuilder);

    for (size_t i = 0; i < masterMedias.size(); ++i) {
        const auto& sourceLine = masterMedias[i]->GetMediaLineValue();
        auto masterMediaBuilder = sdpMediaBuilderFactory_->CreateSdpMediaBuilder();
        masterMediaBuilder->WithIndexInParentSdp(i);
        masterMediaBuilder->WithMediaLineValue(
            std::make_shared<protocol::sdp::SdpMediaLineValue>(protocol::sdp::SdpMediaLineValueContent{
                sourceLine->GetMedia(), sourceLine->GetPort(), sourceLine->GetNumberOfPorts(),
                ToMasterProtocol(sourceLine->GetProtocol()), sourceLine->GetFormats(), sourceLine->GetFormatText()}));
        masterBuilder->AddSdpMediaBuilder(static_cast<unsigned int>(i), masterMediaBuilder);
        if (i == 0) {
            auto slaveMediaBuilder = sdpMediaBuilderFactory_->CreateSdpMediaBuilder();
            slaveMediaBuilder->WithIndexInParentSdp(0);
            slaveMediaBuilder->WithMediaLineValue(
                std::make_shared<protocol::sdp::SdpMediaLineValue>(protocol::sdp::SdpMediaLineValueContent{
                    protocol::sdp::SdpStringEnum<protocol::sdp::SdpMediaValueType>(
                        protocol::sdp::SdpMediaValueType::kApplication),
                    network::Port(1), boost::none, slaveMedias[0]->GetMediaLineValue()->GetProtocol(),
                    protocol::sdp::SdpMediaPayloadFormats({protocol::sdp::SdpDefaults::kTavrinDataPayloadType}),
                    boost::none}));
            slaveBuilder->AddSdpMediaBuilder(0, slaveMediaBuilder);
            UpdateMedia(masterMedias[0], slaveMedias[0], ssrcMedias[0], masterMediaBuilder, slaveMediaBuilder,
                        *attribute);
        } else {
            UpdateMedia(masterMedias[i], ssrcMedias[i], masterMediaBuilder);
        }
    }
    if (!masterBuilder->TryBuildSdp(masterSdp)) {
        return false;
    }
    return slaveBuilder->TryBuildSdp(slaveSdp);
}

bool MasterSlaveSdpGenerator::TryVerifyMedia(const std::shared_ptr<Sdp>& sdp) const {
    bool first = true;
    std::string username;
    std::string password;
    bool hasCrypto = false;
    std::string key;
    protocol::sdp::SdpSrtpProfileType profile{};
    Candidates candidates;
    std::optional<SdpAttributeValueType> direction;
    for (const auto& media : sdp->GetSdpMedias()) {
        const std::string mediaUsername = SdpAccessHelper::GetUsername(media);
        const std::string mediaPassword = SdpAccessHelper::GetPassword(media);
        std::string mediaKey;
        protocol::sdp::SdpSrtpProfileType mediaProfile{};
        const bool mediaHasCrypto = SdpAccessHelper::TryGetCryptoInfo(media, &mediaKey, &mediaProfile);
        Candidates mediaCandidates;
        SdpAccessHelper::VisitAttributeValues<protocol::sdp::SdpCandidateAttributeValue>(
            media, SdpAttributeValueType::kCandidate,
            [&mediaCandidates](const std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>& candidate) {
                mediaCandidates.push_back(candidate);
            });
        if (first) {
            username = mediaUsername;
            password = mediaPassword;
            hasCrypto = mediaHasCrypto;
            key = mediaKey;
            profile = mediaProfile;
            candidates = mediaCandidates;
            first = false;
        } else {
            if (mediaUsername != username || mediaPassword != password || mediaHasCrypto != hasCrypto) {
                return false;
            }
            if (hasCrypto && (mediaKey != key || mediaProfile != profile)) {
                return false;
            }
            if (mediaCandidates.size() != candidates.size() ||
                CountMergeIntersection(mediaCandidates, candidates) != candidates.size()) {
                return false;
            }
        }
        const auto mediaDirection = GetDirection(media);
        if (!mediaDirection) {
            return false;
        }
        if (*mediaDirection == SdpAttributeValueType::kInactive) {
            continue;
        }
        if (*mediaDirection == SdpAttributeValueType::kSendRecv &&
            media->GetMediaLineValue()->GetMediaType() != protocol::sdp::SdpMediaValueType::kApplication) {
            return false;
        }
        if (!direction) {
            direction = mediaDirection;
        } else if (*direction != *mediaDirection) {
            return false;
        }
    }
    return true;
}

void MasterSlaveSdpGenerator::UpdateNonMediaSdp(const std::shared_ptr<Sdp>& masterSourceSdp,
                                                const std::shared_ptr<Sdp>& slaveSourceSdp,
                                                const std::shared_ptr<protocol::sdp::SdpBuilder>& masterBuilder,
                                                const std::shared_ptr<protocol::sdp::SdpBuilder>& slaveBuilder) const {
    const BuilderPointer<protocol::sdp::SdpBuilder> master = masterBuilder;
    const boost::optional<BuilderPointer<protocol::sdp::SdpBuilder>> slave =
        BuilderPointer<protocol::sdp::SdpBuilder>(slaveBuilder);
    SdpAccessHelper::VisitValues<SdpAttributeLineValue>(masterSourceSdp, SdpLineValueType::kAttribute,
                                                        [&](const std::shared_ptr<SdpAttributeLineValue>& line) {
                                                            HandleAttributeLineValue(true, line, master, slave);
                                                        });
    SdpAccessHelper::VisitValues<SdpAttributeLineValue>(slaveSourceSdp, SdpLineValueType::kAttribute,
                                                        [&](const std::shared_ptr<SdpAttributeLineValue>& line) {
                                                            HandleAttributeLineValue(false, line, master, slave);
                                                        });
}

void MasterSlaveSdpGenerator::UpdateMedia(const std::shared_ptr<SdpMedia>& masterSourceMedia,
                                          const std::shared_ptr<SdpMedia>& slaveSourceMedia,
                                          const std::shared_ptr<SdpMedia>& ssrcMediaForMaster,
                                          const std::shared_ptr<protocol::sdp::SdpMediaBuilder>& masterMediaBuilder,
                                          const std::shared_ptr<protocol::sdp::SdpMediaBuilder>& slaveMediaBuilder,
                                          const protocol::sdp::SdpXMasterSlaveAttributeValue& attribute) const {
    for (const auto& line :
         LinesExcept(slaveSourceMedia->GetLineValues(),
                     {SdpLineValueType::kAttribute, SdpLineValueType::kMediaNameAndTransportAddress})) {
        slaveMediaBuilder->AddLineValue(line);
    }
    for (const auto& line : LinesExcept(masterSourceMedia->GetLineValues(),
                                        {SdpLineValueType::kAttribute, SdpLineValueType::kMediaNameAndTransportAddress,
                                         SdpLineValueType::kConnectionInformation})) {
        masterMediaBuilder->AddLineValue(line);
    }
    const BuilderPointer<protocol::sdp::SdpMediaBuilder> master = masterMediaBuilder;
    const boost::optional<BuilderPointer<protocol::sdp::SdpMediaBuilder>> slave =
        BuilderPointer<protocol::sdp::SdpMediaBuilder>(slaveMediaBuilder);
    SdpAccessHelper::VisitValues<SdpAttributeLineValue>(masterSourceMedia, SdpLineValueType::kAttribute,
                                                        [&](const std::shared_ptr<SdpAttributeLineValue>& line) {
                                                            HandleAttributeLineValue(true, line, master, slave);
                                                        });
    SdpAccessHelper::VisitValues<SdpAttributeLineValue>(slaveSourceMedia, SdpLineValueType::kAttribute,
                                                        [&](const std::shared_ptr<SdpAttributeLineValue>& line) {
                                                            HandleAttributeLineValue(false, line, master, slave);
                                                        });

    uint64_t ssrcField = 0;
    if (masterSourceMedia->ContainsAttributeLines(SdpAttributeValueType::kSendOnly)) {
        CopySsrcLines(ssrcMediaForMaster, masterMediaBuilder);
        ssrcField = attribute.GetPublishingSsrc();
    } else if (masterSourceMedia->ContainsAttributeLines(SdpAttributeValueType::kRecvOnly)) {
        ssrcField = attribute.GetSubscribingSsrc();
    } else if (masterSourceMedia->ContainsAttributeLines(SdpAttributeValueType::kSendRecv)) {
        CopySsrcLines(ssrcMediaForMaster, masterMediaBuilder);
        ssrcField = attribute.GetSubscribingSsrc();
    } else {
        return;
    }
    const auto ssrc = static_cast<protocol::sdp::SdpMediaSsrc>(ssrcField & 0xffffffffu);
    slaveMediaBuilder->AddLineValue(
        sdpLineFactory_->CreateSdpAttributeLineValue({SdpAttributeValueType::kSsrc,
                                                      std::make_shared<protocol::sdp::SdpSsrcAttributeValue>(
                                                          ssrc, protocol::sdp::SdpSsrcAttributeValueType::kCname,
                                                          alphaNumericRandomStringGenerator_->Generate(kCnameLength)),
                                                      boost::none}));
    slaveMediaBuilder->AddLineValue(sdpLineFactory_->CreateSdpAttributeLineValue(
        {SdpAttributeValueType::kSsrc,
         std::make_shared<protocol::sdp::SdpSsrcAttributeValue>(ssrc, protocol::sdp::SdpSsrcAttributeValueType::kLabel,
                                                                uuidGenerator_->GenerateRandomNumberAsString()),
         boost::none}));
}

void MasterSlaveSdpGenerator::UpdateMedia(
    const std::shared_ptr<SdpMedia>& masterSourceMedia, const std::shared_ptr<SdpMedia>& ssrcMediaForMaster,
    const std::shared_ptr<protocol::sdp::SdpMediaBuilder>& masterMediaBuilder) const {
    for (const auto& line : LinesExcept(masterSourceMedia->GetLineValues(),
                                        {SdpLineValueType::kAttribute, SdpLineValueType::kMediaNameAndTransportAddress,
                                         SdpLineValueType::kConnectionInformation})) {
        masterMediaBuilder->AddLineValue(line);
    }
    const BuilderPointer<protocol::sdp::SdpMediaBuilder> master = masterMediaBuilder;
    SdpAccessHelper::VisitValues<SdpAttributeLineValue>(
        masterSourceMedia, SdpLineValueType::kAttribute, [&](const std::shared_ptr<SdpAttributeLineValue>& line) {
            HandleAttributeLineValue<protocol::sdp::SdpMediaBuilder>(true, line, master, boost::none);
        });
    const bool sending = masterSourceMedia->ContainsAttributeLines(SdpAttributeValueType::kSendOnly) ||
                         (!masterSourceMedia->ContainsAttributeLines(SdpAttributeValueType::kRecvOnly) &&
                          masterSourceMedia->ContainsAttributeLines(SdpAttributeValueType::kSendRecv));
    if (sending) {
        CopySsrcLines(ssrcMediaForMaster, masterMediaBuilder);
    }
}

void MasterSlaveSdpGenerator::CopySsrcLines(
    const std::shared_ptr<SdpMedia>& ssrcMediaForMaster,
    const std::shared_ptr<protocol::sdp::SdpMediaBuilder>& masterMediaBuilder) const {
    protocol::sdp::ISdpHasLineValue::AttributeLineValues lines;
    if (!ssrcMediaForMaster->TryGetAttributeLines(SdpAttributeValueType::kSsrc, &lines) || lines.empty()) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get Ssrcs from ssrcMediaForMaster");
        return;
    }
    for (const auto& line : lines) {
        masterMediaBuilder->AddLineValue(line);
    }
}

template <typename TBuilder>
void MasterSlaveSdpGenerator::HandleAttributeLineValue(
    bool fromMasterSource, const std::shared_ptr<SdpAttributeLineValue>& line,
    const BuilderPointer<TBuilder>& masterBuilder,
    const boost::optional<BuilderPointer<TBuilder>>& slaveBuilder) const {
    const FixedLines& fixed = GetFixedLines<TBuilder>(*sdpLineFactory_);
    using T = SdpAttributeValueType;
    const auto toMaster = [&](const std::shared_ptr<ISdpLineValue>& value) {
        if (fromMasterSource) {
            masterBuilder->AddLineValue(value);
        }
    };
    const auto toSlave = [&](const std::shared_ptr<ISdpLineValue>& value) {
        if (!fromMasterSource && slaveBuilder) {
            (*slaveBuilder)->AddLineValue(value);
        }
    };
    switch (line->GetAttributeType()) {
        case T::kIceUfrag:
        case T::kIcePwd:
        case T::kCrypto:
        case T::kCandidate:
        case T::kSetup:
        case T::kRtcpMux:
        case T::kFingerprint:
        case T::kIceOptions:
        case T::kRtcp:
        case T::kXForceTrafficThroughTurn:
            toSlave(line);
            return;
        case T::kGroup:
        case T::kRtcpFeedback:
        case T::kMid:
        case T::kFmtp:
        case T::kMaxPtime:
        case T::kMsidSemantic:
        case T::kExtMap:
        case T::kRtcpRsize:
        case T::kXPlayoutDelay:
        case T::kXPlayoutDataTimeout:
        case T::kXRtxTimeout:
        case T::kXRtxRetryTimeout:
        case T::kXRtxMaxRetransmits:
        case T::kXRtxMaxOutstandingRequests:
        case T::kXBitRateStrategy:
        case T::kXFecRedundancyRatio:
        case T::kXFecMinimumPayloadsToEncode:
        case T::kXFecMinimumFramesToEncode:
        case T::kXPlaylist:
        case T::kXTargetBandwidthUtilPercentage:
        case T::kXEnableTranscoding:
        case T::kXLeakyBucket:
        case T::kXReliableTransport:
        case T::kXWidevineServiceCertificate:
        case T::kXMbr:
        case T::kXEncode:
        case T::kXTransport:
        case T::kXEnableInitialPli:
        case T::kXMaxPacketAge:
        case T::kXIpAddressRules:
        case T::kXDisableStun:
            toMaster(line);
            return;
        case T::kRtpMap:
            toMaster(line);
            if (!fromMasterSource && slaveBuilder && !(*slaveBuilder)->ContainsAttributeLine(T::kRtpMap)) {
                (*slaveBuilder)->AddLineValue(fixed.dataRtpMap);
            }
            return;
        case T::kRecvOnly:
        case T::kSendOnly:
        case T::kSendRecv:
            toMaster(line);
            toSlave(fixed.sendRecv);
            return;
        case T::kTool:
        case T::kInactive:
        case T::kXOriginTool:
        case T::kXOrigin:
        case T::kUnknownAttribute:
            toMaster(line);
            toSlave(line);
            return;
        case T::kXSdpOrigination:
            toMaster(fixed.origination);
            toSlave(fixed.origination);
            return;
        default:
            return;
    }
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
