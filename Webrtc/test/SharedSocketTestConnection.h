/*
 * Sets up what tests of one UDP socket shared by several connections have in common.
 * SharedSocketServices puts a real proxy over a fake socket, hands it the demultiplexer, and
 * encodes STUN messages to feed in. A SharedSocketTestConnection asks that proxy for a decorator,
 * records what the decorator reads, and enters its credentials and managers in the demultiplexer
 * under its ufrag. The services must exist first, because the connection's constructor uses the
 * proxy and the demultiplexer. A test can then raise a read on the fake socket and look at the
 * recorded vectors to see which connection received it.
 */
#pragma once

#include "SharedSocketProxy.h"
#include "SharedUdpTestDoubles.h"
#include "StunUsernameToSharedSocketDecorator.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Network/SharedSocketDecorator.h"
#include "Common/Network/SharedSocketDecoratorFactory.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/StunConnectionCandidateManager.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Protocol/Stun/StunConnectionManager.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "Protocol/Stun/StunServerFactory.h"
#include "Protocol/Stun/StunServerManager.h"
#include "ProtocolTest/Stun/StunCodec.h"

#include "CommonTest/ThreadingTestServices.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

// What the shared-socket tests are built from: the codec, a real socket proxy over a fake socket with
// its demultiplexer, and the logger.
struct SharedSocketServices {
    // The socket comes from the initialiser list and threading, codec, timeProvider and logger
    // from their default initialisers, so they are complete before the body runs. The body works
    // upwards: the reader factory, the demultiplexer that takes it, the decorator factory, and
    // last the proxy that takes the socket, the demultiplexer and the decorator factory. Moving a
    // step above one it depends on would pass on a null pointer.
    explicit SharedSocketServices(uint16_t port = 5000) : socket(std::make_shared<FakeSocket>(port)) {
        const auto messageReaders = std::make_shared<protocol::stun::parsing::StunMessageReaderFactory>(
            codec.headerReader, codec.messageFactory, codec.attributeReaderFactory);
        // Datagram framing fits UDP, which keeps packet boundaries, unlike a byte stream.
        readerFactory = std::make_shared<const protocol::stun::parsing::StunBufferedMessageReaderFactory>(
            codec.headerReader, messageReaders, codec.bufferFactory,
            protocol::stun::parsing::StunTransportFraming::kDatagram);
        demultiplexer = std::make_shared<StunUsernameToSharedSocketDecorator>(
            std::make_shared<protocol::stun::StunBufferedMessageReaderManager>(readerFactory, logger),
            threading.disposableFactory, timeProvider, logger);
        decoratorFactory = std::make_shared<const network::SharedSocketDecoratorFactory>(
            threading.disposableFactory, threading.futureFactory, threading.eventHandlerFactory, logger);
        proxy = SharedSocketProxy::CreateSharedSocketProxy(socket, nullptr, demultiplexer, decoratorFactory,
                                                           threading.futureFactory, threading.eventHandlerFactory,
                                                           threading.threadFactory, logger);
    }

