/*
 * Has tshark dissect messages written by the codec and compares its text with the values that went
 * in. The fixture builds a list of messages, each with its bytes and the texts expected for it;
 * StunCapture saves them to a capture file in that order, and the test splits tshark's output into
 * frames and pairs them with the messages by index. Without tshark the test is skipped, or fails
 * if the CI environment variable is set.
 */
#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Protocol/Stun/Parsing/StunIceControllingAttribute.h"
#include "Protocol/Stun/Parsing/StunNonceAttribute.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunRealmAttribute.h"
#include "Protocol/Stun/Parsing/StunUseCandidateAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"
#include "Protocol/Stun/Parsing/TurnDataAttribute.h"
#include "Protocol/Stun/Parsing/TurnDontFragmentAttribute.h"
#include "Protocol/Stun/Parsing/TurnLifetimeAttribute.h"
#include "Protocol/Stun/Parsing/TurnXorPeerAddressAttribute.h"
#include "Protocol/Stun/Parsing/TurnXorRelayedAddressAttribute.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "ProtocolTest/PcapWriter.h"
#include "ProtocolTest/Stun/StunCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using stun::test::Bytes;

// Used both as the destination port in the capture and in the tshark option that selects the
// dissector, so the two cannot drift apart.
constexpr uint16_t kStunPort = 3478;

// The datagrams of one capture, saved as raw IPv4 and UDP to the STUN port for tshark.
class StunCapture {
public:
    // The order of the calls becomes the order of the frames, on which the test relies to pair
    // them.
    void Add(const Bytes& payload) { payloads_.push_back(payload); }

    // The writer is local, so it is destroyed before the caller starts tshark on the path.
    void Save(const std::string& path) const {
        protocol::test::PcapWriter pcap(path);
        for (const auto& payload : payloads_) {
            // Responses also go to the STUN port rather than from it, so one port rule covers
            // every frame.
            pcap.Write(50000, kStunPort, payload);
        }
    }

private:
    std::vector<Bytes> payloads_;
};

// Needs the address factory that the fixture's codec installs, and a text that parses. EXPECT is
// used because googletest's fatal assertions work only in functions that return void.
StunMappedAddress StunWiresharkAddress(const std::string& text, uint16_t port) {
    std::shared_ptr<network::IpAddress> address;
    EXPECT_TRUE(StunUtilities::ipAddressFactory_->TryCreateIpAddress(text, &address));
    StunMappedAddress mapped;
    mapped.port = port;
    if (address->GetAddress().is_v4()) {
        mapped.family = StunMappedAddressFamilyType::kIpV4;
        mapped.address.ipV4 = address->GetAddress().to_v4().to_uint();
    } else {
        mapped.family = StunMappedAddressFamilyType::kIpV6;
        mapped.address.ipV6 = address->GetAddress().to_v6().to_bytes();
    }
    return mapped;
}

// One message as written, with the texts the dissection must show.
struct Written {
    const char* name;
    Bytes bytes;
    // Each text is searched for as a substring of the message's frame, so it must be spelled the
    // way tshark prints it.
    std::vector<std::string> shown;
};

class StunWiresharkTest : public ::testing::Test {
protected:
    std::shared_ptr<StunMessage> Message(StunMessageClass messageClass, StunMessageMethod method) {
        return codec_.messageFactory->CreateStunMessage(messageClass, method);
    }

    // The last byte counts up from 1 and the first is fixed, so ids differ within a test and
    // repeat from run to run. Distinct ids keep tshark from taking two messages for a request and
    // its answer. The counter is one byte, so ids would repeat after 256 messages.
    StunTransactionId NextTransactionId() {
        StunTransactionId id{};
        id[11] = ++transactions_;
        id[0] = 0x5a;
        return id;
    }

