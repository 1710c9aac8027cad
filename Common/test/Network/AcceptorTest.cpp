/*
 * Runs real acceptors on the loopback address and connects blocking clients to them. Each test
 * creates an acceptor through the server, registers a listener that stores accept events in the
 * fixture, starts accepting and then waits until the expected number of events has arrived.
 * Besides the normal path, the tests cover a port already in use, a socket that cannot be created,
 * and the closed event and destruction future of the decorator that the server hands out.
 */
#include "Common/Network/IAcceptor.h"
#include "Common/Network/ServerFactory.h"
#include "Network/NotifyOnDestructionAcceptorDecorator.h"
#include "NetworkTestServices.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/system_error.hpp>

#include <future>
#include <mutex>
#include <sstream>
#include <vector>

namespace tavrin {
namespace network {
namespace {

// An upper bound for futures that should become ready; a passing test does not wait this long.
constexpr auto kWait = std::chrono::seconds(10);

// A successful accept has code 0 and a socket; a failed one has a non-zero code and a null socket.
struct AcceptRecord {
    int errorCode;
    std::shared_ptr<ISocket> socket;
};

class AcceptorTest : public ::testing::Test {
protected:
    void SetUp() override { server_->Start(); }
    // The listeners made by Record point into this fixture, so the server is stopped and waited
    // for while the fixture's members still exist.
    void TearDown() override {
        server_->Stop();
        server_->WaitOnExit();
    }

    // Port 0 lets the system pick a free port; the tests read the real one back with GetPort.
    std::shared_ptr<IAcceptor> CreateAcceptor(uint16_t port) {
        return server_->CreateAcceptor(loopback_, Port(port), TcpSocketOptions());
    }

    // Records every accept event of the acceptor.
    std::unique_ptr<disposable::IDisposable> Record(const std::shared_ptr<IAcceptor>& acceptor) {
        return acceptor->RegisterAcceptEventHandler(
            [this](const int& errorCode, const std::string&, const std::shared_ptr<ISocket>& socket) {
                // Events may arrive on a server thread while the test thread polls Accepted, so
                // both take the mutex.
                std::lock_guard<std::mutex> lock(mutex_);
                accepted_.push_back({errorCode, socket});
                return true;
            });
    }

    std::vector<AcceptRecord> Accepted() {
        // Returns a copy, so callers can loop over the records without holding the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        return accepted_;
    }

    // A blocking client connection to the loopback port.
    std::unique_ptr<boost::asio::ip::tcp::socket> Connect(uint16_t port) {
        // The context is never run: connect is synchronous and needs no handler.
        auto client = std::make_unique<boost::asio::ip::tcp::socket>(clientContext_);
        client->connect(boost::asio::ip::tcp::endpoint(loopback_->GetAddress(), port));
        return client;
    }

    static std::string Printed(const system::IPrintable& printable) {
        std::ostringstream stream;
        printable.Print(&stream);
        return stream.str();
    }

    test::NetworkTestServices services_;
    std::shared_ptr<IServer> server_ = services_.CreateServerFactory()->CreateServer(1u);
    std::shared_ptr<IpAddress> loopback_ = std::make_shared<IpAddress>(boost::asio::ip::make_address("127.0.0.1"));
    boost::asio::io_context clientContext_;
    std::mutex mutex_;
    std::vector<AcceptRecord> accepted_;
};

TEST_F(AcceptorTest, AcceptsEveryConnectionAndAnnouncesItsSocket) {
    const auto acceptor = CreateAcceptor(0);
    const uint16_t port = acceptor->GetPort().GetValue();
    ASSERT_NE(port, 0u);
    EXPECT_EQ(Printed(*acceptor),
              "NotifyOnDestructionAcceptorDecorator[Acceptor[LocalEndpoint=127.0.0.1:" + std::to_string(port) + "]]");
    // The listener is in place before accepting starts, so no connection can be accepted unseen.
    const auto registration = Record(acceptor);
    acceptor->StartAccepting();

    // The clients stay in local variables so that their connections remain open while the records
    // are checked.
    const auto first = Connect(port);
    const auto second = Connect(port);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return Accepted().size() == 2; }));
    for (const auto& record : Accepted()) {
        EXPECT_EQ(record.errorCode, 0);
        ASSERT_NE(record.socket, nullptr);
        EXPECT_EQ(record.socket->GetSocketId().GetProtocolType(), ProtocolType::kTcp);
    }
    // The server's stop closes the sockets it accepted.
    server_->Stop();
    // Checked without waiting, so the sockets must be closed by the time Stop returns. TearDown
    // then stops the server a second time, which has to be harmless.
    for (const auto& record : Accepted()) {
        EXPECT_FALSE(record.socket->IsOpen());
    }
}

