/*
 * Checks a reader that picks the peer address and payload out of a TURN Data indication without
 * building a message, with the full STUN reader as the yardstick. Helpers build datagrams through
 * the codec's writer, and byte edits then turn some of them into malformed ones. One table of
 * cases drives the test: a datagram that should be taken is read by both readers, whole and in
 * fragments, and the results are compared, while a refused one has to leave the outputs alone. A
 * last check against literal values catches a mistake that both readers might share.
 */
#include "Protocol/Stun/Parsing/StunMessageClass.h"
#include "Protocol/Stun/Parsing/StunMessageMethod.h"
#include "Protocol/Stun/Parsing/TurnDataAttribute.h"
#include "Protocol/Stun/Parsing/TurnDontFragmentAttribute.h"
#include "Protocol/Stun/Parsing/TurnXorPeerAddressAttribute.h"
#include "Stun/TurnDataIndicationReader.h"

#include "ProtocolTest/Stun/StunCodec.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

using parsing::StunMessageClass;
using parsing::StunMessageMethod;
using stun::test::Bytes;

// The twelve bytes all differ. An IPv6 peer address is XORed with the magic cookie followed by
// this id, so a key byte taken from the wrong place changes the decoded address.
const parsing::StunTransactionId kTransactionId{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC};

parsing::StunMappedAddress V4(uint16_t port) {
    parsing::StunMappedAddress address;
    address.port = port;
    address.address.ipV4 = 0xC0000201;
    return address;
}

parsing::StunMappedAddress V6(uint16_t port) {
    parsing::StunMappedAddress address;
    address.family = parsing::StunMappedAddressFamilyType::kIpV6;
    address.port = port;
    const auto bytes = boost::asio::ip::make_address_v6("2001:db8::17").to_bytes();
    std::copy(bytes.begin(), bytes.end(), address.address.ipV6.begin());
    return address;
}

std::shared_ptr<parsing::IStunAttribute> PeerAttribute(const parsing::StunMappedAddress& address) {
    return std::make_shared<parsing::TurnXorPeerAddressAttribute>(address);
}

// The text becomes the value byte for byte and the writer pads it, so "media" takes 4 + 5 + 3 = 12
// bytes in the message.
std::shared_ptr<parsing::IStunAttribute> DataAttribute(const std::string& text) {
    return std::make_shared<parsing::TurnDataAttribute>(
        parsing::TurnDataAttributeContent(stun::test::MakeBuffer2(Bytes(text.begin(), text.end()))));
}

// A message of the codec's writer with these attributes, in order, without FINGERPRINT unless asked.
Bytes Write(StunMessageClass messageClass, StunMessageMethod method,
            const std::vector<std::shared_ptr<parsing::IStunAttribute>>& attributes, bool fingerprint = false) {
    stun::test::StunCodec codec;
    auto message = codec.messageFactory->CreateStunMessage(messageClass, method);
    for (const auto& attribute : attributes) {
        message->AddAttribute(attribute);
    }
    return codec.Write(message, kTransactionId, fingerprint);
}

Bytes Indication(const std::vector<std::shared_ptr<parsing::IStunAttribute>>& attributes) {
    return Write(StunMessageClass::kIndication, StunMessageMethod::kData, attributes);
}

// The message with a raw attribute appended (value padded), its length field grown to match.
Bytes Append(Bytes message, uint16_t type, const Bytes& value) {
    // Type and length go out high byte first: 0x8028 becomes 0x80, 0x28. The length counts the
    // value without its padding.
    message.push_back(static_cast<uint8_t>(type >> 8));
    message.push_back(static_cast<uint8_t>(type));
    message.push_back(static_cast<uint8_t>(value.size() >> 8));
    message.push_back(static_cast<uint8_t>(value.size()));
    message.insert(message.end(), value.begin(), value.end());
    // The outer % 4 leaves a value unpadded that already ends on a 4-byte boundary: 20 bytes get
    // (4 - 0) % 4 = 0 more, while 5 bytes would get 3.
    message.resize(message.size() + (4 - value.size() % 4) % 4, 0);
    // The header's length field leaves out the 20 header bytes but includes padding, so it is
    // computed last. The 44-byte plain message with 4 + 8 bytes appended is 56 long and stores 36.
    const size_t length = message.size() - 20;
    message[2] = static_cast<uint8_t>(length >> 8);
    message[3] = static_cast<uint8_t>(length);
    return message;
}

