/*
 * Exercises the helpers that each create ready-made description lines from typed arguments. Lines
 * are created through the utilities object of SdpTestObjects and looked at in one of three ways:
 * as the text SdpTestWriter gives, as typed content through ValueOf, or in their own Print form.
 * Beside the normal cases the tests fix what happens with enum values that have no name, with
 * repeated entries, with port zero and with secrets.
 */
#include "Common/Network/IpAddress.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Sdp/SdpGroupAttributeValue.h"
#include "Protocol/Sdp/SdpMidAttributeValue.h"
#include "Protocol/Sdp/SdpRtcpFeedbackAttributeValue.h"
#include "Protocol/Sdp/SdpSetupAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcGroupAttributeValue.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "ProtocolTest/SdpTestWriter.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <sstream>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using tavrin::protocol::sdp::test::SdpTestWriter;
using T = SdpAttributeValueType;

// make_address throws on text that is not an address, so a typing error in a test shows at once.
// It takes both IPv4 and IPv6.
std::shared_ptr<network::IpAddress> Address(const char* text) {
    return std::make_shared<network::IpAddress>(boost::asio::ip::make_address(text));
}

// Both casts are to references, so a line or value of another type throws std::bad_cast instead of
// giving a null pointer. The result refers into the line, so the caller has to keep the line alive
// while using it.
template <typename TValue>
const TValue& ValueOf(const std::shared_ptr<ISdpLineValue>& line) {
    return dynamic_cast<const TValue&>(*dynamic_cast<const SdpAttributeLineValue&>(*line).GetAttributeValue());
}

// Print names each nested part and masks secrets, unlike the writer, whose text is the description
// line itself.
std::string SdpDefaultBuilderUtilitiesPrinted(const std::shared_ptr<ISdpLineValue>& line) {
    std::ostringstream text;
    line->Print(&text);
    return text.str();
}

class SdpDefaultBuilderUtilitiesTest : public ::testing::Test {
protected:
    tavrin::protocol::sdp::test::SdpTestObjects objects_;
    // Refers to an object owned by objects_, which therefore has to be declared first.
    const SdpDefaultBuilderUtilities& utilities_ = *objects_.utilities;
};

