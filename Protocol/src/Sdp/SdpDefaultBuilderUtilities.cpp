#include "Protocol/Sdp/SdpDefaultBuilderUtilities.h"

#include "Common/System/Checks.h"
#include "Protocol/Sdp/HeaderExtensionUris.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Sdp/SdpConnectionLineValue.h"
#include "Protocol/Sdp/SdpCryptoAttributeValue.h"
#include "Protocol/Sdp/SdpExtMapAttributeValue.h"
#include "Protocol/Sdp/SdpFormatParameterAttributeValue.h"
#include "Protocol/Sdp/SdpGroupAttributeValue.h"
#include "Protocol/Sdp/SdpIcePasswordAttributeValue.h"
#include "Protocol/Sdp/SdpIceUsernameFragmentAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcGroupAttributeValue.h"
#include "Protocol/Sdp/SdpUnknownAttributeValue.h"
#include "Protocol/Sdp/SdpXReliableTransportAttributeValue.h"
#include "Protocol/Sdp/SdpXSdpOriginationAttributeValue.h"

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

constexpr const char* kSdpDefaultBuilderUtilitiesIp4 = "IP4";
constexpr const char* kIp6 = "IP6";

}  // namespace

SdpDefaultBuilderUtilities::SdpDefaultBuilderUtilities(
    std::shared_ptr<const SdpLineFactory> lineFactory,
    std::shared_ptr<const SdpAttributeValueFactory> attributeValueFactory,
    std::shared_ptr<random::UuidGenerator> uuidGenerator, std::shared_ptr<const buildinfo::BuildInfo> buildInfo)
    : lineFactory_(std::move(lineFactory)),
      attributeValueFactory_(std::move(attributeValueFactory)),
      uuidGenerator_(std::move(uuidGenerator)),
      buildInfo_(std::move(buildInfo)) {}

