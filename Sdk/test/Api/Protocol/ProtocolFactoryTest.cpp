/*
 * Takes a protocol object made by ProtocolFactory through a lost connection and the reconnect that
 * follows. The fake socket's open and close are raised by hand, the disconnect and reconnect run
 * on the protocol's queue thread, and the delay between them passes when the test advances the
 * manual timers. Results from the queue thread are therefore waited for, while the status is read
 * directly.
 */
#include "Api/Protocol/ProtocolFactory.h"

#include "CommonTest/FakeApplicationStatus.h"
#include "SdkTest/FakeWebSocket.h"

#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "Common/Random/IRandomFloatGenerator.h"

#include <gtest/gtest.h>

namespace {

using tavrin::sdk::api::protocol::ConnectionStatus;
using tavrin::sdk::api::protocol::ProtocolFactory;
using tavrin::sdk::test::FakeWebSocket;
using tavrin::test::WaitUntil;

// A constant in place of a random number makes the backoff delay the same from run to run, so the
// test can advance the timers by a fixed amount.
class Half : public tavrin::random::IRandomFloatGenerator {
public:
    float GenerateRandomNumber() override { return 0.5f; }
    float GetMaxNumber() const override { return 1.0f; }
    float GetMinNumber() const override { return 0.0f; }
};

// Each protocol object gets its own "Protocol-DispatchQueue", on which the socket is disconnected and
// reconnected after the delay that the given timers measure.
TEST(ProtocolFactoryTest, EachProtocolReconnectsOnAQueueOfItsOwn) {
    tavrin::test::ThreadingTestServices services;
    const auto observables = std::make_shared<tavrin::observable::ObservableFactory>(
        std::make_shared<tavrin::observable::ObservableUtilities>(services.disposableFactory),
        services.disposableFactory);
    const auto timers = std::make_shared<tavrin::test::ManualTimerFactory>();
    const ProtocolFactory factory(std::make_shared<tavrin::network::BackoffDelayCalculator>(
                                      std::make_shared<Half>(), std::chrono::milliseconds(60000)),
                                  std::make_shared<tavrin::test::SettableTimeProvider>(), services.eventHandlerFactory,
                                  services.disposableFactory, services.dispatcherFactory,
                                  std::make_shared<tavrin::test::FakeApplicationStatus>(observables), observables,
                                  timers,
                                  std::make_shared<tavrin::logging::Logger>("ProtocolFactoryTest", boost::none, false));
    const tavrin::sdk::api::protocol::KovraInfo info{tavrin::buildinfo::BuildInfo("1", "1", "0", "test"),
                                                     tavrin::environment::RunTimeInfo("ios", "1", "d", "m", "m"), 5};
    auto first = factory.CreateProtocol(info);
    auto second = factory.CreateProtocol(info);
    EXPECT_NE(first, second);

    const auto socket = std::make_shared<FakeWebSocket>(services.eventHandlerFactory);
    first->SetWebSocket(socket);
    // Atomic because the subscriber may be called from the queue thread while the test reads the
    // value.
    std::atomic<ConnectionStatus> status{ConnectionStatus::Disconnected};
    auto subscription = first->GetObservableConnectionStatus()->Subscribe(
        tavrin::observable::Subscriber<ConnectionStatus, std::exception>(
            [&status](const ConnectionStatus& value) { status = value; }));
    first->Connect("token", nullptr);
    socket->RaiseOpen();
    socket->RaiseClosed();
    // No wait is needed: the status has changed by the time RaiseClosed returns.
    EXPECT_EQ(status, ConnectionStatus::Reconnecting);
    ASSERT_TRUE(WaitUntil([&] { return socket->disconnects == 1; }));
    EXPECT_EQ(socket->DisconnectThreadName(), "Protocol-DispatchQueue-consumer");
    // Still the first connect. The second one waits for the manual timers, so real time passing
    // cannot set it off.
    EXPECT_EQ(socket->connects, 1);
    timers->AdvanceBy(std::chrono::milliseconds(500));
    EXPECT_TRUE(WaitUntil([&] { return socket->connects == 2; }));
    // The subscriber writes to a local variable, so it goes first, and the protocols follow while
    // the services and timers they were given still exist.
    subscription.reset();
    first.reset();
    second.reset();
}

}  // namespace
