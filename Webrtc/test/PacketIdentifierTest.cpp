/*
 * Checks how PacketIdentifier sorts datagrams into STUN, DTLS, RTP, RTCP or unknown by their first
 * two bytes. Expected states the byte ranges a second time, and the first sweep compares it with
 * what Classify gets from a buffer cut into chosen fragments. A second sweep covers the RTP/RTCP
 * split, a table of named datagrams covers short input and range edges, and the last test pins the
 * text printed for each ProtocolType.
 */
#include "Webrtc/PacketIdentifier.h"

#include "CommonTest/FragmentedBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

ProtocolType Classify(const std::vector<std::vector<uint8_t>>& pieces) {
    // The buffer is a named local because the view is taken over it and must not outlive it.
    const memory::Buffer2 buffer = crypto::test::MakeFragmented(pieces);
    return PacketIdentifier::GetProtocolType(memory::Buffer2View<const uint8_t*>(buffer));
}

std::string PacketIdentifierPrinted(ProtocolType type) {
    std::ostringstream stream;
    stream << type;
    return stream.str();
}

// The expected class of a datagram starting with first, second (RFC 7983 section 7, RFC 5761 section 4).
ProtocolType Expected(unsigned first, unsigned second) {
    if (first <= 3) {
        return ProtocolType::Stun;
    }
    if (first >= 20 && first <= 63) {
        return ProtocolType::Dtls;
    }
    // These are the first bytes whose top two bits are 10, which is RTP version 2: 0x80 is 128 and
    // 0xBF is 191.
    if (first >= 128 && first <= 191) {
        // The second byte is compared whole, marker bit included: 0xC8 is 200 and gives Rtcp,
        // while 0xE0 is 224, the marker plus payload type 96, and gives Rtp.
        return second >= 192 && second <= 223 ? ProtocolType::Rtcp : ProtocolType::Rtp;
    }
    return ProtocolType::Unknown;
}

// Every first byte, with an RTP-looking and an RTCP-looking second byte, in one fragment and with the
// two bytes split over two fragments; IsRtp agrees with the class every time.
TEST(PacketIdentifierTest, EveryFirstByteInOneOrTwoFragments) {
    // The counter is wider than a byte, since a uint8_t would wrap from 255 to 0 and the loop
    // would not end.
    for (unsigned first = 0; first < 256; ++first) {
        // 0x60 is 96, outside 192..223, and 0xC8 is 200, inside it. They differ in class only when
        // the first byte is 128..191; elsewhere the second byte must change nothing.
        for (unsigned second : {0x60u, 0xC8u}) {
            const auto b0 = static_cast<uint8_t>(first);
            const auto b1 = static_cast<uint8_t>(second);
            const ProtocolType expected = Expected(first, second);
            EXPECT_EQ(Classify({{b0, b1, 0x00, 0x01}}), expected) << first << " " << second;
            EXPECT_EQ(Classify({{b0}, {b1, 0x00, 0x01}}), expected) << first << " " << second;
            // With an empty leading fragment, the first byte has to be looked for beyond the first
            // piece.
            EXPECT_EQ(Classify({{}, {b0}, {b1}}), expected) << first << " " << second;
            const memory::Buffer2 buffer = crypto::test::MakeFragmented({{b0}, {b1}});
            EXPECT_EQ(PacketIdentifier::IsRtp(memory::Buffer2View<const uint8_t*>(buffer)),
                      expected == ProtocolType::Rtp);
        }
    }
}

// The second byte of an RTP/RTCP datagram over all values: the RTCP packet types 192..223 (SR, RR,
// SDES, BYE, APP, RTPFB, PSFB, XR and the rest of the range) are RTCP, everything else RTP.
TEST(PacketIdentifierTest, RtcpPacketTypesAgainstRtpPayloadTypes) {
    for (unsigned second = 0; second < 256; ++second) {
        const auto b1 = static_cast<uint8_t>(second);
        const ProtocolType expected = second >= 192 && second <= 223 ? ProtocolType::Rtcp : ProtocolType::Rtp;
        EXPECT_EQ(Classify({{0x80, b1}}), expected) << second;
        EXPECT_EQ(Classify({{0xBF, b1}}), expected) << second;
        // 0xC0 is 192, one past the RTP range, so no second byte may turn it into RTP or RTCP.
        EXPECT_EQ(Classify({{0xC0, b1}}), ProtocolType::Unknown) << second;
    }
}

TEST(PacketIdentifierTest, ShortDatagramsAndNamedCases) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ProtocolType expected;
    };
    // A lone 0x80 is expected to be Rtp, because without a second byte nothing marks it as RTCP.
    // An empty datagram has no first byte and is Unknown.
    const Case cases[] = {
        {"empty", {}, ProtocolType::Unknown},
        {"binding request", {0x00, 0x01, 0x00, 0x00}, ProtocolType::Stun},
        {"binding success response", {0x01, 0x01}, ProtocolType::Stun},
        {"zrtp range", {0x10, 0x00}, ProtocolType::Unknown},
        {"dtls change_cipher_spec", {0x14, 0xFE}, ProtocolType::Dtls},
        {"dtls handshake", {0x16, 0xFE, 0xFD}, ProtocolType::Dtls},
        {"dtls last", {0x3F}, ProtocolType::Dtls},
        {"turn channel data", {0x40, 0x00}, ProtocolType::Unknown},
        {"last before rtp", {0x7F, 0x00}, ProtocolType::Unknown},
        {"one byte rtp", {0x80}, ProtocolType::Rtp},
        {"one byte past rtp", {0xC0}, ProtocolType::Unknown},
        {"sender report", {0x80, 0xC8}, ProtocolType::Rtcp},
        {"receiver report, five blocks", {0x85, 0xC9}, ProtocolType::Rtcp},
        {"psfb", {0x81, 0xCE}, ProtocolType::Rtcp},
        {"extended report", {0x80, 0xCF}, ProtocolType::Rtcp},
        {"rtp marker, payload type 96", {0x80, 0xE0}, ProtocolType::Rtp},
        {"rtp payload type 111", {0x90, 0x6F}, ProtocolType::Rtp},
        {"all ones", {0xFF, 0xFF}, ProtocolType::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Classify({c.bytes}), c.expected) << c.name;
        const memory::Buffer2 buffer = crypto::test::MakeFragmented({c.bytes});
        // The Buffer2 is passed directly here, without an explicit view, and must give the same
        // class.
        EXPECT_EQ(PacketIdentifier::GetProtocolType(buffer), c.expected) << c.name;
    }
}

TEST(PacketIdentifierTest, PrintsEveryValue) {
    EXPECT_EQ(PacketIdentifierPrinted(ProtocolType::Stun), "stun");
    EXPECT_EQ(PacketIdentifierPrinted(ProtocolType::Dtls), "dtls");
    EXPECT_EQ(PacketIdentifierPrinted(ProtocolType::Rtp), "rtp");
    EXPECT_EQ(PacketIdentifierPrinted(ProtocolType::Rtcp), "rtcp");
    EXPECT_EQ(PacketIdentifierPrinted(ProtocolType::Unknown), "unknown");
    // Values without a name print their number. Unknown prints its own name above, so its value is
    // neither 4 nor 7.
    EXPECT_EQ(PacketIdentifierPrinted(static_cast<ProtocolType>(4)), "[Unknown tavrin::webrtc::ProtocolType=4]");
    EXPECT_EQ(PacketIdentifierPrinted(static_cast<ProtocolType>(7)), "[Unknown tavrin::webrtc::ProtocolType=7]");
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