    // A binding request with USERNAME, MESSAGE-INTEGRITY keyed with the password (none when empty) and
    // FINGERPRINT.
    Bytes BindingRequest(const std::string& username, const std::string& password, uint8_t id = 1) {
        const auto message = codec.messageFactory->CreateStunMessage(
            protocol::stun::parsing::StunMessageClass::kRequest, protocol::stun::parsing::StunMessageMethod::kBinding);
        message->AddAttribute(std::make_shared<protocol::stun::parsing::StunUsernameAttribute>(username));
        if (!password.empty()) {
            message->SetPassword(password);
        }
        // The array is the 12-byte STUN transaction id, and the parameter sets its first byte: id
        // 1 gives 1, 2, 3 up to 12, and id 7 gives 7, 2, 3 up to 12. Pass different ids when a
        // test must tell two requests apart.
        return codec.Write(message, {{id, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
    }
    // Builds the transaction id the same way as BindingRequest, so the same id argument gives a
    // response that matches the request. No user name or password is set on it.
    Bytes BindingSuccess(uint8_t id = 1) {
        const auto message =
            codec.messageFactory->CreateStunMessage(protocol::stun::parsing::StunMessageClass::kSuccessResponse,
                                                    protocol::stun::parsing::StunMessageMethod::kBinding);
        return codec.Write(message, {{id, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
    }

    // Declaration order matters: members are built top down and destroyed bottom up. The proxy is
    // released first, then the socket, and threading last, so its factories are still there while
    // the objects made with them go away.
    tavrin::test::ThreadingTestServices threading;
    protocol::stun::test::StunCodec codec;
    std::shared_ptr<environment::ITimeProvider> timeProvider = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("SharedSocketTest", boost::none, false);
    std::shared_ptr<const protocol::stun::parsing::IStunBufferedMessageReaderFactory> readerFactory;
    std::shared_ptr<StunUsernameToSharedSocketDecorator> demultiplexer;
    std::shared_ptr<const network::SharedSocketDecoratorFactory> decoratorFactory;
    std::shared_ptr<FakeSocket> socket;
    std::shared_ptr<SharedSocketProxy> proxy;
};

// One peer connection on the shared socket: its decorator (whose reads it records), its STUN
// managers and its local credentials, registered with the demultiplexer.
struct SharedSocketTestConnection {
    // The read handler is attached before AddSocket, so a packet routed here as soon as that entry
    // exists is already recorded. The reference to services is used during construction and not
    // stored.
    SharedSocketTestConnection(SharedSocketServices& services, const std::string& ufrag, const std::string& password)
        : ufrag(ufrag), password(password) {
        decorator = services.proxy->CreateSharedSocketDecorator();
        // The lambda holds a bare this pointer, so the object must stay at its address. The
        // std::mutex member rules out copying and moving, which keeps it there.
        readRegistration = decorator->RegisterReadEventHandler(
            [this](const std::shared_ptr<network::ISocketReaderWriter>& reader, memory::Buffer2&& data,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
                // The lock lets ReadCount run while packets arrive on another thread. The three
                // vectors grow together under it, so index i in reads, pairs and readers describes
                // one packet.
                std::lock_guard<std::mutex> lock(mutex);
                reads.push_back(BytesOf(data));
                pairs.push_back(pair);
                readers.push_back(reader);
                return true;
            });
        const auto& t = services.threading;
        connectionManager = std::make_shared<protocol::stun::StunConnectionManager>(
            decorator->GetSocketId(), std::make_shared<protocol::stun::StunConnectionCollection>(t.eventHandlerFactory),
            t.disposableFactory, t.eventHandlerFactory);
        candidateManager = std::make_shared<protocol::stun::StunConnectionCandidateManager>(t.eventHandlerFactory,
                                                                                            t.disposableFactory);
        serverManager = std::make_shared<protocol::stun::StunServerManager>(t.eventHandlerFactory, t.disposableFactory,
                                                                            services.logger);
        // The kLocal manager holds this side's own credentials. In ICE a request is keyed with the
        // password of the side that receives it, so a BindingRequest meant for this connection
        // needs the password given here.
        localPasswords = protocol::stun::StunPasswordManagerFactory(t.eventHandlerFactory, t.disposableFactory)
                             .CreateStunPasswordManager(protocol::stun::StunLocalRemoteType::kLocal);
        // Added before AddStunUsername, so the demultiplexer is handed a password manager that
        // already knows the ufrag.
        passwordRegistration = localPasswords->AddPassword(ufrag, password);
        // The ufrag is the key of both entries: this one brings the managers, AddSocket brings the
        // decorator. An ICE request names the receiver's ufrag first, so a connection made with
        // ufrag "a" is the target of USERNAME "a:b", not of "b:a".
        usernameRegistration = services.demultiplexer->AddStunUsername(ufrag, connectionManager, candidateManager,
                                                                       serverManager, localPasswords);
        socketRegistration = services.demultiplexer->AddSocket(ufrag, decorator);
    }

    // Usable for polling while packets still arrive. The vectors are public and reading them
    // directly takes no lock, so look at their contents once no more reads are on the way.
    size_t ReadCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return reads.size();
    }

    std::string ufrag;
    std::string password;
    std::shared_ptr<network::SharedSocketDecorator> decorator;
    std::shared_ptr<protocol::stun::StunConnectionManager> connectionManager;
    std::shared_ptr<protocol::stun::StunConnectionCandidateManager> candidateManager;
    std::shared_ptr<protocol::stun::StunServerManager> serverManager;
    std::shared_ptr<protocol::stun::StunPasswordManager> localPasswords;
    // The connection owns its registrations. Members are destroyed in reverse order, so the socket
    // entry goes before the user name entry, and that before the password, ahead of the managers
    // they refer to.
    std::unique_ptr<disposable::IDisposable> passwordRegistration;
    std::unique_ptr<disposable::IDisposable> usernameRegistration;
    std::unique_ptr<disposable::IDisposable> socketRegistration;
    std::unique_ptr<disposable::IDisposable> readRegistration;
    std::mutex mutex;
    std::vector<Bytes> reads;
    std::vector<std::shared_ptr<network::SenderReceiverSocketAddressPair>> pairs;
    std::vector<std::shared_ptr<network::ISocketReaderWriter>> readers;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
