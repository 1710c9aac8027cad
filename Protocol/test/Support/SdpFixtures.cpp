/*
 * Holds three session descriptions, each in two forms: the literal text and a function that builds
 * the same description line by line through SdpFixtureBuilder. The accessors pair the two forms
 * under a name, and All lists the pairs. The forms are written out separately, so neither is
 * derived from the other, and a change to a line has to be made in both, at the same position. The
 * build functions run only when a caller invokes them with its own test objects.
 */
#include "ProtocolTest/SdpFixtures.h"

#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {

namespace {

using L = SdpTestLines;
using T = SdpAttributeValueType;

// The fingerprints are repeated in the literal texts below, so a changed digit has to be changed
// there as well. This one appears twice in its text, once for each media section.
constexpr const char* kChromeFingerprint =
    "75:74:5A:A6:A4:E5:52:F4:A7:67:4C:01:C7:EE:91:3F:21:3D:A2:E3:53:7B:6F:30:86:F2:30:AA:65:FB:04:24";
constexpr const char* kAnswerFingerprint =
    "0B:25:D5:1C:64:1E:0A:D6:24:5C:9B:2B:8E:72:6A:34:6F:2C:5E:11:9F:E3:77:C2:4A:0D:18:B3:6E:21:C4:90";
constexpr const char* kFirefoxFingerprint =
    "B8:7E:2C:16:86:0F:EF:39:4E:16:1D:3F:AB:AC:66:6E:2B:8E:05:BD:33:54:1F:09:30:2F:E5:2A:6A:73:3C:AF";
// These extension URIs are constants because more than one section or fixture uses them; the URIs
// written inline below follow the same rule of matching the text exactly.
constexpr const char* kTransportCc = "http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01";
constexpr const char* kAbsSendTime = "http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time";
constexpr const char* kPlayoutDelay = "http://www.webrtc.org/experiments/rtp-hdrext/playout-delay";

// Makes one rtcp-fb line per entry and keeps the order given. For example, "96" with "goog-remb"
// and "nack" stands for `a=rtcp-fb:96 goog-remb` followed by `a=rtcp-fb:96 nack`. An empty list
// gives no lines.
std::vector<std::shared_ptr<ISdpLineValue>> FeedbackLines(const std::string& payloadType,
                                                          const std::vector<std::string>& feedbacks) {
    std::vector<std::shared_ptr<ISdpLineValue>> lines;
    for (const auto& feedback : feedbacks) {
        lines.push_back(L::RtcpFb(payloadType, feedback));
    }
    return lines;
}

// The order is that of the text, where payload types 96 and 102 both list these five. The
// simulcast offer has the same five in another order and so spells out its own lists.
const std::vector<std::string> kChromeVideoFeedback = {"goog-remb", "transport-cc", "ccm fir", "nack", "nack pli"};

// Offers one audio and one video section, bundled on one transport. The lines that both sections
// repeat come from two small lambdas, and the rest is written out in the order of the text.
std::shared_ptr<Sdp> BuildBrowserAudioVideoOffer(const SdpTestObjects& objects) {
    // Kept apart from the credentials because the audio section has its candidate lines between
    // the two, while in the video section they are adjacent.
    const auto transport = [](SdpFixtureBuilder& builder) {
        builder.Line(L::Raw(T::kRtcp, std::string("9 IN IP4 0.0.0.0")));
    };
    // Both sections belong to the same bundle, so they carry identical ICE credentials,
    // fingerprint and setup role. `actpass` leaves the choice of DTLS role to the answerer.
    const auto credentials = [](SdpFixtureBuilder& builder) {
        builder.Line(L::IceUfrag("4ZcD"))
            .Line(L::IcePwd("2/1muCWoOi3uLifh0NuRHlrq"))
            .Line(L::Raw(T::kIceOptions, std::string("trickle")))
            .Line(L::Fingerprint("sha-256", kChromeFingerprint))
            .Line(L::Setup("actpass"));
    };
    // The builder keeps a reference to `objects`, which is fine here because it lives no longer
    // than this call.
    SdpFixtureBuilder builder(objects);
    // The group names "0" and "1" must equal the mid values given to the sections below.
    // `extmap-allow-mixed` is an attribute with no value, so it is passed as none and its text has
    // no colon.
    builder.Session(L::Text('v', "0"))
        .Session(L::Text('o', "- 4611731400430051336 2 IN IP4 127.0.0.1"))
        .Session(L::Text('s', "-"))
        .Session(L::Text('t', "0 0"))
        .Session(L::Group("BUNDLE", {"0", "1"}))
        .Session(L::Unknown("extmap-allow-mixed", boost::none))
        .Session(L::MsidSemantic("WMS", {"stream1"}));

    builder.Section(L::Media("audio", 9, "UDP/TLS/RTP/SAVPF", {111, 103, 0, 8, 126})).Line(L::Connection("0.0.0.0"));
    transport(builder);
    builder.Line(L::Candidate("2999745851 1 udp 2122260223 192.168.1.10 54321 typ host generation 0 network-id 1"))
        .Line(L::Candidate("842163049 1 udp 1686052607 203.0.113.7 54321 typ srflx raddr 192.168.1.10 rport 54321 "
                           "generation 0 network-id 1"))
        .Line(L::Candidate("1510613869 1 tcp 1518280447 192.168.1.10 9 typ host tcptype active generation 0 "
                           "network-id 1"));
    credentials(builder);
    // Extension ids 2, 3 and 4 stand for the same URIs here and in the video section, as sections
    // sharing a transport need. Only opus passes a channel count, which gives `opus/48000/2`;
    // without one the text ends at the clock rate, as in `ISAC/16000`. Both ssrc lines describe
    // source 1001, and their msid repeats the stream and track of the msid line.
    builder.Line(L::Mid("0"))
        .Line(L::ExtMap(1, "urn:ietf:params:rtp-hdrext:ssrc-audio-level"))
        .Line(L::ExtMap(2, kAbsSendTime))
        .Line(L::ExtMap(3, kTransportCc))
        .Line(L::ExtMap(4, "urn:ietf:params:rtp-hdrext:sdes:mid"))
        .Line(L::Raw(T::kSendRecv))
        .Line(L::Msid("stream1", std::string("audiotrack1")))
        .Line(L::Raw(T::kRtcpMux))
        .Line(L::RtpMap(111, "opus", 48000, 2u))
        .Line(L::RtcpFb("111", "transport-cc"))
        .Line(L::Fmtp(111, "minptime=10;useinbandfec=1"))
        .Line(L::RtpMap(103, "ISAC", 16000))
        .Line(L::RtpMap(0, "PCMU", 8000))
        .Line(L::RtpMap(8, "PCMA", 8000))
        .Line(L::RtpMap(126, "telephone-event", 8000))
        .Line(L::Ssrc(1001, "cname", std::string("YZcxBwerFFm6GH69")))
        .Line(L::Ssrc(1001, "msid", std::string("stream1 audiotrack1")));

    // The bandwidth line follows the connection line and precedes every attribute, as SDP's line
    // order requires. The video section has no candidates of its own.
    builder.Section(L::Media("video", 9, "UDP/TLS/RTP/SAVPF", {96, 97, 102, 103, 127, 125}))
        .Line(L::Connection("0.0.0.0"))
        .Line(L::Bandwidth("AS", 2500));
    transport(builder);
    credentials(builder);
    // The rtx formats point at the codec they retransmit through apt: 97 to 96 and 103 to 102.
    // Similarly, the FID group pairs source 2001 with its retransmission source 2002. Here the
    // group comes before the ssrc lines it refers to, whereas the simulcast offer puts its groups
    // last. The H264 parameters are split over two literals that the language joins into a single
    // value. The cname is the one used for audio, marking both as coming from the same endpoint.
    builder.Line(L::Mid("1"))
        .Line(L::ExtMap(14, "urn:ietf:params:rtp-hdrext:toffset"))
        .Line(L::ExtMap(2, kAbsSendTime))
        .Line(L::ExtMap(13, "urn:3gpp:video-orientation"))
        .Line(L::ExtMap(3, kTransportCc))
        .Line(L::ExtMap(12, kPlayoutDelay))
        .Line(L::ExtMap(4, "urn:ietf:params:rtp-hdrext:sdes:mid"))
        .Line(L::Raw(T::kSendRecv))
        .Line(L::Msid("stream1", std::string("videotrack1")))
        .Line(L::Raw(T::kRtcpMux))
        .Line(L::Raw(T::kRtcpRsize))
        .Line(L::RtpMap(96, "VP8", 90000))
        .Lines(FeedbackLines("96", kChromeVideoFeedback))
        .Line(L::RtpMap(97, "rtx", 90000))
        .Line(L::Fmtp(97, "apt=96"))
        .Line(L::RtpMap(102, "H264", 90000))
        .Lines(FeedbackLines("102", kChromeVideoFeedback))
        .Line(L::Fmtp(102,
                      "level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f;"
                      "x-google-start-bitrate=1200"))
        .Line(L::RtpMap(103, "rtx", 90000))
        .Line(L::Fmtp(103, "apt=102"))
        .Line(L::RtpMap(127, "red", 90000))
        .Line(L::RtpMap(125, "ulpfec", 90000))
        .Line(L::SsrcGroup("FID", {2001, 2002}))
        .Line(L::Ssrc(2001, "cname", std::string("YZcxBwerFFm6GH69")))
        .Line(L::Ssrc(2001, "msid", std::string("stream1 videotrack1")))
        .Line(L::Ssrc(2002, "cname", std::string("YZcxBwerFFm6GH69")))
        .Line(L::Ssrc(2002, "msid", std::string("stream1 videotrack1")));
    return builder.Build();
}

// An answer with a receive-only audio section and a data channel section. Since it is an answer,
// it commits to the DTLS role `active` where an offer would say `actpass`.
std::shared_ptr<Sdp> BuildDataChannelAnswer(const SdpTestObjects& objects) {
    // Shared by the two bundled sections. The rtcp line is left out of it, because only the audio
    // section has one.
    const auto credentials = [](SdpFixtureBuilder& builder) {
        builder.Line(L::IceUfrag("hJx4"))
            .Line(L::IcePwd("Y9yS0cJzFAaXo3CpT1lbpPDB"))
            .Line(L::Raw(T::kIceOptions, std::string("trickle")))
            .Line(L::Fingerprint("sha-256", kAnswerFingerprint))
            .Line(L::Setup("active"));
    };
    SdpFixtureBuilder builder(objects);
    // The empty stream list stands for `a=msid-semantic:WMS`, with nothing after the semantic, not
    // even a space.
    builder.Session(L::Text('v', "0"))
        .Session(L::Text('o', "- 7713823391720117823 2 IN IP4 127.0.0.1"))
        .Session(L::Text('s', "-"))
        .Session(L::Text('t', "0 0"))
        .Session(L::Group("BUNDLE", {"0", "1"}))
        .Session(L::MsidSemantic("WMS", {}));

    // Being receive-only, this section has no msid or ssrc lines. Static payload type 0 is still
    // given an rtpmap line, as in the text.
    builder.Section(L::Media("audio", 9, "UDP/TLS/RTP/SAVPF", {111, 0}))
        .Line(L::Connection("0.0.0.0"))
        .Line(L::Raw(T::kRtcp, std::string("9 IN IP4 0.0.0.0")));
    credentials(builder);
    builder.Line(L::Mid("0"))
        .Line(L::ExtMap(1, "urn:ietf:params:rtp-hdrext:ssrc-audio-level"))
        .Line(L::Raw(T::kRecvOnly))
        .Line(L::Raw(T::kRtcpMux))
        .Line(L::RtpMap(111, "opus", 48000, 2u))
        .Line(L::Fmtp(111, "minptime=10;useinbandfec=1"))
        .Line(L::RtpMap(0, "PCMU", 8000));

    // In this older data channel form the number after the protocol is the SCTP port, not a
    // payload type, though it goes through the same numeric list. The bandwidth line again has to
    // come before the attributes.
    builder.Section(L::Media("application", 9, "DTLS/SCTP", {5000}))
        .Line(L::Connection("0.0.0.0"))
        .Line(L::Bandwidth("AS", 30));
    credentials(builder);
    // The sctpmap line is built as an unknown attribute whose value is one plain string. It
    // repeats port 5000 from the m= line, so the two have to change together.
    builder.Line(L::Mid("1")).Line(L::Unknown("sctpmap", std::string("5000 webrtc-datachannel 1024")));
    return builder.Build();
}

// A single send-only video section with three simulcast layers. With just one section nothing is
// repeated between sections, so no lambdas are needed.
std::shared_ptr<Sdp> BuildSimulcastOffer(const SdpTestObjects& objects) {
    SdpFixtureBuilder builder(objects);
    // Unlike the other two fixtures, this one puts the fingerprint and the ICE options at session
    // level, where they apply to the section below. The ICE user name and password stay in the
    // section. `*` in the msid-semantic line takes the place of a list of stream names.
    builder.Session(L::Text('v', "0"))
        .Session(L::Text('o', "mozilla...THIS_IS_SDPARTA-99.0 5012858963624402433 0 IN IP4 0.0.0.0"))
        .Session(L::Text('s', "-"))
        .Session(L::Text('t', "0 0"))
        .Session(L::Fingerprint("sha-256", kFirefoxFingerprint))
        .Session(L::Group("BUNDLE", {"0"}))
        .Session(L::Raw(T::kIceOptions, std::string("trickle")))
        .Session(L::MsidSemantic("WMS", {"*"}));

    // Attributes stand in a different order from the browser offer: the fmtp lines precede the
    // rtpmap lines of the same payload types, so a reader cannot count on having seen the codec
    // first. Extension 6 is the one with a direction, written `6/recvonly`. Layers h, m and l
    // appear as rid lines and again in the simulcast line. Each layer has a media source and a
    // retransmission source, which makes 3 x 2 = 6 ssrc lines, paired by the FID groups as
    // 3001/3002, 3003/3004 and 3005/3006.
    builder.Section(L::Media("video", 9, "UDP/TLS/RTP/SAVPF", {120, 124, 121, 125}))
        .Line(L::Connection("0.0.0.0"))
        .Line(L::Raw(T::kSendOnly))
        .Line(L::ExtMap(3, "urn:ietf:params:rtp-hdrext:sdes:mid"))
        .Line(L::ExtMap(4, kAbsSendTime))
        .Line(L::ExtMap(5, "urn:ietf:params:rtp-hdrext:toffset"))
        .Line(L::ExtMap(6, kPlayoutDelay, std::string("recvonly")))
        .Line(L::ExtMap(7, kTransportCc))
        .Line(L::ExtMap(8, "urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id"))
        .Line(L::ExtMap(9, "urn:ietf:params:rtp-hdrext:sdes:repaired-rtp-stream-id"))
        .Line(L::Fmtp(120, "max-fs=12288;max-fr=60"))
        .Line(L::Fmtp(124, "apt=120"))
        .Line(L::Fmtp(121, "max-fs=12288;max-fr=60"))
        .Line(L::Fmtp(125, "apt=121"))
        .Line(L::IcePwd("e3baa26dd2fa5030d881d385f1e36cce"))
        .Line(L::IceUfrag("58b99ead"))
        .Line(L::Mid("0"))
        .Line(L::Msid("{5f2a8b1c-3c5e-4d7a-9f0e-2b6c1d8e4a93}", std::string("{a7e1c0d2-6b4f-4e8a-b3c9-0d5f7e2a1b64}")))
        .Line(L::Unknown("rid", std::string("h send")))
        .Line(L::Unknown("rid", std::string("m send")))
        .Line(L::Unknown("rid", std::string("l send")))
        .Lines(FeedbackLines("120", {"nack", "nack pli", "ccm fir", "goog-remb", "transport-cc"}))
        .Lines(FeedbackLines("121", {"nack", "nack pli", "ccm fir", "goog-remb", "transport-cc"}))
        .Line(L::Raw(T::kRtcpMux))
        .Line(L::Raw(T::kRtcpRsize))
        .Line(L::RtpMap(120, "VP8", 90000))
        .Line(L::RtpMap(124, "rtx", 90000))
        .Line(L::RtpMap(121, "VP9", 90000))
        .Line(L::RtpMap(125, "rtx", 90000))
        .Line(L::Setup("actpass"))
        .Line(L::Unknown("simulcast", std::string("send h;m;l")))
        .Line(L::Ssrc(3001, "cname", std::string("{e8b03ab1-7c3f-4c1e-9a52-6d0f4b2c8e17}")))
        .Line(L::Ssrc(3002, "cname", std::string("{e8b03ab1-7c3f-4c1e-9a52-6d0f4b2c8e17}")))
        .Line(L::Ssrc(3003, "cname", std::string("{e8b03ab1-7c3f-4c1e-9a52-6d0f4b2c8e17}")))
        .Line(L::Ssrc(3004, "cname", std::string("{e8b03ab1-7c3f-4c1e-9a52-6d0f4b2c8e17}")))
        .Line(L::Ssrc(3005, "cname", std::string("{e8b03ab1-7c3f-4c1e-9a52-6d0f4b2c8e17}")))
        .Line(L::Ssrc(3006, "cname", std::string("{e8b03ab1-7c3f-4c1e-9a52-6d0f4b2c8e17}")))
        .Line(L::SsrcGroup("FID", {3001, 3002}))
        .Line(L::SsrcGroup("FID", {3003, 3004}))
        .Line(L::SsrcGroup("FID", {3005, 3006}));
    return builder.Build();
}

}  // namespace