// The in-place reader against the full reader: whatever it takes must read the same there, cut into
// fragments anywhere; what it refuses is left to the full reader.
TEST(TurnDataIndicationReaderTest, TakesOnlyThePlainShapeAndReadsItAsTheFullReaderDoes) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool inPlace;
    };
    // Layout: 20 header bytes, then 12 for XOR-PEER-ADDRESS (offsets 20 to 31) and 12 for DATA (32
    // to 43). The length field holds 24, which fits its low byte, so the edits below can change
    // byte 3 alone.
    auto plain = Indication({PeerAttribute(V4(6000)), DataAttribute("media")});
    auto shortLength = plain;
    shortLength[3] -= 4;
    auto badCookie = plain;
    // Byte 4 is the first of the four magic cookie bytes; one flipped bit is enough.
    badCookie[4] ^= 0x01;
    auto truncated = plain;
    // Datagram and length field shrink together and still agree, at 40 and 20 bytes. DATA goes on
    // claiming 5 bytes from offset 36, which would end at 41, one past the end.
    truncated.resize(truncated.size() - 4);
    truncated[3] -= 4;
    auto unknownFamily = plain;
    // XOR-PEER-ADDRESS's family byte: header, attribute header, reserved byte.
    unknownFamily[20 + 4 + 1] = 3;
    // The last field is the expected result of TryRead. STUN lets a reader skip unknown types from
    // 0x8000 up, yet this one refuses an unfamiliar optional attribute just as it does a required
    // one, so that the full reader decides.
    const std::vector<Case> cases{
        {"XOR-PEER-ADDRESS then DATA", plain, true},
        {"DATA then XOR-PEER-ADDRESS", Indication({DataAttribute("media"), PeerAttribute(V4(6001))}), true},
        {"an IPv6 peer", Indication({PeerAttribute(V6(6002)), DataAttribute("over six")}), true},
        {"DATA padded", Indication({PeerAttribute(V4(6000)), DataAttribute(std::string(101, 'x'))}), true},
        {"empty DATA", Indication({PeerAttribute(V4(6000)), DataAttribute("")}), true},
        {"with FINGERPRINT",
         Write(StunMessageClass::kIndication, StunMessageMethod::kData, {PeerAttribute(V4(6000)), DataAttribute("a")},
               true),
         true},
        {"coturn's shape: DATA, XOR-PEER-ADDRESS, SOFTWARE, FINGERPRINT",
         Append(Append(Indication({DataAttribute("to the client"), PeerAttribute(V4(40000))}), 0x8022, Bytes(20, 'c')),
                0x8028, Bytes(4, 0)),
         true},
        {"a FINGERPRINT of 8 bytes", Append(plain, 0x8028, Bytes(8, 0)), false},
        {"an unknown optional attribute", Append(plain, 0x8FFF, Bytes(4, 0)), false},
        {"an unknown required attribute", Append(plain, 0x7FFF, Bytes(4, 0)), false},
        {"with DONT-FRAGMENT",
         Indication(
             {PeerAttribute(V4(6000)), std::make_shared<parsing::TurnDontFragmentAttribute>(), DataAttribute("a")}),
         false},
        {"DATA twice", Indication({PeerAttribute(V4(6000)), DataAttribute("a"), DataAttribute("b")}), false},
        {"XOR-PEER-ADDRESS twice", Indication({PeerAttribute(V4(6000)), PeerAttribute(V4(6001)), DataAttribute("a")}),
         false},
        {"no DATA", Indication({PeerAttribute(V4(6000))}), false},
        {"no XOR-PEER-ADDRESS", Indication({DataAttribute("a")}), false},
        {"a Send indication",
         Write(StunMessageClass::kIndication, StunMessageMethod::kSend, {PeerAttribute(V4(6000)), DataAttribute("a")}),
         false},
        {"a Data request",
         Write(StunMessageClass::kRequest, StunMessageMethod::kData, {PeerAttribute(V4(6000)), DataAttribute("a")}),
         false},
        {"a length field short of the datagram", shortLength, false},
        {"a wrong magic cookie", badCookie, false},
        {"an attribute past the end", truncated, false},
        {"an unknown address family", unknownFamily, false},
        {"the header only", Bytes(plain.begin(), plain.begin() + 20), false},
        {"shorter than a header", Bytes(plain.begin(), plain.begin() + 19), false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Without bytes, a refusal would say nothing about the shape named in the case.
        ASSERT_FALSE(testCase.bytes.empty());
        // For a message that starts with an IPv4 peer, the cuts fall inside the first attribute's
        // header (22) and inside its address (30); in the plain message 41 is where the five data
        // bytes end. Values therefore have to be gathered across fragments.
        for (const std::vector<size_t>& cuts : {std::vector<size_t>{}, std::vector<size_t>{22, 30, 41}}) {
            SCOPED_TRACE(cuts.empty() ? "one fragment" : "fragments");
            // Datagrams too short for the last cut run unfragmented only: "no DATA" is 32 bytes
            // long and "empty DATA" 36, both below 41.
            if (!cuts.empty() && cuts.back() >= testCase.bytes.size()) {
                continue;
            }
            const auto datagram = stun::test::MakeBuffer2(testCase.bytes, cuts);
            // No case uses port 1, so it shows below whether a refused read wrote to the output.
            parsing::StunMappedAddress peer = V4(1);
            memory::Buffer2 data;
            ASSERT_EQ(TurnDataIndicationReader::TryRead(datagram, &peer, &data), testCase.inPlace);
            if (!testCase.inPlace) {
                EXPECT_EQ(peer.port, 1);
                EXPECT_EQ(data.GetTotalSize(), 0u);
                continue;
            }
            // The full reader gets the same bytes with the same cuts, so a difference comes from
            // the reader and not from the input.
            stun::test::StunCodec codec;
            const auto message = codec.Read(testCase.bytes, cuts);
            ASSERT_NE(message, nullptr);
            std::shared_ptr<parsing::IStunAttribute> attribute;
            ASSERT_TRUE(message->TryGetAttribute(parsing::StunAttributeType::kXorPeerAddress, &attribute));
            const auto& expected =
                std::dynamic_pointer_cast<parsing::TurnXorPeerAddressAttribute>(attribute)->GetMappedAddress();
            EXPECT_EQ(peer.family, expected.family);
            EXPECT_EQ(peer.port, expected.port);
            if (expected.family == parsing::StunMappedAddressFamilyType::kIpV4) {
                EXPECT_EQ(peer.address.ipV4, expected.address.ipV4);
            } else {
                EXPECT_EQ(peer.address.ipV6, expected.address.ipV6);
            }
            ASSERT_TRUE(message->TryGetAttribute(parsing::StunAttributeType::kData, &attribute));
            // Both payloads are flattened first, since the two readers may split the same bytes
            // into different fragments.
            EXPECT_EQ(stun::test::ToBytes(data),
                      stun::test::ToBytes(
                          std::dynamic_pointer_cast<parsing::TurnDataAttribute>(attribute)->GetContent().buffer2));
        }
    }
    // Decoded as written, not merely alike: the XOR keys of port and IPv6 address undone.
    parsing::StunMappedAddress peer;
    memory::Buffer2 data;
    // Port 6002 is 0x1772 and travels as 0x1772 ^ 0x2112 = 0x3660, or 13920. If both readers left
    // that step out they would still agree with each other, but not with the literals here.
    ASSERT_TRUE(TurnDataIndicationReader::TryRead(
        stun::test::MakeBuffer2(Indication({PeerAttribute(V6(6002)), DataAttribute("over six")})), &peer, &data));
    EXPECT_EQ(peer.port, 6002);
    EXPECT_EQ(peer.address.ipV6, V6(6002).address.ipV6);
    const auto bytes = stun::test::ToBytes(data);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "over six");
}

}  // namespace
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
