/*
 * Checks which lines a media section gets when it is built from an input section and a set of
 * chosen values. A test makes an input section, passes it to a builder that already has the common
 * values, adds its own settings, then builds and compares the written text line by line. The
 * expected texts fix the order of the lines as well as their content, so a change in output order
 * fails here too. The last tests cover settings that stop the build and a mismatch that is only
 * reported.
 */
#include "Common/Network/IpAddress.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Protocol/Sdp/SdpMediaDefaultBuilder.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "ProtocolTest/SdpTestWriter.h"

#include "CommonTest/FailureOf.h"

#include <gtest/gtest.h>

#include <functional>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using pipeline::MediaProtocol;
using tavrin::protocol::sdp::test::SdpFixtureBuilder;
using tavrin::protocol::sdp::test::SdpTestLines;
using tavrin::protocol::sdp::test::SdpTestWriter;
using Lines = std::vector<std::shared_ptr<ISdpLineValue>>;
using Text = std::vector<std::string>;
using T = SdpAttributeValueType;

using tavrin::test::FailureOf;

class SdpMediaDefaultBuilderTest : public ::testing::Test {
protected:
    // Builds a whole Sdp with one video section and returns that section. The fixture holds the
    // Sdp until the next call replaces it; a section returned earlier stays alive through its own
    // shared pointer.
    std::shared_ptr<SdpMedia> Input(const std::vector<SdpRtpPayloadType>& formats, const Lines& lines) {
        input_ = SdpFixtureBuilder(objects_)
                     .Section(SdpTestLines::Media("video", 9, "UDP/TLS/RTP/SAVPF", formats))
                     .Lines(lines)
                     .Build();
        return input_->GetSdpMedias()[0];
    }
    // Sets the input, position, direction and origination, so a test adds only what it is about.
    // The position shows up as the port of the m line, counted from one: index 0 is written as
    // "m=video 1" and index 2 as "m=video 3", whatever port the input had. A later call to the
    // same setter overrides the value given here.
    std::shared_ptr<SdpMediaDefaultBuilder> Builder(const std::shared_ptr<SdpMedia>& input, size_t index = 0) {
        auto builder = std::make_shared<SdpMediaDefaultBuilder>(objects_.utilities, objects_.mediaBuilderFactory);
        builder->SetInputSdpMedia(input);
        builder->SetIndexInParentSdp(index);
        builder->SetSendRecvValue(T::kSendRecv);
        builder->SetSdpOrigination(XSdpOriginationValueType::kCreateOfferOrAnswer);
        return builder;
    }
    // Two steps are needed: the default builder yields a media builder, which yields the section
    // that is written out as text.
    static Text Written(const std::shared_ptr<SdpMediaBuilder>& builder) {
        return SdpTestWriter::WriteLines(*builder->BuildSdpMedia());
    }

    tavrin::protocol::sdp::test::SdpTestObjects objects_;
    std::shared_ptr<Sdp> input_;
};

TEST_F(SdpMediaDefaultBuilderTest, KeepsTheChosenProtocolsInTheirOrder) {
    const auto input =
        Input({96, 97, 98},
              {SdpTestLines::RtpMap(96, "VP8", 90000), SdpTestLines::RtpMap(97, "H264", 90000),
               SdpTestLines::RtpMap(98, "rtx", 90000), SdpTestLines::Fmtp(96, "a=1"), SdpTestLines::Fmtp(97, "b=2"),
               SdpTestLines::Fmtp(98, "apt=96"), SdpTestLines::RtcpFb("96", "nack"), SdpTestLines::RtcpFb("97", "nack"),
               SdpTestLines::RtcpFb("98", "nack"), SdpTestLines::RtcpFb("*", "ccm fir"), SdpTestLines::Raw(T::kRtcpMux),
               SdpTestLines::Setup("actpass")});
    // Index 2 gives port 3 in the expected m line.
    auto builder = Builder(input, 2);
    // H264 is added twice but listed once, at its first place. The order of these calls decides
    // the order of payload types in the m line, so 97 comes before 96 although the input has 96
    // first.
    builder->AddMediaProtocol(MediaProtocol::kH264)
        .AddMediaProtocol(MediaProtocol::kVp8)
        .AddMediaProtocol(MediaProtocol::kH264);
    builder->SetSetupRole(SdpSetupAttributeRoleType::kPassive);
    // The rtpmap, fmtp and rtcp-fb lines keep the order of the input, unlike the m line. Those of
    // payload type 98 are gone because its protocol was not chosen, while the feedback line for
    // "*" stays as it names no single type. The input's setup role actpass gives way to the
    // passive one that was set.
    EXPECT_EQ(Written(builder->BuildSdpMediaBuilder()),
              (Text{"m=video 3 UDP/TLS/RTP/SAVPF 97 96", "a=x-sdp-origination:create-offer-or-answer", "a=sendrecv",
                    "a=rtpmap:96 VP8/90000", "a=rtpmap:97 H264/90000", "a=fmtp:96 a=1", "a=fmtp:97 b=2",
                    "a=rtcp-fb:96 nack", "a=rtcp-fb:97 nack", "a=rtcp-fb:* ccm fir", "a=rtcp-mux", "a=setup:passive"}));
}

