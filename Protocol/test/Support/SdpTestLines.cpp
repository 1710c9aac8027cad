/*
 * Builds the model's line objects from plain arguments, so that a test can list a description one
 * call per line. Attribute lines meet in Line, which pairs an attribute type with its value: the
 * typed makers get there through Attribute, which asks the value for its type, while Unknown and
 * Raw name the type themselves. Media, Connection, Bandwidth and Text build their own line classes
 * instead. Nothing is kept between calls, so they may come in any order. Setup and XInterval throw
 * std::invalid_argument for a role or type they do not handle.
 */
#include "ProtocolTest/SdpTestLines.h"

#include "Protocol/Sdp/SdpBandwidthLineValue.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Sdp/SdpConnectionLineValue.h"
#include "Protocol/Sdp/SdpCryptoAttributeValue.h"
#include "Protocol/Sdp/SdpExtMapAttributeValue.h"
#include "Protocol/Sdp/SdpFingerprintAttributeValue.h"
#include "Protocol/Sdp/SdpFormatParameterAttributeValue.h"
#include "Protocol/Sdp/SdpGroupAttributeValue.h"
#include "Protocol/Sdp/SdpIcePasswordAttributeValue.h"
#include "Protocol/Sdp/SdpIceUsernameFragmentAttributeValue.h"
#include "Protocol/Sdp/SdpMidAttributeValue.h"
#include "Protocol/Sdp/SdpMsidAttributeValue.h"
#include "Protocol/Sdp/SdpMsidSemanticAttributeValue.h"
#include "Protocol/Sdp/SdpRtcpFeedbackAttributeValue.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"
#include "Protocol/Sdp/SdpSetupAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcGroupAttributeValue.h"
#include "Protocol/Sdp/SdpToolAttributeValue.h"
#include "Protocol/Sdp/SdpUnknownAttributeValue.h"
#include "Protocol/Sdp/SdpUnknownLineValue.h"
#include "Protocol/Sdp/SdpXDisableStunAttributeValue.h"
#include "Protocol/Sdp/SdpXEnableInitialPliAttributeValue.h"
#include "Protocol/Sdp/SdpXOriginToolAttributeValue.h"
#include "Protocol/Sdp/SdpXPlayoutDataTimeoutAttributeValue.h"
#include "Protocol/Sdp/SdpXPlayoutDelayAttributeValue.h"
#include "Protocol/Sdp/SdpXReliableTransportAttributeValue.h"
#include "Protocol/Sdp/SdpXRtxRetryTimeoutAttributeValue.h"
#include "Protocol/Sdp/SdpXRtxTimeoutAttributeValue.h"
#include "Protocol/Sdp/SdpXSdpOriginationAttributeValue.h"

#include <strings.h>

#include <iterator>
#include <sstream>
#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {

namespace {

// Unknown is the one caller that passes a name. SdpTestWriter prints that name in place of the
// type's text whenever it is set, so giving one for a known type would hide the type's own name.
std::shared_ptr<ISdpLineValue> Line(SdpAttributeValueType type, std::shared_ptr<ISdpAttributeValue> value,
                                    boost::optional<std::string> name = boost::none) {
    return std::make_shared<SdpAttributeLineValue>(
        SdpAttributeLineValueContent{type, std::move(value), std::move(name)});
}

// Finds the type by printing each of the four types and comparing the text, so the spelling comes
// from the enum's output operator and not from a second table. The comparison is case-sensitive,
// unlike the one in Setup. Any other name gives kUnknownAttribute, and the name itself is then not
// carried into the line.
SdpSsrcAttributeValueType SsrcAttribute(const std::string& name) {
    for (const auto type : {SdpSsrcAttributeValueType::kCname, SdpSsrcAttributeValueType::kMsid,
                            SdpSsrcAttributeValueType::kMslabel, SdpSsrcAttributeValueType::kLabel}) {
        // The stream is new in each round; a shared one would append each text to the one before,
        // and later comparisons would fail.
        std::ostringstream text;
        text << type;
        if (text.str() == name) {
            return type;
        }
    }
    return SdpSsrcAttributeValueType::kUnknownAttribute;
}

}  // namespace

