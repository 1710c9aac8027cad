#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketMessageHandler.h"
#include "Common/Network/LocalSocketIdAndRemoteAddress.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/StunConnectionCandidateManager.h"
#include "Protocol/Stun/StunMessageHandlerFactory.h"
#include "Protocol/Stun/StunPasswordManager.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {

// Every STUN message read on one local socket, on its read thread: parses it, checks that its user
// names are ones this socket was configured for, and hands it to the handler of its address pair.
//
// Handlers (and the readers of stream bytes) are kept only for pairs whose user names were accepted and
// whose message a strategy took, at most kMaximumAddressPairs of them; an entry idle for kIdleLimit
// makes room first, then the least recently used one. Other reads are parsed by a reader of their own.
// Nothing raised while handling network input leaves this call.
class StunMessageHandlerManager : public network::ISocketMessageHandler,
                                  public std::enable_shared_from_this<StunMessageHandlerManager> {
public:
    static constexpr size_t kMaximumAddressPairs = 256;
    static constexpr StunMessageDuration kIdleLimit{60000000};

    StunMessageHandlerManager(const std::shared_ptr<StunMessageHandlerFactory>& handlerFactory,
                              const std::shared_ptr<StunPasswordManager>& localPasswordManager,
                              const std::shared_ptr<StunPasswordManager>& remotePasswordManager,
                              const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
                              const std::shared_ptr<const parsing::IStunBufferedMessageReaderFactory>& readerFactory,
                              const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                              const std::shared_ptr<logging::Logger>& logger);

    bool TryHandleRead(const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) override;

    size_t GetAddressPairCount() const { return entries_.size(); }

private:
    struct Entry {
        std::shared_ptr<StunMessageHandler> handler;
        std::shared_ptr<parsing::StunBufferedMessageReader> reader;
        StunMessageTime lastUse;
    };
    using Entries = std::unordered_map<network::LocalSocketIdAndRemoteAddress, Entry>;

    bool HandleRead(const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair);
    bool IsConfiguredForUserNames(const std::shared_ptr<parsing::StunMessage>& message,
                                  const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                  const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) const;
    void Keep(const network::LocalSocketIdAndRemoteAddress& key, const Entry& entry);

    const std::shared_ptr<StunMessageHandlerFactory> handlerFactory_;
    const std::shared_ptr<StunPasswordManager> localPasswordManager_;
    const std::shared_ptr<StunPasswordManager> remotePasswordManager_;
    const std::shared_ptr<StunConnectionCandidateManager> candidateManager_;
    const std::shared_ptr<const parsing::IStunBufferedMessageReaderFactory> readerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    tavrin::threading::ThreadAsserter threadAsserter_;
    Entries entries_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
