/*
 * Assembles a complete TURN client around one socket, so that tests can run allocation,
 * permissions and data against a server they control. A datagram read from the socket goes first
 * to the quick path for Data indications; if that declines, it is parsed in full and given to the
 * message handler. When a permission is created, a listener builds a relayed socket for it and
 * stores it. Work that starts or releases TURN state is put on the socket's dispatcher, while a
 * mutex guards the counters and lists that tests read from outside.
 */
#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessageReader.h"
#include "Stun/TurnAllocateHandler.h"
#include "Stun/TurnAllocateHandlerFactory.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnAllocationFactory.h"
#include "Stun/TurnAllocationManager.h"
#include "Stun/TurnAllocationManagerFactory.h"
#include "Stun/TurnConnection.h"
#include "Stun/TurnConnectionFactory.h"
#include "Stun/TurnConnectionManager.h"
#include "Stun/TurnConnectionManagerFactory.h"
#include "Stun/TurnCreatePermissionHandler.h"
#include "Stun/TurnCreatePermissionHandlerFactory.h"
#include "Stun/TurnDataHandler.h"
#include "Stun/TurnDataHandlerFactory.h"
#include "Stun/TurnMessageHandler.h"
#include "Stun/TurnMessageHandlerFactory.h"
#include "Stun/TurnPermission.h"
#include "Stun/TurnPermissionFactory.h"
#include "Stun/TurnPermissionManager.h"
#include "Stun/TurnPermissionManagerFactory.h"
#include "Stun/TurnRefreshHandler.h"
#include "Stun/TurnRefreshHandlerFactory.h"
#include "Stun/TurnSendHandler.h"
#include "Stun/TurnSendHandlerFactory.h"
#include "Stun/TurnSocketReaderWriter.h"
#include "Stun/TurnSocketReaderWriterFactory.h"

#include "CommonTest/ThreadingTestServices.h"
#include "ProtocolTest/Stun/StunCodec.h"

#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {

// The TURN client of one TURN transport socket wired as the WebRTC socket registry wires it: the
// socket's reads parsed and handed to the message handler (ICE's dispatch stands here), and a Send
// handler and relayed socket built for every permission announced.
class TurnTestClient {
public:
    TurnTestClient(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                   const std::shared_ptr<network::ITimerFactory>& timerFactory,
                   const std::shared_ptr<network::IEndpoint>& server, const sdp::IceCredentials& credentials)
        : socket_(socket), server_(server), credentials_(credentials) {
        const auto bufferFactory = codec_.bufferFactory;
        // The factories below take a pointer to const; this cast adds const and removes nothing.
        const auto writerFactory =
            std::const_pointer_cast<const parsing::StunMessageWriterFactory>(codec_.writerFactory);
        // Handlers and managers are made first because the message handler is built from them.
        allocateHandler = TurnAllocateHandlerFactory(bufferFactory, codec_.messageFactory, writerFactory, timerFactory,
                                                     services_.disposableFactory)
                              .CreateTurnAllocateHandler();
        refreshHandler = TurnRefreshHandlerFactory(bufferFactory, codec_.messageFactory, writerFactory, timerFactory,
                                                   services_.eventHandlerFactory, services_.disposableFactory)
                             .CreateTurnRefreshHandler();
        createPermissionHandler =
            TurnCreatePermissionHandlerFactory(bufferFactory, codec_.messageFactory, writerFactory, timerFactory,
                                               services_.disposableFactory)
                .CreateTurnCreatePermissionHandler();
        dataHandler = TurnDataHandlerFactory(services_.eventHandlerFactory).CreateTurnDataHandler();
        // All three managers are made for the id of the one socket whose datagrams feed them.
        connectionManager = TurnConnectionManagerFactory(services_.eventHandlerFactory, services_.disposableFactory)
                                .CreateManager(socket_->GetSocketId());
        allocationManager = TurnAllocationManagerFactory(services_.eventHandlerFactory, services_.disposableFactory)
                                .CreateManager(socket_->GetSocketId());
        permissionManager = TurnPermissionManagerFactory(services_.eventHandlerFactory, services_.disposableFactory)
                                .CreateManager(socket_->GetSocketId());
        // The message handler gets the very objects that the public fields hold, so a test that
        // uses a field sees the state which incoming messages change.
        messageHandler =
            TurnMessageHandlerFactory(
                std::make_shared<const TurnConnectionFactory>(services_.disposableFactory),
                std::make_shared<const TurnAllocationFactory>(services_.futureFactory, services_.disposableFactory),
                std::make_shared<const TurnPermissionFactory>(services_.disposableFactory), services_.disposableFactory,
                services_.eventHandlerFactory, std::make_shared<logging::Logger>("TURN", boost::none, false))
                .CreateTurnMessageHandler(allocateHandler, refreshHandler, createPermissionHandler, dataHandler,
                                          connectionManager, allocationManager, permissionManager);
        sendHandlerFactory_ = std::make_shared<TurnSendHandlerFactory>(bufferFactory, codec_.messageFactory,
                                                                       writerFactory, services_.disposableFactory);
        relayedSocketFactory_ = std::make_shared<TurnSocketReaderWriterFactory>(
            std::make_shared<const network::EndpointFactory>(), services_.disposableFactory);
        // Registered once the message handler exists, because OnRead uses it and a datagram may
        // arrive from here on. The callback holds a bare this, which the destructor has to account
        // for.
        readRegistration_ = socket_->RegisterReadEventHandler(
            [this](const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
                OnRead(socket, std::move(data), pair);
                return true;
            });
        createdRegistration_ = permissionManager->GetPermissionCreatedEvent()->AddListener(
            [this](const std::shared_ptr<TurnPermission>& permission) {
                // Each relayed socket gets a send handler of its own but shares the one data
                // handler that the message handler also uses. It is built before the lock is
                // taken, so the mutex covers just the insertion.
                auto relayed = relayedSocketFactory_->CreateTurnSocketReaderWriter(
                    socket_, socket_, permission, sendHandlerFactory_->CreateTurnSendHandler(), dataHandler,
                    messageHandler);
                std::lock_guard<std::mutex> lock(mutex_);
                relayedSockets_.push_back(relayed);
                return true;
            },
            "TurnTestClient builds a relayed socket");
    }