std::shared_ptr<SdpMediaLineValue> SdpDefaultBuilderUtilities::CreateMediaLineValue(
    const SdpMediaValueType& type, const network::Port& port, const SdpMediaLineProtocolType& protocol,
    const std::vector<SdpRtpPayloadType>& payloadTypes) const {
    static const network::Port kRejectingPort(0);
    if (port == kRejectingPort) {
        TAVRIN_DEBUG_ASSERT(false,
                            "To reject an offered stream, the port number in the corresponding stream in the answer "
                            "MUST be set to zero.");
    }
    return std::make_shared<SdpMediaLineValue>(SdpMediaLineValueContent{
        SdpStringEnum<SdpMediaValueType>(type), port, boost::none, SdpStringEnum<SdpMediaLineProtocolType>(protocol),
        SdpMediaPayloadFormats(payloadTypes), boost::none});
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateConnectionValueLine(
    const std::string& networkType, const std::shared_ptr<network::IpAddress>& address,
    const boost::optional<uint32_t>& timeToLive, const boost::optional<uint32_t>& numberOfAddresses) const {
    return std::make_shared<SdpConnectionLineValue>(SdpConnectionLineValueContent{
        networkType, address->GetAddress().is_v4() ? kSdpDefaultBuilderUtilitiesIp4 : kIp6, address->ToString(),
        timeToLive, numberOfAddresses});
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateAttributeValueLine(
    SdpAttributeValueType type, const std::shared_ptr<ISdpAttributeValue>& value) const {
    TAVRIN_CHECK_AT_LEVEL(type != SdpAttributeValueType::kUnknownAttribute, logging::LogLevel::Warn,
                          "Unknown should never be passed into here");
    return lineFactory_->CreateSdpAttributeLineValue(SdpAttributeLineValueContent{type, value, boost::none});
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateUsernameValueLine(const std::string& username) const {
    return CreateAttributeValueLine(SdpAttributeValueType::kIceUfrag,
                                    std::make_shared<SdpIceUsernameFragmentAttributeValue>(username));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreatePasswordValueLine(const std::string& password) const {
    return CreateAttributeValueLine(SdpAttributeValueType::kIcePwd,
                                    std::make_shared<SdpIcePasswordAttributeValue>(password));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateCryptoValueLine(
    const std::string& keyMethod, const std::string& keyAndSalt, const boost::optional<std::string>& lifetime,
    const boost::optional<uint32_t>& mki, const boost::optional<uint32_t>& mkiLength, uint32_t tag,
    const SdpSrtpProfileType& suite, const boost::optional<std::string>& sessionParameters) const {
    auto keyParam =
        std::make_shared<SdpCryptoKeyParam>(SdpCryptoKeyParam{keyMethod, keyAndSalt, lifetime, mki, mkiLength});
    return CreateAttributeValueLine(SdpAttributeValueType::kCrypto,
                                    std::make_shared<SdpCryptoAttributeValue>(
                                        SdpCryptoAttributeValueContent{tag, suite, {keyParam}, sessionParameters}));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateGroupAttributeValueLine(
    std::string&& semantic, std::vector<std::string>&& tags) const {
    return CreateAttributeValueLine(SdpAttributeValueType::kGroup,
                                    std::make_shared<SdpGroupAttributeValue>(std::move(semantic), std::move(tags)));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateCandidateValueLine(
    const std::string& extensionName, const std::string& extensionValue, const std::string& foundation,
    const SdpCandidateAttributeComponentIdType& componentId, network::ProtocolType transport, uint32_t priority,
    const std::shared_ptr<network::IpAddress>& address, const network::Port& port,
    const SdpCandidateAttributeCandidateType& candidateType,
    const boost::optional<std::shared_ptr<network::IpAddress>>& relatedAddress,
    const boost::optional<network::Port>& relatedPort) const {
    auto extension =
        std::make_shared<SdpCandidateAttributeExtension>(SdpCandidateAttributeExtension{extensionName, extensionValue});
    const SdpCandidateAttributeValueContent content(
        foundation, SdpCandidateComponentId(static_cast<uint16_t>(componentId), componentId), transport, priority,
        address->ToString(), port, SdpStringEnum<SdpCandidateAttributeCandidateType>(candidateType),
        relatedAddress ? boost::make_optional((*relatedAddress)->ToString()) : boost::none, relatedPort, {extension});
    return CreateAttributeValueLine(SdpAttributeValueType::kCandidate,
                                    std::make_shared<SdpCandidateAttributeValue>(content));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateCnameSsrcValueLine(const SdpMediaSsrc& ssrc,
                                                                                    const std::string& cname) const {
    return CreateAttributeValueLine(SdpAttributeValueType::kSsrc, std::make_shared<SdpSsrcAttributeValue>(
                                                                      ssrc, SdpSsrcAttributeValueType::kCname, cname));
}

std::vector<std::shared_ptr<ISdpLineValue>> SdpDefaultBuilderUtilities::CreateSsrcValueLines(
    const SdpMediaSsrc& ssrc, const std::string& cname, const std::string& mediaStreamId,
    const std::string& trackId) const {
    const auto line = [this, ssrc](SdpSsrcAttributeValueType attribute, std::string value) {
        return CreateAttributeValueLine(SdpAttributeValueType::kSsrc,
                                        std::make_shared<SdpSsrcAttributeValue>(ssrc, attribute, std::move(value)));
    };
    return {CreateCnameSsrcValueLine(ssrc, cname),
            line(SdpSsrcAttributeValueType::kMsid, mediaStreamId + " " + trackId),
            line(SdpSsrcAttributeValueType::kMslabel, mediaStreamId), line(SdpSsrcAttributeValueType::kLabel, trackId)};
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateRtcpFeedbackValueLine(
    const SdpRtpPayloadType& payloadType, const SdpRtcpFeedbackType& feedbackType) const {
    return CreateAttributeValueLine(
        SdpAttributeValueType::kRtcpFeedback,
        attributeValueFactory_->CreateSdpRtcpFeedbackAttributeValue(SdpRtcpFeedbackAttributeValueContent{
            std::to_string(payloadType), payloadType, SdpStringEnum<SdpRtcpFeedbackType>(feedbackType)}));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateFmtpValueLine(const SdpRtpPayloadType& payloadType,
                                                                               const std::string& parameters) const {
    return CreateAttributeValueLine(SdpAttributeValueType::kFmtp,
                                    std::make_shared<SdpFormatParameterAttributeValue>(payloadType, parameters));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateFingerprintAttributeValueLine(
    SdpStringEnum<SdpMessageDigestType> hashFunction, std::string&& fingerprint) const {
    return CreateAttributeValueLine(
        SdpAttributeValueType::kFingerprint,
        attributeValueFactory_->CreateSdpFingerprintAttributeValue(
            SdpFingerprintAttributeValueContent{std::move(hashFunction), std::move(fingerprint)}));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateMsidSemanticAttributeValueLine(
    const std::string& semantic, const std::string& identifier) const {
    return CreateAttributeValueLine(SdpAttributeValueType::kMsidSemantic,
                                    attributeValueFactory_->CreateSdpMsidSemanticAttributeValue(
                                        SdpMsidSemanticAttributeValueContent{semantic, {identifier}}));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateToolAttributeValueLine(
    const std::string& toolName) const {
    return CreateAttributeValueLine(SdpAttributeValueType::kTool,
                                    attributeValueFactory_->CreateSdpToolAttributeValue(
                                        SdpToolAttributeValueContent{toolName, buildInfo_->GetVersion()}));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateExtMapValueLines(
    const HeaderExtensionElementDataType& type) const {
    return CreateAttributeValueLine(
        SdpAttributeValueType::kExtMap,
        std::make_shared<SdpExtMapAttributeValue>(SdpExtMapAttributeValueContent(
            static_cast<HeaderExtensionElementId>(type), boost::none, HeaderExtensionUris::GetUri(type), boost::none)));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateMsidValueLine(const std::string& identifier,
                                                                               const std::string& appData) const {
    // An empty track identifier is none: "a=msid:<stream>" alone, which reads back as itself.
    return CreateAttributeValueLine(
        SdpAttributeValueType::kMsid,
        attributeValueFactory_->CreateSdpMsidAttributeValue(SdpMsidAttributeValueContent{
            identifier, appData.empty() ? boost::none : boost::optional<std::string>(appData)}));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateSsrcGroupAttributeValueLine(
    std::string&& semantics, std::vector<SdpMediaSsrc>&& ssrcs) const {
    return CreateAttributeValueLine(SdpAttributeValueType::kSsrcGroup,
                                    std::make_shared<SdpSsrcGroupAttributeValue>(SdpSsrcGroupAttributeValueContent{
                                        std::move(semantics), SdpSsrcGroupSsrcIds(std::move(ssrcs))}));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateXOriginToolValueLine(
    const std::string& name, const std::string& version) const {
    return CreateAttributeValueLine(
        SdpAttributeValueType::kXOriginTool,
        attributeValueFactory_->CreateSdpXOriginToolAttributeValue(SdpXOriginToolAttributeValueContent{name, version}));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateXSdpOrigination(
    const XSdpOriginationValueType& origination) const {
    return CreateAttributeValueLine(
        SdpAttributeValueType::kXSdpOrigination,
        std::make_shared<SdpXSdpOriginationAttributeValue>(SdpStringEnum<XSdpOriginationValueType>(origination)));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateXReliableTransport(
    const XReliableTransportValueType& mode) const {
    return CreateAttributeValueLine(
        SdpAttributeValueType::kXReliableTransport,
        std::make_shared<SdpXReliableTransportAttributeValue>(SdpStringEnum<XReliableTransportValueType>(mode)));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateUnknownAttributeValueLine(
    SdpAttributeValueType type) const {
    return CreateAttributeValueLine(type, std::make_shared<SdpUnknownAttributeValue>(type, boost::none));
}

std::shared_ptr<ISdpLineValue> SdpDefaultBuilderUtilities::CreateUnknownAttributeValueLine(
    SdpAttributeValueType type, const std::string& value) const {
    return CreateAttributeValueLine(type, std::make_shared<SdpUnknownAttributeValue>(type, value));
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
