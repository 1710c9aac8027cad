/*
 * Joins two IceTestAgent objects through an in-memory datagram network, so that ICE can run
 * between them without real sockets or waiting. Both agents share one clock and one set of timers,
 * and each has a socket of its own on the shared network. After construction a test works on the
 * public members and calls Run to let time pass and datagrams arrive.
 */
#pragma once

#include "Common/Network/Endpoint.h"
#include "ProtocolTest/InMemoryNetwork.h"
#include "ProtocolTest/Stun/IceTestAgent.h"

#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"

#include <boost/asio/ip/udp.hpp>
#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {

inline std::shared_ptr<network::IEndpoint> LoopbackEndpoint(uint16_t port) {
    return std::make_shared<network::Endpoint>(
        boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
}

// Two ICE agents on the in-memory network, one clock and one set of manual timers for both.
class IceTestNetwork {
public:
    static constexpr uint16_t kPortA = 5000;
    static constexpr uint16_t kPortB = 6000;

    IceTestNetwork()
        : network(std::make_shared<dtls::test::InMemoryNetwork>()),
          clock(std::make_shared<tavrin::test::SettableTimeProvider>()),
          timers(std::make_shared<tavrin::test::ManualTimerFactory>()),
          socketA(network->CreateSocket(kPortA)),
          socketB(network->CreateSocket(kPortB)),
          a(std::make_unique<IceTestAgent>(socketA, clock, timers, "AAAAaaaaAAAAaaaa", "passwordOfAgentA123456")),
          b(std::make_unique<IceTestAgent>(socketB, clock, timers, "BBBBbbbbBBBBbbbb", "passwordOfAgentB123456")) {
        // The same literals as in the initialiser list, crossed over: a change there has to be
        // repeated here.
        a->SetRemoteCredentials("BBBBbbbbBBBBbbbb", "passwordOfAgentB123456");
        b->SetRemoteCredentials("AAAAaaaaAAAAaaaa", "passwordOfAgentA123456");
    }

    ~IceTestNetwork() {
        // The agents go while the network, clock and timers they were given are still held here.
        a.reset();
        b.reset();
    }

    // Moves clock and timers in steps, delivering what was sent after each.
    void Run(std::chrono::microseconds duration, std::chrono::microseconds step = std::chrono::milliseconds(10)) {
        // A duration that is no multiple of step is rounded up: 25 ms in steps of 10 ms makes
        // three rounds, 30 ms. The step must be above zero for the loop to end.
        for (std::chrono::microseconds done(0); done < duration; done += step) {
            // The clock moves first, so that work started by a timer already sees the new time.
            clock->Advance(step);
            timers->AdvanceBy(step);
            network->Pump();
        }
    }

    // Declaration order is initialisation order: the sockets are made from network, and the agents
    // from the sockets, clock and timers.
    std::shared_ptr<dtls::test::InMemoryNetwork> network;
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock;
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers;
    std::shared_ptr<dtls::test::InMemoryDatagramSocket> socketA;
    std::shared_ptr<dtls::test::InMemoryDatagramSocket> socketB;
    std::unique_ptr<IceTestAgent> a;
    std::unique_ptr<IceTestAgent> b;
};

}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