    // Covers requests, success and error responses and indications. Evaluation order inside each
    // entry is left to right, and each message takes the next transaction id.
    std::vector<Written> WriteEveryKindOfMessage() {
        std::vector<Written> written;

        auto check = Message(StunMessageClass::kRequest, StunMessageMethod::kBinding);
        // The name has 21 bytes, so the attribute needs three bytes of padding to reach a multiple
        // of four before the next one can start.
        check->AddAttribute(std::make_shared<StunUsernameAttribute>("abcdefghijklmnop:qrst"));
        check->AddAttribute(std::make_shared<StunPriorityAttribute>(1853693695));
        // All eight bytes differ, so a wrong byte order would show up in the hexadecimal text
        // expected below.
        check->AddAttribute(std::make_shared<StunIceControllingAttribute>(0x0102030405060708));
        check->AddAttribute(std::make_shared<StunUseCandidateAttribute>());
        check->SetPassword("ice-password-of-22chars");
        written.push_back({"ice check",
                           codec_.Write(check, NextTransactionId()),
                           {"Binding Request", "abcdefghijklmnop:qrst", "1853693695", "0102030405060708",
                            "USE-CANDIDATE", "MESSAGE-INTEGRITY"}});

        auto success = Message(StunMessageClass::kSuccessResponse, StunMessageMethod::kBinding);
        // The address travels XORed with the magic cookie: port 54321 is 0xD431, and with 0x2112
        // it becomes 0xF523. tshark shows the original value only if the codec applied the same
        // mask.
        success->AddAttribute(
            std::make_shared<StunXorMappedAddressAttribute>(StunWiresharkAddress("203.0.113.5", 54321)));
        success->SetPassword("ice-password-of-22chars");
        written.push_back({"ipv4 response",
                           codec_.Write(success, NextTransactionId()),
                           {"Binding Success Response", "203.0.113.5", "54321"}});

        auto successV6 = Message(StunMessageClass::kSuccessResponse, StunMessageMethod::kBinding);
        // For IPv6 the mask also takes in the transaction id, so this message checks that the id
        // in the header is the one used for the address.
        successV6->AddAttribute(
            std::make_shared<StunXorMappedAddressAttribute>(StunWiresharkAddress("2001:db8::5", 443)));
        written.push_back({"ipv6 response", codec_.Write(successV6, NextTransactionId()), {"2001:db8::5", "443"}});

        auto error = Message(StunMessageClass::kErrorResponse, StunMessageMethod::kBinding);
        // The code is split into class and number: 4 * 100 + 87 gives the 487 looked for below.
        error->AddAttribute(std::make_shared<StunErrorCodeAttribute>(0, 4, 87, "Role Conflict"));
        written.push_back({"role conflict",
                           codec_.Write(error, NextTransactionId()),
                           {"Binding Error Response", "487", "Role Conflict"}});

        auto allocate = Message(StunMessageClass::kRequest, StunMessageMethod::kAllocate);
        allocate->AddAttribute(codec_.attributeFactory->CreateRequestedTransportAttribute(ProtocolType::kUdp));
        allocate->AddAttribute(std::make_shared<TurnDontFragmentAttribute>());
        allocate->AddAttribute(std::make_shared<TurnLifetimeAttribute>(600));
        // The name, realm and nonce are 9, 14 and 17 bytes long and need 3, 2 and 3 bytes of
        // padding, so a padding mistake would spoil the attributes after them.
        allocate->AddAttribute(std::make_shared<StunUsernameAttribute>("turn-user"));
        allocate->AddAttribute(std::make_shared<StunRealmAttribute>("tavrin.example"));
        allocate->AddAttribute(std::make_shared<StunNonceAttribute>("0123456789abcdef0"));
        // With a realm and nonce present this is a long-term credential, unlike the ICE check
        // above, which has just a user name and password.
        allocate->SetPassword("turn-password");
        written.push_back({"allocate",
                           codec_.Write(allocate, NextTransactionId()),
                           {"Allocate Request", "UDP", "600", "turn-user", "tavrin.example", "0123456789abcdef0"}});

        auto allocated = Message(StunMessageClass::kSuccessResponse, StunMessageMethod::kAllocate);
        allocated->AddAttribute(
            std::make_shared<TurnXorRelayedAddressAttribute>(StunWiresharkAddress("198.51.100.7", 49152)));
        allocated->AddAttribute(
            std::make_shared<StunXorMappedAddressAttribute>(StunWiresharkAddress("203.0.113.5", 54321)));
        allocated->AddAttribute(std::make_shared<TurnLifetimeAttribute>(600));
        written.push_back({"allocated",
                           codec_.Write(allocated, NextTransactionId()),
                           {"Allocate Success Response", "198.51.100.7", "49152"}});

        auto permission = Message(StunMessageClass::kRequest, StunMessageMethod::kCreatePermission);
        // An IPv6 peer here and an IPv4 peer in the indications cover both address families for
        // this attribute.
        permission->AddAttribute(
            std::make_shared<TurnXorPeerAddressAttribute>(StunWiresharkAddress("2001:db8::9", 5000)));
        permission->AddAttribute(std::make_shared<StunUsernameAttribute>("turn-user"));
        permission->AddAttribute(std::make_shared<StunRealmAttribute>("tavrin.example"));
        permission->AddAttribute(std::make_shared<StunNonceAttribute>("nonce"));
        permission->SetPassword("turn-password");
        written.push_back({"create permission",
                           codec_.Write(permission, NextTransactionId()),
                           {"CreatePermission Request", "2001:db8::9", "5000"}});

        auto send = Message(StunMessageClass::kIndication, StunMessageMethod::kSend);
        send->AddAttribute(std::make_shared<TurnXorPeerAddressAttribute>(StunWiresharkAddress("192.0.2.44", 6000)));
        send->AddAttribute(std::make_shared<TurnDontFragmentAttribute>());
        // The five payload bytes lie in two segments, cut after the second, so the writer has to
        // join them; the text expected below is the joined payload.
        send->AddAttribute(std::make_shared<TurnDataAttribute>(
            TurnDataAttributeContent(stun::test::MakeBuffer2(stun::test::FromHex("0102030405"), {2}))));
        written.push_back({"send",
                           codec_.Write(send, NextTransactionId(), false),
                           {"Send Indication", "192.0.2.44", "6000", "0102030405"}});

        auto data = Message(StunMessageClass::kIndication, StunMessageMethod::kData);
        data->AddAttribute(std::make_shared<TurnXorPeerAddressAttribute>(StunWiresharkAddress("192.0.2.44", 6000)));
        // The content is default-constructed, so there is no payload text to expect, only the name
        // of the method.
        data->AddAttribute(std::make_shared<TurnDataAttribute>(TurnDataAttributeContent()));
        written.push_back({"empty data", codec_.Write(data, NextTransactionId(), false), {"Data Indication"}});

        auto refresh = Message(StunMessageClass::kRequest, StunMessageMethod::kRefresh);
        // In TURN a refresh with lifetime 0 ends the allocation. The zero is not among the
        // expected texts, since a lone "0" would match almost any frame.
        refresh->AddAttribute(std::make_shared<TurnLifetimeAttribute>(0));
        written.push_back({"refresh", codec_.Write(refresh, NextTransactionId()), {"Refresh Request"}});
        return written;
    }

