#include "Common/Environment/ITimer.h"
#include "Common/Network/ConnectionManager.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Network/ServerFactoryFactory.h"
#include "Common/Network/ServerProvider.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/IFuture.h"
#include "Network/Server.h"
#include "NetworkTestServices.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <csignal>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

namespace tavrin {
namespace network {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = std::chrono::seconds(10);

class ServerTest : public ::testing::Test {
protected:
    std::shared_ptr<IServer> CreateServer(const boost::optional<IServer::DispatcherTagType>& tag = 7u,
                                          bool handleTerminationSignals = false) {
        return services_.CreateServerFactory(handleTerminationSignals)->CreateServer(tag);
    }

    // Runs the function on the server's loop and reports whether it ran there in time.
    static bool RunsOnLoop(const std::shared_ptr<IServer>& server) {
        auto ran = std::make_shared<std::promise<bool>>();
        auto result = ran->get_future();
        // A plain pointer: the caller holds the server, and the loop must never hold the last reference.
        IServer* const target = server.get();
        server->Post([target, ran] { ran->set_value(target->RunningInThisThread()); }, "test");
        return result.wait_for(kWait) == std::future_status::ready && result.get();
    }

    static std::string Printed(const system::IPrintable& printable) {
        std::ostringstream stream;
        printable.Print(&stream);
        return stream.str();
    }

    test::NetworkTestServices services_;
};

TEST_F(ServerTest, RunsItsLoopBetweenStartAndStopAndRestarts) {
    const auto server = CreateServer();
    EXPECT_FALSE(server->IsRunning());
    EXPECT_TRUE(server->IsThreadSafe());
    EXPECT_EQ(server->GetDispatcherTag(), boost::optional<IServer::DispatcherTagType>(7u));

    for (int run = 0; run < 3; ++run) {
        server->Start();
        server->Start();  // a second Start changes nothing
        EXPECT_TRUE(server->IsRunning());
        EXPECT_FALSE(server->RunningInThisThread());
        EXPECT_TRUE(RunsOnLoop(server)) << "run " << run;

        server->Stop();
        server->Stop();
        EXPECT_FALSE(server->IsRunning());
        server->WaitOnExit();
    }
}

TEST_F(ServerTest, DispatchRunsAtOnceOnTheLoopAndQueuesElsewhere) {
    const auto server = CreateServer();
    server->Start();
    auto order = std::make_shared<std::vector<int>>();
    std::promise<void> done;
    server->Post(
        [&] {
            server->Dispatch([order] { order->push_back(1); }, "inner");
            order->push_back(2);
            done.set_value();
        },
        "outer");
    ASSERT_EQ(done.get_future().wait_for(kWait), std::future_status::ready);
    EXPECT_EQ(*order, (std::vector<int>{1, 2}));
    server->Stop();
    server->WaitOnExit();
}

TEST_F(ServerTest, StopBeforeAnyStartDoesNothingAndWaitOnExitOnTheLoopReturns) {
    const auto server = CreateServer();
    server->Stop();
    EXPECT_FALSE(server->IsRunning());
    server->Start();
    std::promise<void> returned;
    server->Post(
        [&] {
            server->WaitOnExit();
            returned.set_value();
        },
        "wait on the loop");
    EXPECT_EQ(returned.get_future().wait_for(kWait), std::future_status::ready);
    server->Stop();
    server->WaitOnExit();
}

TEST_F(ServerTest, StopCalledOnTheLoopThreadEndsTheLoop) {
    const auto server = CreateServer();
    server->Start();
    server->Post([server] { server->Stop(); }, "stop from the loop");
    server->WaitOnExit();
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return !server->IsRunning(); }));
    server->Start();
    EXPECT_TRUE(RunsOnLoop(server));
    server->Stop();
    server->WaitOnExit();
}

// A Start asked for while a Stop is under way (here from a listener that the Stop itself sets
// off) is carried out after it instead of being dropped.
TEST_F(ServerTest, StartDuringStopIsCarriedOutAfterIt) {
    const auto server = CreateServer();
    server->Start();
    auto socket =
        std::make_shared<fakes::FakeSocket>(SocketId(ProtocolType::kUdp, Port(4000)), services_.eventHandlerFactory);
    std::shared_ptr<ISocket> decorated;
    ASSERT_TRUE(server->GetUdpSocketConnectionManager()->TryRegisterSocket(socket, &decorated));
    std::atomic<int> restarts{0};
    auto registration = socket->RegisterClosedEventHandler([&](const std::shared_ptr<ISocket>&) {
        ++restarts;
        server->Start();
        return true;
    });

    server->Stop();

    EXPECT_EQ(restarts.load(), 1);
    EXPECT_TRUE(server->IsRunning());
    EXPECT_TRUE(RunsOnLoop(server));
    registration.reset();
    server->Stop();
    EXPECT_FALSE(server->IsRunning());
    server->WaitOnExit();
}

