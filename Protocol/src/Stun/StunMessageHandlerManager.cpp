#include "Protocol/Stun/StunMessageHandlerManager.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/System/InputDropCounter.h"

#include <chrono>
#include <exception>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

system::InputDropCounter unknownUsernameDrops("stun-unknown-username");

}  // namespace

StunMessageHandlerManager::StunMessageHandlerManager(
    const std::shared_ptr<StunMessageHandlerFactory>& handlerFactory,
    const std::shared_ptr<StunPasswordManager>& localPasswordManager,
    const std::shared_ptr<StunPasswordManager>& remotePasswordManager,
    const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
    const std::shared_ptr<const parsing::IStunBufferedMessageReaderFactory>& readerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : handlerFactory_(handlerFactory),
      localPasswordManager_(localPasswordManager),
      remotePasswordManager_(remotePasswordManager),
      candidateManager_(candidateManager),
      readerFactory_(readerFactory),
      disposableFactory_(disposableFactory),
      logger_(std::make_shared<logging::Logger>("STUN", logger->GetKey(), logger->IgnoresKeyReduction())) {}

bool StunMessageHandlerManager::TryHandleRead(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                              memory::Buffer2&& data,
                                              const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "handle read");
    try {
        return HandleRead(socket, std::move(data), pair);
    } catch (const std::exception& exception) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Error, std::chrono::seconds(2))
            << "Unable to handle Stun Message over [" << *pair << "] on socket [" << *socket
            << "]: " << exception.what();
        return false;
    }
}

bool StunMessageHandlerManager::HandleRead(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                           memory::Buffer2&& data,
                                           const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
    const auto key = network::LocalSocketIdAndRemoteAddress::FromPair(*pair);
    const StunMessageTime now = handlerFactory_->GetTimeProvider()->GetSteadyClockTimePoint();
    const auto found = entries_.find(key);
    Entry entry;
    if (found != entries_.end()) {
        found->second.lastUse = now;
        entry = found->second;
    } else {
        entry.reader = readerFactory_->Create(logger_);
        entry.lastUse = now;
    }
    if (!entry.reader->PushDataAndCheckForCompleteStunMessage(std::move(data))) {
        return true;
    }
    std::vector<std::shared_ptr<parsing::StunMessage>> messages;
    memory::Buffer2 buffered;
    if (!entry.reader->TryBuildMessages(&messages, &buffered)) {
        // The readers counted the drop.
        TAVRIN_DROP_DETAIL() << "Unable to read Stun Message.  Potentially this isn't a stun message: "
                             << logging::LoggingUtilities::HexByteBuffer2ViewToString(
                                    memory::Buffer2View<const uint8_t*>(buffered));
        return false;
    }
    for (const auto& message : messages) {
        if (entry.handler == nullptr) {
            if (!IsConfiguredForUserNames(message, socket, pair)) {
                return false;
            }
            entry.handler = handlerFactory_->CreateMessageHandler();
            if (entry.handler->HandleMessage(message, socket, pair)) {
                Keep(key, entry);
            } else {
                // Nothing of this pair passed: keep no state for it.
                entry.handler.reset();
            }
            continue;
        }
        entry.handler->HandleMessage(message, socket, pair);
    }
    return true;
}

bool StunMessageHandlerManager::IsConfiguredForUserNames(
    const std::shared_ptr<parsing::StunMessage>& message, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) const {
    std::string local;
    std::string remote;
    if (!message->TryGetUsernamePair(&local, &remote)) {
        candidateManager_->VisitStunConnectionCandidateCollections(
            [&](const network::LocalSocketIdAndRemoteAddress&,
                const std::shared_ptr<StunConnectionCandidateCollection>& collection) {
                collection->TryGetUserNamesForStunMessage(pair, &local, &remote);
            });
    }
    if (local.empty()) {
        // Answers of STUN servers carry no USERNAME.
        return true;
    }
    const bool localKnown = localPasswordManager_->ContainsPasswordForUsername(local);
    const bool remoteKnown = remotePasswordManager_->ContainsPasswordForUsername(remote);
    if (localKnown && remoteKnown) {
        return true;
    }
    unknownUsernameDrops.CountOnly();
    TAVRIN_LOG(logger_, Debug) << "Received a stun message over [" << *pair << "] for local username [" << local
                               << "] and remote username [" << remote << "] that we were not configured to accept on ["
                               << *socket << "].";
    return false;
}

void StunMessageHandlerManager::Keep(const network::LocalSocketIdAndRemoteAddress& key, const Entry& entry) {
    if (entries_.size() >= kMaximumAddressPairs) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            it = entry.lastUse - it->second.lastUse >= kIdleLimit ? entries_.erase(it) : std::next(it);
        }
    }
    if (entries_.size() >= kMaximumAddressPairs) {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse) {
                oldest = it;
            }
        }
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(2))
            << "Dropping the Stun handling of [" << oldest->first << "] to make room for [" << key << "]";
        entries_.erase(oldest);
    }
    entries_.emplace(key, entry);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
