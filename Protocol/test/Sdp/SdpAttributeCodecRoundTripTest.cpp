#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpAttributeValueCodecFactory.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"

#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {
namespace {

struct RoundTrip {
    std::string line;
    // What the writer gives back; empty when it is the line itself.
    std::string written;
};

// Each line is read, written, and read again: the second model prints as the first and writes the
// same text, so nothing a peer sent is lost or changed by a round trip.
const std::vector<RoundTrip> kRoundTrips = {
    // attribute lines without a codec of their own keep their text
    {"a=recvonly", ""},
    {"a=recvonly:x", ""},
    {"a=maxptime:60", ""},
    {"a=rtcp:9 IN IP4 0.0.0.0", ""},
    {"a=RTPMAP:96 opus/48000/2", ""},
    {"a=foo:", "a=foo"},
    {"a=extmap-allow-mixed", ""},
    {"a=unknown attribute:x", ""},
    // ICE credentials (RFC 8839 ice-chars) and the other one-value attributes
    {"a=ice-ufrag:4ZcD", ""},
    {"a=ice-ufrag:a+/b", ""},
    {"a=ice-pwd:2/1muCWoOi3uLifh0NuRHlrq", ""},
    {"a=setup:ACTPASS", "a=setup:actpass"},
    {"a=setup:holdconn", ""},
    {"a=mid:sdparta_0", ""},
    {"a=x-rtx-max-retransmits:007", "a=x-rtx-max-retransmits:7"},
    {"a=x-rtx-max-outstanding-requests:18446744073709551615", ""},
    {"a=x-max-packet-age:0", ""},
    {"a=x-fec-redundancy-ratio:0.25", ""},
    {"a=x-fec-redundancy-ratio:0.123456789", ""},
    {"a=x-fec-redundancy-ratio:1e-7", "a=x-fec-redundancy-ratio:0.0000001"},
    {"a=x-fec-redundancy-ratio:1e5", "a=x-fec-redundancy-ratio:100000"},
    {"a=x-fec-redundancy-ratio:3.0", "a=x-fec-redundancy-ratio:3"},
    {"a=x-fec-minimum-payloads-to-encode:4", ""},
    {"a=x-fec-minimum-frames-to-encode:2", ""},
    {"a=x-playlist:https://example.com/a:b/playlist.m3u8", ""},
    {"a=x-widevine-service-certificate:https://example.com/cert", ""},
    {"a=x-enable-initial-pli:TRUE", "a=x-enable-initial-pli:true"},
    {"a=x-enable-initial-pli:0", "a=x-enable-initial-pli:false"},
    {"a=x-reliable-transport:Force", ""},
    {"a=x-reliable-transport:maybe", ""},
    {"a=x-encode:MBR", ""},
    {"a=x-sdp-origination:get-user-media", ""},
    {"a=x-enable-transcoding", ""},
    {"a=x-enable-transcoding:", "a=x-enable-transcoding"},
    {"a=x-disable-stun", ""},
    // the system's own attributes with codecs of their own
    {"a=x-bitrate-strategy:time-throttling a=1;b=2", ""},
    {"a=x-bitrate-strategy:TIME-THROTTLING a=1", ""},
    {"a=x-bitrate-strategy:my-strategy a=1", ""},
    {"a=x-bitrate-strategy:peak-bit-rate a = 1 ; b=2", "a=x-bitrate-strategy:peak-bit-rate a=1;b=2"},
    {"a=x-bitrate-strategy:peak-bit-rate a;b=;c", "a=x-bitrate-strategy:peak-bit-rate a;b;c"},
    {"a=x-bitrate-strategy:peak-bit-rate a=1;a=2", ""},
    {"a=x-bitrate-strategy:peak-bit-rate a=1;", ""},
    {"a=x-bitrate-strategy:peak-bit-rate a=b=c", ""},
    {"a=x-bitrate-strategy:peak-bit-rate", ""},
    {"a=x-bitrate-strategy:peak-bit-rate ", "a=x-bitrate-strategy:peak-bit-rate"},
    {"a=x-master-slave:7 1111 2222", ""},
    {"a=x-mbr:0 bitrate=500000;index=0", ""},
    {"a=x-mbr:1", ""},
    {"a=x-mbr:1 ", "a=x-mbr:1"},
    {"a=x-mbr:0 bitrate = 100 ;; index=1;", "a=x-mbr:0 bitrate=100;index=1"},
    {"a=x-mbr:0 variableBitrate", "a=x-mbr:0 variableBitrate="},
    {"a=x-mbr:4294967295 BITRATE=1;foo=bar=baz;resample=30/15", ""},
    {"a=x-leaky-bucket:100 5", ""},
    {"a=x-leaky-bucket:100", ""},
    {"a=x-leaky-bucket:", "a=x-leaky-bucket"},
    {"a=x-ip-address-rules:allow 192.0.2.1;192.0.2.2;192.0.2.1", ""},
    {"a=x-ip-address-rules:deny", ""},
    {"a=x-transport:host prefer reliable primary", ""},
    {"a=x-transport:RELAY Require unreliable later", ""},
    // intervals
    {"a=x-playout-delay:0", ""},
    {"a=x-rtx-timeout:100 2.5 400", ""},
    {"a=x-rtx-retry-timeout:100 3.0", "a=x-rtx-retry-timeout:100 3"},
    {"a=x-playout-data-timeout:100  400", ""},
    // rtpmap and rtcp-fb
    {"a=rtpmap:96 opus/48000/2", ""},
    {"a=rtpmap:100 VP8/90000", ""},
    {"a=rtpmap:97 h264/90000", ""},
    {"a=rtpmap:0 PCMU/8000", ""},
    {"a=rtpmap:127 rtx/90000", ""},
    {"a=rtcp-fb:96 nack pli", ""},
    {"a=rtcp-fb:96 NACK", ""},
    {"a=rtcp-fb:* nack", ""},
    {"a=rtcp-fb:96 ccm fir", ""},
    {"a=rtcp-fb:96 tavrin-tmmbn", ""},
    {"a=rtcp-fb:96 trr-int 100", ""},
    // fmtp keeps its parameters as one text
    {"a=fmtp:96 profile-level-id=42e01f;packetization-mode=1", ""},
    {"a=fmtp:96 ", ""},
    {"a=fmtp:300  a=1", ""},
    {"a=fmtp:111 x-tavrin-source-device-id=cam 1", ""},
    // fingerprint (RFC 8122): a known hash and its digest's bytes; lower-case hex and names occur in the wild
    {"a=fingerprint:sha-256 "
     "6B:8B:5D:EA:59:04:20:23:29:C8:87:1C:CC:87:32:BE:DD:8C:66:A5:8E:50:55:EA:8C:D3:B6:5C:09:5E:D6:BC",
     ""},
    {"a=fingerprint:sha-1 42:89:c5:c6:55:9d:6e:c8:e8:83:55:2a:39:f9:b6:eb:e9:a3:a9:e7", ""},
    {"a=fingerprint:SHA-1 4A:AD:B9:B1:3F:82:18:3B:54:02:12:DF:3E:5D:49:6B:19:E5:7C:AB", ""},
    {"a=fingerprint:md5 00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF", ""},
    // extmap (RFC 8285)
    {"a=extmap:1 urn:ietf:params:rtp-hdrext:toffset", ""},
    {"a=extmap:3/sendonly urn:ietf:params:rtp-hdrext:ssrc-audio-level vad=on", ""},
    {"a=extmap:4/ urn:x", ""},
    {"a=extmap:255/a/b urn:x", ""},
    {"a=extmap:4096 urn:x", ""},
    {"a=extmap:2  urn:x \t a b ", "a=extmap:2 urn:x a b"},
    // group (RFC 5888)
    {"a=group:BUNDLE 0 1", ""},
    {"a=group:BUNDLE 0 0", ""},
    {"a=group:BUNDLE video audio data screen extra-1 extra-2 audio", ""},
    {"a=group:LS", ""},
    // msid and msid-semantic
    {"a=msid:stream track", ""},
    {"a=msid:stream ", "a=msid:stream"},
    {"a=msid:stream", ""},
    {"a=msid-semantic: WMS stream1 stream2", "a=msid-semantic:WMS stream1 stream2"},
    {"a=msid-semantic:WMS *", ""},
    {"a=msid-semantic:WMS s1 s2 s3", ""},
    {"a=msid-semantic:WMS", ""},
    {"a=msid-semantic:WMS ", "a=msid-semantic:WMS"},
    // tool and x-origin-tool
    {"a=tool:tavrin 2024-05-06T07:08:09Z", ""},
    {"a=tool:tavrin", ""},
    {"a=tool:name version with blanks", ""},
    {"a=x-origin-tool:encoder 1.2", ""},
    {"a=x-origin-tool:encoder", ""},
    // ssrc and ssrc-group
    {"a=ssrc:1234 cname:abc", ""},
    {"a=ssrc:1234 msid:stream track", ""},
    {"a=ssrc:1234 label", ""},
    {"a=ssrc:1234 cname:", ""},
    {"a=ssrc:1234 foo:bar", ""},
    {"a=ssrc:1234 x-google-flag:conference", ""},
    {"a=ssrc:4294967295 CNAME:abc", ""},
    {"a=ssrc:1234 unknown attribute", ""},
    {"a=ssrc-group:FID 1 2", ""},
    {"a=ssrc-group:SIM 1 2 3", ""},
    {"a=ssrc-group:SIM 9 8 7 6 5 4 3 2 1 9 4294967295", ""},
    // candidates, mDNS and IPv6 included
    {"a=candidate:1 1 udp 100 192.168.1.5 5000 typ host", ""},
    {"a=candidate:7 1 udp 90 203.0.113.7 6123 typ srflx raddr 192.168.1.5 rport 5000 generation 0", ""},
    {"a=candidate:1 1 UDP 5 fe80::1 9 typ HOST", "a=candidate:1 1 udp 5 fe80::1 9 typ HOST"},
    {"a=candidate:2 1 TCP 2105458943 192.168.99.58 9 typ host tcptype active",
     "a=candidate:2 1 tcp 2105458943 192.168.99.58 9 typ host tcptype active"},
    {"a=candidate:3 2 udp 2122260222 4b5e9c1d-7a3f-4e21-9c0b-2f8d6a1e3b47.local 54321 typ host generation 0 "
     "network-id 1",
     ""},
    {"a=candidate:1 3 udp 5 10.0.0.1 9 typ relay", ""},
    {"a=candidate:1 1 udp 5 1.2.3.4 9 typ srflx rport 9 raddr 1.2.3.4",
     "a=candidate:1 1 udp 5 1.2.3.4 9 typ srflx raddr 1.2.3.4 rport 9"},
    {"a=candidate:1 1 udp 5 1.2.3.4 9 typ host generation 0 network-id", ""},
    // more extensions than are held in place, the related address and port among them
    {"a=candidate:1 1 udp 5 1.2.3.4 9 typ srflx generation 0 raddr 10.0.0.1 ufrag Ab12 network-id 3 rport 7 "
     "network-cost 50 x-a 1 x-b",
     "a=candidate:1 1 udp 5 1.2.3.4 9 typ srflx raddr 10.0.0.1 rport 7 generation 0 ufrag Ab12 network-id 3 "
     "network-cost 50 x-a 1 x-b"},
    // bytes with the high bit set are token bytes
    {"a=candidate:1 1 udp 5 h\xC3\xA9te.local 9 typ host", ""},
    // crypto (RFC 4568): lifetime, MKI, several key parameters and session parameters
    {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR", ""},
    {"a=crypto:1 AES_CM_128_HMAC_SHA1_32 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR|2^20", ""},
    {"a=crypto:2 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR|2^20|1:4", ""},
    {"a=crypto:2 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR|1:4", ""},
    {"a=crypto:3 AES_CM_128_HMAC_SHA1_80 inline:a|2^20|1:4;inline:b|2^20|2:4", ""},
    {"a=crypto:4 AES_CM_128_HMAC_SHA1_80 inline:a KDR=1 UNENCRYPTED_SRTCP", ""},
    // other letters
    {"v=0", ""},
    {"o=- 4611731400430051336 2 IN IP4 127.0.0.1", ""},
    {"s=", ""},
    {"t=0 0", ""},
    {"b=AS:256", ""},
    {"b=as:256", ""},
    {"b=X-CUSTOM:5", ""},
    {"b=TIAS:4294967295", ""},
    {"c=IN IP4 192.0.2.1", ""},
    {"c=IN IP4 224.2.1.1/127", ""},
    {"c=IN IP4 224.2.1.1/127/3", ""},
    {"c=IN IP4 224.2.1.1/127/1", "c=IN IP4 224.2.1.1/127"},
    {"c=IN IP6 ff15::101/3", ""},
    {"c=IN IP6 ::1", ""},
    {"m=video 9 UDP/TLS/RTP/SAVPF 96 97 98", ""},
    {"m=audio 5004/2 RTP/AVP 0", ""},
    {"m=video 9 RTP/AVPF", ""},
    {"m=video 9 X/Y 96", ""},
    {"m=VIDEO 9 rtp/avpf 300", ""},
    {"m=application 9 UDP/DTLS/SCTP webrtc-datachannel", ""},
    {"m=application 5000 DTLS/SCTP 5000", ""},
    {"m=image 9 udptl t38", ""},
    {"m=video 0 UDP/TLS/RTP/SAVPF 96 96", ""},
};

TEST(SdpAttributeCodecRoundTripTest, EachLineReadsWritesAndReadsBackTheSame) {
    const SdpCodecTestSupport support;
    for (const auto& row : kRoundTrips) {
        SCOPED_TRACE(row.line);
        const auto first = support.ReadLine(row.line);
        ASSERT_NE(first, nullptr);
        const auto written = support.WriteLine(*first);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(*written, row.written.empty() ? row.line : row.written);
        const auto second = support.ReadLine(*written);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(SdpCodecTestSupport::Printed(*second), SdpCodecTestSupport::Printed(*first));
        EXPECT_TRUE(second->KeyEquals(*first));
        EXPECT_EQ(second->KeyHash(), first->KeyHash());
        EXPECT_EQ(support.WriteLine(*second), written);
    }
}

TEST(SdpAttributeCodecRoundTripTest, AttributeNamesMatchExactlyAndUnknownNamesAreKept) {
    const SdpCodecTestSupport support;
    const struct {
        std::string line;
        SdpAttributeValueType type;
        boost::optional<std::string> unknownName;
    } cases[] = {
        {"a=rtpmap:96 opus/48000/2", SdpAttributeValueType::kRtpMap, boost::none},
        {"a=recvonly", SdpAttributeValueType::kRecvOnly, boost::none},
        {"a=maxptime:60", SdpAttributeValueType::kMaxPtime, boost::none},
        {"a=x-origin:a", SdpAttributeValueType::kXOrigin, boost::none},
        {"a=x-mbr:0 bitrate=100", SdpAttributeValueType::kXMbr, boost::none},
        {"a=RTPMAP:96 opus/48000/2", SdpAttributeValueType::kUnknownAttribute, std::string("RTPMAP")},
        {"a=", SdpAttributeValueType::kUnknownAttribute, std::string("")},
        {"a=unknown attribute", SdpAttributeValueType::kUnknownAttribute, std::string("unknown attribute")},
        // Names of one length, a known name cut short or made longer, and a name longer than any.
        {"a=ice-ufrag:4ZcD", SdpAttributeValueType::kIceUfrag, boost::none},
        {"a=candidate:1 1 udp 1 10.0.0.1 9 typ host", SdpAttributeValueType::kCandidate, boost::none},
        {"a=rtpmaq:96 opus/48000", SdpAttributeValueType::kUnknownAttribute, std::string("rtpmaq")},
        {"a=rtpma:96 opus/48000", SdpAttributeValueType::kUnknownAttribute, std::string("rtpma")},
        {"a=rtpmapx:96 opus/48000", SdpAttributeValueType::kUnknownAttribute, std::string("rtpmapx")},
        {"a=" + std::string(200, 'x') + ":1", SdpAttributeValueType::kUnknownAttribute, std::string(200, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto line = std::dynamic_pointer_cast<SdpAttributeLineValue>(support.ReadLine(c.line));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetAttributeType(), c.type);
        EXPECT_EQ(line->GetAttributeValue()->GetAttributeType(), c.type);
        EXPECT_EQ(line->GetUnknownAttributeDescription(), c.unknownName);
    }
}

// Every name of the attribute table is found as the first type of that name, and a name with one of
// its bytes changed at any place, cut by its last byte or with a byte more is found only when it is
// another name of the table.
TEST(SdpAttributeCodecRoundTripTest, EveryAttributeNameIsFoundAndANameOneByteOffIsNot) {
    const SdpAttributeValueCodecFactory factory(std::make_shared<logging::Logger>("SdpTest", boost::none, false));
    std::map<std::string, SdpAttributeValueType> firstTypes;
    for (int number = 0; number < 255; ++number) {
        const auto type = static_cast<SdpAttributeValueType>(number);
        if (const char* name = GetSdpAttributeName(type)) {
            firstTypes.emplace(name, type);
        }
    }
    for (const auto& [name, type] : firstTypes) {
        SdpAttributeValueType found = SdpAttributeValueType::kUnknownAttribute;
        ASSERT_TRUE(factory.TryGetType(name, &found)) << name;
        EXPECT_EQ(found, type) << name;
        std::vector<std::string> changes = {name.substr(0, name.size() - 1), name + "s", name + std::string(1, '\0')};
        for (std::size_t place = 0; place < name.size(); ++place) {
            for (const int flip : {0x01, 0x20, 0x80}) {
                changes.push_back(name);
                changes.back()[place] = static_cast<char>(name[place] ^ flip);
            }
        }
        for (const std::string& changed : changes) {
            const auto known = firstTypes.find(changed);
            SdpAttributeValueType other = SdpAttributeValueType::kUnknownAttribute;
            ASSERT_EQ(factory.TryGetType(changed, &other), known != firstTypes.end()) << changed;
            if (known != firstTypes.end()) {
                EXPECT_EQ(other, known->second) << changed;
            }
        }
    }
}

// An rtpmap line names the format of its encoding name as the pipeline does, without regard to case.
TEST(SdpAttributeCodecRoundTripTest, RtpMapEncodingNamesNameTheFormatsThePipelineNames) {
    const SdpCodecTestSupport support;
    // Near misses too: names one byte off, and names whose first byte differs from a format's by a
    // bit other than that of ASCII case.
    std::vector<std::string> names = {"rtx",
                                      "ISAC",
                                      "H26",
                                      "H2644",
                                      "opus2",
                                      "x",
                                      "(264",
                                      "\x8fpus",
                                      std::string("\xa8") + "264",
                                      std::string(64, 'a')};
    for (uint32_t number = 0; number <= UINT16_MAX; ++number) {
        if (const char* name = pipeline::detail::MediaProtocolName(static_cast<pipeline::MediaProtocol>(number))) {
            std::string lower = name;
            std::string upper = name;
            for (std::size_t i = 0; i < lower.size(); ++i) {
                lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
                upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
            }
            names.insert(names.end(), {name, lower, upper});
        }
    }
    ASSERT_GT(names.size(), 60u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto expected = pipeline::MediaProtocol::kUndefined;
        pipeline::TryFromStringCaseInsensitive(name.c_str(), &expected);
        const auto line =
            std::dynamic_pointer_cast<SdpAttributeLineValue>(support.ReadLine("a=rtpmap:96 " + name + "/90000"));
        ASSERT_NE(line, nullptr);
        const auto rtpMap = std::dynamic_pointer_cast<SdpRtpMapAttributeValue>(line->GetAttributeValue());
        ASSERT_NE(rtpMap, nullptr);
        EXPECT_EQ(rtpMap->GetEncodingName(), name);
        EXPECT_EQ(rtpMap->GetMediaProtocol(), expected);
    }
}

// Lines a peer may send that no codec accepts: each fails cleanly, and so fails the description.
const std::vector<std::string> kRefusedLines = {
    "a=x-playout-data-timeout:+7",
    "a=x-bitrate-strategy: a=1",
    "a=x-bitrate-strategy:peak-bit-rate ;a=1",
    "a=x-bitrate-strategy:peak-bit-rate a=1;;b=2",
    "a=x-bitrate-strategy:peak-bit-rate\ta=1",
    "a=x-mbr:",
    "a=x-mbr: bitrate=1",
    "a=x-mbr:4294967296",
    "a=x-mbr:-1",
    "a=x-mbr:1a bitrate=1",
    "a=x-master-slave:7 1111",
    "a=x-master-slave:7  1111 2222",
    "a=x-master-slave:7 1111 2222 3",
    "a=x-master-slave:+7 1111 2222",
    "a=x-leaky-bucket:100ms",
    "a=x-leaky-bucket:x",
    "a=x-leaky-bucket:100 ",
    "a=x-leaky-bucket:100 5 6",
    "a=x-ip-address-rules:allow ",
    "a=x-ip-address-rules:allow a;;b",
    "a=x-ip-address-rules:allow a;b;",
    "a=x-ip-address-rules:allow  a",
    "a=x-transport:host prefer reliable",
    "a=x-transport:host prefer reliable primary extra",
    "a=x-transport:host  prefer reliable primary",
    "v",
    "v0",
    "a=ice-ufrag",
    "a=ice-ufrag:",
    "a=ice-ufrag:abc",
    "a=ice-ufrag:ab cd",
    "a=ice-ufrag:abc-d",
    "a=ice-pwd:short",
    "a=ice-pwd:2/1muCWoOi3uLifh0NuRHlr ",
    "a=ice-pwd:" + std::string(257, 'a'),
    "a=setup:foo",
    "a=mid:",
    "a=mid:a b",
    "a=x-rtx-max-retransmits:-1",
    "a=x-rtx-max-retransmits:+7",
    "a=x-rtx-max-retransmits:18446744073709551616",
    "a=x-rtx-max-retransmits:0x10",
    "a=x-max-packet-age:-5",
    "a=x-fec-redundancy-ratio:nan",
    "a=x-fec-redundancy-ratio:NaN",
    "a=x-fec-redundancy-ratio:-inf",
    "a=x-fec-redundancy-ratio:Infinity",
    "a=x-fec-redundancy-ratio:1e",
    "a=x-fec-redundancy-ratio:1E+",
    "a=x-fec-redundancy-ratio:0.5 ",
    "a=x-fec-redundancy-ratio:1e400",
    "a=x-fec-redundancy-ratio:0x1p3",
    "a=x-enable-initial-pli:yes",
    "a=x-enable-initial-pli:01",
    "a=x-enable-initial-pli:true ",
    "a=x-reliable-transport:prefer now",
    "a=x-playlist:a b",
    "a=x-disable-stun:1",
    "a=x-playout-delay:",
    "a=x-playout-delay: 5",
    "a=x-playout-delay:100ms",
    "a=x-playout-delay:1.5",
    "a=x-playout-delay:-5",
    "a=x-playout-delay:100 x",
    "a=x-playout-delay:100 1e",
    "a=x-playout-delay:100 nan",
    "a=x-playout-delay:100 2 3ms",
    "a=x-playout-delay:100\t2",
    "a=x-playout-delay:100 2 300 9",
    "a=x-playout-delay:9223372036854775808",
    "a=rtpmap:96",
    "a=rtpmap:96 opus",
    "a=rtpmap:96 opus/",
    "a=rtpmap:96 opus/0",
    "a=rtpmap:128 opus/48000",
    "a=rtpmap:x opus/48000",
    "a=rtpmap:-1 opus/48000",
    "a=rtpmap:96 opus/48000/x",
    "a=rtpmap:96 opus/48000 extra",
    "a=rtpmap:96  opus/48000",
    "a=rtpmap:96 /48000",
    "a=rtcp-fb:96",
    "a=rtcp-fb:abc nack",
    "a=rtcp-fb: nack",
    "a=rtcp-fb:96 ",
    "a=fmtp:96",
    "a=fmtp:x96 a=1",
    "a=fmtp: 96 a=1",
    "a=fingerprint:sha-256",
    "a=fingerprint:sha-256 ",
    "a=fingerprint: AB:CD",
    "a=fingerprint:sha-1 AB CD",
    "a=fingerprint:sha-256 AB:CD:EF",
    "a=fingerprint:sha-3 AB",
    "a=extmap:1",
    "a=extmap:",
    "a=extmap: \t ",
    "a=extmap:0 urn:x",
    "a=extmap:256 urn:x",
    "a=extmap:x urn:x",
    "a=extmap:7abc urn:x",
    "a=extmap:-1 urn:x",
    "a=extmap:1 urn:x\vy",
    "a=extmap:1/send\fonly urn:x",
    "a=group:",
    "a=group:BUNDLE ",
    "a=group:BUNDLE 0  1",
    "a=group: 0",
    "a=msid:",
    "a=msid: stream",
    "a=msid:stream  track",
    "a=msid-semantic:",
    "a=msid-semantic:   ",
    "a=tool:",
    "a=tool: version",
    "a=x-origin-tool:",
    "a=ssrc:1234",
    "a=ssrc: cname:a",
    "a=ssrc:4294967296 cname:a",
    "a=ssrc:-1 cname:a",
    "a=ssrc:12a cname:a",
    "a=ssrc:1234 ",
    "a=ssrc:1234 :x",
    "a=ssrc-group:FID",
    "a=ssrc-group:FID 1 ",
    "a=ssrc-group:FID 1  2",
    "a=ssrc-group:FID x",
    "a=ssrc-group: 1",
    "a=candidate:",
    "a=candidate:1 1 tls 100 192.168.1.5 5000 typ host",
    "a=candidate:1 70000 udp 100 192.168.1.5 5000 typ host",
    "a=candidate:1 1 udp 4294967296 192.168.1.5 5000 typ host",
    "a=candidate:1 1 udp 100 192.168.1.5 65536 typ host",
    "a=candidate:1  1 udp 100 192.168.1.5 5000 typ host",
    "a=candidate:1 1 udp 5 1.2.3.4 9 typ",
    "a=candidate:1 1 udp 5 1.2.3.4 9 typ host ",
    "a=candidate:1 1 udp 5 1.2.3.4 9 xyz relay",
    "a=candidate:1 1 udp 5 1.2.3.4 9 typ host rport 9x",
    "a=candidate:1 1 udp 5 1.2.3.4 9 typ host generation  0",
    // a byte that no field may hold: a tab, a DEL or another control byte, first, inside or last
    "a=candidate:1 1 udp 5 1.2.3.4\t9 typ host",
    "a=candidate:\x7f 1 udp 5 1.2.3.4 9 typ host",
    "a=candidate:1 1 udp 5 1.2.\x01.4 9 typ host",
    "a=candidate:1 1 udp 5 1.2.3.4 9 typ host\x7f",
    "a=candidate:1 1 udp 5 1.2.3.4 9 typ host generation 0\x1f",
    "a=candidate:1 1 udp 5 1.2.3.4 9 typ host raddr \x7f"
    "1.2.3.4",
    "a=crypto:1 AES_CM_128_HMAC_SHA1_80",
    "a=crypto:1 F8_128_HMAC_SHA1_80 inline:a",
    "a=crypto:1 aes_cm_128_hmac_sha1_80 inline:a",
    "a=crypto:x AES_CM_128_HMAC_SHA1_80 inline:a",
    "a=crypto:1234567890 AES_CM_128_HMAC_SHA1_80 inline:a",
    "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline",
    "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:",
    "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:a;",
    "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:a;;inline:b",
    "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:a|x:4",
    "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:a|1:0",
    "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:a|1:129",
    "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:a|",
    "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:a ",
    "b=AS:",
    "b=AS:12k",
    "b=AS",
    "b=AS:-1",
    "b=AS:4294967296",
    "b=:5",
    "c=IN",
    "c=IN IP4",
    "c=IN IP4 1.2.3.4/x",
    "c=IN IP4 1.2.3.4/",
    "c=IN IP4 224.2.1.1/127/0",
    "c=IN IP6 ff15::101/3/2",
    "c=IN IP4 1.2.3.4 5",
    "m=video",
    "m=video 9",
    "m=video 9  RTP/AVP 96",
    "m=video 70000 RTP/AVP 96",
    "m=video 9/x RTP/AVP 96",
    "m=video 9/0 RTP/AVP 96",
    "m=video 9 RTP/AVP 96  97",
    "m=video 9 RTP/AVP 96 ",
    "m=video -9 RTP/AVP 96",
    "a=mid:0\rb",
    std::string("a=mid:0\0b", 9),
    "v=0\r\r",
    "f=invalid:yes",
    "A=mid:0",
    "a:mid=0",
};

TEST(SdpAttributeCodecRoundTripTest, RefusedLinesFailCleanly) {
    const SdpCodecTestSupport support;
    for (const auto& line : kRefusedLines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(support.ReadLine(line), nullptr);
        EXPECT_EQ(support.Read("v=0\n" + line + "\n"), nullptr);
        EXPECT_EQ(support.Read("v=0\r\n" + line + "\r\ns=-\r\n"), nullptr);
    }
}

// Fields longer than a word, so that a byte no field may hold is met at every place of a word as
// the walk goes eight bytes at a time: each such byte refuses the line wherever it stands, and a byte
// above DEL is a field's like any other.
TEST(SdpAttributeCodecRoundTripTest, CandidateFieldsAreCheckedAtEveryByte) {
    const SdpCodecTestSupport support;
    const std::string prefix = "a=candidate:";
    const std::string line = prefix +
                             "0123456789abcdefghij 1 udp 2113937151 2a01:e0a:151:dc10:a8cb:5e93:9627:557c 61016 "
                             "typ host raddr 2a01:e0a:151:dc10:a8cb:5e93:9627:557c rport 9 network-cost 999";
    ASSERT_NE(support.ReadLine(line), nullptr);
    const std::string address = "2a01:e0a:151:dc10:a8cb:5e93:9627:557c";
    // The fields of free text: the foundation, the addresses and the extension.
    const std::vector<std::pair<std::size_t, std::size_t>> textFields = {{prefix.size(), 20},
                                                                         {line.find(address), address.size()},
                                                                         {line.rfind(address), address.size()},
                                                                         {line.find("network-cost 999"), 16}};
    for (std::size_t index = prefix.size(); index < line.size(); ++index) {
        if (line[index] == ' ') {
            continue;
        }
        for (const char refused : {'\t', '\x01', '\x1f', '\x7f'}) {
            std::string changed = line;
            changed[index] = refused;
            EXPECT_EQ(support.ReadLine(changed), nullptr) << "byte " << index << " as " << int{refused};
        }
        if (std::none_of(textFields.begin(), textFields.end(), [&](const auto& field) {
                return index >= field.first && index < field.first + field.second;
            })) {
            continue;
        }
        for (const char kept : {'\x80', '\xff'}) {
            std::string changed = line;
            changed[index] = kept;
            const auto read = support.ReadLine(changed);
            ASSERT_NE(read, nullptr) << "byte " << index << " as " << int{kept};
            EXPECT_EQ(support.WriteLine(*read), changed);
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
