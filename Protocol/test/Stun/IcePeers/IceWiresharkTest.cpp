/*
 * Captures one connectivity check that our agent sends and one answer it gives, then has them
 * judged from outside. The network drops what is sent but still records it, so exactly two
 * datagrams come out, one per step, in a known order. Their signatures are first recomputed from
 * the wire bytes, with the attributes located by a small walker that does not use the codec. The
 * bytes then go into a capture file, and the text tshark prints for them is split into frames and
 * searched.
 */
#include "ProtocolTest/Stun/IceTestNetwork.h"

#include "Protocol/Stun/Parsing/StunIceControllingAttribute.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "ProtocolTest/PcapWriter.h"
#include "ProtocolTest/Stun/StunReference.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kStunPort = 3478;

// Raw IPv4 and UDP around each payload, to the STUN port, in a pcap file.
void WritePcap(const std::vector<Bytes>& payloads, const std::string& path) {
    protocol::test::PcapWriter pcap(path);
    for (const auto& payload : payloads) {
        // Both payloads get the same ports, the answer too; only the payload matters to the
        // dissection.
        pcap.Write(50000, kStunPort, payload);
    }
}

// Offset of the first attribute of the type, walking the wire bytes; 0 when absent.
size_t FindAttribute(const Bytes& message, uint16_t type) {
    // Attributes begin after the 20-byte header. The bound makes sure that type and length can be
    // read, and since a found offset is at least 20, 0 is free to mean absent.
    for (size_t at = 20; at + 4 <= message.size();) {
        const uint16_t found = static_cast<uint16_t>(message[at] << 8 | message[at + 1]);
        const size_t length = static_cast<size_t>(message[at + 2] << 8 | message[at + 3]);
        if (found == type) {
            return at;
        }
        // The length field leaves out the padding to four bytes. The 33-byte user name of these
        // messages takes 36 bytes plus 4 of header, so the walk moves on by 40.
        at += 4 + ((length + 3) & ~size_t(3));
    }
    return 0;
}

// Cuts the verbose output into one text per packet. A later frame counts only at the start of a
// line, so the word inside a dissected field does not split a packet. Output without frames gives
// an empty list.
std::vector<std::string> Frames(const std::string& output) {
    std::vector<std::string> frames;
    for (size_t at = output.find("Frame "); at != std::string::npos;) {
        const size_t next = output.find("\nFrame ", at + 1);
        frames.push_back(output.substr(at, next == std::string::npos ? std::string::npos : next - at));
        // Steps over the line break, so that the next piece starts at its own "Frame ".
        at = next == std::string::npos ? next : next + 1;
    }
    return frames;
}

// Where each text first appears in the frame, in order; npos for a missing one.
bool AppearInOrder(const std::string& frame, const std::vector<std::string>& texts) {
    size_t from = 0;
    for (const auto& text : texts) {
        // Each search starts where the last text was found, so a text that appears only earlier in
        // the frame does not count.
        from = frame.find(text, from);
        if (from == std::string::npos) {
            return false;
        }
    }
    return true;
}

