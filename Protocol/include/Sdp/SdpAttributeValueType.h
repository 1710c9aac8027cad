/*
 * Numbers the attributes an a= line can carry and gives the text for each number. The stream
 * operator prints through GetSdpAttributeName, so a name changed in the switch changes in printed
 * text too. The numbers double as indexes: SdpAttributeValueCodecFactory casts a type to uint8_t
 * and looks it up in tables of 256 slots, and the one-byte underlying type keeps that lookup in
 * range. A new attribute needs both an unused number and a case in the switch.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The attribute of an a= line: 0 to 25 the standard attributes, 100 to 127 the system's own x-
// attributes, 255 any attribute whose name the system does not know.
enum class SdpAttributeValueType : uint8_t {
    // Zero is a real attribute, so a value-initialized type means ice-ufrag, not an unknown one. A
    // neutral default has to be spelled out, as SdpAttributeLineValueContent does with
    // kUnknownAttribute.
    kIceUfrag = 0,
    kIcePwd = 1,
    kCrypto = 2,
    kGroup = 3,
    kRtpMap = 4,
    kCandidate = 5,
    kSsrc = 6,
    kRtcpFeedback = 7,
    // The four directions are 8, 10, 11 and 20, with kSetup at 9 among them. Test for a direction
    // by naming the values: a range check from 8 to 11 would take in setup and miss inactive.
    kRecvOnly = 8,
    kSetup = 9,
    kSendOnly = 10,
    kSendRecv = 11,
    kRtcpMux = 12,
    kMid = 13,
    kFmtp = 14,
    kMaxPtime = 15,
    kFingerprint = 16,
    kMsidSemantic = 17,
    kTool = 18,
    kIceOptions = 19,
    kInactive = 20,
    kRtcp = 21,
    kExtMap = 22,
    kRtcpRsize = 23,
    kMsid = 24,
    kSsrcGroup = 25,
    // Numbers 26 to 99 are unassigned, so a loop over the numeric range meets values without a
    // name here.
    kXOriginTool = 100,
    kXPlayoutDelay = 101,
    kXPlayoutDataTimeout = 102,
    kXRtxTimeout = 103,
    kXRtxRetryTimeout = 104,
    kXRtxMaxRetransmits = 105,
    kXRtxMaxOutstandingRequests = 106,
    kXBitRateStrategy = 107,
    kXOrigin = 108,
    kXFecRedundancyRatio = 109,
    kXFecMinimumPayloadsToEncode = 110,
    kXFecMinimumFramesToEncode = 111,
    kXPlaylist = 112,
    kXMasterSlave = 113,
    kXTargetBandwidthUtilPercentage = 114,
    kXEnableTranscoding = 115,
    kXSdpOrigination = 116,
    kXLeakyBucket = 117,
    kXForceTrafficThroughTurn = 118,
    kXReliableTransport = 119,
    kXWidevineServiceCertificate = 120,
    kXMbr = 121,
    kXEncode = 122,
    kXTransport = 123,
    kXEnableInitialPli = 124,
    kXMaxPacketAge = 125,
    kXIpAddressRules = 126,
    kXDisableStun = 127,
    // The highest value a byte can hold, and so the last slot of a 256-entry table indexed by
    // type; 128 to 254 stay free below it.
    kUnknownAttribute = 255,
};

// The attribute's SDP name; null for a number that names no attribute.
inline const char* GetSdpAttributeName(SdpAttributeValueType type) {
    // Without a default label, a compiler that checks switches over enums can point out an
    // enumerator that has no case. Two enumerators with the same number would not compile, because
    // their case labels would collide. The results are string literals, so a caller may keep the
    // pointer or a string_view of it for the life of the program.
    switch (type) {
        case SdpAttributeValueType::kIceUfrag:
            return "ice-ufrag";
        case SdpAttributeValueType::kIcePwd:
            return "ice-pwd";
        case SdpAttributeValueType::kCrypto:
            return "crypto";
        case SdpAttributeValueType::kGroup:
            return "group";
        case SdpAttributeValueType::kRtpMap:
            return "rtpmap";
        case SdpAttributeValueType::kCandidate:
            return "candidate";
        case SdpAttributeValueType::kSsrc:
            return "ssrc";
        case SdpAttributeValueType::kRtcpFeedback:
            return "rtcp-fb";
        case SdpAttributeValueType::kRecvOnly:
            return "recvonly";
        case SdpAttributeValueType::kSetup:
            return "setup";
        case SdpAttributeValueType::kSendOnly:
            return "sendonly";
        case SdpAttributeValueType::kSendRecv:
            return "sendrecv";
        case SdpAttributeValueType::kRtcpMux:
            return "rtcp-mux";
        case SdpAttributeValueType::kMid:
            return "mid";
        case SdpAttributeValueType::kFmtp:
            return "fmtp";
        case SdpAttributeValueType::kMaxPtime:
            return "maxptime";
        case SdpAttributeValueType::kFingerprint:
            return "fingerprint";
        case SdpAttributeValueType::kMsidSemantic:
            return "msid-semantic";
        case SdpAttributeValueType::kTool:
            return "tool";
        case SdpAttributeValueType::kIceOptions:
            return "ice-options";
        case SdpAttributeValueType::kInactive:
            return "inactive";
        case SdpAttributeValueType::kRtcp:
            return "rtcp";
        case SdpAttributeValueType::kExtMap:
            return "extmap";
        case SdpAttributeValueType::kRtcpRsize:
            return "rtcp-rsize";
        case SdpAttributeValueType::kMsid:
            return "msid";
        case SdpAttributeValueType::kSsrcGroup:
            return "ssrc-group";
        case SdpAttributeValueType::kXOriginTool:
            return "x-origin-tool";
        case SdpAttributeValueType::kXPlayoutDelay:
            return "x-playout-delay";
        case SdpAttributeValueType::kXPlayoutDataTimeout:
            return "x-playout-data-timeout";
        case SdpAttributeValueType::kXRtxTimeout:
            return "x-rtx-timeout";
        case SdpAttributeValueType::kXRtxRetryTimeout:
            return "x-rtx-retry-timeout";
        case SdpAttributeValueType::kXRtxMaxRetransmits:
            return "x-rtx-max-retransmits";
        case SdpAttributeValueType::kXRtxMaxOutstandingRequests:
            return "x-rtx-max-outstanding-requests";
        case SdpAttributeValueType::kXBitRateStrategy:
            // Here bitrate is one word although the enumerator writes BitRate, so SDP names cannot
            // be derived from enumerator names by rule.
            return "x-bitrate-strategy";
        case SdpAttributeValueType::kXOrigin:
            return "x-origin";
        case SdpAttributeValueType::kXFecRedundancyRatio:
            return "x-fec-redundancy-ratio";
        case SdpAttributeValueType::kXFecMinimumPayloadsToEncode:
            return "x-fec-minimum-payloads-to-encode";
        case SdpAttributeValueType::kXFecMinimumFramesToEncode:
            return "x-fec-minimum-frames-to-encode";
        case SdpAttributeValueType::kXPlaylist:
            return "x-playlist";
        case SdpAttributeValueType::kXMasterSlave:
            return "x-master-slave";
        case SdpAttributeValueType::kXTargetBandwidthUtilPercentage:
            return "x-target-bandwidth-util-percentage";
        case SdpAttributeValueType::kXEnableTranscoding:
            return "x-enable-transcoding";
        case SdpAttributeValueType::kXSdpOrigination:
            return "x-sdp-origination";
        case SdpAttributeValueType::kXLeakyBucket:
            return "x-leaky-bucket";
        case SdpAttributeValueType::kXForceTrafficThroughTurn:
            return "x-force-traffic-through-turn";
        case SdpAttributeValueType::kXReliableTransport:
            return "x-reliable-transport";
        case SdpAttributeValueType::kXWidevineServiceCertificate:
            return "x-widevine-service-certificate";
        case SdpAttributeValueType::kXMbr:
            return "x-mbr";
        case SdpAttributeValueType::kXEncode:
            return "x-encode";
        case SdpAttributeValueType::kXTransport:
            return "x-transport";
        case SdpAttributeValueType::kXEnableInitialPli:
            return "x-enable-initial-pli";
        case SdpAttributeValueType::kXMaxPacketAge:
            return "x-max-packet-age";
        case SdpAttributeValueType::kXIpAddressRules:
            return "x-ip-address-rules";
        case SdpAttributeValueType::kXDisableStun:
            return "x-disable-stun";
        case SdpAttributeValueType::kUnknownAttribute:
            // A label for display that no attribute bears; the name as written is kept in the
            // line's UnknownAttributeDescription.
            return "unknown attribute";
    }
    // Reached when a number was cast to the type without being an enumerator, for example 50 or
    // 200, since the enum can hold any byte.
    return nullptr;
}

inline std::ostream& operator<<(std::ostream& stream, SdpAttributeValueType type) {
    const char* name = GetSdpAttributeName(type);
    // Streaming a null const char* is undefined behaviour, so the null result has to be caught
    // first.
    if (name != nullptr) {
        return stream << name;
    }
    // The cast makes the number print as digits: 50 ends the text with =50], while a plain uint8_t
    // would be written as the character with that code, 2.
    return stream << "[Unknown tavrin::protocol::sdp::SdpAttributeValueType=" << static_cast<unsigned>(type) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