TEST_F(SdpDefaultBuilderUtilitiesTest, LinesAsTheWritersRenderThem) {
    using H = HeaderExtensionElementDataType;
    // Pairs a line with its exact text. In the extmap rows the number stays even when the name is
    // Unknown, as with 6 and 0. An empty track id leaves "a=msid:S" without a trailing space.
    // Candidates take the extension name and value first but write them last, and raddr and rport
    // appear in the row that passes a related address and port. The tool row ends in a build time
    // that the caller does not pass.
    struct Case {
        std::shared_ptr<ISdpLineValue> line;
        const char* text;
    } cases[] = {
        {utilities_.CreateMediaLineValue(SdpMediaValueType::kVideo, network::Port(9),
                                         SdpMediaLineProtocolType::kUdpTlsRtpSavpf, {100, 101}),
         "m=video 9 UDP/TLS/RTP/SAVPF 100 101"},
        {utilities_.CreateMediaLineValue(static_cast<SdpMediaValueType>(7), network::Port(1),
                                         SdpMediaLineProtocolType::kRtpAvpf, {96, 96}),
         "m=Unknown 1 RTP/AVPF 96 96"},
        {utilities_.CreateConnectionValueLine("IN", Address("2001:db8::1"), boost::none, boost::none),
         "c=IN IP6 2001:db8::1"},
        {utilities_.CreateConnectionValueLine("IN", Address("192.0.2.1"), boost::none, boost::none),
         "c=IN IP4 192.0.2.1"},
        {utilities_.CreateRtcpFeedbackValueLine(100, SdpRtcpFeedbackType::kNackPli), "a=rtcp-fb:100 nack pli"},
        {utilities_.CreateRtcpFeedbackValueLine(96, SdpRtcpFeedbackType::kTavrinTmmbn), "a=rtcp-fb:96 tavrin-tmmbn"},
        {utilities_.CreateRtcpFeedbackValueLine(96, static_cast<SdpRtcpFeedbackType>(9)), "a=rtcp-fb:96 Unknown"},
        {utilities_.CreateExtMapValueLines(H::kAbsoluteSendTime),
         "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time"},
        {utilities_.CreateExtMapValueLines(H::kExtMarker), "a=extmap:8 ext-marker"},
        {utilities_.CreateExtMapValueLines(H::kWithoutSdpUri), "a=extmap:6 Unknown"},
        {utilities_.CreateExtMapValueLines(static_cast<H>(0)), "a=extmap:0 Unknown"},
        {utilities_.CreateXReliableTransport(XReliableTransportValueType::kForce), "a=x-reliable-transport:force"},
        {utilities_.CreateXReliableTransport(static_cast<XReliableTransportValueType>(0)),
         "a=x-reliable-transport:Unknown"},
        {utilities_.CreateXSdpOrigination(XSdpOriginationValueType::kGetUserMedia),
         "a=x-sdp-origination:get-user-media"},
        {utilities_.CreateUnknownAttributeValueLine(T::kRtcpMux), "a=rtcp-mux"},
        {utilities_.CreateUnknownAttributeValueLine(T::kMaxPtime, "60"), "a=maxptime:60"},
        {utilities_.CreateMsidSemanticAttributeValueLine("WMS", "S"), "a=msid-semantic:WMS S"},
        {utilities_.CreateMsidValueLine("S", "T"), "a=msid:S T"},
        {utilities_.CreateMsidValueLine("S", ""), "a=msid:S"},
        {utilities_.CreateFmtpValueLine(111, "minptime=10"), "a=fmtp:111 minptime=10"},
        {utilities_.CreateToolAttributeValueLine("tavrin"), "a=tool:tavrin 2024-05-06T07:08:09Z"},
        {utilities_.CreateXOriginToolValueLine("encoder", "1.2"), "a=x-origin-tool:encoder 1.2"},
        {utilities_.CreateSingleAttributeLineValueLine<SdpMidAttributeValue>(std::string("0")), "a=mid:0"},
        {utilities_.CreateSingleAttributeLineValueLine<SdpSetupAttributeValue>(SdpSetupAttributeRoleType::kActpass),
         "a=setup:actpass"},
        {utilities_.CreateCandidateValueLine("generation", "0", "0", SdpCandidateAttributeComponentIdType::kRtp,
                                             network::ProtocolType::kUdp, 2130379007, Address("192.0.2.1"),
                                             network::Port(5000), SdpCandidateAttributeCandidateType::kHost,
                                             boost::none, boost::none),
         "a=candidate:0 1 udp 2130379007 192.0.2.1 5000 typ host generation 0"},
        {utilities_.CreateCandidateValueLine("generation", "0", "0", SdpCandidateAttributeComponentIdType::kRtcp,
                                             network::ProtocolType::kTcp, 1, Address("192.0.2.1"), network::Port(5000),
                                             static_cast<SdpCandidateAttributeCandidateType>(3),
                                             Address("198.51.100.2"), network::Port(6000)),
         "a=candidate:0 2 tcp 1 192.0.2.1 5000 typ Unknown raddr 198.51.100.2 rport 6000 generation 0"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run shows every row that differs.
    for (const auto& c : cases) {
        EXPECT_EQ(SdpTestWriter::WriteLine(*c.line), c.text);
    }
}

// One call yields four lines for the same ssrc. The stream id S appears in msid and again as
// mslabel, the track id T in msid and again as label. The comparison also fixes their order.
TEST_F(SdpDefaultBuilderUtilitiesTest, SsrcLines) {
    std::vector<std::string> lines;
    for (const auto& line : utilities_.CreateSsrcValueLines(1111, "C", "S", "T")) {
        lines.push_back(SdpTestWriter::WriteLine(*line));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"a=ssrc:1111 cname:C", "a=ssrc:1111 msid:S T", "a=ssrc:1111 mslabel:S",
                                               "a=ssrc:1111 label:T"}));
}