// A loop stuck in a handler is forced to stop by the stopping thread; a Start asked for meanwhile
// waits for that run to end and then runs a loop that no earlier stopping thread can touch.
TEST_F(ServerTest, RestartAfterAForcedStopRunsANewLoop) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::UnthrottledWarnings unthrottled;
    tavrin::test::CapturingLogSink log;
    const auto server = CreateServer();
    server->Start();
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> entered{false};
    server->Post(
        [released, &entered] {
            entered = true;
            released.wait();
        },
        "stuck");
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return entered.load(); }));

    server->Stop();
    std::thread starter([server] { server->Start(); });
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return log.Contains("Timed out trying to stop the server."); },
                                        std::chrono::seconds(20)));
    release.set_value();
    starter.join();

    EXPECT_TRUE(server->IsRunning());
    EXPECT_TRUE(RunsOnLoop(server));
    server->Stop();
    server->WaitOnExit();
}

TEST_F(ServerTest, ConcurrentStartsAndStopsSettleAndTheServerStaysUsable) {
    const auto server = CreateServer();
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([server, thread] {
            for (int round = 0; round < 20; ++round) {
                if ((round + thread) % 2 == 0) {
                    server->Start();
                } else {
                    server->Stop();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    server->Start();
    EXPECT_TRUE(server->IsRunning());
    EXPECT_TRUE(RunsOnLoop(server));
    server->Stop();
    EXPECT_FALSE(server->IsRunning());
    server->WaitOnExit();
}

TEST_F(ServerTest, StopClosesWhatLivesOnTheLoopAndDestructionFutureFollowsTheDecorators) {
    const auto server = CreateServer();
    server->Start();
    std::shared_ptr<ISocket> socket;
    ASSERT_TRUE(server->TryCreateUdpSocket(std::make_shared<IpAddress>(boost::asio::ip::make_address("127.0.0.1")),
                                           UdpSocketOptions(), &socket));
    EXPECT_EQ(services_.socketFactory->lastUdpPort.load(), 0u);
    EXPECT_EQ(Printed(*socket).rfind("NotifyOnDestructionSocketDecorator[FakeSocket[", 0), 0u) << Printed(*socket);

    std::shared_ptr<ISocket> kept;
    ASSERT_TRUE(server->TryCreateUdpSocket(std::make_shared<IpAddress>(boost::asio::ip::make_address("127.0.0.1")),
                                           Port(7000), UdpSocketOptions(), &kept));

    const auto allGone = server->GetAllDestructionFutures();
    EXPECT_EQ(allGone->WaitFor(10ms), threading::FutureStatus::Timeout);
    socket.reset();
    EXPECT_EQ(allGone->WaitFor(10ms), threading::FutureStatus::Timeout);

    server->Stop();
    EXPECT_FALSE(kept->IsOpen());
    server->WaitOnExit();

    // Released once the loop runs again, the last decorator completes the future.
    server->Start();
    kept.reset();
    EXPECT_EQ(allGone->WaitFor(kWait), threading::FutureStatus::Ready);
    server->Stop();
    server->WaitOnExit();
}

TEST_F(ServerTest, SocketsTheFactoryDoesNotDeliverAreNeverRegistered) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const auto server = CreateServer();
    const auto address = std::make_shared<IpAddress>(boost::asio::ip::make_address("127.0.0.1"));
    const std::shared_ptr<ISocket> untouched =
        std::make_shared<fakes::FakeSocket>(SocketId(ProtocolType::kUdp, Port(1)), services_.eventHandlerFactory);

    struct Case {
        fakes::FakeSocketFactory::Mode mode;
        const char* name;
    };
    for (const Case& testCase : {Case{fakes::FakeSocketFactory::Mode::kFail, "factory fails"},
                                 Case{fakes::FakeSocketFactory::Mode::kSucceedWithoutSocket, "no socket"}}) {
        services_.socketFactory->mode = testCase.mode;
        std::shared_ptr<ISocket> out = untouched;
        EXPECT_FALSE(server->TryCreateUdpSocket(address, Port(5000), UdpSocketOptions(), &out)) << testCase.name;
        EXPECT_EQ(out, untouched) << testCase.name;
        EXPECT_FALSE(server->TryCreateTcpSocket(address, Port(5001), TcpSocketOptions(), &out)) << testCase.name;
        EXPECT_EQ(out, untouched) << testCase.name;
    }
    EXPECT_EQ(server->GetAllDestructionFutures()->WaitFor(0us), threading::FutureStatus::Ready);
}

TEST_F(ServerTest, SecondSocketOfTheSameIdentityIsRefused) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const auto server = CreateServer();
    const auto address = std::make_shared<IpAddress>(boost::asio::ip::make_address("127.0.0.1"));
    std::shared_ptr<ISocket> first;
    std::shared_ptr<ISocket> second;
    ASSERT_TRUE(server->TryCreateUdpSocket(address, Port(6000), UdpSocketOptions(), &first));
    EXPECT_FALSE(server->TryCreateUdpSocket(address, Port(6000), UdpSocketOptions(), &second));
    EXPECT_EQ(second, nullptr);
    std::shared_ptr<threading::IFuture<void>> future;
    EXPECT_TRUE(server->GetUdpSocketConnectionManager()->TryGetDestructionFuture(first->GetSocketId(), &future));
}

TEST_F(ServerTest, TimersRunOnTheLoopAndUnsupportedCallsThrow) {
    const auto server = CreateServer(boost::none);
    EXPECT_EQ(Printed(*server).rfind("Server[IoService=IoService[", 0), 0u);
    EXPECT_NE(Printed(*server).find(", DispatcherTag=N/A]"), std::string::npos) << Printed(*server);
    EXPECT_THROW(server->CreateStrandBasedDispatcher(), system::TavrinException);
    EXPECT_THROW(server->GetWorkloadMeter(), system::TavrinException);

    server->Start();
    auto fired = std::make_shared<std::promise<void>>();
    const auto timer = server->CreateTimer(1ms, "test timer");
    timer->RegisterTimeoutHandler([fired](const std::shared_ptr<environment::ITimer>&) { fired->set_value(); });
    timer->Start();
    EXPECT_EQ(fired->get_future().wait_for(kWait), std::future_status::ready);
    server->Stop();
    server->WaitOnExit();
}

// The provider's handle over a real server: the last release stops the server and ends its loop.
TEST_F(ServerTest, ProviderServersStopWhenTheirLastHandleGoes) {
    const ServerFactoryFactory factoryFactory(
        nullptr, services_.threadFactory, services_.futureFactory, services_.socketFactory,
        services_.timerManagerFactory, services_.connectionManagerFactory, services_.resolverManagerFactory,
        services_.acceptorManagerFactory, services_.disposableFactory, services_.eventHandlerFactory,
        services_.singleRegistrationEventHandlerFactory);
    const auto provider = std::make_shared<ServerProvider>(
        factoryFactory.CreateServerFactory(1, services_.logger, false), services_.disposableFactory);
    std::shared_ptr<IServer> handle;
    ASSERT_TRUE(provider->TryCreateServer(&handle, 12u));
    EXPECT_TRUE(handle->IsRunning());
    EXPECT_TRUE(RunsOnLoop(handle));

    std::shared_ptr<ISocket> socket;
    ASSERT_TRUE(handle->TryCreateUdpSocket(std::make_shared<IpAddress>(boost::asio::ip::make_address("127.0.0.1")),
                                           UdpSocketOptions(), &socket));
    handle.reset();
    EXPECT_FALSE(socket->IsOpen());
    std::shared_ptr<IServer> none;
    EXPECT_FALSE(provider->TryGetServer(&none, 12u));
}

// Signals reach only a server built to handle them: run in a child process of its own.
class ServerSignalTest : public ServerTest {
protected:
    void SetUp() override { ::testing::GTEST_FLAG(death_test_style) = "threadsafe"; }
};

TEST_F(ServerSignalTest, TerminationSignalRunsShutdownHandlersAndStopsTheServer) {
    EXPECT_EXIT(
        {
            const auto server = CreateServer(7u, true);
            auto shutdown = std::make_shared<std::promise<void>>();
            auto registration = server->RegisterServerShutdownHandler([shutdown] {
                shutdown->set_value();
                return true;
            });
            server->Start();
            std::shared_ptr<ISocket> socket;
            server->TryCreateUdpSocket(std::make_shared<IpAddress>(boost::asio::ip::make_address("127.0.0.1")),
                                       UdpSocketOptions(), &socket);
            std::raise(SIGTERM);
            const bool handled = shutdown->get_future().wait_for(kWait) == std::future_status::ready;
            server->WaitOnExit();
            std::_Exit(handled && !socket->IsOpen() && !server->IsRunning() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ServerSignalTest, ServerWithoutSignalHandlingLeavesSignalsAlone) {
    EXPECT_EXIT(
        {
            const auto server = CreateServer(7u, false);
            server->Start();
            std::raise(SIGTERM);
            std::this_thread::sleep_for(kWait);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace network
}  // namespace tavrin
