/*
 * Turns plain arguments into ready line objects and keeps nothing between calls, so the methods
 * can be called in any order. An attribute line takes two steps: a typed value is made from the
 * arguments, then CreateAttributeValueLine joins it to its SdpAttributeValueType. The m= and c=
 * lines are no attributes and have methods of their own. Nothing is added to a description here:
 * the caller passes the returned pointer on, for instance to AddLineValue of SdpBuilder or
 * SdpDefaultBuilder.
 */
#pragma once

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/Port.h"
#include "Common/Network/ProtocolType.h"
#include "Common/Random/UuidGenerator.h"
#include "Protocol/Sdp/HeaderExtensionElementDataType.h"
#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/ISdpLineValue.h"
#include "Protocol/Sdp/SdpAttributeValueFactory.h"
#include "Protocol/Sdp/SdpCandidateAttributeCandidateType.h"
#include "Protocol/Sdp/SdpCandidateAttributeComponentIdType.h"
#include "Protocol/Sdp/SdpLineFactory.h"
#include "Protocol/Sdp/SdpMediaLineProtocolType.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Protocol/Sdp/SdpMessageDigestType.h"
#include "Protocol/Sdp/SdpRtcpFeedbackType.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Protocol/Sdp/SdpSrtpProfileType.h"
#include "Protocol/Sdp/SdpStringEnum.h"
#include "Protocol/Sdp/XReliableTransportValueType.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// Makes the finished lines of the descriptions the system writes itself, from plain values. One per
// SDK context; immutable, so any thread may use it. Logs none of its arguments: passwords and keys
// travel only inside the values, whose printers mask them.
class SdpDefaultBuilderUtilities {
public:
    // Shares ownership of all four collaborators for the life of the object. Three of them can be
    // fetched again through the getters below; the build information has no getter.
    SdpDefaultBuilderUtilities(std::shared_ptr<const SdpLineFactory> lineFactory,
                               std::shared_ptr<const SdpAttributeValueFactory> attributeValueFactory,
                               std::shared_ptr<random::UuidGenerator> uuidGenerator,
                               std::shared_ptr<const buildinfo::BuildInfo> buildInfo);

    // Like the next two getters, returns a reference to the member itself, which is valid only
    // while this object lives; copy the pointer to keep the factory longer.
    const std::shared_ptr<const SdpLineFactory>& GetSdpLineFactory() const { return lineFactory_; }
    const std::shared_ptr<const SdpAttributeValueFactory>& GetAttributeValueFactory() const {
        return attributeValueFactory_;
    }
    const std::shared_ptr<random::UuidGenerator>& GetUuidGenerator() const { return uuidGenerator_; }

