#pragma once

#include "Common/Network/IpAddress.h"
#include "Common/Network/Port.h"
#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/HeaderExtensionElementDataType.h"
#include "Protocol/Sdp/ISdpLineValue.h"
#include "Protocol/Sdp/PayloadTypeStruct.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Protocol/Sdp/SdpDefaultBuilderUtilities.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaBuilder.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpMediaLineProtocolType.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Protocol/Sdp/SdpSetupAttributeRoleType.h"
#include "Protocol/Sdp/SdpSrtpProfileType.h"
#include "Protocol/Sdp/XReliableTransportValueType.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// Produces one media section of a description this side generates, from an input section (the
// remote offer's section, or a default section) and this side's settings. Used by one thread; built
// once.
class SdpMediaDefaultBuilder {
public:
    struct OriginTool {
        std::string Name;
        std::string Version;
    };

    SdpMediaDefaultBuilder(std::shared_ptr<const SdpDefaultBuilderUtilities> utilities,
                           std::shared_ptr<const SdpMediaBuilderFactory> mediaBuilderFactory);

    void SetSdpMediaBuilder(const std::shared_ptr<SdpMediaBuilder>& mediaBuilder) { mediaBuilder_ = mediaBuilder; }
    void SetInputSdpMedia(const std::shared_ptr<SdpMedia>& media) { inputSdpMedia_ = media; }
    void SetIndexInParentSdp(const std::size_t& index) { indexInParentSdp_ = index; }
    void SetSendRecvValue(const SdpAttributeValueType& direction) { sendRecvValue_ = direction; }
    void SetIceUfrag(const std::string& username) { iceUfrag_ = username; }
    void SetIcePwd(const std::string& password) { icePwd_ = password; }
    void SetUdpPort(const network::Port& port) { udpPort_ = port; }
    void SetCname(const std::string& cname) { cname_ = cname; }
    void SetMediaStreamId(const std::string& mediaStreamId) { mediaStreamId_ = mediaStreamId; }
    void SetMediaLineProtocol(const SdpMediaLineProtocolType& protocol) { mediaLineProtocol_ = protocol; }
    void SetCryptoKeyAndSalt(const std::string& keyAndSalt) { cryptoKeyAndSalt_ = keyAndSalt; }
    void SetSrtpProfile(const SdpSrtpProfileType& profile) { srtpProfile_ = profile; }
    void SetSetupRole(const SdpSetupAttributeRoleType& role) { setupRole_ = role; }
    void SetSdpOrigination(const XSdpOriginationValueType& origination) { sdpOrigination_ = origination; }
    void SetReliableTransport(const XReliableTransportValueType& mode) { reliableTransport_ = mode; }
    void SetMid(const std::string& mid) { mid_ = mid; }

    SdpMediaDefaultBuilder& AddIpAddress(const std::shared_ptr<network::IpAddress>& address);
    // A protocol added again keeps its first place.
    SdpMediaDefaultBuilder& AddMediaProtocol(const pipeline::MediaProtocol& protocol);
    SdpMediaDefaultBuilder& AddSsrc(const SdpMediaSsrc& ssrc, const boost::optional<std::string>& trackId);
    SdpMediaDefaultBuilder& AddHeaderExtension(const HeaderExtensionElementDataType& type);
    SdpMediaDefaultBuilder& AddXOriginTool(const std::string& name, const std::string& version);
    SdpMediaDefaultBuilder& AddLineValue(const std::shared_ptr<ISdpLineValue>& line);

    // Fails the check when no mid was set.
    const std::string& GetMid() const;

    // Fills the media builder line by line and returns it.
    std::shared_ptr<SdpMediaBuilder> BuildSdpMediaBuilder();

private:
    void GetProtocolToPayloadTypes(
        const std::shared_ptr<SdpMedia>& media, std::vector<pipeline::MediaProtocol>* protocols,
        std::unordered_map<pipeline::MediaProtocol, std::vector<PayloadTypeStruct>>* protocolToPayloadTypes) const;
    void AddAddresses(SdpMediaBuilder& builder) const;
    void AddInputLines(SdpMediaBuilder& builder, const std::unordered_set<SdpRtpPayloadType>& selected) const;
    void AddSsrcLines(SdpMediaBuilder& builder) const;
    void AddMsid(SdpMediaBuilder& builder) const;

    const std::shared_ptr<const SdpDefaultBuilderUtilities> utilities_;
    const std::shared_ptr<const SdpMediaBuilderFactory> mediaBuilderFactory_;
    std::shared_ptr<SdpMediaBuilder> mediaBuilder_;
    boost::optional<std::shared_ptr<SdpMedia>> inputSdpMedia_;
    boost::optional<std::size_t> indexInParentSdp_;
    boost::optional<SdpAttributeValueType> sendRecvValue_;
    boost::optional<std::string> iceUfrag_;
    boost::optional<std::string> icePwd_;
    boost::optional<network::Port> udpPort_;
    std::vector<std::shared_ptr<network::IpAddress>> ipAddresses_;
    boost::optional<std::string> cname_;
    boost::optional<std::string> mediaStreamId_;
    boost::optional<SdpMediaLineProtocolType> mediaLineProtocol_;
    boost::optional<std::string> cryptoKeyAndSalt_;
    boost::optional<SdpSrtpProfileType> srtpProfile_;
    boost::optional<SdpSetupAttributeRoleType> setupRole_;
    boost::optional<XSdpOriginationValueType> sdpOrigination_;
    boost::optional<XReliableTransportValueType> reliableTransport_;
    boost::optional<std::string> mid_;
    std::vector<pipeline::MediaProtocol> mediaProtocols_;
    std::unordered_set<pipeline::MediaProtocol> mediaProtocolSet_;
    std::vector<std::pair<SdpMediaSsrc, boost::optional<std::string>>> ssrcs_;
    std::vector<HeaderExtensionElementDataType> headerExtensions_;
    std::vector<OriginTool> originTools_;
    std::vector<std::shared_ptr<ISdpLineValue>> additionalLineValues_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
