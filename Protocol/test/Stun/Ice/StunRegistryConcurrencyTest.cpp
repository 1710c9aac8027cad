/*
 * Both tests run registry calls from several threads at once and then check that nothing is left
 * registered. In the first, one thread looks up candidates while the test's own thread registers
 * and removes one; in the second, four threads each add, look up and drop password managers.
 * Threads are joined before the final checks and before the objects they refer to are destroyed.
 */
#include "ProtocolTest/Stun/IceTestNetwork.h"

#include "Protocol/Stun/StunPasswordManagersBySocketId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {
namespace {

// The registry the ICE agent fills from its own thread while the read thread looks candidates up and
// asks them for user names.
TEST(StunRegistryConcurrencyTest, CandidateLookupsRunBesideRegistrations) {
    IceTestNetwork net;
    std::atomic<bool> done{false};
    // Counted but not checked: whether a lookup hits one of the short registrations depends on
    // timing.
    std::atomic<size_t> found{0};
    std::thread reader([&]() {
        const auto pair = std::make_shared<network::SenderReceiverSocketAddressPair>(
            LoopbackEndpoint(7000), LoopbackEndpoint(IceTestNetwork::kPortA));
        const network::LocalSocketIdAndRemoteAddress key(net.socketA->GetSocketId(), LoopbackEndpoint(7000));
        while (!done.load()) {
            std::shared_ptr<StunConnectionCandidate> candidate;
            if (net.a->candidateManager->TryGetStunConnectionCandidate(key, &candidate)) {
                ++found;
            }
            net.a->candidateManager->VisitStunConnectionCandidateCollections(
                [&](const network::LocalSocketIdAndRemoteAddress&,
                    const std::shared_ptr<StunConnectionCandidateCollection>& collection) {
                    std::string local;
                    std::string remote;
                    // The result is ignored because the candidate may be removed at the same
                    // moment; what matters is that asking for the names beside a removal does no
                    // harm.
                    collection->TryGetUserNamesForStunMessage(pair, &local, &remote);
                });
        }
    });
    // Each round registers a candidate under the key the reader watches and removes it straight
    // away, so the entry comes and goes 200 times while it is being read.
    for (int round = 0; round < 200; ++round) {
        const auto candidate = net.a->candidateFactory->CreateStunCandidate(
            StunCandidateOrigin::kApplication, sdp::SdpCandidateAttributeCandidateType::kHost,
            {sdp::SdpCandidateAttributeComponentIdType::kRtp}, net.a->LocalCredentials(), net.a->RemoteCredentials(),
            LoopbackEndpoint(7000), 1);
        auto registration = net.a->candidateManager->RegisterStunConnectionCandidate(
            net.a->connectionCandidateFactory->CreateStunConnectionCandidate(
                candidate, network::LocalSocketIdAndRemoteAddress(net.socketA->GetSocketId(), LoopbackEndpoint(7000))));
        registration.reset();
    }
    // Has to be set before the join; the reader loops until it sees this flag, so the join would
    // otherwise never return.
    done = true;
    reader.join();
    std::shared_ptr<StunConnectionCandidate> candidate;
    EXPECT_FALSE(net.a->candidateManager->TryGetStunConnectionCandidate(
        network::LocalSocketIdAndRemoteAddress(net.socketA->GetSocketId(), LoopbackEndpoint(7000)), &candidate));
}

TEST(StunRegistryConcurrencyTest, PasswordManagersOfSocketsFromManyThreads) {
    tavrin::test::ThreadingTestServices services;
    const auto registry = std::make_shared<StunPasswordManagersBySocketId>(
        std::make_shared<const StunPasswordManagerFactory>(services.eventHandlerFactory, services.disposableFactory),
        services.disposableFactory);
    std::vector<std::thread> threads;
    std::atomic<int> lookups{0};
    for (uint16_t t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while earlier threads
        // are already running. The rest is captured by reference and outlives the threads thanks
        // to the joins.
        threads.emplace_back([&, t]() {
            for (uint16_t i = 0; i < 50; ++i) {
                // Thread 0 uses ports 0 to 49, thread 1 ports 100 to 149, and so on up to 349. The
                // ranges do not overlap, so no two threads register the same socket.
                const network::SocketId socket(network::ProtocolType::kUdp,
                                               network::Port(static_cast<uint16_t>(t * 100 + i)));
                // Lives until the end of the iteration, so the lookup after it has to succeed;
                // that gives exactly 4 * 50 = 200 hits.
                auto registration = registry->AddPasswordManagers(socket);
                std::shared_ptr<StunPasswordManager> manager;
                if (registry->TryGetPasswordManager(socket, StunLocalRemoteType::kRemote, &manager)) {
                    ++lookups;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(lookups.load(), 200);
    // Port 0 was the first socket of thread 0. Its registration ended with its iteration, so the
    // registry may no longer know it.
    EXPECT_FALSE(registry->ContainsPasswordManagersForSocketId(
        network::SocketId(network::ProtocolType::kUdp, network::Port(0))));
}

}  // namespace
}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