    // The m= line; no number of ports. A port of 0 is reported and kept.
    std::shared_ptr<SdpMediaLineValue> CreateMediaLineValue(const SdpMediaValueType& type, const network::Port& port,
                                                            const SdpMediaLineProtocolType& protocol,
                                                            const std::vector<SdpRtpPayloadType>& payloadTypes) const;
    // The c= line; address type "IP4" or "IP6" by the address's family.
    std::shared_ptr<ISdpLineValue> CreateConnectionValueLine(const std::string& networkType,
                                                             const std::shared_ptr<network::IpAddress>& address,
                                                             const boost::optional<uint32_t>& timeToLive,
                                                             const boost::optional<uint32_t>& numberOfAddresses) const;
    // Every attribute line passes here; the type 255 fails the check.
    std::shared_ptr<ISdpLineValue> CreateAttributeValueLine(SdpAttributeValueType type,
                                                            const std::shared_ptr<ISdpAttributeValue>& value) const;
    // Username and password are separate lines, so a full set of credentials takes this call and
    // CreatePasswordValueLine.
    std::shared_ptr<ISdpLineValue> CreateUsernameValueLine(const std::string& username) const;
    std::shared_ptr<ISdpLineValue> CreatePasswordValueLine(const std::string& password) const;
    // The first five arguments are the fields of one SdpCryptoKeyParam in its own order, so a line
    // made here describes a single key; tag, suite and session parameters follow as in
    // SdpCryptoAttributeValueContent. Keep keyMethod and keyAndSalt in order: both are strings, so
    // the compiler accepts a swap, and the masking covers only the key and salt. The tag is the
    // line's key, so two crypto lines of one section need different tags, such as 1 and 2.
    std::shared_ptr<ISdpLineValue> CreateCryptoValueLine(const std::string& keyMethod, const std::string& keyAndSalt,
                                                         const boost::optional<std::string>& lifetime,
                                                         const boost::optional<uint32_t>& mki,
                                                         const boost::optional<uint32_t>& mkiLength, uint32_t tag,
                                                         const SdpSrtpProfileType& suite,
                                                         const boost::optional<std::string>& sessionParameters) const;
    // Both arguments bind only to temporaries or moved objects; a caller that still needs its
    // strings passes copies and should treat moved ones as given up.
    std::shared_ptr<ISdpLineValue> CreateGroupAttributeValueLine(std::string&& semantic,
                                                                 std::vector<std::string>&& tags) const;
    // Takes exactly one extension, as a name and a value, and takes it first, whereas the
    // constructor of SdpCandidateAttributeValueContent has the extensions last. Three strings
    // stand in a row here, so the compiler does not notice a foundation put in the wrong place.
    // The related address and port are separate optionals, each passed empty when the candidate
    // has none.
    std::shared_ptr<ISdpLineValue> CreateCandidateValueLine(
        const std::string& extensionName, const std::string& extensionValue, const std::string& foundation,
        const SdpCandidateAttributeComponentIdType& componentId, network::ProtocolType transport, uint32_t priority,
        const std::shared_ptr<network::IpAddress>& address, const network::Port& port,
        const SdpCandidateAttributeCandidateType& candidateType,
        const boost::optional<std::shared_ptr<network::IpAddress>>& relatedAddress,
        const boost::optional<network::Port>& relatedPort) const;
    // For a source that needs its cname alone; CreateSsrcValueLines gives the cname together with
    // three further lines.
    std::shared_ptr<ISdpLineValue> CreateCnameSsrcValueLine(const SdpMediaSsrc& ssrc, const std::string& cname) const;
    // cname, msid ("<stream id> <track id>"), mslabel and label, in this order.
    std::vector<std::shared_ptr<ISdpLineValue>> CreateSsrcValueLines(const SdpMediaSsrc& ssrc, const std::string& cname,
                                                                     const std::string& mediaStreamId,
                                                                     const std::string& trackId) const;
    // One line covers one pair of payload type and feedback type: two kinds of feedback for
    // payload type 100 take two calls.
    std::shared_ptr<ISdpLineValue> CreateRtcpFeedbackValueLine(const SdpRtpPayloadType& payloadType,
                                                               const SdpRtcpFeedbackType& feedbackType) const;
    // A new T holding the content, under T's attribute type (setup, mid).
    template <typename T, typename TContent>
    std::shared_ptr<ISdpLineValue> CreateSingleAttributeLineValueLine(const TContent& content) const {
        // T has to be constructible from the content and derive from ISdpAttributeValue; otherwise
        // the instantiation does not compile.
        auto value = std::make_shared<T>(content);
        // Read in a statement of its own, before the move below. Inside the call the order of
        // evaluating the arguments is unspecified, so the pointer could already be empty when
        // GetAttributeType is called on it.
        const SdpAttributeValueType type = value->GetAttributeType();
        return CreateAttributeValueLine(type, std::move(value));
    }
    // All parameters of the format come as one string, so the caller joins them beforehand.
    std::shared_ptr<ISdpLineValue> CreateFmtpValueLine(const SdpRtpPayloadType& payloadType,
                                                       const std::string& parameters) const;
    std::shared_ptr<ISdpLineValue> CreateFingerprintAttributeValueLine(SdpStringEnum<SdpMessageDigestType> hashFunction,
                                                                       std::string&& fingerprint) const;
    std::shared_ptr<ISdpLineValue> CreateMsidSemanticAttributeValueLine(const std::string& semantic,
                                                                        const std::string& identifier) const;
    // The version is the build time.
    std::shared_ptr<ISdpLineValue> CreateToolAttributeValueLine(const std::string& toolName) const;
    // The extmap id is the type's number.
    std::shared_ptr<ISdpLineValue> CreateExtMapValueLines(const HeaderExtensionElementDataType& type) const;
    std::shared_ptr<ISdpLineValue> CreateMsidValueLine(const std::string& identifier, const std::string& appData) const;
    // Takes over its arguments in the way CreateGroupAttributeValueLine does, but groups SSRC
    // numbers instead of string tags.
    std::shared_ptr<ISdpLineValue> CreateSsrcGroupAttributeValueLine(std::string&& semantics,
                                                                     std::vector<SdpMediaSsrc>&& ssrcs) const;
    // The version is the caller's own text here, unlike in CreateToolAttributeValueLine.
    std::shared_ptr<ISdpLineValue> CreateXOriginToolValueLine(const std::string& name,
                                                              const std::string& version) const;
    std::shared_ptr<ISdpLineValue> CreateXSdpOrigination(const XSdpOriginationValueType& origination) const;
    std::shared_ptr<ISdpLineValue> CreateXReliableTransport(const XReliableTransportValueType& mode) const;
    // An attribute written without value, such as rtcp-mux or sendonly.
    std::shared_ptr<ISdpLineValue> CreateUnknownAttributeValueLine(SdpAttributeValueType type) const;
    // An attribute carried as raw text, such as maxptime "60".
    std::shared_ptr<ISdpLineValue> CreateUnknownAttributeValueLine(SdpAttributeValueType type,
                                                                   const std::string& value) const;

private:
    const std::shared_ptr<const SdpLineFactory> lineFactory_;
    const std::shared_ptr<const SdpAttributeValueFactory> attributeValueFactory_;
    // The only one of the four that points to a non-const object: the const methods may still
    // change the generator's state, so use from several threads also depends on what the generator
    // allows.
    const std::shared_ptr<random::UuidGenerator> uuidGenerator_;
    const std::shared_ptr<const buildinfo::BuildInfo> buildInfo_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