    stun::test::StunCodec codec_;
    uint8_t transactions_ = 0;
};

// tshark's STUN dissector reads every kind of message the codec writes without a malformed or unknown
// item, checks each FINGERPRINT, and shows the values that went in.
TEST_F(StunWiresharkTest, DissectsEveryWrittenMessageCleanly) {
    // Any non-zero exit code of the version call is taken to mean that tshark is not available.
    const auto probe = tavrin::test::ExternalProcess::Run({"tshark", "--version"});
    if (probe.exitCode != 0) {
        if (std::getenv("CI") != nullptr) {
            FAIL() << "tshark is missing: " << probe.errors;
        }
        GTEST_SKIP() << "tshark is not installed";
    }
    const auto messages = WriteEveryKindOfMessage();
    StunCapture pcap;
    for (const auto& message : messages) {
        // Stops at a message that could not be written, naming it, before an empty datagram gets
        // into the capture.
        ASSERT_FALSE(message.bytes.empty()) << message.name;
        pcap.Add(message.bytes);
    }
    // Declared in the test's scope so that the directory is still there while tshark reads the
    // file.
    const tavrin::test::ScratchDirectory directory("tavrin-stun-tshark");
    const std::string path = directory.File("written.pcap");
    pcap.Save(path);

    // -n turns off name resolution, so addresses and ports appear as the numbers expected; -V
    // prints every field; -d makes tshark treat UDP port 3478 as STUN whatever its own preferences
    // are.
    const auto result = tavrin::test::ExternalProcess::Run(
        {"tshark", "-n", "-r", path, "-V", "-d", "udp.port==" + std::to_string(kStunPort) + ",stun"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // One dissection per frame.
    std::vector<std::string> frames;
    // A new frame starts where "Frame " follows a line break, so indented lines that mention a
    // frame do not split the text. The slice ends before that break, and next + 1 steps over it to
    // the following "Frame ". When no further start is found, npos ends the loop.
    for (size_t at = result.output.find("Frame "); at != std::string::npos;) {
        const size_t next = result.output.find("\nFrame ", at + 1);
        frames.push_back(result.output.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? next : next + 1;
    }
    // Equal counts make index i mean the same message in both lists; empty output gives no frames
    // and fails here.
    ASSERT_EQ(frames.size(), messages.size()) << result.output;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(messages[i].name);
        const std::string& frame = frames[i];
        // The heading of the STUN layer shows that the dissector accepted the payload as STUN.
        EXPECT_NE(frame.find("Session Traversal Utilities for NAT"), std::string::npos) << frame;
        // These words are searched for in the whole frame, message values included, so a new
        // message must not contain them itself: a reason phrase such as "Bad Request" would fail
        // on "Bad".
        for (const char* fault : {"Malformed", "Expert Info (Error", "Expert Info (Warning", "Unknown", "incorrect",
                                  "Bad", "[Packet size limited"}) {
            EXPECT_EQ(frame.find(fault), std::string::npos) << fault << "\n" << frame;
        }
        // The checksum status is required only in frames that show the attribute, so a message
        // without FINGERPRINT passes.
        const bool fingerprint = frame.find("FINGERPRINT") != std::string::npos;
        if (fingerprint) {
            EXPECT_NE(frame.find("[CRC-32 Status: Good]"), std::string::npos) << frame;
        }
        for (const auto& shown : messages[i].shown) {
            EXPECT_NE(frame.find(shown), std::string::npos) << shown << "\n" << frame;
        }
    }
    // The checks in the loop do not stop the test, so all frames are examined before the full
    // dissection is printed once.
    if (::testing::Test::HasFailure()) {
        std::cerr << result.output;
    }
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
