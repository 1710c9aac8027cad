/*
 * Runs the codec against a live coturn server over loopback UDP and checks what comes back. Ask
 * writes a message under a fresh transaction id, UdpClient carries it and waits for the matching
 * datagram, and the buffered reader turns the bytes into a message whose attributes Find picks
 * out. The order of the exchanges matters: the 401 answer to the first allocate supplies the realm
 * and nonce that the second one must carry. When coturn is not installed the test is skipped, or
 * fails if the CI environment variable is set.
 */
#include "Protocol/Stun/Parsing/StunBufferedMessageReader.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunNonceAttribute.h"
#include "Protocol/Stun/Parsing/StunRandomNumberGenerator.h"
#include "Protocol/Stun/Parsing/StunRealmAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"
#include "Protocol/Stun/Parsing/TurnLifetimeAttribute.h"
#include "Protocol/Stun/Parsing/TurnXorRelayedAddressAttribute.h"

#include "ProtocolTest/Stun/CoturnServer.h"
#include "ProtocolTest/Stun/ExpectedWarnings.h"
#include "ProtocolTest/Stun/StunCodec.h"
#include "ProtocolTest/Stun/StunReference.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using stun::test::Bytes;

constexpr const char* kUser = stun::test::CoturnServer::kUser;
constexpr const char* kPassword = stun::test::CoturnServer::kPassword;
constexpr const char* kRealm = stun::test::CoturnServer::kRealm;
// The wait after each send before the same bytes go out again. It does not grow between rounds, so
// a silent server gets about 25 sends (5 s / 200 ms) before Exchange gives up.
constexpr auto kRetransmission = std::chrono::milliseconds(200);
constexpr auto kExchangeLimit = std::chrono::seconds(5);

// A UDP socket on a port the kernel chose on loopback.
class UdpClient {
public:
    UdpClient() : socket_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        // Zero initialisation leaves sin_port at 0, which asks bind for an unused port;
        // getsockname then reads back the one that was assigned.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        // The kernel reports the port in network byte order, while the test compares it with a
        // parsed port in host order.
        port_ = ntohs(address.sin_port);
    }
    ~UdpClient() { ::close(socket_); }
    // The object owns the descriptor and closes it on destruction, so a copy would close the same
    // descriptor twice.
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    uint16_t GetPort() const { return port_; }

    // Sends the request until its answer comes back (retransmitting as STUN over UDP does); empty after
    // the time limit. A late answer to an earlier, retransmitted request carries another transaction id
    // and is passed over.
    Bytes Exchange(const Bytes& request, uint16_t serverPort) {
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        server.sin_port = htons(serverPort);
        // The steady clock keeps the limit unaffected by changes to the system time. It is tested
        // only between rounds, so a call may overrun by up to one poll wait.
        const auto deadline = std::chrono::steady_clock::now() + kExchangeLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            ::sendto(socket_, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&server), sizeof(server));
            pollfd readable{socket_, POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(kRetransmission.count())) == 1) {
                // Larger than any UDP payload over IPv4, so recv cannot cut a datagram short.
                Bytes response(65536);
                const ssize_t received = ::recv(socket_, response.data(), response.size(), 0);
                // The sign is tested before the cast, because -1 would turn into a huge size_t.
                // Both lengths are tested before the comparison, so the twelve id bytes exist on
                // each side. A datagram that fails here is dropped, and the loop sends the request
                // again at once.
                if (received > 0 && static_cast<size_t>(received) >= kHeaderLength && request.size() >= kHeaderLength &&
                    std::equal(request.begin() + kTransactionIdOffset, request.begin() + kHeaderLength,
                               response.begin() + kTransactionIdOffset)) {
                    // Drops the unused tail of the buffer so that the reader gets just the bytes
                    // of the datagram.
                    response.resize(static_cast<size_t>(received));
                    return response;
                }
            }
        }
        return {};
    }

private:
    // A STUN header is type (2), length (2), magic cookie (4) and transaction id (12), so the id
    // fills bytes 8 to 19.
    static constexpr size_t kHeaderLength = 20;
    static constexpr size_t kTransactionIdOffset = 8;

    int socket_;
    uint16_t port_ = 0;
};

