#include "Protocol/Stun/StunIceHandshakeHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Protocol/Stun/Parsing/StunErrorCodeType.h"
#include "Protocol/Stun/Parsing/StunIceControlledAttribute.h"
#include "Protocol/Stun/Parsing/StunIceControllingAttribute.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunUseCandidateAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"

#include <chrono>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

system::InputDropCounter unexpectedClassDrops("stun-unexpected-class");
system::InputDropCounter verificationDrops("stun-verification-failed");
system::InputDropCounter usernameMismatchDrops("stun-username-mismatch");
system::InputDropCounter unknownErrorCodeDrops("stun-unknown-error-code");

using parsing::StunAttributeType;
using parsing::StunMessageClass;
using parsing::StunMessageMethod;

constexpr std::chrono::seconds kWarnThrottle{2};
constexpr std::chrono::microseconds kAnsweredEndpointThrottle{2000000};

std::chrono::microseconds TrafficThrottle(const IStunHandshakeEndpoint& endpoint) {
    return endpoint.HasValidRequestResponse() ? kAnsweredEndpointThrottle : std::chrono::microseconds(0);
}

uint64_t ReadTieBreaker(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

parsing::StunMappedAddress ToMappedAddress(const network::IEndpoint& endpoint) {
    parsing::StunMappedAddress mapped;
    mapped.port = endpoint.GetPort().GetValue();
    const auto& address = endpoint.GetIpAddress()->GetAddress();
    if (address.is_v6()) {
        mapped.family = parsing::StunMappedAddressFamilyType::kIpV6;
        mapped.address.ipV6 = address.to_v6().to_bytes();
    } else {
        mapped.family = parsing::StunMappedAddressFamilyType::kIpV4;
        mapped.address.ipV4 = address.to_v4().to_uint();
    }
    return mapped;
}

// The role a request of ours was sent in: true controlling, false controlled, none when it carried no role.
boost::optional<bool> RoleOfRequest(const parsing::StunMessage& request) {
    if (request.Contains(StunAttributeType::kIceControlling)) {
        return true;
    }
    if (request.Contains(StunAttributeType::kIceControlled)) {
        return false;
    }
    return boost::none;
}

}  // namespace

StunIceHandshakeHandler::StunIceHandshakeHandler(
    const std::shared_ptr<const parsing::StunMessageFactory>& messageFactory,
    const std::shared_ptr<const parsing::StunMessageWriter>& messageWriter,
    const std::shared_ptr<const parsing::StunAttributeFactory>& attributeFactory,
    const std::shared_ptr<parsing::StunRandomNumberGenerator>& randomNumberGenerator,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const disposable::DisposableFactory>&, const std::shared_ptr<logging::Logger>& logger)
    : messageFactory_(messageFactory),
      messageWriter_(messageWriter),
      attributeFactory_(attributeFactory),
      randomNumberGenerator_(randomNumberGenerator),
      timeProvider_(timeProvider),
      logger_(logger->Clone()) {}

StunIceHandshakeHandler::~StunIceHandshakeHandler() {
    logger_.reset();
    disposables_.Dispose();
}

uint64_t StunIceHandshakeHandler::GetTieBreaker() {
    if (!tieBreaker_) {
        uint8_t bytes[8];
        randomNumberGenerator_->GenerateRandomNumber(sizeof(bytes), bytes);
        tieBreaker_ = ReadTieBreaker(bytes);
    }
    return *tieBreaker_;
}

std::string StunIceHandshakeHandler::GetLocalAndRemoteAddressInformation(
    const std::shared_ptr<const IStunHandshakeEndpoint>& endpoint) const {
    const auto pair = endpoint->TryGetSenderReceiverSocketAddressPair();
    if (pair) {
        return (*pair)->GetName();
    }
    std::ostringstream stream;
    stream << endpoint->GetLocalSocketIdAndRemoteAddress();
    return stream.str();
}

