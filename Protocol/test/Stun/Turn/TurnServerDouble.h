/*
 * Plays the server side of TURN for a test: it reads what the client sent from the network's log
 * and sends answers on demand. It does not react by itself; a test picks a request, passes it to
 * one of the answer methods, and the response goes out with that request's transaction id. The
 * codec writes the bytes, and a signed response is given realm, user name and password beforehand.
 * SetClient has to come before the first answer, because delivery reads the client's endpoint.
 */
#pragma once

#include "Common/Network/IpAddress.h"
#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Protocol/Stun/Parsing/StunMessageClass.h"
#include "Protocol/Stun/Parsing/StunMessageMethod.h"
#include "Protocol/Stun/Parsing/StunNonceAttribute.h"
#include "Protocol/Stun/Parsing/StunRealmAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"
#include "Protocol/Stun/Parsing/TurnDataAttribute.h"
#include "Protocol/Stun/Parsing/TurnLifetimeAttribute.h"
#include "Protocol/Stun/Parsing/TurnXorPeerAddressAttribute.h"
#include "Protocol/Stun/Parsing/TurnXorRelayedAddressAttribute.h"

#include "ProtocolTest/InMemoryNetwork.h"
#include "ProtocolTest/Stun/StunCodec.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {

// A TURN server played by the test on the in-memory network: it sees what the client sent and answers
// with messages written by the codec, signed with the long-term key where a server signs.
class TurnServerDouble {
public:
    // The account that server and client share. Signed answers use these values by default, so a
    // client needs matching credentials to accept them.
    static constexpr char kUser[] = "alice";
    static constexpr char kPassword[] = "wonderland";
    static constexpr char kRealm[] = "tavrin.test";
    // The starting value of relayedPort_. SetRelayedPort changes what AnswerSuccess reports, while
    // AnswerUnsigned stays with this constant.
    static constexpr uint16_t kRelayedPort = 49152;

    TurnServerDouble(const std::shared_ptr<dtls::test::InMemoryNetwork>& network, uint16_t port)
        : network_(network), socket_(network->CreateSocket(port)) {}

    const std::shared_ptr<dtls::test::InMemoryDatagramSocket>& GetSocket() const { return socket_; }

    // Every datagram sent to the server so far, read as STUN messages, in order.
    std::vector<std::shared_ptr<parsing::StunMessage>> Received() {
        // The log is parsed afresh on each call, so two calls give different objects for the same
        // datagram. The destination test keeps out datagrams bound for the client.
        std::vector<std::shared_ptr<parsing::StunMessage>> messages;
        for (const auto& datagram : network_->GetSent()) {
            if (*datagram.to == *socket_->GetLocalEndpoint()) {
                messages.push_back(codec_.Read(datagram.bytes));
            }
        }
        return messages;
    }
    // Uses the same filter as Received without the parsing, so the same index in both lists means
    // the same datagram.
    std::vector<Bytes> ReceivedBytes() const {
        std::vector<Bytes> bytes;
        for (const auto& datagram : network_->GetSent()) {
            if (*datagram.to == *socket_->GetLocalEndpoint()) {
                bytes.push_back(datagram.bytes);
            }
        }
        return bytes;
    }
    // Null when nothing has arrived. The answer methods take a reference, so a test that writes
    // *Last() relies on a request having been sent.
    std::shared_ptr<parsing::StunMessage> Last() {
        const auto messages = Received();
        return messages.empty() ? nullptr : messages.back();
    }

    // The method is copied from the request, so a Refresh gets a Refresh response. The transaction
    // id is missing here and is added by Send.
    std::shared_ptr<parsing::StunMessage> Response(const parsing::StunMessage& request, bool success) {
        return codec_.messageFactory->CreateStunMessage(
            success ? parsing::StunMessageClass::kSuccessResponse : parsing::StunMessageClass::kErrorResponse,
            request.GetMessageMethod());
    }

    // STUN carries the code as hundreds and remainder: 437 becomes class 4 and number 37, and 401
    // becomes 4 and 1.
    static std::shared_ptr<parsing::StunErrorCodeAttribute> ErrorCode(uint16_t code) {
        return std::make_shared<parsing::StunErrorCodeAttribute>(0, static_cast<uint8_t>(code / 100),
                                                                 static_cast<uint8_t>(code % 100), "test");
    }

    // An error response with the code; REALM and NONCE when given (unsigned, as a challenge is).
    void AnswerError(const parsing::StunMessage& request, uint16_t code, const std::string& nonce = "") {
        auto response = Response(request, false);
        response->AddAttribute(ErrorCode(code));
        // REALM goes in with or without a nonce; the argument decides about NONCE alone.
        response->AddAttribute(std::make_shared<parsing::StunRealmAttribute>(kRealm));
        if (!nonce.empty()) {
            response->AddAttribute(std::make_shared<parsing::StunNonceAttribute>(nonce));
        }
        Send(request, response);
    }