class StunTurnServerTest : public ::testing::Test {
protected:
    // Both FAIL and GTEST_SKIP return from here with reader_ still null. That is fine because
    // googletest does not run the test body after a fatal failure or a skip in SetUp.
    void SetUp() override {
        if (!stun::test::CoturnServer::IsInstalled()) {
            if (std::getenv("CI") != nullptr) {
                FAIL() << "coturn's turnserver is missing";
            }
            GTEST_SKIP() << "coturn's turnserver is not installed";
        }
        // The reader shares the header reader and factories of codec_, and the same reader serves
        // every exchange of a test.
        const auto messageReaders = std::make_shared<StunMessageReaderFactory>(
            codec_.headerReader, codec_.messageFactory, codec_.attributeReaderFactory);
        reader_ = StunBufferedMessageReaderFactory(codec_.headerReader, messageReaders, codec_.bufferFactory,
                                                   StunTransportFraming::kDatagram)
                      .Create(nullptr);
    }

    // Writes the request with a fresh transaction id, exchanges it and reads the answer.
    std::shared_ptr<StunMessage> Ask(const std::shared_ptr<StunMessage>& request, uint16_t serverPort,
                                     bool* sameTransaction) {
        StunTransactionId transactionId;
        random_.GenerateRandomNumber(transactionId.size(), transactionId.data());
        const Bytes answer = client_.Exchange(codec_.Write(request, transactionId), serverPort);
        // Each failure path returns null and leaves *sameTransaction as it was, so callers must
        // check the pointer first; otherwise the flag may still describe an earlier exchange.
        if (answer.empty() || !reader_->PushDataAndCheckForCompleteStunMessage(stun::test::MakeBuffer2(answer))) {
            return nullptr;
        }
        std::vector<std::shared_ptr<StunMessage>> messages;
        // One datagram has to yield exactly one message; none or several count as failure.
        if (!reader_->TryBuildMessages(&messages, nullptr) || messages.size() != 1) {
            return nullptr;
        }
        *sameTransaction = messages[0]->GetHeader()->transactionId == transactionId;
        return messages[0];
    }

    // Gives null both when the attribute is absent and when it was parsed into a class other than
    // the requested one, so a single null check covers both.
    template <typename Attribute>
    static std::shared_ptr<Attribute> Find(const StunMessage& message, StunAttributeType type) {
        std::shared_ptr<IStunAttribute> attribute;
        return message.TryGetAttribute(type, &attribute) ? std::dynamic_pointer_cast<Attribute>(attribute) : nullptr;
    }

    stun::test::StunCodec codec_;
    StunRandomNumberGenerator random_;
    UdpClient client_;
    std::shared_ptr<StunBufferedMessageReader> reader_;
};