bool StunIceHandshakeHandler::TrySendBindingRequest(const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                                                    const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                                    std::shared_ptr<parsing::StunMessage>* message) {
    parsing::StunTransactionId transactionId;
    randomNumberGenerator_->GenerateRandomNumber(static_cast<uint16_t>(transactionId.size()), transactionId.data());
    auto request = messageFactory_->CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding);
    const uint64_t tieBreaker = GetTieBreaker();
    if (isControlling_) {
        request->EmplaceAttribute<parsing::StunIceControllingAttribute>(tieBreaker);
        request->EmplaceAttribute<parsing::StunUseCandidateAttribute>();
    } else {
        request->EmplaceAttribute<parsing::StunIceControlledAttribute>(tieBreaker);
    }
    // The priority a peer-reflexive candidate learnt from this check would have (RFC 8445, section 7.1.1).
    request->EmplaceAttribute<parsing::StunPriorityAttribute>(kPeerReflexivePriority);
    if (endpoint->HasCredentials(StunLocalRemoteType::kLocal)) {
        const auto& remoteCredentials = endpoint->GetCredentials(StunLocalRemoteType::kRemote);
        const auto& localCredentials = endpoint->GetCredentials(StunLocalRemoteType::kLocal);
        if (!remoteCredentials.isSet || !localCredentials.isSet || remoteCredentials.username.empty() ||
            localCredentials.username.empty()) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to send a stun message where the status of having remote credentials ["
                                           << (remoteCredentials.isSet ? 1 : 0) << "] or local credentials ["
                                           << (localCredentials.isSet ? 1 : 0)
                                           << "] is not initialized; or the remote credential size ["
                                           << remoteCredentials.username.size() << "] or local credential size ["
                                           << localCredentials.username.size() << "] is 0");
            return false;
        }
        request->EmplaceAttribute<parsing::StunUsernameAttribute>(remoteCredentials.username,
                                                                  localCredentials.username);
        request->SetPassword(remoteCredentials.password);
    }
    memory::Buffer2 buffer;
    const uint16_t length = messageWriter_->AddToBuffer(true, request, transactionId, &buffer);
    if (length == 0) {
        TAVRIN_DEBUG_ASSERT(false, "Invalid length [" << length << "] while writing stun binding request");
        return false;
    }
    Write(endpoint, socket, std::move(buffer));
    *message = request;
    return true;
}

void StunIceHandshakeHandler::SendBindingRequest(const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                                                 const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    std::shared_ptr<parsing::StunMessage> request;
    if (TrySendBindingRequest(endpoint, socket, &request)) {
        endpoint->SetLastOutgoingPingTime(timeProvider_->GetSteadyClockTimePoint(), request);
        TAVRIN_LOG_THROTTLED(logger_, Debug, TrafficThrottle(*endpoint))
            << ">>> Sent binding request message [" << *request << "] for [" << *endpoint << "] over ["
            << GetLocalAndRemoteAddressInformation(endpoint) << "] on socket [" << *socket << "].";
        return;
    }
    ++failedBindingRequestCount_;
    if (failedBindingRequestCount_ > kFailedBindingRequestsBeforeWarning) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarnThrottle)
            << ">>> Failed to send binding request message over [" << GetLocalAndRemoteAddressInformation(endpoint)
            << "] on socket [" << *socket << "].";
    }
}

bool StunIceHandshakeHandler::HandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                                            const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                                            const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    const auto messageClass = message->GetMessageClass();
    if (message->GetMessageMethod() == StunMessageMethod::kBinding) {
        if (messageClass == StunMessageClass::kRequest) {
            return HandleRequest(message, endpoint, socket);
        }
        if (messageClass == StunMessageClass::kSuccessResponse || messageClass == StunMessageClass::kErrorResponse) {
            return HandleResponse(message, endpoint, socket);
        }
    }
    TAVRIN_DROP_INPUT(unexpectedClassDrops) << "Received a Stun Message that is neither a request nor a response";
    return false;
}