// Our connectivity check and our answer to the peer's, as tshark dissects them, with MESSAGE-INTEGRITY
// recomputed by the TLS library's HMAC.
TEST(IceWiresharkTest, CheckAndAnswerAsTsharkSeesThem) {
    const auto probe = tavrin::test::ExternalProcess::Run({"tshark", "--version"});
    if (probe.exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    IceTestNetwork net;
    // With everything dropped, agent B never sees the check and cannot answer or send checks of
    // its own, which would add datagrams.
    net.network->SetDropFilter([](const dtls::test::InMemoryDatagram&) { return true; });
    const auto candidate = net.a->AddRemoteCandidate(LoopbackEndpoint(IceTestNetwork::kPortB));
    net.a->handshakeHandler->SendBindingRequest(candidate, net.socketA);
    // The peer's check, controlling, signed with A's password.
    StunCodec codec;
    auto request = codec.messageFactory->CreateStunMessage(parsing::StunMessageClass::kRequest,
                                                           parsing::StunMessageMethod::kBinding);
    request->AddAttribute(std::make_shared<parsing::StunIceControllingAttribute>(42));
    request->AddAttribute(std::make_shared<parsing::StunPriorityAttribute>(1862270975));
    // The receiver's name comes first. Our own check to the peer therefore carries the two halves
    // the other way round, as the assertion on its frame shows.
    request->AddAttribute(std::make_shared<parsing::StunUsernameAttribute>("AAAAaaaaAAAAaaaa:BBBBbbbbBBBBbbbb"));
    // A check is signed with the password of the side that receives it.
    request->SetPassword("passwordOfAgentA123456");
    // Handed straight to the socket, past the network that drops everything. The source given here
    // is the address the answer must report back.
    net.socketA->Deliver(codec.Write(request, {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2}}),
                         LoopbackEndpoint(IceTestNetwork::kPortB));
    const auto& sent = net.network->GetSent();
    ASSERT_EQ(sent.size(), 2u);
    const Bytes check = sent[0].bytes;
    const Bytes answer = sent[1].bytes;

    // Holds references to the two copies above, which outlive the loop. The check is signed with
    // B's password, while the answer uses A's, the same key as the request it replies to.
    const struct {
        const Bytes& bytes;
        const char* key;
    } signatures[] = {{check, "passwordOfAgentB123456"}, {answer, "passwordOfAgentA123456"}};
    for (const auto& signature : signatures) {
        // 0x0008 is MESSAGE-INTEGRITY.
        const size_t integrity = FindAttribute(signature.bytes, 0x0008);
        ASSERT_NE(integrity, 0u);
        const Bytes expected = StunReference::MessageIntegrity(signature.bytes, integrity, signature.key);
        // The value follows the 4-byte attribute header and is the 20 bytes of an HMAC-SHA1.
        EXPECT_EQ(Bytes(signature.bytes.begin() + integrity + 4, signature.bytes.begin() + integrity + 24), expected);
        // 0x8028 is FINGERPRINT, 4 bytes of header and 4 of value, and it has to close the
        // message. If it were absent, the offset 0 would give 8, which no message of 20 bytes or
        // more can equal.
        EXPECT_EQ(FindAttribute(signature.bytes, 0x8028) + 8, signature.bytes.size());
    }

    // Has to live until tshark has read the capture.
    const tavrin::test::ScratchDirectory directory("tavrin-ice-tshark");
    const std::string path = directory.File("ice.pcap");
    WritePcap({check, answer}, path);
    // -n turns off name lookups, so addresses and ports print as numbers, -V prints the full field
    // tree, and -d forces the STUN dissector on the port.
    const auto result = tavrin::test::ExternalProcess::Run(
        {"tshark", "-n", "-r", path, "-V", "-d", "udp.port==" + std::to_string(kStunPort) + ",stun"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const auto frames = Frames(result.output);
    ASSERT_EQ(frames.size(), 2u) << result.output;
    for (const auto& frame : frames) {
        for (const char* fault : {"Malformed", "Expert Info (Error", "Expert Info (Warning", "Unknown", "incorrect"}) {
            EXPECT_EQ(frame.find(fault), std::string::npos) << fault << "\n" << frame;
        }
        // tshark computes the FINGERPRINT checksum itself, so this line confirms our value
        // independently.
        EXPECT_NE(frame.find("[CRC-32 Status: Good]"), std::string::npos) << frame;
    }
    EXPECT_NE(frames[0].find("Binding Request"), std::string::npos) << frames[0];
    EXPECT_TRUE(
        AppearInOrder(frames[0], {"ICE-CONTROLLED", "PRIORITY", "Priority: 1862270975", "USERNAME",
                                  "Username: BBBBbbbbBBBBbbbb:AAAAaaaaAAAAaaaa", "MESSAGE-INTEGRITY", "FINGERPRINT"}))
        << frames[0];
    EXPECT_NE(frames[1].find("Binding Success Response"), std::string::npos) << frames[1];
    // The address and port are those the check was delivered from, decoded by tshark from their
    // XORed form.
    EXPECT_TRUE(
        AppearInOrder(frames[1], {"XOR-MAPPED-ADDRESS", "127.0.0.1", "6000", "MESSAGE-INTEGRITY", "FINGERPRINT"}))
        << frames[1];
    // An answer is tied to its request by the transaction id and does not repeat the user name.
    EXPECT_EQ(frames[1].find("USERNAME"), std::string::npos) << frames[1];
}

}  // namespace
}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