// The fixture is a function-local static, created on the first call, so the returned reference
// stays valid until static objects are destroyed at exit.
const SdpFixture& SdpFixtures::BrowserAudioVideoOffer() {
    // The raw string opens directly before `v=0` and closes after a line break, so the text has no
    // blank first line and its last line also ends with a line feed. Indenting the lines would put
    // spaces into the description. The build function is stored, not called.
    static const SdpFixture fixture{"BrowserAudioVideoOffer", R"(v=0
o=- 4611731400430051336 2 IN IP4 127.0.0.1
s=-
t=0 0
a=group:BUNDLE 0 1
a=extmap-allow-mixed
a=msid-semantic:WMS stream1
m=audio 9 UDP/TLS/RTP/SAVPF 111 103 0 8 126
c=IN IP4 0.0.0.0
a=rtcp:9 IN IP4 0.0.0.0
a=candidate:2999745851 1 udp 2122260223 192.168.1.10 54321 typ host generation 0 network-id 1
a=candidate:842163049 1 udp 1686052607 203.0.113.7 54321 typ srflx raddr 192.168.1.10 rport 54321 generation 0 network-id 1
a=candidate:1510613869 1 tcp 1518280447 192.168.1.10 9 typ host tcptype active generation 0 network-id 1
a=ice-ufrag:4ZcD
a=ice-pwd:2/1muCWoOi3uLifh0NuRHlrq
a=ice-options:trickle
a=fingerprint:sha-256 75:74:5A:A6:A4:E5:52:F4:A7:67:4C:01:C7:EE:91:3F:21:3D:A2:E3:53:7B:6F:30:86:F2:30:AA:65:FB:04:24
a=setup:actpass
a=mid:0
a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level
a=extmap:2 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time
a=extmap:3 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01
a=extmap:4 urn:ietf:params:rtp-hdrext:sdes:mid
a=sendrecv
a=msid:stream1 audiotrack1
a=rtcp-mux
a=rtpmap:111 opus/48000/2
a=rtcp-fb:111 transport-cc
a=fmtp:111 minptime=10;useinbandfec=1
a=rtpmap:103 ISAC/16000
a=rtpmap:0 PCMU/8000
a=rtpmap:8 PCMA/8000
a=rtpmap:126 telephone-event/8000
a=ssrc:1001 cname:YZcxBwerFFm6GH69
a=ssrc:1001 msid:stream1 audiotrack1
m=video 9 UDP/TLS/RTP/SAVPF 96 97 102 103 127 125
c=IN IP4 0.0.0.0
b=AS:2500
a=rtcp:9 IN IP4 0.0.0.0
a=ice-ufrag:4ZcD
a=ice-pwd:2/1muCWoOi3uLifh0NuRHlrq
a=ice-options:trickle
a=fingerprint:sha-256 75:74:5A:A6:A4:E5:52:F4:A7:67:4C:01:C7:EE:91:3F:21:3D:A2:E3:53:7B:6F:30:86:F2:30:AA:65:FB:04:24
a=setup:actpass
a=mid:1
a=extmap:14 urn:ietf:params:rtp-hdrext:toffset
a=extmap:2 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time
a=extmap:13 urn:3gpp:video-orientation
a=extmap:3 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01
a=extmap:12 http://www.webrtc.org/experiments/rtp-hdrext/playout-delay
a=extmap:4 urn:ietf:params:rtp-hdrext:sdes:mid
a=sendrecv
a=msid:stream1 videotrack1
a=rtcp-mux
a=rtcp-rsize
a=rtpmap:96 VP8/90000
a=rtcp-fb:96 goog-remb
a=rtcp-fb:96 transport-cc
a=rtcp-fb:96 ccm fir
a=rtcp-fb:96 nack
a=rtcp-fb:96 nack pli
a=rtpmap:97 rtx/90000
a=fmtp:97 apt=96
a=rtpmap:102 H264/90000
a=rtcp-fb:102 goog-remb
a=rtcp-fb:102 transport-cc
a=rtcp-fb:102 ccm fir
a=rtcp-fb:102 nack
a=rtcp-fb:102 nack pli
a=fmtp:102 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f;x-google-start-bitrate=1200
a=rtpmap:103 rtx/90000
a=fmtp:103 apt=102
a=rtpmap:127 red/90000
a=rtpmap:125 ulpfec/90000
a=ssrc-group:FID 2001 2002
a=ssrc:2001 cname:YZcxBwerFFm6GH69
a=ssrc:2001 msid:stream1 videotrack1
a=ssrc:2002 cname:YZcxBwerFFm6GH69
a=ssrc:2002 msid:stream1 videotrack1
)",
                                    BuildBrowserAudioVideoOffer};
    return fixture;
}