bool StunIceHandshakeHandler::UsernameMatches(const parsing::StunMessage& request,
                                              const IStunHandshakeEndpoint& endpoint) const {
    std::string local;
    std::string remote;
    return request.TryGetUsernamePair(&local, &remote) &&
           local == endpoint.GetCredentials(StunLocalRemoteType::kLocal).username;
}

bool StunIceHandshakeHandler::VerifyMessage(const parsing::StunMessage& message,
                                            const IStunHandshakeEndpoint& endpoint) const {
    const bool isRequest = message.GetMessageClass() == StunMessageClass::kRequest;
    if (!endpoint.HasCredentials(StunLocalRemoteType::kLocal)) {
        // A STUN server signs nothing of ours; its FINGERPRINT, when present, must still be right.
        if (isRequest || message.Contains(StunAttributeType::kFingerprint)) {
            return message.VerifyFingerprint();
        }
        return true;
    }
    if (!message.VerifyFingerprint()) {
        return false;
    }
    if (isRequest) {
        return UsernameMatches(message, endpoint) &&
               message.VerifyIntegrity(endpoint.GetCredentials(StunLocalRemoteType::kLocal).password);
    }
    return endpoint.HasCredentials(StunLocalRemoteType::kRemote) &&
           message.VerifyIntegrity(endpoint.GetCredentials(StunLocalRemoteType::kRemote).password);
}

StunIceHandshakeHandler::RoleDecision StunIceHandshakeHandler::ResolveRoleConflict(
    const parsing::StunMessage& request) {
    std::shared_ptr<parsing::IStunAttribute> attribute;
    if (isControlling_ && request.TryGetAttribute(StunAttributeType::kIceControlling, &attribute)) {
        const auto* controlling = dynamic_cast<const parsing::StunIceControllingAttribute*>(attribute.get());
        if (controlling != nullptr && GetTieBreaker() >= controlling->GetTieBreakingNumber()) {
            return RoleDecision::kAnswerRoleConflict;
        }
        isControlling_ = false;
        return RoleDecision::kProceed;
    }
    if (!isControlling_ && request.TryGetAttribute(StunAttributeType::kIceControlled, &attribute)) {
        const auto* controlled = dynamic_cast<const parsing::StunIceControlledAttribute*>(attribute.get());
        if (controlled != nullptr && GetTieBreaker() < controlled->GetTieBreakingNumber()) {
            return RoleDecision::kAnswerRoleConflict;
        }
        isControlling_ = true;
    }
    return RoleDecision::kProceed;
}

bool StunIceHandshakeHandler::HandleRequest(const std::shared_ptr<parsing::StunMessage>& request,
                                            const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                                            const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    ++handshakeInitiationCount_;
    const bool hasLocalCredentials = endpoint->HasCredentials(StunLocalRemoteType::kLocal);
    const bool fingerprintValid = request->VerifyFingerprint();
    const bool usernameValid = !hasLocalCredentials || UsernameMatches(*request, *endpoint);
    const bool integrityValid =
        !hasLocalCredentials ||
        (usernameValid && request->VerifyIntegrity(endpoint->GetCredentials(StunLocalRemoteType::kLocal).password));
    TAVRIN_LOG_THROTTLED(logger_, Debug, TrafficThrottle(*endpoint))
        << "<<< Received [" << handshakeInitiationCount_ << "] handshake initiations [" << *request << "] for ["
        << *endpoint << "] over [" << GetLocalAndRemoteAddressInformation(endpoint) << "] on socket [" << *socket
        << "].";
    if (fingerprintValid && !usernameValid) {
        // RFC 8489, section 9.1.3: a USERNAME we do not know is answered 401, and makes nothing readable.
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarnThrottle)
            << "<<< Unknown username in message [" << *request << "] from [" << *endpoint << "] on socket [" << *socket
            << "].";
        SendErrorResponse(request, endpoint, socket, kUnauthorized, "Unauthorized", false);
        return false;
    }
    if (!fingerprintValid || !integrityValid) {
        TAVRIN_DROP_INPUT_TO(logger_, verificationDrops) << "<<< Failed to verify message [" << *request << "] from ["
                                                         << *endpoint << "] on socket [" << *socket << "].";
        return false;
    }
    if (ResolveRoleConflict(*request) == RoleDecision::kAnswerRoleConflict) {
        // We keep our role; the peer switches when it sees the 487 (RFC 8445, section 7.3.1.1).
        SendErrorResponse(request, endpoint, socket, kRoleConflict, "Role Conflict", hasLocalCredentials);
        return true;
    }
    endpoint->SetLastIncomingPingTime(timeProvider_->GetSteadyClockTimePoint());
    std::shared_ptr<parsing::StunMessage> response;
    if (TrySendBindingResponse(request, endpoint, socket, &response)) {
        TAVRIN_LOG_THROTTLED(logger_, Debug, TrafficThrottle(*endpoint))
            << ">>> Sent response message [" << *response << "] for [" << *endpoint << "] to [" << *request
            << "] on socket [" << *socket << "].";
    }
    return true;
}