    // Ends the registrations on the socket's dispatcher, so that no read is running once it returns.
    ~TurnTestClient() {
        // Both callbacks hold a bare this, so they have to be gone before the members are. The
        // socket must still be able to dispatch at this point, or the wait in Run would not end.
        // The lambda returns true because Run needs a value.
        Run([this] {
            readRegistration_.reset();
            createdRegistration_.reset();
            return true;
        });
    }

    std::shared_ptr<network::SenderReceiverSocketAddressPair> GetAddressPair() const {
        // The server is the remote end. A new pair is made on each call, so a lookup such as the
        // one in FindAllocation has to compare pairs by value and not by pointer.
        return std::make_shared<network::SenderReceiverSocketAddressPair>(server_, socket_->GetLocalEndpoint());
    }

    // On the socket's dispatcher, as the server ping manager does.
    void Allocate() {
        // allocation_ receives the registration of the allocation. It is set here and reset in
        // ReleaseAllocation, both on the dispatcher, and so goes without the mutex.
        socket_->Dispatch(
            [this] { messageHandler->InitiateTurnAllocation(socket_, GetAddressPair(), credentials_, &allocation_); },
            "test allocate");
    }
    void ReleaseAllocation() {
        // Destroys the registration; with none held this does nothing.
        socket_->Dispatch([this] { allocation_.reset(); }, "test release");
    }
    void Permit(const network::IpAddressPortPair& peer) {
        // The peer is captured by copy, since the caller's object may be gone when the dispatcher
        // gets to this.
        socket_->Dispatch(
            [this, peer] {
                std::unique_ptr<disposable::IDisposable> registration;
                messageHandler->InitiateTurnDataConnection(socket_, GetAddressPair(), peer, &registration);
                // Locked after the call and not around it: creating a permission can lead to the
                // listener set up in the constructor, which takes the same mutex, and std::mutex
                // is not recursive. The registrations are kept until the client is destroyed.
                std::lock_guard<std::mutex> lock(mutex_);
                permissions_.push_back(std::move(registration));
            },
            "test permit");
    }

