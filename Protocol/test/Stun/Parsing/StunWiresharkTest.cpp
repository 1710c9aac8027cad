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

constexpr uint16_t kStunPort = 3478;

// A capture of IPv4 packets without link layer (LINKTYPE_RAW), each datagram from 127.0.0.1:50000 to the
// STUN port, so that the dissector takes the payload for STUN.
class PcapWriter {
public:
    void Add(const Bytes& payload) {
        Bytes packet = {0x45, 0, 0, 0, 0, 0, 0, 0, 64, 17, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
        const size_t total = 20 + 8 + payload.size();
        packet[2] = static_cast<uint8_t>(total >> 8);
        packet[3] = static_cast<uint8_t>(total);
        uint32_t sum = 0;
        for (size_t i = 0; i < 20; i += 2) {
            sum += static_cast<uint32_t>(packet[i] << 8 | packet[i + 1]);
        }
        sum = (sum & 0xFFFF) + (sum >> 16);
        sum = (sum & 0xFFFF) + (sum >> 16);
        packet[10] = static_cast<uint8_t>(~sum >> 8);
        packet[11] = static_cast<uint8_t>(~sum);
        const size_t udpLength = 8 + payload.size();
        const Bytes udp = {0xC3,
                           0x50,
                           kStunPort >> 8,
                           kStunPort & 0xFF,
                           static_cast<uint8_t>(udpLength >> 8),
                           static_cast<uint8_t>(udpLength),
                           0,
                           0};  // no UDP checksum (allowed over IPv4)
        packet.insert(packet.end(), udp.begin(), udp.end());
        packet.insert(packet.end(), payload.begin(), payload.end());
        packets_.push_back(packet);
    }

    void Save(const std::string& path) const {
        std::ofstream file(path, std::ios::binary);
        Put32(file, 0xa1b2c3d4);
        Put16(file, 2);
        Put16(file, 4);
        Put32(file, 0);
        Put32(file, 0);
        Put32(file, 65535);
        Put32(file, 101);  // LINKTYPE_RAW
        uint32_t second = 0;
        for (const auto& packet : packets_) {
            Put32(file, ++second);
            Put32(file, 0);
            Put32(file, static_cast<uint32_t>(packet.size()));
            Put32(file, static_cast<uint32_t>(packet.size()));
            file.write(reinterpret_cast<const char*>(packet.data()), static_cast<std::streamsize>(packet.size()));
        }
    }

private:
    static void Put16(std::ofstream& file, uint16_t value) { file.write(reinterpret_cast<const char*>(&value), 2); }
    static void Put32(std::ofstream& file, uint32_t value) { file.write(reinterpret_cast<const char*>(&value), 4); }

    std::vector<Bytes> packets_;
};

StunMappedAddress Address(const std::string& text, uint16_t port) {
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
    std::vector<std::string> shown;
};

class StunWiresharkTest : public ::testing::Test {
protected:
    std::shared_ptr<StunMessage> Message(StunMessageClass messageClass, StunMessageMethod method) {
        return codec_.messageFactory->CreateStunMessage(messageClass, method);
    }

    StunTransactionId NextTransactionId() {
        StunTransactionId id{};
        id[11] = ++transactions_;
        id[0] = 0x5a;
        return id;
    }