bool StunIceHandshakeHandler::TrySendBindingResponse(const std::shared_ptr<parsing::StunMessage>& request,
                                                     const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                                                     const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                                     std::shared_ptr<parsing::StunMessage>* response) {
    const auto& remote = endpoint->GetLocalSocketIdAndRemoteAddress().GetRemoteAddress();
    auto answer = messageFactory_->CreateStunMessage(StunMessageClass::kSuccessResponse, StunMessageMethod::kBinding);
    answer->EmplaceAttribute<parsing::StunXorMappedAddressAttribute>(ToMappedAddress(*remote));
    if (endpoint->HasCredentials(StunLocalRemoteType::kLocal)) {
        std::string local;
        std::string other;
        if (!request->TryGetUsernamePair(&local, &other)) {
            TAVRIN_DROP_INPUT(usernameMismatchDrops)
                << "Unable to get local username out of stun message [" << *request << "]";
            return false;
        }
        const auto& credentials = endpoint->GetCredentials(StunLocalRemoteType::kLocal);
        if (credentials.username != local) {
            TAVRIN_DROP_INPUT(usernameMismatchDrops)
                << "Expected local username [" << credentials.username
                << "] from endpoint to match local username on message [" << local << "]";
            return false;
        }
        answer->SetPassword(credentials.password);
    }
    memory::Buffer2 buffer;
    const uint16_t length = messageWriter_->AddToBuffer(true, answer, request->GetHeader()->transactionId, &buffer);
    if (length == 0) {
        TAVRIN_DEBUG_ASSERT(false, "Invalid length [" << length << "] while writing stun message response");
        return false;
    }
    Write(endpoint, socket, std::move(buffer));
    *response = answer;
    return true;
}

void StunIceHandshakeHandler::SendErrorResponse(const std::shared_ptr<parsing::StunMessage>& request,
                                                const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                                                const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                                uint16_t code, const std::string& reason, bool sign) {
    auto answer = messageFactory_->CreateStunMessage(StunMessageClass::kErrorResponse, StunMessageMethod::kBinding);
    answer->EmplaceAttribute<parsing::StunErrorCodeAttribute>(0, static_cast<uint8_t>(code / 100),
                                                              static_cast<uint8_t>(code % 100), reason);
    if (sign) {
        answer->SetPassword(endpoint->GetCredentials(StunLocalRemoteType::kLocal).password);
    }
    memory::Buffer2 buffer;
    if (messageWriter_->AddToBuffer(true, answer, request->GetHeader()->transactionId, &buffer) == 0) {
        TAVRIN_DEBUG_ASSERT(false, "Invalid length [0] while writing stun error response [" << code << "]");
        return;
    }
    Write(endpoint, socket, std::move(buffer));
}