TEST_F(SdpMediaDefaultBuilderTest, AddressesBecomeHostCandidates) {
    for (const bool rtcpMux : {false, true}) {
        SCOPED_TRACE(rtcpMux);
        // Multiplexing is taken from the input: its rtcp-mux line alone decides whether a second
        // component is written.
        const auto input = Input({96}, rtcpMux ? Lines{SdpTestLines::Raw(T::kRtcpMux)} : Lines{});
        auto builder = Builder(input);
        builder->SetUdpPort(network::Port(5000));
        builder->AddIpAddress(std::make_shared<network::IpAddress>(boost::asio::ip::make_address("192.0.2.1")))
            .AddIpAddress(std::make_shared<network::IpAddress>(boost::asio::ip::make_address("2001:db8::1")));
        const auto lines = Written(builder->BuildSdpMediaBuilder());
        // Without rtcp-mux each address gives two candidates, components 1 and 2 on the same port;
        // with it, only component 1. The priority goes up by one per candidate in the order
        // written, from 2130379007 to 2130379010 for two addresses with two components, so no two
        // are equal. The connection line takes the address that was added first.
        const Text expected =
            rtcpMux ? Text{"c=IN IP4 192.0.2.1", "a=candidate:0 1 udp 2130379007 192.0.2.1 5000 typ host generation 0",
                           "a=candidate:0 1 udp 2130379008 2001:db8::1 5000 typ host generation 0"}
                    : Text{"c=IN IP4 192.0.2.1", "a=candidate:0 1 udp 2130379007 192.0.2.1 5000 typ host generation 0",
                           "a=candidate:0 2 udp 2130379008 192.0.2.1 5000 typ host generation 0",
                           "a=candidate:0 1 udp 2130379009 2001:db8::1 5000 typ host generation 0",
                           "a=candidate:0 2 udp 2130379010 2001:db8::1 5000 typ host generation 0"};
        // Skips the first two lines and compares only as many as are expected; whatever follows
        // the candidates is not checked here.
        EXPECT_EQ(Text(lines.begin() + 2, lines.begin() + 2 + static_cast<long>(expected.size())), expected);
    }
}

TEST_F(SdpMediaDefaultBuilderTest, SsrcLinesSendingAndReceiving) {
    const auto input = Input({96}, {SdpTestLines::Msid("remote-stream", std::string("remote-track"))});
    auto sending = Builder(input);
    sending->SetCname("C");
    sending->SetMediaStreamId("S");
    sending->AddSsrc(1, std::string("T")).AddSsrc(2, boost::none);
    // A sender names its own stream, so the remote msid is not copied. The second SSRC was given
    // no track but is written with T, the track of the first, and two SSRCs are joined in one FID
    // group. No media protocol was added, so the m line ends without payload types.
    EXPECT_EQ(
        Written(sending->BuildSdpMediaBuilder()),
        (Text{"m=video 1 UDP/TLS/RTP/SAVPF", "a=x-sdp-origination:create-offer-or-answer", "a=sendrecv",
              "a=ssrc-group:FID 1 2", "a=msid:S T", "a=ssrc:1 cname:C", "a=ssrc:1 msid:S T", "a=ssrc:1 mslabel:S",
              "a=ssrc:1 label:T", "a=ssrc:2 cname:C", "a=ssrc:2 msid:S T", "a=ssrc:2 mslabel:S", "a=ssrc:2 label:T"}));

    auto receiving = Builder(input);
    receiving->SetSendRecvValue(T::kRecvOnly);
    receiving->SetCname("C");
    receiving->AddSsrc(7, boost::none);
    // A receiver has no stream of its own to name: the remote msid is repeated and the SSRC
    // carries only its cname. A single SSRC gets no group line.
    EXPECT_EQ(Written(receiving->BuildSdpMediaBuilder()),
              (Text{"m=video 1 UDP/TLS/RTP/SAVPF", "a=x-sdp-origination:create-offer-or-answer", "a=recvonly",
                    "a=msid:remote-stream remote-track", "a=ssrc:7 cname:C"}));

    // A remote msid without its track identifier (RFC 8830 makes it optional) is mirrored as it came.
    auto streamOnly = Builder(Input({96}, {SdpTestLines::Msid("remote-stream", boost::none)}));
    streamOnly->SetSendRecvValue(T::kRecvOnly);
    streamOnly->SetCname("C");
    streamOnly->AddSsrc(7, boost::none);
    EXPECT_EQ(Written(streamOnly->BuildSdpMediaBuilder()),
              (Text{"m=video 1 UDP/TLS/RTP/SAVPF", "a=x-sdp-origination:create-offer-or-answer", "a=recvonly",
                    "a=msid:remote-stream", "a=ssrc:7 cname:C"}));
}

