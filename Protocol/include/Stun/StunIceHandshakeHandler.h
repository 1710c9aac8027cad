#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IDisposableCollection.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Protocol/Stun/IStunHandshakeEndpoint.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageWriter.h"
#include "Protocol/Stun/Parsing/StunRandomNumberGenerator.h"

#include <cstdint>
#include <memory>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace stun {

// The ICE connectivity checks of one local socket (RFC 8445, section 7): builds and sends Binding
// requests with the ICE attributes and short-term credentials, verifies and answers the peer's, and
// verifies and matches the answers to our own. Holds the socket's ICE role and its tie-breaker (one per
// agent, drawn once). No state per endpoint: endpoints keep their times and track their requests.
//
// A request is answered only after FINGERPRINT, USERNAME and MESSAGE-INTEGRITY checked out; a foreign
// USERNAME gets an unsigned 401. A role conflict is resolved by tie-breaker (section 7.3.1.1): the
// loser switches role once, the winner answers a signed 487. A response counts only when its
// FINGERPRINT and MESSAGE-INTEGRITY (under the remote password) verify and it answers a request sent
// to that endpoint.
//
// Runs on the socket's dispatcher: incoming messages on its read thread, pings handed to it.
class StunIceHandshakeHandler : public std::enable_shared_from_this<StunIceHandshakeHandler>,
                                public disposable::IDisposableCollection {
public:
    static constexpr uint32_t kFailedBindingRequestsBeforeWarning = 100;
    // RFC 8445, section 5.1.2.1: type preference 110 for peer-reflexive, local preference 65535, component 1.
    static constexpr uint32_t kPeerReflexivePriority = (110u << 24) | (65535u << 8) | (256u - 1u);
    static constexpr uint16_t kRoleConflict = 487;
    static constexpr uint16_t kUnauthorized = 401;

    StunIceHandshakeHandler(const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
                            const std::shared_ptr<const parsing::StunMessageWriter>& messageWriter,
                            const std::shared_ptr<const parsing::StunAttributeFactory>& attributeFactory,
                            const std::shared_ptr<parsing::StunRandomNumberGenerator>& randomNumberGenerator,
                            const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                            const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                            const std::shared_ptr<logging::Logger>& logger);
    ~StunIceHandshakeHandler() override;

    // One connectivity check or keep-alive of the endpoint; recorded on it when handed to the socket.
    void SendBindingRequest(const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                            const std::shared_ptr<network::ISocketReaderWriter>& socket);
    bool TrySendBindingRequest(const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                               const std::shared_ptr<network::ISocketReaderWriter>& socket,
                               std::shared_ptr<parsing::StunMessage>* message);
    std::string GetLocalAndRemoteAddressInformation(
        const std::shared_ptr<const IStunHandshakeEndpoint>& endpoint) const;

    // True for a Binding request that passed verification (answered) or a Binding response accepted.
    bool HandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                       const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket);
    bool HandleResponse(const std::shared_ptr<parsing::StunMessage>& message,
                        const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                        const std::shared_ptr<network::ISocketReaderWriter>& socket);
    bool TrySendBindingResponse(const std::shared_ptr<parsing::StunMessage>& request,
                                const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                                const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                std::shared_ptr<parsing::StunMessage>* response);

    // Whether the message is authentic for the endpoint: FINGERPRINT, and with ICE credentials the
    // local fragment first in USERNAME and MESSAGE-INTEGRITY under the local password (requests) or the
    // remote one (responses). A STUN server's response needs a correct FINGERPRINT when it has one.
    bool VerifyMessage(const parsing::StunMessage& message, const IStunHandshakeEndpoint& endpoint) const;

    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;

    bool IsControlling() const { return isControlling_; }
    uint64_t GetTieBreaker();
    uint32_t GetHandshakeInitiationCount() const { return handshakeInitiationCount_; }
    uint32_t GetFailedBindingRequestCount() const { return failedBindingRequestCount_; }

private:
    enum class RoleDecision { kProceed, kAnswerRoleConflict };

    bool HandleRequest(const std::shared_ptr<parsing::StunMessage>& request,
                       const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket);
    RoleDecision ResolveRoleConflict(const parsing::StunMessage& request);
    bool UsernameMatches(const parsing::StunMessage& request, const IStunHandshakeEndpoint& endpoint) const;
    // An error answer with our transaction id: 401 unsigned, 487 signed with the local password.
    void SendErrorResponse(const std::shared_ptr<parsing::StunMessage>& request,
                           const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                           const std::shared_ptr<network::ISocketReaderWriter>& socket, uint16_t code,
                           const std::string& reason, bool sign);
    void Write(const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
               const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& buffer) const;

    const std::shared_ptr<const parsing::StunMessageFactory> messageFactory_;
    const std::shared_ptr<const parsing::StunMessageWriter> messageWriter_;
    const std::shared_ptr<const parsing::StunAttributeFactory> attributeFactory_;
    const std::shared_ptr<parsing::StunRandomNumberGenerator> randomNumberGenerator_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    disposable::DisposableList disposables_;
    std::shared_ptr<logging::Logger> logger_;
    uint32_t handshakeInitiationCount_ = 0;
    uint32_t failedBindingRequestCount_ = 0;
    bool isControlling_ = false;
    // Drawn on first use, on the socket's thread, like every other draw of the generator.
    boost::optional<uint64_t> tieBreaker_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