// GCC 12 takes the storage of an empty boost::optional of a trivially copyable type for uninitialized when it
// is copied or compared: boost copies the storage whole and reads it only when a value is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
bool StunIceHandshakeHandler::HandleResponse(const std::shared_ptr<parsing::StunMessage>& message,
                                             const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                                             const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    if (!VerifyMessage(*message, *endpoint)) {
        TAVRIN_DROP_INPUT_TO(logger_, verificationDrops) << "<<< Failed to verify message [" << *message << "] from ["
                                                         << *endpoint << "] on socket [" << *socket << "].";
        return false;
    }
    const StunMessageTime now = timeProvider_->GetSteadyClockTimePoint();
    if (message->GetMessageClass() == StunMessageClass::kErrorResponse) {
        boost::optional<uint16_t> code;
        std::shared_ptr<parsing::IStunAttribute> attribute;
        if (message->TryGetAttribute(StunAttributeType::kErrorCode, &attribute)) {
            const auto* errorCode = dynamic_cast<const parsing::StunErrorCodeAttribute*>(attribute.get());
            if (errorCode == nullptr) {
                std::ostringstream printed;
                if (attribute) {
                    printed << *attribute;
                } else {
                    printed << "NULL";
                }
                TAVRIN_DEBUG_ASSERT(
                    false, "Need to be able to convert attribute [" << printed.str() << "] to StunErrorCodeAttribute");
                return false;
            }
            code = errorCode->GetErrorCode();
            parsing::StunErrorCodeType known;
            if (!parsing::StunErrorCodeTypeCast::TryCast(*code, &known)) {
                TAVRIN_DROP_INPUT(unknownErrorCodeDrops)
                    << "Unable to cast value [" << *code << "] to StunErrorCodeType";
                return false;
            }
        }
        std::shared_ptr<TimeAndStunMessage> match;
        const bool matched = endpoint->TryMatchResponseMessageToRequest(now, message, &match);
        if (matched && code && (*code == kRoleConflict || *code == 457) && match->message != nullptr) {
            // Switch once, and only for the role the answered request claimed: answers to requests sent
            // before an earlier switch are stale.
            const auto role = RoleOfRequest(*match->message);
            if (role && *role == isControlling_) {
                isControlling_ = !isControlling_;
                SendBindingRequest(endpoint, socket);
            }
        }
        std::ostringstream requestText;
        if (!matched) {
            requestText << "N/A";
        } else if (match->message == nullptr) {
            requestText << "NULL";
        } else {
            requestText << *match->message;
        }
        TAVRIN_LOG(logger_, Warn) << "A STUN error [" << *message << "] was received in response to ["
                                  << requestText.str() << "] on socket [" << *socket << "].";
    } else {
        endpoint->SetLastIncomingPongTime(now, message);
    }
    TAVRIN_LOG_THROTTLED(logger_, Debug, TrafficThrottle(*endpoint))
        << "<<< Received message [" << *message << "] for [" << *endpoint << "] over ["
        << GetLocalAndRemoteAddressInformation(endpoint) << "] on socket [" << *socket << "].";
    return true;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void StunIceHandshakeHandler::Write(const std::shared_ptr<IStunHandshakeEndpoint>& endpoint,
                                    const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                    memory::Buffer2&& buffer) const {
    const auto& remote = endpoint->GetLocalSocketIdAndRemoteAddress().GetRemoteAddress();
    std::optional<std::shared_ptr<network::IpAddress>> localAddress;
    const auto pair = endpoint->TryGetSenderReceiverSocketAddressPair();
    if (pair) {
        localAddress = (*pair)->GetLocalEndpoint()->GetIpAddress();
    }
    socket->WriteData(localAddress, remote->GetIpAddress(), remote->GetPort(), std::move(buffer),
                      network::ISocketReaderWriter::WriteHandlerType());
}

void StunIceHandshakeHandler::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