    // An error response signed with the long-term key, as a server answers an authenticated request.
    void AnswerSignedError(const parsing::StunMessage& request, uint16_t code) {
        auto response = Response(request, false);
        response->AddAttribute(ErrorCode(code));
        Sign(response, kPassword);
        Send(request, response);
    }

    // A signed success; for Allocate with the relayed and mapped addresses.
    void AnswerSuccess(const parsing::StunMessage& request, const std::string& password = kPassword,
                       bool withRelayedAddress = true) {
        // Methods other than Allocate get a bare signed success. A different password gives a
        // signature that the client's key does not confirm, and withRelayedAddress = false gives
        // an Allocate success without the address the client asked for.
        auto response = Response(request, true);
        if (request.GetMessageMethod() == parsing::StunMessageMethod::kAllocate) {
            if (withRelayedAddress) {
                response->AddAttribute(
                    std::make_shared<parsing::TurnXorRelayedAddressAttribute>(Address(relayedPort_)));
            }
            // The mapped port is fixed and not taken from client_, so a test that compares it has
            // to open its client on 5000. The lifetime is in seconds.
            response->AddAttribute(std::make_shared<parsing::StunXorMappedAddressAttribute>(Address(5000)));
            response->AddAttribute(std::make_shared<parsing::TurnLifetimeAttribute>(600));
        }
        Sign(response, password);
        Send(request, response);
    }

    // An unsigned success, as a forger without the key would send.
    void AnswerUnsigned(const parsing::StunMessage& request) {
        auto response = Response(request, true);
        if (request.GetMessageMethod() == parsing::StunMessageMethod::kAllocate) {
            response->AddAttribute(std::make_shared<parsing::TurnXorRelayedAddressAttribute>(Address(kRelayedPort)));
        }
        Send(request, response);
    }

    // A Data indication from the peer at 127.0.0.1:port.
    void SendData(uint16_t peerPort, const std::string& text, const char* peerAddress = "127.0.0.1") {
        auto indication = codec_.messageFactory->CreateStunMessage(parsing::StunMessageClass::kIndication,
                                                                   parsing::StunMessageMethod::kData);
        indication->AddAttribute(
            std::make_shared<parsing::TurnXorPeerAddressAttribute>(Address(peerPort, peerAddress)));
        indication->AddAttribute(std::make_shared<parsing::TurnDataAttribute>(
            parsing::TurnDataAttributeContent(MakeBuffer2(Bytes(text.begin(), text.end())))));
        // An indication answers no request, so it needs an id of its own. The first byte counts 1,
        // 2, 3 and so on and wraps from 255 to 0, so an id comes back after 256 indications.
        parsing::StunTransactionId transactionId{};
        transactionId[0] = ++counter_;
        Deliver(codec_.Write(indication, transactionId, false));
    }

    static parsing::StunMappedAddress Address(uint16_t port, const char* address = "127.0.0.1") {
        parsing::StunMappedAddress mapped;
        mapped.port = port;
        mapped.address.ipV4 = network::IpAddress(boost::asio::ip::make_address(address)).GetAddress().to_v4().to_uint();
        return mapped;
    }

    // Writes from the server's socket and then pumps the network, so that a test can look for the
    // client's next request right after an answer. client_ is dereferenced and must be set.
    void Deliver(const Bytes& bytes) {
        socket_->WriteData(std::nullopt, client_->GetIpAddress(), client_->GetPort(), MakeBuffer2(bytes), nullptr);
        network_->Pump();
    }
    void SetClient(const std::shared_ptr<network::IEndpoint>& client) { client_ = client; }
    // The relayed port of the Allocate successes from now on, as a restarted server picks another.
    void SetRelayedPort(uint16_t port) { relayedPort_ = port; }

    StunCodec& Codec() { return codec_; }

private:
    // The long-term key is made from user name, realm and password, so the response needs all
    // three before Send has it written.
    static void Sign(const std::shared_ptr<parsing::StunMessage>& response, const std::string& password) {
        response->AddAttribute(std::make_shared<parsing::StunRealmAttribute>(kRealm));
        response->AddAttribute(std::make_shared<parsing::StunUsernameAttribute>(kUser));
        response->SetPassword(password);
    }

    void Send(const parsing::StunMessage& request, const std::shared_ptr<parsing::StunMessage>& response) {
        // The client matches a response to its pending request by transaction id, so the request's
        // id is repeated.
        Deliver(codec_.Write(response, request.GetHeader()->transactionId));
    }

    // The network that the client's socket is on as well; its log of sent datagrams is what
    // Received reads.
    const std::shared_ptr<dtls::test::InMemoryNetwork> network_;
    const std::shared_ptr<dtls::test::InMemoryDatagramSocket> socket_;
    // Null until SetClient.
    std::shared_ptr<network::IEndpoint> client_;
    StunCodec codec_;
    uint8_t counter_ = 0;
    uint16_t relayedPort_ = kRelayedPort;
};

}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