// Input lines that the builder writes from its own values, namely the ICE user fragment,
// origination, origin tool and direction, must not come through as well, or the section would
// state them twice. The rid and initial PLI lines have no such value set here and are passed on.
TEST_F(SdpMediaDefaultBuilderTest, OwnLinesAndTheOnesThatAreDropped) {
    const auto input =
        Input({96}, {SdpTestLines::IceUfrag("remote"), SdpTestLines::XSdpOrigination("default"),
                     SdpTestLines::XOriginTool("x", "1"), SdpTestLines::Unknown("rid", std::string("h send")),
                     SdpTestLines::XEnableInitialPli(true), SdpTestLines::Raw(T::kSendOnly)});
    auto builder = Builder(input);
    builder->SetIceUfrag("u");
    builder->SetIcePwd("p");
    builder->SetMid("0");
    builder->SetReliableTransport(XReliableTransportValueType::kPrefer);
    builder->SetCryptoKeyAndSalt("key");
    builder->SetSrtpProfile(SdpSrtpProfileType::kAesCm128HmacSha1_80);
    // Only the kind of extension is given; the number 3 and the URI in the expected extmap line
    // come from the builder's side.
    builder->AddXOriginTool("encoder", "2").AddHeaderExtension(HeaderExtensionElementDataType::kAbsoluteSendTime);
    builder->AddLineValue(SdpTestLines::Raw(T::kRtcpRsize));
    // The order of the lines does not follow the order of the setter calls: mid is set before the
    // crypto values but written after them.
    EXPECT_EQ(
        Written(builder->BuildSdpMediaBuilder()),
        (Text{"m=video 1 UDP/TLS/RTP/SAVPF", "a=x-origin-tool:encoder 2", "a=x-sdp-origination:create-offer-or-answer",
              "a=x-reliable-transport:prefer", "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:key", "a=ice-ufrag:u",
              "a=ice-pwd:p", "a=mid:0", "a=sendrecv", "a=rid:h send", "a=x-enable-initial-pli:true",
              "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time", "a=rtcp-rsize"}));
}

TEST_F(SdpMediaDefaultBuilderTest, FailedChecks) {
    const auto input = Input({96}, {});
    // Made by hand because the Builder helper already sets the origination, which has to be
    // missing here.
    auto noOrigination = std::make_shared<SdpMediaDefaultBuilder>(objects_.utilities, objects_.mediaBuilderFactory);
    noOrigination->SetIndexInParentSdp(0);
    noOrigination->SetInputSdpMedia(input);
    noOrigination->SetSendRecvValue(T::kSendRecv);
    EXPECT_NE(FailureOf([&] { noOrigination->BuildSdpMediaBuilder(); }).find("SdpOrigination must be set"),
              std::string::npos);
    // Asking for a mid that was not set fails, whereas a build without one succeeds in the tests
    // above.
    EXPECT_NE(FailureOf([&] { noOrigination->GetMid(); }).find("Mid must be set"), std::string::npos);

    auto halfCrypto = Builder(input);
    halfCrypto->SetCryptoKeyAndSalt("key");
    // The numbers in the message are flags: 1 for the key that was set and 0 for the profile that
    // was not. Giving neither is allowed, as the other tests show.
    EXPECT_NE(FailureOf([&] {
                  halfCrypto->BuildSdpMediaBuilder();
              }).find("Both crypto should be set [1] and profile type should be set [0]"),
              std::string::npos);

    auto noPort = Builder(input);
    noPort->AddIpAddress(std::make_shared<network::IpAddress>(boost::asio::ip::make_address("192.0.2.1")));
    // The port becomes necessary once an address is added, since a candidate needs both; builds
    // without addresses pass without it.
    EXPECT_NE(FailureOf([&] { noPort->BuildSdpMediaBuilder(); }).find("UDP Port must be set"), std::string::npos);
}

TEST_F(SdpMediaDefaultBuilderTest, ProtocolMismatchIsReportedAndTheBuildGoesOn) {
    // Both objects must exist before the build, so that the warning it raises falls within their
    // lifetime and can be looked up afterwards.
    tavrin::test::CapturedWarnings warnings;
    tavrin::test::ExpectedDebugAssertions expected;
    // The format list has only 96, but two rtpmap lines are present. With H264 alone chosen, one
    // protocol stands against two mappings, the [1] and [2] of the warning.
    const auto input = Input({96}, {SdpTestLines::RtpMap(96, "VP8", 90000), SdpTestLines::RtpMap(97, "H264", 90000)});
    auto builder = Builder(input);
    builder->AddMediaProtocol(MediaProtocol::kH264);
    // The build still yields a usable m line. Payload type 97 can only come from the rtpmap line
    // here, as the input's own m line does not list it.
    EXPECT_EQ(Written(builder->BuildSdpMediaBuilder())[0], "m=video 1 UDP/TLS/RTP/SAVPF 97");
    EXPECT_TRUE(
        warnings.Contains("Number of supported media protocols [1] must match the number of supported protocol "
                          "to payload type mappings [2]"));
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