std::shared_ptr<ISdpLineValue> SdpTestLines::Attribute(std::shared_ptr<ISdpAttributeValue> value) {
    // Read the type before the move. In a single call the order of evaluating arguments is not
    // fixed, so value could already be emptied when GetAttributeType runs. The value must not be
    // null.
    const auto type = value->GetAttributeType();
    return Line(type, std::move(value));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Unknown(const std::string& name,
                                                     const boost::optional<std::string>& text) {
    const auto type = SdpAttributeValueType::kUnknownAttribute;
    // The type is given twice, to the value and to the line, because Raw uses the same value class
    // with other types. The name travels in the line, not in the value.
    return Line(type, std::make_shared<SdpUnknownAttributeValue>(type, text), name);
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Raw(SdpAttributeValueType type, const boost::optional<std::string>& text) {
    // Without a name the writer falls back to the text of the type, which is what sets this apart
    // from Unknown.
    return Line(type, std::make_shared<SdpUnknownAttributeValue>(type, text));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Text(char letter, const std::string& text) {
    // Relies on the line types having their letters as enum values. SdpTestWriter casts the type
    // back to char, so Text('s', "-") is written as s=-.
    return std::make_shared<SdpUnknownLineValue>(static_cast<SdpLineValueType>(letter), text);
}

std::shared_ptr<SdpMediaLineValue> SdpTestLines::Media(const std::string& media, uint16_t port,
                                                       const std::string& protocol,
                                                       const std::vector<SdpRtpPayloadType>& formats) {
    // The optional parts stay empty, so the line is written with a plain port and no "/count"
    // after it.
    return std::make_shared<SdpMediaLineValue>(SdpMediaLineValueContent{
        SdpStringEnum<SdpMediaValueType>(media), network::Port(port), boost::none,
        SdpStringEnum<SdpMediaLineProtocolType>(protocol), SdpMediaPayloadFormats(formats), boost::none});
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Connection(const std::string& address) {
    // A colon occurs in IPv6 addresses but not in IPv4 ones, so it decides the address type. A
    // host name has no colon and is marked IP4. Time to live and address count are left out.
    return std::make_shared<SdpConnectionLineValue>(SdpConnectionLineValueContent{
        "IN", address.find(':') == std::string::npos ? "IP4" : "IP6", address, boost::none, boost::none});
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Bandwidth(const std::string& type, uint32_t bandwidth) {
    // Bandwidth("AS", 500) stands for b=AS:500; the number is stored without any change of unit.
    return std::make_shared<SdpBandwidthLineValue>(SdpStringEnum<SdpBandwidthType>(type), bandwidth);
}

std::shared_ptr<ISdpLineValue> SdpTestLines::IceUfrag(const std::string& text) {
    return Attribute(std::make_shared<SdpIceUsernameFragmentAttributeValue>(text));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::IcePwd(const std::string& text) {
    return Attribute(std::make_shared<SdpIcePasswordAttributeValue>(text));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Mid(const std::string& text) {
    return Attribute(std::make_shared<SdpMidAttributeValue>(text));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Setup(const std::string& role) {
    // Each role is printed and compared with the argument, as in SsrcAttribute. A new role must be
    // added to this list before tests can build it.
    for (const auto value : {SdpSetupAttributeRoleType::kActive, SdpSetupAttributeRoleType::kPassive,
                             SdpSetupAttributeRoleType::kActpass, SdpSetupAttributeRoleType::kHoldconn}) {
        std::ostringstream text;
        text << value;
        // strcasecmp ignores case, so "ACTPASS" and "actpass" select the same role. The line holds
        // the enum value, so the caller's spelling is not kept.
        if (strcasecmp(text.str().c_str(), role.c_str()) == 0) {
            return Attribute(std::make_shared<SdpSetupAttributeValue>(value));
        }
    }
    // No fallback role is chosen, so a mistyped role stops the test here instead of giving a line
    // with another meaning.
    throw std::invalid_argument("setup role " + role);
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Fingerprint(const std::string& hash, const std::string& fingerprint) {
    // The hash name goes in as text through SdpStringEnum, and the fingerprint is neither checked
    // nor reformatted here.
    return Attribute(std::make_shared<SdpFingerprintAttributeValue>(
        SdpFingerprintAttributeValueContent{SdpStringEnum<SdpMessageDigestType>(hash), fingerprint}));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Group(const std::string& semantic, std::vector<std::string> tags) {
    // The parameter is const, so a temporary copy of semantic is made for the constructor to take,
    // while tags, passed by value, can be moved.
    return Attribute(std::make_shared<SdpGroupAttributeValue>(std::string(semantic), std::move(tags)));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::MsidSemantic(const std::string& semantic, std::vector<std::string> ids) {
    // The move iterators hand over the strings of ids one by one instead of copying them; ids is
    // this function's own copy, so the caller's list is untouched.
    return Attribute(std::make_shared<SdpMsidSemanticAttributeValue>(SdpMsidSemanticAttributeValueContent{
        semantic, {std::make_move_iterator(ids.begin()), std::make_move_iterator(ids.end())}}));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Msid(const std::string& id, const boost::optional<std::string>& appData) {
    return Attribute(std::make_shared<SdpMsidAttributeValue>(SdpMsidAttributeValueContent{id, appData}));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::RtpMap(SdpRtpPayloadType payloadType, const std::string& encodingName,
                                                    uint32_t clockRate, boost::optional<uint32_t> channels) {
    // Starts as kUndefined so that the value is defined whatever the lookup does. The lookup's
    // result is not checked: an encoding name it does not know is no error here, and the name is
    // stored as text beside the protocol.
    pipeline::MediaProtocol protocol = pipeline::MediaProtocol::kUndefined;
    pipeline::TryFromStringCaseInsensitive(encodingName.c_str(), &protocol);
    return Attribute(
        std::make_shared<SdpRtpMapAttributeValue>(payloadType, encodingName, protocol, clockRate, channels));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::RtcpFb(const std::string& payloadType, const std::string& feedback) {
    // Stays empty for "*", which covers all payload types and has no number. For "96" the content
    // holds both the text "96" and the number 96.
    boost::optional<SdpRtpPayloadType> number;
    if (payloadType != "*") {
        // std::stoul throws std::invalid_argument if the text does not start with a number, so
        // only "*" may stand for a missing one.
        number = static_cast<SdpRtpPayloadType>(std::stoul(payloadType));
    }
    return Attribute(std::make_shared<SdpRtcpFeedbackAttributeValue>(
        SdpRtcpFeedbackAttributeValueContent{payloadType, number, SdpStringEnum<SdpRtcpFeedbackType>(feedback)}));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Fmtp(SdpRtpPayloadType payloadType, const std::string& parameters) {
    return Attribute(std::make_shared<SdpFormatParameterAttributeValue>(payloadType, parameters));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::ExtMap(HeaderExtensionElementId id, const std::string& uri,
                                                    const boost::optional<std::string>& direction) {
    // The content takes the direction before the URI, the reverse of this function's parameters.
    // Extension attributes cannot be set through this maker.
    return Attribute(
        std::make_shared<SdpExtMapAttributeValue>(SdpExtMapAttributeValueContent(id, direction, uri, boost::none)));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Ssrc(SdpMediaSsrc ssrc, const std::string& attribute,
                                                  const boost::optional<std::string>& value) {
    // The attribute name is reduced to its enum value here, so pass one of the names that
    // SsrcAttribute finds if the line is to be compared with text.
    return Attribute(std::make_shared<SdpSsrcAttributeValue>(ssrc, SsrcAttribute(attribute), value));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::SsrcGroup(const std::string& semantics, std::vector<SdpMediaSsrc> ssrcs) {
    // The list is moved into its own wrapper type, from which the writer reads it back with
    // GetList.
    return Attribute(std::make_shared<SdpSsrcGroupAttributeValue>(
        SdpSsrcGroupAttributeValueContent{semantics, SdpSsrcGroupSsrcIds(std::move(ssrcs))}));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Candidate(const std::string& text) {
    std::istringstream stream(text);
    std::string foundation, transport, address, typ, type;
    unsigned component = 0, priority = 0, port = 0;
    // The eight fixed fields are read by position, and typ only steps over the keyword. "1 2 UDP
    // 2122260222 ADDR 50001 typ host generation 0" gives component 2, port 50001 and type host,
    // leaving "generation 0" for the loop. If a number cannot be read, the stream stays failed:
    // later fields remain empty or 0 and the loop does not run.
    stream >> foundation >> component >> transport >> priority >> address >> port >> typ >> type;
    boost::optional<std::string> relatedAddress;
    boost::optional<network::Port> relatedPort;
    SdpCandidateAttributeValueContent::ExtensionList extensions;
    std::string name, value;
    // What follows is read as name and value pairs. raddr and rport fill their own fields, and a
    // repeated one replaces the earlier value; other pairs are kept as extensions in the order of
    // the text. A last name without a value ends the loop and is not stored.
    while (stream >> name >> value) {
        if (name == "raddr") {
            relatedAddress = value;
        } else if (name == "rport") {
            relatedPort = network::Port(static_cast<uint16_t>(std::stoul(value)));
        } else {
            extensions.push_back(
                std::make_shared<SdpCandidateAttributeExtension>(SdpCandidateAttributeExtension{name, value}));
        }
    }
    // Only components 1 and 2 have an enum value to cast to. Another number, such as 3, gets
    // kUnknown, but the number itself is stored beside it, and that is what the writer prints.
    const auto componentId = component == 1 || component == 2
                                 ? static_cast<SdpCandidateAttributeComponentIdType>(component)
                                 : SdpCandidateAttributeComponentIdType::kUnknown;
    return Attribute(std::make_shared<SdpCandidateAttributeValue>(SdpCandidateAttributeValueContent(
        foundation, SdpCandidateComponentId(static_cast<uint16_t>(component), componentId),
        strcasecmp(transport.c_str(), "tcp") == 0 ? network::ProtocolType::kTcp : network::ProtocolType::kUdp, priority,
        address, network::Port(static_cast<uint16_t>(port)), SdpStringEnum<SdpCandidateAttributeCandidateType>(type),
        relatedAddress, relatedPort, extensions)));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Crypto(uint32_t tag, const std::string& suite,
                                                    const std::string& keyAndSalt) {
    // Only the exact SHA1_32 name changes this default; any other text selects the SHA1_80 profile
    // without an error.
    SdpSrtpProfileType profile = SdpSrtpProfileType::kAesCm128HmacSha1_80;
    if (suite == "AES_CM_128_HMAC_SHA1_32") {
        profile = SdpSrtpProfileType::kAesCm128HmacSha1_32;
    }
    // One key parameter with the method "inline" is made. The writer prints the method and the key
    // as inline:key.
    auto keyParam = std::make_shared<SdpCryptoKeyParam>(
        SdpCryptoKeyParam{"inline", keyAndSalt, boost::none, boost::none, boost::none});
    return Attribute(std::make_shared<SdpCryptoAttributeValue>(
        SdpCryptoAttributeValueContent{tag, profile, {keyParam}, boost::none}));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::Tool(const std::string& name,
                                                  const boost::optional<std::string>& version) {
    // A version of boost::none and an empty one are written alike, as the name alone.
    return Attribute(std::make_shared<SdpToolAttributeValue>(SdpToolAttributeValueContent{name, version}));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::XOriginTool(const std::string& name, const std::string& version) {
    // The version is a plain string here, not an optional as in Tool, so an empty string stands
    // for no version.
    return Attribute(
        std::make_shared<SdpXOriginToolAttributeValue>(SdpXOriginToolAttributeValueContent{name, version}));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::XSdpOrigination(const std::string& text) {
    return Attribute(std::make_shared<SdpXSdpOriginationAttributeValue>(SdpStringEnum<XSdpOriginationValueType>(text)));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::XReliableTransport(const std::string& text) {
    return Attribute(
        std::make_shared<SdpXReliableTransportAttributeValue>(SdpStringEnum<XReliableTransportValueType>(text)));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::XEnableInitialPli(bool value) {
    return Attribute(std::make_shared<SdpXEnableInitialPliAttributeValue>(SdpBool(value)));
}

std::shared_ptr<ISdpLineValue> SdpTestLines::XDisableStun() {
    return Attribute(std::make_shared<SdpXDisableStunAttributeValue>());
}

std::shared_ptr<ISdpLineValue> SdpTestLines::XInterval(SdpAttributeValueType type, int64_t milliseconds,
                                                       boost::optional<double> multiple,
                                                       boost::optional<int64_t> maximum) {
    // The multiple and the maximum stay unset unless given. Since SdpTestWriter writes the maximum
    // only after a multiple, pass both if the maximum is to appear in the text.
    auto interval = std::make_shared<Interval>();
    interval->interval = std::chrono::milliseconds(milliseconds);
    interval->stdDevMultiple = multiple;
    if (maximum) {
        interval->maxInterval = std::chrono::milliseconds(*maximum);
    }
    // All four attribute types share this content; the switch only picks the value class, which in
    // turn decides the name of the line.
    const SdpGenericIntervalAttributeValueContent content(interval);
    switch (type) {
        case SdpAttributeValueType::kXPlayoutDelay:
            return Attribute(std::make_shared<SdpXPlayoutDelayAttributeValue>(content));
        case SdpAttributeValueType::kXPlayoutDataTimeout:
            return Attribute(std::make_shared<SdpXPlayoutDataTimeoutAttributeValue>(content));
        case SdpAttributeValueType::kXRtxTimeout:
            return Attribute(std::make_shared<SdpXRtxTimeoutAttributeValue>(content));
        case SdpAttributeValueType::kXRtxRetryTimeout:
            return Attribute(std::make_shared<SdpXRtxRetryTimeoutAttributeValue>(content));
        default:
            // Other types are refused, since their values are not built from an interval.
            throw std::invalid_argument("not an interval attribute");
    }
}

}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
