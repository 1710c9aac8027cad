/*
 * Declares the makers that fixtures and tests call to put a description together line by line. The
 * general ones at the top take a ready value, a free name, an attribute type or a line letter; the
 * others take the parts of one kind of line and choose the value class themselves. The functions
 * are all static and the class holds no state, so each call stands alone and returns a new line
 * object.
 */
#pragma once

#include "Protocol/Sdp/HeaderExtensionElementDataType.h"
#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/ISdpLineValue.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Protocol/Sdp/SdpSsrcAttributeValueType.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {

// Lines made the way the SDP readers make them from text, for fixtures and tests.
class SdpTestLines {
public:
    // An a= line of the type with the value.
    static std::shared_ptr<ISdpLineValue> Attribute(std::shared_ptr<ISdpAttributeValue> value);
    // a=<name>[:<text>] for a name the attribute table does not know (type 255).
    static std::shared_ptr<ISdpLineValue> Unknown(const std::string& name, const boost::optional<std::string>& text);
    // a=<name of type>[:<text>] of a type without a codec (recvonly, rtcp-mux, maxptime, ...).
    static std::shared_ptr<ISdpLineValue> Raw(SdpAttributeValueType type,
                                              const boost::optional<std::string>& text = boost::none);
    // A line of a letter other than a, b, c and m.
    static std::shared_ptr<ISdpLineValue> Text(char letter, const std::string& text);
    // Returns the media line class itself, where the other makers return ISdpLineValue, so the
    // result can be used where a media line is needed. Media("audio", 9, "UDP/TLS/RTP/SAVPF",
    // {111, 0}) stands for m=audio 9 UDP/TLS/RTP/SAVPF 111 0.
    static std::shared_ptr<SdpMediaLineValue> Media(const std::string& media, uint16_t port,
                                                    const std::string& protocol,
                                                    const std::vector<SdpRtpPayloadType>& formats);
    // Pass the bare address; the network and address types are filled in.
    static std::shared_ptr<ISdpLineValue> Connection(const std::string& address);
    static std::shared_ptr<ISdpLineValue> Bandwidth(const std::string& type, uint32_t bandwidth);

    // The text of this and the next two makers is used as given, with no check of length or
    // characters.
    static std::shared_ptr<ISdpLineValue> IceUfrag(const std::string& text);
    static std::shared_ptr<ISdpLineValue> IcePwd(const std::string& text);
    static std::shared_ptr<ISdpLineValue> Mid(const std::string& text);
    // The role may be in any letter case; an unknown one throws std::invalid_argument.
    static std::shared_ptr<ISdpLineValue> Setup(const std::string& role);
    static std::shared_ptr<ISdpLineValue> Fingerprint(const std::string& hash, const std::string& fingerprint);
    // In a BUNDLE group the tags are the mid values of the media sections, so they have to agree
    // with the Mid lines.
    static std::shared_ptr<ISdpLineValue> Group(const std::string& semantic, std::vector<std::string> tags);
    static std::shared_ptr<ISdpLineValue> MsidSemantic(const std::string& semantic, std::vector<std::string> ids);
    static std::shared_ptr<ISdpLineValue> Msid(const std::string& id, const boost::optional<std::string>& appData);
    // Channels is the number after the clock rate, as in opus/48000/2; without it the line ends at
    // the rate, as in VP8/90000.
    static std::shared_ptr<ISdpLineValue> RtpMap(SdpRtpPayloadType payloadType, const std::string& encodingName,
                                                 uint32_t clockRate, boost::optional<uint32_t> channels = boost::none);
    // The payload type is a decimal number as text, or "*" for all of them. Feedback is the whole
    // rest of the line, such as "nack pli".
    static std::shared_ptr<ISdpLineValue> RtcpFb(const std::string& payloadType, const std::string& feedback);
    static std::shared_ptr<ISdpLineValue> Fmtp(SdpRtpPayloadType payloadType, const std::string& parameters);
    // The direction comes last so that it can be left out, although the text has it right after
    // the id.
    static std::shared_ptr<ISdpLineValue> ExtMap(HeaderExtensionElementId id, const std::string& uri,
                                                 const boost::optional<std::string>& direction = boost::none);
    // An absent or empty value is written without the colon.
    static std::shared_ptr<ISdpLineValue> Ssrc(SdpMediaSsrc ssrc, const std::string& attribute,
                                               const boost::optional<std::string>& value);
    // For FID, browsers put the media stream first and its retransmission stream second, so list
    // them that way.
    static std::shared_ptr<ISdpLineValue> SsrcGroup(const std::string& semantics, std::vector<SdpMediaSsrc> ssrcs);
    // A candidate from its text after "a=candidate:", in the form browsers write it.
    static std::shared_ptr<ISdpLineValue> Candidate(const std::string& text);
    // The suite is matched exactly, in upper case.
    static std::shared_ptr<ISdpLineValue> Crypto(uint32_t tag, const std::string& suite, const std::string& keyAndSalt);
    static std::shared_ptr<ISdpLineValue> Tool(const std::string& name, const boost::optional<std::string>& version);
    static std::shared_ptr<ISdpLineValue> XOriginTool(const std::string& name, const std::string& version);
    static std::shared_ptr<ISdpLineValue> XSdpOrigination(const std::string& text);
    static std::shared_ptr<ISdpLineValue> XReliableTransport(const std::string& text);
    static std::shared_ptr<ISdpLineValue> XEnableInitialPli(bool value);
    static std::shared_ptr<ISdpLineValue> XDisableStun();
    // x-playout-delay, x-playout-data-timeout, x-rtx-timeout or x-rtx-retry-timeout.
    static std::shared_ptr<ISdpLineValue> XInterval(SdpAttributeValueType type, int64_t milliseconds,
                                                    boost::optional<double> multiple = boost::none,
                                                    boost::optional<int64_t> maximum = boost::none);
};

}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