// The exchanges share one server and one client socket. Their answers are checked with ASSERT
// before being dereferenced, and the server's output is added to the failure message.
TEST_F(StunTurnServerTest, AnswersABindingAndAnAllocateWrittenByTheCodec) {
    stun::test::CoturnServer server;
    bool sameTransaction = false;

    // Binding: the server sees our loopback address and port, and signs its answer with FINGERPRINT.
    const auto binding =
        Ask(codec_.messageFactory->CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding),
            server.GetPort(), &sameTransaction);
    ASSERT_NE(binding, nullptr) << server.Output();
    EXPECT_TRUE(sameTransaction);
    EXPECT_EQ(binding->GetMessageClass(), StunMessageClass::kSuccessResponse);
    EXPECT_EQ(binding->GetMessageMethod(), StunMessageMethod::kBinding);
    EXPECT_TRUE(binding->VerifyFingerprint());
    const auto mapped = Find<StunXorMappedAddressAttribute>(*binding, StunAttributeType::kXorMappedAddress);
    ASSERT_NE(mapped, nullptr);
    // Nothing translates addresses on loopback, so the port the server saw must be the one the
    // kernel gave the client.
    EXPECT_EQ(mapped->GetMappedAddress().port, client_.GetPort());
    EXPECT_EQ(StunUtilities::ConvertIpAddress(mapped->GetMappedAddress().family, mapped->GetMappedAddress().address)
                  ->ToString(),
              "127.0.0.1");

    // Allocate without credentials: 401 with the realm and a nonce.
    auto allocate = codec_.messageFactory->CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kAllocate);
    // TURN requires an allocate to name the transport of the relay, so both allocates carry this
    // attribute.
    allocate->AddAttribute(codec_.attributeFactory->CreateRequestedTransportAttribute(ProtocolType::kUdp));
    const auto challenge = Ask(allocate, server.GetPort(), &sameTransaction);
    ASSERT_NE(challenge, nullptr) << server.Output();
    EXPECT_EQ(challenge->GetMessageClass(), StunMessageClass::kErrorResponse);
    EXPECT_TRUE(challenge->VerifyFingerprint());
    const auto error = Find<StunErrorCodeAttribute>(*challenge, StunAttributeType::kErrorCode);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetErrorCode(), 401);
    std::string realm;
    // The realm is taken from the answer and sent back below, as a client with no prior knowledge
    // of it would do.
    ASSERT_TRUE(challenge->TryGetRealm(&realm));
    EXPECT_EQ(realm, kRealm);
    const auto nonce = Find<StunNonceAttribute>(*challenge, StunAttributeType::kNonce);
    ASSERT_NE(nonce, nullptr);

    // Allocate with long-term credentials: the relayed address, signed with the same key.
    allocate = codec_.messageFactory->CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kAllocate);
    // The second allocate is built from scratch, so the transport has to be added again.
    allocate->AddAttribute(codec_.attributeFactory->CreateRequestedTransportAttribute(ProtocolType::kUdp));
    allocate->AddAttribute(std::make_shared<StunUsernameAttribute>(kUser));
    allocate->AddAttribute(std::make_shared<StunRealmAttribute>(realm));
    // The server checks the nonce against the one it issued, so this must be the value from the
    // challenge just received.
    allocate->AddAttribute(std::make_shared<StunNonceAttribute>(nonce->GetNonce()));
    // The password is not added as an attribute. With the user name and realm it forms the
    // long-term key behind MESSAGE-INTEGRITY.
    allocate->SetPassword(kPassword);
    const auto allocated = Ask(allocate, server.GetPort(), &sameTransaction);
    ASSERT_NE(allocated, nullptr) << server.Output();
    EXPECT_TRUE(sameTransaction);
    // This stops the test on an error response, which would have no relayed address or lifetime to
    // look at, and prints the message to show the reason.
    ASSERT_EQ(allocated->GetMessageClass(), StunMessageClass::kSuccessResponse) << *allocated << server.Output();
    EXPECT_EQ(allocated->GetMessageMethod(), StunMessageMethod::kAllocate);
    EXPECT_TRUE(allocated->VerifyFingerprint());
    const std::string key = stun::test::StunReference::LongTermKey(kUser, kRealm, kPassword);
    EXPECT_TRUE(allocated->VerifyIntegrity(key));
    // A key from another password must be refused, which shows that the check above really depends
    // on the key.
    EXPECT_FALSE(allocated->VerifyIntegrity(stun::test::StunReference::LongTermKey(kUser, kRealm, "wrong")));
    const auto relayed = Find<TurnXorRelayedAddressAttribute>(*allocated, StunAttributeType::kXorRelayedAddress);
    ASSERT_NE(relayed, nullptr);
    EXPECT_EQ(StunUtilities::ConvertIpAddress(relayed->GetMappedAddress().family, relayed->GetMappedAddress().address)
                  ->ToString(),
              "127.0.0.1");
    // The server picks the relay port and the lifetime, so the test can only require that neither
    // is zero.
    EXPECT_NE(relayed->GetMappedAddress().port, 0);
    const auto lifetime = Find<TurnLifetimeAttribute>(*allocated, StunAttributeType::kLifetime);
    ASSERT_NE(lifetime, nullptr);
    EXPECT_GT(lifetime->GetLifetime(), 0u);
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