TEST_F(AcceptorTest, RefusedBindLeavesTheAcceptorClosedInsteadOfListeningElsewhere) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::UnthrottledWarnings unthrottled;
    tavrin::test::CapturingLogSink log;
    const auto first = CreateAcceptor(0);
    const uint16_t port = first->GetPort().GetValue();

    // The first acceptor still holds the port, so this bind fails. Creation still returns an
    // object; the failure shows in the log, in the printed state and as an exception from GetPort.
    const auto second = CreateAcceptor(port);
    EXPECT_THROW(second->GetPort(), boost::system::system_error);
    EXPECT_EQ(Printed(*second), "NotifyOnDestructionAcceptorDecorator[Acceptor[Closed]]");
    EXPECT_TRUE(log.Contains("while [binding endpoint [127.0.0.1:" + std::to_string(port) + "]]"));

    // Accepting on it never yields anything, and the first acceptor still serves its port.
    const auto secondRegistration = Record(second);
    // Starting a closed acceptor is allowed and does nothing visible. Both acceptors record into
    // the same list, so an event from this one would spoil the single successful record expected
    // below.
    second->StartAccepting();
    const auto firstRegistration = Record(first);
    first->StartAccepting();
    const auto client = Connect(port);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return Accepted().size() == 1; }));
    EXPECT_EQ(Accepted().front().errorCode, 0);
}

TEST_F(AcceptorTest, FailedSocketCreationIsReportedAndNeverRegistered) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // Set before the client connects, so that the socket for its connection is the one that fails.
    services_.socketFactory->failAccepted = true;
    const auto acceptor = CreateAcceptor(0);
    const auto registration = Record(acceptor);
    acceptor->StartAccepting();
    // The client's connect succeeds even so, because the failure comes only when the server side
    // builds its socket object.
    const auto client = Connect(acceptor->GetPort().GetValue());
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return Accepted().size() == 1; }));
    EXPECT_NE(Accepted().front().errorCode, 0);
    EXPECT_EQ(Accepted().front().socket, nullptr);
}

TEST_F(AcceptorTest, ClosedEventsReachListenersWithTheDecoratorAndDestructionIsAwaitable) {
    auto acceptor = CreateAcceptor(0);
    std::atomic<int> closes{0};
    std::atomic<bool> sawDecorator{true};
    const auto registration = acceptor->RegisterClosedEventHandler([&](const std::shared_ptr<IAcceptor>& closed) {
        // The flag starts true and stays false after one mismatch, so both events must carry the
        // decorator rather than the acceptor inside it.
        sawDecorator = sawDecorator && closed == acceptor;
        ++closes;
        return true;
    });
    acceptor->Close();
    acceptor->Close();
    // Two Close calls raise two events. Waiting for both also keeps the reset below from changing
    // acceptor while the listener compares against it.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return closes.load() == 2; }));
    EXPECT_TRUE(sawDecorator.load());
    // The inner acceptor unwraps to itself, so unwrapping twice is the same as unwrapping once.
    EXPECT_EQ(acceptor->Unwrap(), acceptor->Unwrap()->Unwrap());
    EXPECT_NE(acceptor->Unwrap(), acceptor);

    // Both futures are taken while the decorator is alive and stay pending until it is destroyed,
    // although the acceptor is already closed.
    const auto destroyed =
        std::dynamic_pointer_cast<NotifyOnDestructionAcceptorDecorator>(acceptor)->GetDestructionFuture();
    const auto allGone = server_->GetAllDestructionFutures();
    EXPECT_EQ(destroyed->WaitFor(std::chrono::milliseconds(10)), threading::FutureStatus::Timeout);
    acceptor.reset();
    EXPECT_EQ(destroyed->WaitFor(kWait), threading::FutureStatus::Ready);
    EXPECT_EQ(allGone->WaitFor(kWait), threading::FutureStatus::Ready);
}

}  // namespace
}  // namespace network
}  // namespace tavrin