// Pairs the text with BuildDataChannelAnswer. The ICE credentials and the fingerprint occur twice
// in this text, once per section, while the builder states them once in its lambda; an edit must
// cover both occurrences.
const SdpFixture& SdpFixtures::DataChannelAnswer() {
    static const SdpFixture fixture{"DataChannelAnswer", R"(v=0
o=- 7713823391720117823 2 IN IP4 127.0.0.1
s=-
t=0 0
a=group:BUNDLE 0 1
a=msid-semantic:WMS
m=audio 9 UDP/TLS/RTP/SAVPF 111 0
c=IN IP4 0.0.0.0
a=rtcp:9 IN IP4 0.0.0.0
a=ice-ufrag:hJx4
a=ice-pwd:Y9yS0cJzFAaXo3CpT1lbpPDB
a=ice-options:trickle
a=fingerprint:sha-256 0B:25:D5:1C:64:1E:0A:D6:24:5C:9B:2B:8E:72:6A:34:6F:2C:5E:11:9F:E3:77:C2:4A:0D:18:B3:6E:21:C4:90
a=setup:active
a=mid:0
a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level
a=recvonly
a=rtcp-mux
a=rtpmap:111 opus/48000/2
a=fmtp:111 minptime=10;useinbandfec=1
a=rtpmap:0 PCMU/8000
m=application 9 DTLS/SCTP 5000
c=IN IP4 0.0.0.0
b=AS:30
a=ice-ufrag:hJx4
a=ice-pwd:Y9yS0cJzFAaXo3CpT1lbpPDB
a=ice-options:trickle
a=fingerprint:sha-256 0B:25:D5:1C:64:1E:0A:D6:24:5C:9B:2B:8E:72:6A:34:6F:2C:5E:11:9F:E3:77:C2:4A:0D:18:B3:6E:21:C4:90
a=setup:active
a=mid:1
a=sctpmap:5000 webrtc-datachannel 1024
)",
                                    BuildDataChannelAnswer};
    return fixture;
}