// Group values hold their members twice: a list that keeps order and repeats for writing, and a
// set for comparing without either. The tags 0, 1, 0 give a list of three and a set of two.
TEST_F(SdpDefaultBuilderUtilitiesTest, GroupsKeepListAndSet) {
    const auto group = utilities_.CreateGroupAttributeValueLine("BUNDLE", {"0", "1", "0"});
    EXPECT_EQ(ValueOf<SdpGroupAttributeValue>(group).GetContent().TagSet,
              (SdpGroupAttributeValueContent::TagSetType{"0", "1"}));
    EXPECT_EQ(ValueOf<SdpGroupAttributeValue>(group).GetContent().Tags, (std::vector<std::string>{"0", "1", "0"}));
    // The same holds for ssrc groups: 3, 1, 3 stays as it is in the list and becomes 1, 3 in the
    // set.
    const auto ssrcGroup = utilities_.CreateSsrcGroupAttributeValueLine("FID", {3, 1, 3});
    EXPECT_EQ(ValueOf<SdpSsrcGroupAttributeValue>(ssrcGroup).GetContent().SsrcIds.GetSet(),
              (SdpSsrcGroupSsrcIds::SsrcSet{1, 3}));
    EXPECT_EQ(ValueOf<SdpSsrcGroupAttributeValue>(ssrcGroup).GetContent().SsrcIds.GetList(),
              (std::vector<SdpMediaSsrc>{3, 1, 3}));
    // The payload type is kept as a number in the typed content, not as text.
    const auto feedback = utilities_.CreateRtcpFeedbackValueLine(96, SdpRtcpFeedbackType::kNack);
    EXPECT_EQ(ValueOf<SdpRtcpFeedbackAttributeValue>(feedback).GetContent().PayloadTypeNumber, 96u);
}

// In an answer, port zero means that the offered stream is rejected, so creating such a media line
// is reported. The report does not change the result: the line is still made and its port remains
// 0.
TEST_F(SdpDefaultBuilderUtilitiesTest, PortZeroIsReportedAndKept) {
    // Both helpers have to exist before the line is created, since the warning and the debug
    // assertion arise during that call.
    tavrin::test::CapturedWarnings warnings;
    tavrin::test::ExpectedDebugAssertions expected;
    const auto line = utilities_.CreateMediaLineValue(SdpMediaValueType::kVideo, network::Port(0),
                                                      SdpMediaLineProtocolType::kUdpTlsRtpSavpf, {100});
    EXPECT_EQ(line->GetPort(), 0);
    // The optional count of ports, written after a slash in a media line, stays unset.
    EXPECT_TRUE(line->GetNumberOfPorts() == boost::none);
    EXPECT_TRUE(
        warnings.Contains("To reject an offered stream, the port number in the corresponding stream in the "
                          "answer MUST be set to zero."));
}

// An unnamed value is written as Unknown elsewhere, but asking outright for the unknown attribute
// type counts as misuse and throws.
TEST_F(SdpDefaultBuilderUtilitiesTest, UnknownTypeFailsTheCheck) {
    try {
        utilities_.CreateUnknownAttributeValueLine(T::kUnknownAttribute);
        // Reached when nothing was thrown. FAIL records the failure and returns from the test, so
        // the handler below does not hide it.
        FAIL();
    } catch (const system::TavrinException& exception) {
        // Searches for the message, since the exception text may hold more than that.
        EXPECT_NE(std::string(exception.what()).find("Unknown should never be passed into here"), std::string::npos);
    }
}

// A password and a crypto key must not appear when a line is printed. Only the secret fields turn
// into ***: the tag, the suite and the key method stay readable, and optional fields passed as
// boost::none show as N/A.
TEST_F(SdpDefaultBuilderUtilitiesTest, SecretsArePrintedMasked) {
    // Declared first so that it covers creating the lines as well as printing them.
    tavrin::test::CapturedWarnings warnings;
    const auto password = utilities_.CreatePasswordValueLine("ice-password-secret");
    const auto crypto =
        utilities_.CreateCryptoValueLine("inline", "key-and-salt-secret", boost::none, boost::none, boost::none, 1,
                                         SdpSrtpProfileType::kAesCm128HmacSha1_80, boost::none);
    EXPECT_EQ(SdpDefaultBuilderUtilitiesPrinted(password),
              "SdpAttributeLineValue[Attribute[ice-pwd], Value[SdpIcePasswordAttributeValue[Password[***]]]]");
    EXPECT_EQ(SdpDefaultBuilderUtilitiesPrinted(crypto),
              "SdpAttributeLineValue[Attribute[crypto], Value[SdpCryptoAttributeValue[Tag[1], CryptoSuite["
              "AES_CM_128_HMAC_SHA1_80], KeyParam[KeyMethod[inline], KeyAndSalt[***], Lifetime[N/A], Mki[N/A], "
              "Length[N/A]]]]]");
    EXPECT_EQ(warnings.Count(), 0u) << "nothing is logged";
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