    std::vector<Written> WriteEveryKindOfMessage() {
        std::vector<Written> written;

        auto check = Message(StunMessageClass::kRequest, StunMessageMethod::kBinding);
        check->AddAttribute(std::make_shared<StunUsernameAttribute>("abcdefghijklmnop:qrst"));
        check->AddAttribute(std::make_shared<StunPriorityAttribute>(1853693695));
        check->AddAttribute(std::make_shared<StunIceControllingAttribute>(0x0102030405060708));
        check->AddAttribute(std::make_shared<StunUseCandidateAttribute>());
        check->SetPassword("ice-password-of-22chars");
        written.push_back({"ice check",
                           codec_.Write(check, NextTransactionId()),
                           {"Binding Request", "abcdefghijklmnop:qrst", "1853693695", "0102030405060708",
                            "USE-CANDIDATE", "MESSAGE-INTEGRITY"}});

        auto success = Message(StunMessageClass::kSuccessResponse, StunMessageMethod::kBinding);
        success->AddAttribute(std::make_shared<StunXorMappedAddressAttribute>(Address("203.0.113.5", 54321)));
        success->SetPassword("ice-password-of-22chars");
        written.push_back({"ipv4 response",
                           codec_.Write(success, NextTransactionId()),
                           {"Binding Success Response", "203.0.113.5", "54321"}});

        auto successV6 = Message(StunMessageClass::kSuccessResponse, StunMessageMethod::kBinding);
        successV6->AddAttribute(std::make_shared<StunXorMappedAddressAttribute>(Address("2001:db8::5", 443)));
        written.push_back({"ipv6 response", codec_.Write(successV6, NextTransactionId()), {"2001:db8::5", "443"}});

        auto error = Message(StunMessageClass::kErrorResponse, StunMessageMethod::kBinding);
        error->AddAttribute(std::make_shared<StunErrorCodeAttribute>(0, 4, 87, "Role Conflict"));
        written.push_back({"role conflict",
                           codec_.Write(error, NextTransactionId()),
                           {"Binding Error Response", "487", "Role Conflict"}});

        auto allocate = Message(StunMessageClass::kRequest, StunMessageMethod::kAllocate);
        allocate->AddAttribute(codec_.attributeFactory->CreateRequestedTransportAttribute(ProtocolType::kUdp));
        allocate->AddAttribute(std::make_shared<TurnDontFragmentAttribute>());
        allocate->AddAttribute(std::make_shared<TurnLifetimeAttribute>(600));
        allocate->AddAttribute(std::make_shared<StunUsernameAttribute>("turn-user"));
        allocate->AddAttribute(std::make_shared<StunRealmAttribute>("tavrin.example"));
        allocate->AddAttribute(std::make_shared<StunNonceAttribute>("0123456789abcdef0"));
        allocate->SetPassword("turn-password");
        written.push_back({"allocate",
                           codec_.Write(allocate, NextTransactionId()),
                           {"Allocate Request", "UDP", "600", "turn-user", "tavrin.example", "0123456789abcdef0"}});

        auto allocated = Message(StunMessageClass::kSuccessResponse, StunMessageMethod::kAllocate);
        allocated->AddAttribute(std::make_shared<TurnXorRelayedAddressAttribute>(Address("198.51.100.7", 49152)));
        allocated->AddAttribute(std::make_shared<StunXorMappedAddressAttribute>(Address("203.0.113.5", 54321)));
        allocated->AddAttribute(std::make_shared<TurnLifetimeAttribute>(600));
        written.push_back({"allocated",
                           codec_.Write(allocated, NextTransactionId()),
                           {"Allocate Success Response", "198.51.100.7", "49152"}});

        auto permission = Message(StunMessageClass::kRequest, StunMessageMethod::kCreatePermission);
        permission->AddAttribute(std::make_shared<TurnXorPeerAddressAttribute>(Address("2001:db8::9", 5000)));
        permission->AddAttribute(std::make_shared<StunUsernameAttribute>("turn-user"));
        permission->AddAttribute(std::make_shared<StunRealmAttribute>("tavrin.example"));
        permission->AddAttribute(std::make_shared<StunNonceAttribute>("nonce"));
        permission->SetPassword("turn-password");
        written.push_back({"create permission",
                           codec_.Write(permission, NextTransactionId()),
                           {"CreatePermission Request", "2001:db8::9", "5000"}});

        auto send = Message(StunMessageClass::kIndication, StunMessageMethod::kSend);
        send->AddAttribute(std::make_shared<TurnXorPeerAddressAttribute>(Address("192.0.2.44", 6000)));
        send->AddAttribute(std::make_shared<TurnDontFragmentAttribute>());
        send->AddAttribute(std::make_shared<TurnDataAttribute>(
            TurnDataAttributeContent(stun::test::MakeBuffer2(stun::test::FromHex("0102030405"), {2}))));
        written.push_back({"send",
                           codec_.Write(send, NextTransactionId(), false),
                           {"Send Indication", "192.0.2.44", "6000", "0102030405"}});

        auto data = Message(StunMessageClass::kIndication, StunMessageMethod::kData);
        data->AddAttribute(std::make_shared<TurnXorPeerAddressAttribute>(Address("192.0.2.44", 6000)));
        data->AddAttribute(std::make_shared<TurnDataAttribute>(TurnDataAttributeContent()));
        written.push_back({"empty data", codec_.Write(data, NextTransactionId(), false), {"Data Indication"}});

        auto refresh = Message(StunMessageClass::kRequest, StunMessageMethod::kRefresh);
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
    const auto probe = tavrin::test::ExternalProcess::Run({"tshark", "--version"});
    if (probe.exitCode != 0) {
        if (std::getenv("CI") != nullptr) {
            FAIL() << "tshark is missing: " << probe.errors;
        }
        GTEST_SKIP() << "tshark is not installed";
    }
    const auto messages = WriteEveryKindOfMessage();
    PcapWriter pcap;
    for (const auto& message : messages) {
        ASSERT_FALSE(message.bytes.empty()) << message.name;
        pcap.Add(message.bytes);
    }
    const tavrin::test::ScratchDirectory directory("tavrin-stun-tshark");
    const std::string path = directory.File("written.pcap");
    pcap.Save(path);

    const auto result = tavrin::test::ExternalProcess::Run(
        {"tshark", "-n", "-r", path, "-V", "-d", "udp.port==" + std::to_string(kStunPort) + ",stun"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // One dissection per frame.
    std::vector<std::string> frames;
    for (size_t at = result.output.find("Frame "); at != std::string::npos;) {
        const size_t next = result.output.find("\nFrame ", at + 1);
        frames.push_back(result.output.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? next : next + 1;
    }
    ASSERT_EQ(frames.size(), messages.size()) << result.output;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(messages[i].name);
        const std::string& frame = frames[i];
        EXPECT_NE(frame.find("Session Traversal Utilities for NAT"), std::string::npos) << frame;
        for (const char* fault : {"Malformed", "Expert Info (Error", "Expert Info (Warning", "Unknown", "incorrect",
                                  "Bad", "[Packet size limited"}) {
            EXPECT_EQ(frame.find(fault), std::string::npos) << fault << "\n" << frame;
        }
        const bool fingerprint = frame.find("FINGERPRINT") != std::string::npos;
        if (fingerprint) {
            EXPECT_NE(frame.find("[CRC-32 Status: Good]"), std::string::npos) << frame;
        }
        for (const auto& shown : messages[i].shown) {
            EXPECT_NE(frame.find(shown), std::string::npos) << shown << "\n" << frame;
        }
    }
    if (::testing::Test::HasFailure()) {
        std::cerr << result.output;
    }
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