// Pairs the text with BuildSimulcastOffer. The cname is spelled out on all six ssrc lines in both
// forms.
const SdpFixture& SdpFixtures::SimulcastOffer() {
    static const SdpFixture fixture{"SimulcastOffer", R"(v=0
o=mozilla...THIS_IS_SDPARTA-99.0 5012858963624402433 0 IN IP4 0.0.0.0
s=-
t=0 0
a=fingerprint:sha-256 B8:7E:2C:16:86:0F:EF:39:4E:16:1D:3F:AB:AC:66:6E:2B:8E:05:BD:33:54:1F:09:30:2F:E5:2A:6A:73:3C:AF
a=group:BUNDLE 0
a=ice-options:trickle
a=msid-semantic:WMS *
m=video 9 UDP/TLS/RTP/SAVPF 120 124 121 125
c=IN IP4 0.0.0.0
a=sendonly
a=extmap:3 urn:ietf:params:rtp-hdrext:sdes:mid
a=extmap:4 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time
a=extmap:5 urn:ietf:params:rtp-hdrext:toffset
a=extmap:6/recvonly http://www.webrtc.org/experiments/rtp-hdrext/playout-delay
a=extmap:7 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01
a=extmap:8 urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id
a=extmap:9 urn:ietf:params:rtp-hdrext:sdes:repaired-rtp-stream-id
a=fmtp:120 max-fs=12288;max-fr=60
a=fmtp:124 apt=120
a=fmtp:121 max-fs=12288;max-fr=60
a=fmtp:125 apt=121
a=ice-pwd:e3baa26dd2fa5030d881d385f1e36cce
a=ice-ufrag:58b99ead
a=mid:0
a=msid:{5f2a8b1c-3c5e-4d7a-9f0e-2b6c1d8e4a93} {a7e1c0d2-6b4f-4e8a-b3c9-0d5f7e2a1b64}
a=rid:h send
a=rid:m send
a=rid:l send
a=rtcp-fb:120 nack
a=rtcp-fb:120 nack pli
a=rtcp-fb:120 ccm fir
a=rtcp-fb:120 goog-remb
a=rtcp-fb:120 transport-cc
a=rtcp-fb:121 nack
a=rtcp-fb:121 nack pli
a=rtcp-fb:121 ccm fir
a=rtcp-fb:121 goog-remb
a=rtcp-fb:121 transport-cc
a=rtcp-mux
a=rtcp-rsize
a=rtpmap:120 VP8/90000
a=rtpmap:124 rtx/90000
a=rtpmap:121 VP9/90000
a=rtpmap:125 rtx/90000
a=setup:actpass
a=simulcast:send h;m;l
a=ssrc:3001 cname:{e8b03ab1-7c3f-4c1e-9a52-6d0f4b2c8e17}
a=ssrc:3002 cname:{e8b03ab1-7c3f-4c1e-9a52-6d0f4b2c8e17}
a=ssrc:3003 cname:{e8b03ab1-7c3f-4c1e-9a52-6d0f4b2c8e17}
a=ssrc:3004 cname:{e8b03ab1-7c3f-4c1e-9a52-6d0f4b2c8e17}
a=ssrc:3005 cname:{e8b03ab1-7c3f-4c1e-9a52-6d0f4b2c8e17}
a=ssrc:3006 cname:{e8b03ab1-7c3f-4c1e-9a52-6d0f4b2c8e17}
a=ssrc-group:FID 3001 3002
a=ssrc-group:FID 3003 3004
a=ssrc-group:FID 3005 3006
)",
                                    BuildSimulcastOffer};
    return fixture;
}

// Gives pointers to the static fixtures, so they outlast the returned vector. Calling it creates
// fixtures not yet used but runs none of the build functions. A new fixture has to be added here
// to be part of the list.
std::vector<const SdpFixture*> SdpFixtures::All() {
    return {&BrowserAudioVideoOffer(), &DataChannelAnswer(), &SimulcastOffer()};
}

}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
