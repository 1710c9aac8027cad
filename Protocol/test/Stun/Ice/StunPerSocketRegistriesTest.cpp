/*
 * These tests check the objects kept per socket or per address pair: manager factories, the
 * registry of ping managers and the manager of buffered stream readers. They cover what happens on
 * a second call with the same key, how an entry goes away, and which misuse raises a debug
 * assertion. The reader test also follows bytes that arrive in pieces until they become whole
 * messages, and then fills the manager up to its cap.
 */
#include "ProtocolTest/Stun/IceTestNetwork.h"

#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/StunBufferedMessageReaderManager.h"
#include "Protocol/Stun/StunConnectionCandidateManagerFactory.h"
#include "Protocol/Stun/StunConnectionManagerFactory.h"
#include "Protocol/Stun/StunPingManagersBySocketId.h"
#include "Protocol/Stun/StunServerManagerFactory.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {
namespace {

using namespace std::chrono_literals;

TEST(StunPerSocketRegistriesTest, ManagerFactoriesMakeOneManagerPerCall) {
    tavrin::test::ThreadingTestServices services;
    const network::SocketId socket(network::ProtocolType::kUdp, network::Port(5000));
    // Held by its interface type, so the calls below go through IManagerFactory as a caller that
    // knows nothing of the concrete factory would make them.
    const std::unique_ptr<
        const utility::IManagerFactory<StunConnectionManager, const std::shared_ptr<StunConnectionCollection>&>>
        connections =
            std::make_unique<StunConnectionManagerFactory>(services.eventHandlerFactory, services.disposableFactory);
    const auto collection = std::make_shared<StunConnectionCollection>(services.eventHandlerFactory);
    const auto manager = connections->CreateManager(socket, collection);
    EXPECT_EQ(manager->GetStunConnectionCollection(), collection);
    // The factory keeps no cache: the same socket and collection give a second manager. The first
    // is still alive here, so the two addresses cannot coincide by reuse.
    EXPECT_NE(connections->CreateManager(socket, collection), manager);
    EXPECT_NE(StunConnectionCandidateManagerFactory(services.eventHandlerFactory, services.disposableFactory)
                  .CreateManager(socket),
              nullptr);
    EXPECT_NE(StunServerManagerFactory(services.eventHandlerFactory, services.disposableFactory)
                  .CreateManager(socket, std::make_shared<logging::Logger>("IceTest", boost::none, false)),
              nullptr);
}

TEST(StunPerSocketRegistriesTest, PingManagersBySocketId) {
    IceTestNetwork net;
    net.a->StartPinging();
    const auto registry = std::make_shared<StunPingManagersBySocketId>(net.a->threading.disposableFactory);
    const network::SocketId socket(network::ProtocolType::kUdp, network::Port(5000));
    // Filled with a real manager beforehand, so that the null check below proves that a failed
    // lookup clears the output and does not just leave it alone.
    std::shared_ptr<StunPingManager> found = net.a->pingManager;
    EXPECT_FALSE(registry->TryGetPingManager(socket, &found));
    EXPECT_EQ(found, nullptr);
    auto first = registry->AddPingManager(socket, net.a->pingManager);
    // Declared outside the block because this registration has to outlive the scope of the
    // expected assertion; it is released further down on purpose.
    std::unique_ptr<disposable::IDisposable> second;
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // A second manager for the same socket raises one assertion and does not replace the
        // first, as the lookup below shows. The null arguments suffice because this manager serves
        // as nothing but a different pointer.
        second = registry->AddPingManager(socket, std::make_shared<StunPingManager>(nullptr, nullptr, nullptr));
        EXPECT_EQ(expected.Count(), 1u);
    }
    ASSERT_TRUE(registry->TryGetPingManager(socket, &found));
    EXPECT_EQ(found, net.a->pingManager);
    // Removal goes by socket id: releasing the second registration takes the entry out even though
    // the first manager was stored there. The first registration then finds nothing to remove,
    // which raises the one assertion expected at the end.
    second.reset();
    EXPECT_FALSE(registry->ContainsPingManagerForSocketId(socket));
    tavrin::test::ExpectedDebugAssertions expected;
    first.reset();
    EXPECT_EQ(expected.Count(), 1u);
}

TEST(StunPerSocketRegistriesTest, BufferedReadersReassembleStreamBytesPerPair) {
    StunCodec codec;
    const auto messageReaders = std::make_shared<parsing::StunMessageReaderFactory>(
        codec.headerReader, codec.messageFactory, codec.attributeReaderFactory);
    const auto manager = std::make_shared<StunBufferedMessageReaderManager>(
        std::make_shared<const parsing::StunBufferedMessageReaderFactory>(
            codec.headerReader, messageReaders, codec.bufferFactory, parsing::StunTransportFraming::kStream),
        std::make_shared<logging::Logger>("IceTest", boost::none, false));
    const auto message = codec.messageFactory->CreateStunMessage(parsing::StunMessageClass::kRequest,
                                                                 parsing::StunMessageMethod::kBinding);
    const Bytes bytes = codec.Write(message, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
    // Makes a new pair object on each call, so the test passes only if readers are found by the
    // addresses and not by the pointer.
    const auto pair = [] {
        return std::make_shared<network::SenderReceiverSocketAddressPair>(LoopbackEndpoint(6000),
                                                                          LoopbackEndpoint(5000));
    };
    std::vector<std::shared_ptr<parsing::StunMessage>> messages;
    memory::Buffer2 remaining;
    // Ten bytes are half of the 20-byte STUN header, so no message can be complete yet; the
    // manager returns false and holds on to the bytes.
    EXPECT_FALSE(
        manager->TryHandleRead(MakeBuffer2(Bytes(bytes.begin(), bytes.begin() + 10)), pair(), &messages, &remaining));
    Bytes rest(bytes.begin() + 10, bytes.end());
    // The second read carries the end of the first message and a whole second one. Both have to
    // come out of this one call, which is why two messages are expected from a single reader.
    rest.insert(rest.end(), bytes.begin(), bytes.end());
    EXPECT_TRUE(manager->TryHandleRead(MakeBuffer2(rest), pair(), &messages, &remaining));
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(manager->GetReaderCount(), 1u);
    manager->RemoveReader(pair());
    EXPECT_EQ(manager->GetReaderCount(), 0u);
    tavrin::test::ExpectedDebugAssertions expected;
    // Removing a reader that is already gone raises one assertion and leaves the count at zero.
    manager->RemoveReader(pair());
    EXPECT_EQ(expected.Count(), 1u);
    // Four bytes are less than a header, so each port leaves an unfinished message behind and
    // needs a reader of its own. Ten ports more than the cap are tried, and the count has to stop
    // exactly at the cap.
    for (uint16_t port = 1; port <= StunBufferedMessageReaderManager::kMaximumReaders + 10; ++port) {
        manager->TryHandleRead(
            MakeBuffer2(Bytes(bytes.begin(), bytes.begin() + 4)),
            std::make_shared<network::SenderReceiverSocketAddressPair>(LoopbackEndpoint(port), LoopbackEndpoint(5000)),
            &messages, &remaining);
    }
    EXPECT_EQ(manager->GetReaderCount(), StunBufferedMessageReaderManager::kMaximumReaders);
}

}  // namespace
}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
