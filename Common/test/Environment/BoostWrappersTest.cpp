#include "Environment/BoostAcceptor.h"
#include "Environment/BoostResolver.h"
#include "Environment/BoostSignalSet.h"
#include "Environment/BoostTcpSocket.h"
#include "Environment/BoostUdpSocket.h"
#include "Environment/IoService.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <set>
#include <string>

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>

namespace tavrin {
namespace environment {
namespace {

// The loop runs on the test thread; the hook records the description of every completion.
class BoostWrappersTest : public ::testing::Test {
protected:
    BoostWrappersTest()
        : ioService_(std::make_shared<IoService>(1, true, [this](const char* description) {
              descriptions_.insert(description);
              return boost::optional<system::ScopeExit>();
          })) {}

    std::set<std::string> descriptions_;
    std::shared_ptr<IoService> ioService_;
};

TEST_F(BoostWrappersTest, TcpAcceptConnectReadAndWriteRunInsideTheHook) {
    BoostAcceptor acceptor(*ioService_);
    const boost::asio::ip::tcp::endpoint loopback(boost::asio::ip::address_v4::loopback(), 0);
    acceptor.GetAcceptor().open(loopback.protocol());
    acceptor.GetAcceptor().bind(loopback);
    acceptor.GetAcceptor().listen();
    const auto endpoint = acceptor.GetAcceptor().local_endpoint();

    BoostTcpSocket accepted(*ioService_);
    BoostTcpSocket client(*ioService_);
    std::array<char, 5> received{};
    std::string result;
    acceptor.AsyncAccept(accepted, [&](const boost::system::error_code& error) {
        ASSERT_FALSE(error);
        accepted.AsyncReadSome(boost::asio::buffer(received),
                               [&](const boost::system::error_code& readError, size_t bytes) {
                                   ASSERT_FALSE(readError);
                                   result.assign(received.data(), bytes);
                               });
    });
    client.AsyncConnect(endpoint, [&](const boost::system::error_code& error) {
        ASSERT_FALSE(error);
        client.AsyncWriteSome(boost::asio::buffer("hello", 5), [](const boost::system::error_code&, size_t) {});
    });
    ioService_->Run();
    EXPECT_EQ(result, "hello");
    EXPECT_EQ(descriptions_,
              (std::set<std::string>{"BoostAcceptor::AsyncAccept", "BoostTcpSocket::AsyncConnect",
                                     "BoostTcpSocket::AsyncReadSome", "BoostTcpSocket::AsyncWriteSome"}));

    // A moved-from socket holds no descriptor; closing the acceptor aborts a pending accept.
    BoostTcpSocket moved(std::move(accepted));
    EXPECT_FALSE(accepted.GetSocket().is_open());
    EXPECT_TRUE(moved.GetSocket().is_open());
    ioService_->Restart();
    BoostTcpSocket pending(*ioService_);
    boost::system::error_code acceptError;
    acceptor.AsyncAccept(pending, [&](const boost::system::error_code& error) { acceptError = error; });
    acceptor.GetAcceptor().close();
    ioService_->Run();
    EXPECT_EQ(acceptError, boost::asio::error::operation_aborted);
}

TEST_F(BoostWrappersTest, UdpSendAndReceiveRunInsideTheHook) {
    BoostUdpSocket receiver(*ioService_);
    BoostUdpSocket sender(*ioService_);
    const boost::asio::ip::udp::endpoint loopback(boost::asio::ip::address_v4::loopback(), 0);
    receiver.GetSocket().open(loopback.protocol());
    receiver.GetSocket().bind(loopback);
    sender.GetSocket().open(loopback.protocol());
    std::array<char, 8> buffer{};
    boost::asio::ip::udp::endpoint from;
    size_t received = 0;
    receiver.AsyncReceiveFrom(boost::asio::buffer(buffer), from,
                              [&](const boost::system::error_code& error, size_t bytes) {
                                  ASSERT_FALSE(error);
                                  received = bytes;
                              });
    sender.AsyncSendTo(boost::asio::buffer("abc", 3), receiver.GetSocket().local_endpoint(),
                       [](const boost::system::error_code& error, size_t) { ASSERT_FALSE(error); });
    ioService_->Run();
    EXPECT_EQ(received, 3u);
    EXPECT_EQ(from.port(), sender.GetSocket().local_endpoint().port());
    EXPECT_EQ(descriptions_,
              (std::set<std::string>{"BoostUdpSocket::AsyncReceiveFrom", "BoostUdpSocket::AsyncSendTo"}));
}

TEST_F(BoostWrappersTest, ResolverAndSignalSetRunInsideTheHook) {
    BoostResolver resolver(*ioService_);
    BoostResolver::ResultsType results;
    resolver.AsyncResolve("127.0.0.1", "80", boost::asio::ip::tcp::resolver::numeric_host,
                          [&](const boost::system::error_code& error, BoostResolver::ResultsType found) {
                              ASSERT_FALSE(error);
                              results = found;
                          });
    BoostSignalSet signals(*ioService_);
    signals.Add(SIGUSR1);
    int caught = 0;
    signals.AsyncWait([&](const boost::system::error_code& error, int signalNumber) {
        ASSERT_FALSE(error);
        caught = signalNumber;
    });
    std::raise(SIGUSR1);
    ioService_->Run();
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.begin()->endpoint().port(), 80);
    EXPECT_EQ(caught, SIGUSR1);
    EXPECT_EQ(descriptions_, (std::set<std::string>{"BoostResolver::AsyncResolve", "BoostSignalSet::AsyncWait"}));

    ioService_->Restart();
    boost::system::error_code cancelled;
    signals.AsyncWait([&](const boost::system::error_code& error, int) { cancelled = error; });
    signals.Cancel();
    ioService_->Run();
    EXPECT_EQ(cancelled, boost::asio::error::operation_aborted);
    EXPECT_THROW(signals.Add(-1), boost::system::system_error);
}

}  // namespace
}  // namespace environment
}  // namespace tavrin
