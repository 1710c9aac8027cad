/*
 * Tests the parsing of ICE server URLs and the printed form of the configuration types. The parser
 * test runs a table of URLs through TryParseUrl, each with an output filled beforehand, so that it
 * sees both what an accepted URL writes and that a rejected one writes nothing. The printer test
 * compares whole strings, including the mask that stands in for a credential.
 */
#include "Webrtc/RtcConfiguration.h"
#include "Webrtc/RtcIceServerUtilities.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace {

using network::ProtocolType;

struct UrlCase {
    std::string url;
    bool parses;
    // The scheme, address and transport are compared only when parses is true; rejected rows carry
    // fillers here.
    IceServerSchemeType scheme;
    std::string socketAddress;
    ProtocolType transport;
};

// RFC 7064 and RFC 7065 forms; a rejected text leaves the output as it was.
TEST(RtcIceServerUtilitiesTest, ParsesIceServerUrls) {
    const auto kStun = IceServerSchemeType::kStun;
    const auto kTurn = IceServerSchemeType::kTurn;
    const auto kTurns = IceServerSchemeType::kTurns;
    const auto kStuns = IceServerSchemeType::kStuns;
    const auto udp = ProtocolType::kUdp;
    const auto tcp = ProtocolType::kTcp;
    // Without a transport parameter, stun and turn give UDP while turns and stuns give TCP. The
    // scheme and the transport value match in any case, as in TURN and UDP, but the parameter name
    // does not: Transport=udp is rejected. Ports run from 1 to 65535, so 65535 parses while 0 and
    // 65536 fail. An address without a port is kept without one, and 2001:db8::1 without brackets
    // is taken whole as the host.
    const std::vector<UrlCase> cases = {
        {"stun:192.0.2.1:3478", true, kStun, "192.0.2.1:3478", udp},
        {"stun:stun.example.org", true, kStun, "stun.example.org", udp},
        {"TURN:192.0.2.1?transport=UDP", true, kTurn, "192.0.2.1", udp},
        {"turn:turn.example.org:3478?transport=tcp", true, kTurn, "turn.example.org:3478", tcp},
        {"turn:192.0.2.1:3478", true, kTurn, "192.0.2.1:3478", udp},
        {"turns:192.0.2.1:5349", true, kTurns, "192.0.2.1:5349", tcp},
        {"turns:192.0.2.1:5349?transport=tcp", true, kTurns, "192.0.2.1:5349", tcp},
        {"stuns:stun.example.org:5349", true, kStuns, "stun.example.org:5349", tcp},
        {"stun:[2001:db8::1]:3478", true, kStun, "[2001:db8::1]:3478", udp},
        {"stun:[2001:db8::1]", true, kStun, "[2001:db8::1]", udp},
        {"stun:2001:db8::1", true, kStun, "2001:db8::1", udp},
        {"stun:192.0.2.1:65535", true, kStun, "192.0.2.1:65535", udp},
        // Ports.
        {"stun:192.0.2.1:65536", false, kStun, "", udp},
        {"stun:192.0.2.1:99999999999", false, kStun, "", udp},
        {"stun:192.0.2.1:0", false, kStun, "", udp},
        {"stun:192.0.2.1:", false, kStun, "", udp},
        {"stun:192.0.2.1:34a", false, kStun, "", udp},
        {"stun:[2001:db8::1]:70000", false, kStun, "", udp},
        {"stun:[2001:db8::1", false, kStun, "", udp},
        {"stun:[]:3478", false, kStun, "", udp},
        {"stun::3478", false, kStun, "", udp},
        // Transport parameter.
        {"turn:192.0.2.1?transport=tls", false, kStun, "", udp},
        {"turn:192.0.2.1?transport=udp&x=1", false, kStun, "", udp},
        {"turn:192.0.2.1?transport=udp?x", false, kStun, "", udp},
        {"turn:192.0.2.1?transport=", false, kStun, "", udp},
        {"turn:192.0.2.1?Transport=udp", false, kStun, "", udp},
        {"turn:192.0.2.1?foo=bar", false, kStun, "", udp},
        // Grammar and scheme.
        {"stun:", false, kStun, "", udp},
        {":3478", false, kStun, "", udp},
        {"", false, kStun, "", udp},
        {"192.0.2.1", false, kStun, "", udp},
        {"turnx:192.0.2.1", false, kStun, "", udp},
        {"http://192.0.2.1", false, kStun, "", udp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        RtcIceServerUrl out;
        // These starting values differ from the fillers in the rejected rows, so a parser that
        // reset or partly filled the output before failing would be noticed.
        out.scheme = IceServerSchemeType::kStuns;
        out.socketAddress = "before";
        out.transport = ProtocolType::kTcp;
        // A mismatch here ends the whole test, because the comparisons below depend on which
        // outcome the parser reported.
        ASSERT_EQ(RtcIceServerUtilities::TryParseUrl(c.url, &out), c.parses);
        if (c.parses) {
            EXPECT_EQ(out.scheme, c.scheme);
            EXPECT_EQ(out.socketAddress, c.socketAddress);
            EXPECT_EQ(out.transport, c.transport);
        } else {
            EXPECT_EQ(out.scheme, IceServerSchemeType::kStuns);
            EXPECT_EQ(out.socketAddress, "before");
            EXPECT_EQ(out.transport, ProtocolType::kTcp);
        }
    }
}

template <typename T>
std::string Printed(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

TEST(RtcIceServerUtilitiesTest, PrintersMaskTheCredential) {
    EXPECT_EQ(Printed(RtcConfiguration({RtcIceServer{{"stun:192.0.2.1:3478"}, boost::none, boost::none}},
                                       RtcIceTransportsType::kAll)),
              "RtcConfiguration[iceServers=RtcIceServer[urls=stun:192.0.2.1:3478, username=N/A, credential=N/A], "
              "iceTransports=all]");
    // Two URLs show the separator, a comma and a space. The credential has six characters but the
    // mask has three, so the printed text does not give away its length.
    const RtcIceServer turn{
        {"turn:192.0.2.1", "turn:192.0.2.2?transport=tcp"}, std::string("user"), std::string("s3cret")};
    const std::string printed = Printed(turn);
    EXPECT_EQ(printed,
              "RtcIceServer[urls=turn:192.0.2.1, turn:192.0.2.2?transport=tcp, username=user, credential=***]");
    // An empty credential still counts as present and prints the mask; only boost::none prints
    // N/A. An empty URL list leaves nothing after the equals sign.
    EXPECT_EQ(Printed(RtcIceServer{{}, boost::none, std::string()}),
              "RtcIceServer[urls=, username=N/A, credential=***]");
    EXPECT_EQ(Printed(RtcConfiguration({}, static_cast<RtcIceTransportsType>(7))),
              "RtcConfiguration[iceServers=, iceTransports=[Unknown tavrin::webrtc::RtcIceTransportsType=7]]");
}

}  // namespace
}  // namespace webrtc
}  // namespace tavrin