    // Runs the function on the socket's dispatcher and waits for its result: the TURN records are
    // confined to that dispatcher.
    template <typename Function>
    auto Run(Function function) -> decltype(function()) {
        using Result = decltype(function());
        // Shared because a promise cannot be copied, while a dispatched lambda may have to be. The
        // function must return a value: for void, set_value takes no argument and the call below
        // would not compile. Where Dispatch queues its work, calling this from the dispatcher
        // itself would block the thread that has to run the function.
        auto done = std::make_shared<std::promise<Result>>();
        auto result = done->get_future();
        socket_->Dispatch([done, function] { done->set_value(function()); }, "test run");
        return result.get();
    }

    // The registered allocation of the client's pair, if any.
    std::shared_ptr<TurnAllocation> FindAllocation() const {
        // Two lookups in a row: the address pair gives the connection, and the connection gives
        // the allocation. The result stays null if the first finds nothing.
        std::shared_ptr<TurnConnection> connection;
        std::shared_ptr<TurnAllocation> allocation;
        if (connectionManager->TryGetTurnConnection(*GetAddressPair(), &connection)) {
            allocationManager->TryGetTurnAllocation(connection, &allocation);
        }
        return allocation;
    }
    // Returns a copy, so a caller can walk it while the listener appends. Entries are added and
    // not removed, so the size is the number of permissions announced so far.
    std::vector<std::shared_ptr<TurnSocketReaderWriter>> GetRelayedSockets() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return relayedSockets_;
    }
    // Data indications taken without building a message.
    size_t GetInPlaceCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return inPlace_;
    }
    // Counts messages that were parsed in full, before the handler sees them, so those it declines
    // are included. The two counts do not overlap, and a datagram that cannot be parsed is in
    // neither.
    size_t GetReceivedCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

    // Public so that a test can pass these same objects on, as the ping manager's fixture does,
    // and look into the records directly.
    std::shared_ptr<TurnAllocateHandler> allocateHandler;
    std::shared_ptr<TurnRefreshHandler> refreshHandler;
    std::shared_ptr<TurnCreatePermissionHandler> createPermissionHandler;
    std::shared_ptr<TurnDataHandler> dataHandler;
    std::shared_ptr<TurnConnectionManager> connectionManager;
    std::shared_ptr<TurnAllocationManager> allocationManager;
    std::shared_ptr<TurnPermissionManager> permissionManager;
    std::shared_ptr<TurnMessageHandler> messageHandler;

private:
    void OnRead(const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        // The quick path must leave the buffer intact when it declines, because the same data is
        // parsed next.
        if (messageHandler->TryHandleDataIndication(data, socket, pair)) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++inPlace_;
            return;
        }
        const memory::Buffer2View<const uint8_t*> view(data);
        std::shared_ptr<parsing::StunHeader> header;
        std::shared_ptr<parsing::StunMessage> message;
        // The header is read first and handed to the structure reader. The || stops at the first
        // failure, so the second step does not run without a header, and a datagram that fails
        // either step is dropped without a count.
        if (!codec_.headerReader->TryRead(view, &header) ||
            !codec_.messageReader->TryBuildMessageStructure(view, header, &message)) {
            return;
        }
        {
            // The lock ends before the handler runs. Handling a message can announce a permission,
            // and the listener would then wait for a mutex that its own thread holds.
            std::lock_guard<std::mutex> lock(mutex_);
            ++received_;
        }
        messageHandler->TryHandleMessage(message, socket, pair);
    }

    tavrin::test::ThreadingTestServices services_;
    stun::test::StunCodec codec_;
    const std::shared_ptr<network::ISocketReaderWriter> socket_;
    const std::shared_ptr<network::IEndpoint> server_;
    const sdp::IceCredentials credentials_;
    std::shared_ptr<TurnSendHandlerFactory> sendHandlerFactory_;
    std::shared_ptr<TurnSocketReaderWriterFactory> relayedSocketFactory_;
    // Both are reset by the destructor on the dispatcher, ahead of the remaining members.
    std::unique_ptr<disposable::IDisposable> readRegistration_;
    std::unique_ptr<disposable::IDisposable> createdRegistration_;
    std::unique_ptr<disposable::IDisposable> allocation_;
    // Guards permissions_, relayedSockets_ and the two counters. It is mutable so that the const
    // getters can lock it.
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<disposable::IDisposable>> permissions_;
    std::vector<std::shared_ptr<TurnSocketReaderWriter>> relayedSockets_;
    size_t received_ = 0;
    size_t inPlace_ = 0;
};

}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
