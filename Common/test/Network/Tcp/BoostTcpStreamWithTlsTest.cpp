#include "TcpTestSupport.h"
#include "TlsTestPki.h"

#include "Common/System/TavrinDebugAssert.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ScopedLogThrottleClock.h"
#include "Network/BoostTcpStreamWithTls.h"

#include <boost/asio/read.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/strand.hpp>

#include <future>

namespace tavrin {
namespace network {
namespace test {
namespace {

using tavrin::test::CapturingLogSink;
using tavrin::test::ExternalProcess;
using ErrorFuture = std::future<boost::system::error_code>;

constexpr auto kWait = std::chrono::seconds(30);

TcpSocketOptions WithTls(TlsHandshakeType type) {
    TcpSocketOptions options;
    options.TlsHandshakeType = type;
    return options;
}

// `openssl s_server` on a free loopback port (the tool binds port 0 and reports the port it got).
class OpensslServer {
public:
    OpensslServer(const std::string& certificate, const std::string& key, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> arguments = {"openssl", "s_server", "-accept",   "127.0.0.1:0", "-naccept",
                                              "1",       "-cert",    certificate, "-key",        key};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        process_ = std::make_unique<ExternalProcess>(arguments);
        EXPECT_TRUE(WaitForOutput("ACCEPT ") && WaitUntil(
                                                    [this] {
                                                        output_ = process_->ReadOutput();
                                                        return output_.find('\n', output_.find("ACCEPT ")) !=
                                                               std::string::npos;
                                                    },
                                                    kWait))
            << output_;
        const size_t start = output_.find("ACCEPT ");
        const size_t colon = output_.find(':', start);
        port_ = static_cast<uint16_t>(std::stoi(output_.substr(colon + 1, output_.find('\n', start) - colon - 1)));
    }

    tcp::endpoint GetEndpoint() const { return Loopback(port_); }
    bool WaitForOutput(const std::string& text) {
        return WaitUntil(
            [&] {
                output_ = process_->ReadOutput();
                return output_.find(text) != std::string::npos;
            },
            kWait);
    }
    const std::string& GetOutput() const { return output_; }

private:
    std::unique_ptr<ExternalProcess> process_;
    std::string output_;
    uint16_t port_ = 0;
};

class BoostTcpStreamWithTlsTest : public TcpFixture {
protected:
    void SetUp() override {
        TcpFixture::SetUp();
        executor_ = boost::asio::make_strand(ioService_->GetIoContext());
    }

    // Our client, connected to the endpoint, verifying against the test authority: the server's name when
    // one is given, the address connected to otherwise.
    std::unique_ptr<IBoostSocketStream> ConnectClient(const tcp::endpoint& server, const BoostTcpStreamFactory& factory,
                                                      const std::optional<std::string>& serverName = std::nullopt) {
        environment::BoostTcpSocket socket(*ioService_);
        socket.GetSocket().connect(server);
        TcpSocketOptions options = WithTls(TlsHandshakeType::kTlsAsClient);
        options.TlsServerName = serverName;
        return factory.CreateTcpStream(std::move(socket), options, identity_.identity, executor_);
    }

    // Our server on the next connection to the fixture's acceptor.
    std::unique_ptr<IBoostSocketStream> AcceptServer() {
        environment::BoostTcpSocket socket(*ioService_);
        acceptor_.accept(socket.GetSocket());
        return trustingFactory_.CreateTcpStream(std::move(socket), WithTls(TlsHandshakeType::kTlsAsServer),
                                                identity_.identity, executor_);
    }

    // Starts the handshake on the stream's executor, as its owner would.
    ErrorFuture StartHandshake(IBoostSocketStream& stream) {
        auto promise = std::make_shared<std::promise<boost::system::error_code>>();
        boost::asio::post(executor_, [&stream, promise] {
            stream.async_handshake([promise](const boost::system::error_code& error) { promise->set_value(error); });
        });
        return promise->get_future();
    }

    // Runs the work on the streams' executor and waits for it.
    void RunOnExecutor(const std::function<void()>& work) {
        std::promise<void> done;
        boost::asio::post(executor_, [&] {
            work();
            done.set_value();
        });
        ASSERT_EQ(done.get_future().wait_for(kWait), std::future_status::ready);
    }

    static boost::system::error_code Wait(ErrorFuture future) {
        if (future.wait_for(kWait) != std::future_status::ready) {
            ADD_FAILURE() << "no completion";
            return boost::asio::error::timed_out;
        }
        return future.get();
    }

    std::shared_ptr<std::pair<boost::system::error_code, size_t>> WaitForRead(IBoostSocketStream& stream,
                                                                              boost::asio::mutable_buffer buffer) {
        auto read = std::make_shared<std::promise<std::pair<boost::system::error_code, size_t>>>();
        boost::asio::post(executor_, [&stream, buffer, read] {
            stream.async_read_some(buffer, [read](const boost::system::error_code& error, size_t bytes) {
                read->set_value({error, bytes});
            });
        });
        auto future = read->get_future();
        if (future.wait_for(kWait) != std::future_status::ready) {
            ADD_FAILURE() << "no read completion";
            return nullptr;
        }
        return std::make_shared<std::pair<boost::system::error_code, size_t>>(future.get());
    }

    // The stream's statements are throttled at their sites, for the whole process: no test finds
    // a window that an earlier one opened.
    tavrin::test::ScopedLogThrottleClock logThrottleClock_;
    TlsTestPki pki_;
    ToolIdentity identity_{"tavrin"};
    BoostTcpStreamFactory trustingFactory_{std::make_shared<const crypto::TlsContextFactory>(), pki_.authorityPem};
    boost::asio::any_io_executor executor_;
};

TEST_F(BoostTcpStreamWithTlsTest, ClientRequiresATrustedCertificateForTheAddressItConnectedTo) {
    // Shutting TLS down raises a debug assertion on ordinary network events ("stream truncated",
    // "shutdown while in init"), which happen here only sometimes.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    struct Case {
        const char* name;
        std::string certificate;
        std::string key;
        bool accepted;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"trusted, names 127.0.0.1", pki_.serverCertificate, pki_.serverKey, true, nullptr},
        {"trusted, another host", pki_.otherHostCertificate, pki_.otherHostKey, false, "IP address mismatch"},
        {"untrusted, names 127.0.0.1", pki_.untrustedCertificate, pki_.untrustedKey, false, nullptr},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        CapturingLogSink sink;
        OpensslServer server(testCase.certificate, testCase.key);
        const auto stream = ConnectClient(server.GetEndpoint(), trustingFactory_);
        const auto error = Wait(StartHandshake(*stream));
        if (testCase.accepted) {
            ASSERT_FALSE(error) << error.message() << "\n" << server.GetOutput();
            std::string text = "ping-over-tls\n";
            std::promise<boost::system::error_code> written;
            boost::asio::post(executor_, [&] {
                stream->async_write({boost::asio::buffer(text)}, [&](const boost::system::error_code& result, size_t) {
                    written.set_value(result);
                });
            });
            EXPECT_FALSE(Wait(written.get_future()));
            EXPECT_TRUE(server.WaitForOutput("ping-over-tls")) << server.GetOutput();
        } else {
            EXPECT_TRUE(error);
            EXPECT_EQ(error.category(), boost::asio::error::get_ssl_category()) << error.message();
        }
        if (testCase.reason != nullptr) {
            EXPECT_TRUE(sink.Contains(testCase.reason));
        }
        boost::system::error_code ignored;
        stream->close(&ignored);
    }
}

// Given a host name (the caller's URI named one), the client checks the certificate against that name, as
// RFC 6125 says, and sends it as SNI; an address given as the name is checked as an address.
TEST_F(BoostTcpStreamWithTlsTest, ClientGivenAHostNameRequiresACertificateForThatName) {
    // Shutting TLS down raises a debug assertion on ordinary network events ("stream truncated",
    // "shutdown while in init"), which happen here only sometimes.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    struct Case {
        const char* name;
        std::string serverName;
        std::string certificate;
        std::string key;
        std::vector<std::string> serverArguments;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"names the host", "other.example", pki_.otherHostCertificate, pki_.otherHostKey, {}, true},
        {"names only the address", "other.example", pki_.serverCertificate, pki_.serverKey, {}, false},
        {"names another host", "another.example", pki_.otherHostCertificate, pki_.otherHostKey, {}, false},
        {"name in another case", "OTHER.Example", pki_.otherHostCertificate, pki_.otherHostKey, {}, true},
        {"wildcard for one label", "turn.wild.example", pki_.otherHostCertificate, pki_.otherHostKey, {}, true},
        {"wildcard for two labels", "a.turn.wild.example", pki_.otherHostCertificate, pki_.otherHostKey, {}, false},
        {"name is a suffix of the certificate's", "example", pki_.otherHostCertificate, pki_.otherHostKey, {}, false},
        {"address as the name", "127.0.0.1", pki_.serverCertificate, pki_.serverKey, {}, true},
        {"address as the name, certificate for a host",
         "127.0.0.1",
         pki_.otherHostCertificate,
         pki_.otherHostKey,
         {},
         false},
        // The server shows the certificate for the name only to a client that asks for it by SNI.
        {"certificate chosen by SNI",
         "other.example",
         pki_.serverCertificate,
         pki_.serverKey,
         {"-servername", "other.example", "-cert2", pki_.otherHostCertificate, "-key2", pki_.otherHostKey},
         true},
    };
    CapturingLogSink sink;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        OpensslServer server(testCase.certificate, testCase.key, testCase.serverArguments);
        const auto stream = ConnectClient(server.GetEndpoint(), trustingFactory_, testCase.serverName);
        const auto error = Wait(StartHandshake(*stream));
        if (testCase.accepted) {
            EXPECT_FALSE(error) << error.message() << "\n" << server.GetOutput();
        } else {
            EXPECT_TRUE(error);
            EXPECT_EQ(error.category(), boost::asio::error::get_ssl_category()) << error.message();
        }
        boost::system::error_code ignored;
        stream->close(&ignored);
    }
    // The first refusal's reason (later ones fall under the log's throttle).
    EXPECT_TRUE(sink.Contains("Refusing the TLS server's certificate at depth [0]: hostname mismatch"));
}

TEST_F(BoostTcpStreamWithTlsTest, SynchronousClientHandshakeVerifiesToo) {
    // Shutting TLS down raises a debug assertion on ordinary network events ("stream truncated",
    // "shutdown while in init"), which happen here only sometimes.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    OpensslServer trusted(pki_.serverCertificate, pki_.serverKey);
    EXPECT_FALSE(ConnectClient(trusted.GetEndpoint(), trustingFactory_)->handshake()) << trusted.GetOutput();
    OpensslServer otherHost(pki_.otherHostCertificate, pki_.otherHostKey);
    EXPECT_TRUE(ConnectClient(otherHost.GetEndpoint(), trustingFactory_)->handshake());
    OpensslServer named(pki_.otherHostCertificate, pki_.otherHostKey);
    EXPECT_FALSE(ConnectClient(named.GetEndpoint(), trustingFactory_, "other.example")->handshake())
        << named.GetOutput();
    OpensslServer wrongName(pki_.serverCertificate, pki_.serverKey);
    EXPECT_TRUE(ConnectClient(wrongName.GetEndpoint(), trustingFactory_, "other.example")->handshake());
}

TEST_F(BoostTcpStreamWithTlsTest, ClientWithoutVerificationAcceptsAnyServerAndSaysSo) {
    // Shutting TLS down raises a debug assertion on ordinary network events ("stream truncated",
    // "shutdown while in init"), which happen here only sometimes.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    CapturingLogSink sink;
    const BoostTcpStreamFactory factory(std::make_shared<const crypto::TlsContextFactory>(), std::nullopt,
                                        TlsServerVerification::kOff);
    EXPECT_TRUE(sink.Contains("TLS server verification is [kOff]"));
    OpensslServer server(pki_.otherHostCertificate, pki_.otherHostKey);
    const auto stream = ConnectClient(server.GetEndpoint(), factory);
    EXPECT_FALSE(Wait(StartHandshake(*stream))) << server.GetOutput();
    EXPECT_TRUE(sink.Contains(
        "Not verifying the certificate of TLS server [127.0.0.1:" + std::to_string(server.GetEndpoint().port()) + "]"));
}

TEST_F(BoostTcpStreamWithTlsTest, ClientRefusesAServerBelowTls12) {
    // Shutting TLS down raises a debug assertion on ordinary network events ("stream truncated",
    // "shutdown while in init"), which happen here only sometimes.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    OpensslServer server(pki_.serverCertificate, pki_.serverKey, {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"});
    const auto stream = ConnectClient(server.GetEndpoint(), trustingFactory_);
    const auto error = Wait(StartHandshake(*stream));
    EXPECT_TRUE(error);
    EXPECT_EQ(error.category(), boost::asio::error::get_ssl_category()) << error.message();
}

TEST_F(BoostTcpStreamWithTlsTest, ServerTakesTls12ClientsWithOrWithoutCertificateOnly) {
    // Shutting TLS down raises a debug assertion on ordinary network events ("stream truncated",
    // "shutdown while in init"), which happen here only sometimes.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"no client certificate", {}, true},
        {"client certificate", {"-cert", pki_.untrustedCertificate, "-key", pki_.untrustedKey}, true},
        {"TLS 1.1 only", {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"}, false},
        {"TLS 1.0 only", {"-tls1", "-cipher", "DEFAULT@SECLEVEL=0"}, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::vector<std::string> arguments = {"openssl", "s_client", "-connect",
                                              "127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port())};
        arguments.insert(arguments.end(), testCase.arguments.begin(), testCase.arguments.end());
        ExternalProcess client(arguments);
        const auto stream = AcceptServer();
        const auto error = Wait(StartHandshake(*stream));
        std::string output;
        if (testCase.accepted) {
            ASSERT_FALSE(error) << error.message() << "\n" << client.ReadOutput();
            EXPECT_TRUE(WaitUntil(
                [&] {
                    output = client.ReadOutput();
                    return output.find("Protocol  : ") != std::string::npos;
                },
                kWait));
            EXPECT_NE(output.find("Protocol  : TLSv1.2"), std::string::npos) << output;
        } else {
            EXPECT_TRUE(error);
            EXPECT_EQ(client.Wait(kWait), 1);
            output = client.ReadOutput();
            // The client offered the old version: it was our end that refused it.
            EXPECT_EQ(output.find("no protocols available"), std::string::npos) << output;
        }
        boost::system::error_code ignored;
        stream->close(&ignored);
    }
}

TEST_F(BoostTcpStreamWithTlsTest, ShutdownSendsCloseNotifyAndReportsTheTcpResult) {
    // Shutting TLS down raises a debug assertion on ordinary network events ("stream truncated",
    // "shutdown while in init"), which happen here only sometimes.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    ExternalProcess client(
        {"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port())});
    const auto stream = AcceptServer();
    // The synchronous form, as after a blocking connect.
    ASSERT_FALSE(stream->handshake()) << client.ReadOutput();
    CapturingLogSink sink;
    boost::system::error_code error = boost::asio::error::fault;
    EXPECT_FALSE(stream->shutdown(boost::asio::socket_base::shutdown_both, &error));
    EXPECT_FALSE(error);
    // The client leaves on the close_notify (its input is still open).
    EXPECT_EQ(client.Wait(kWait), 0) << client.ReadOutput();
    EXPECT_FALSE(sink.Contains("Shutting down TLS"));
}

TEST_F(BoostTcpStreamWithTlsTest, ShutdownBeforeAnyHandshakeWarnsAndStillShutsTcpDown) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tcp::socket peer(peerIo_);
    peer.connect(acceptor_.local_endpoint());
    const auto stream = AcceptServer();
    CapturingLogSink sink;
    boost::system::error_code error = boost::asio::error::fault;
    // The assertion's line is throttled at its site, which other tests of the process reach too.
    const bool throttle = system::TavrinDebugAssert::throttleLogging.exchange(false);
    EXPECT_FALSE(stream->shutdown(boost::asio::socket_base::shutdown_both, &error));
    system::TavrinDebugAssert::throttleLogging.store(throttle);
    EXPECT_FALSE(error);
    EXPECT_TRUE(sink.Contains("] occurred on [BoostTcpStreamWithTls] while [Shutting down TLS]"));
    char byte;
    boost::system::error_code readError;
    EXPECT_EQ(peer.read_some(boost::asio::buffer(&byte, 1), readError), 0u);
    EXPECT_EQ(readError, boost::asio::error::eof);
}

TEST_F(BoostTcpStreamWithTlsTest, SynchronousHandshakeGivesUpAtItsTimeLimit) {
    // Shutting TLS down raises a debug assertion on ordinary network events ("stream truncated",
    // "shutdown while in init"), which happen here only sometimes.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    for (const auto role : {boost::asio::ssl::stream_base::server, boost::asio::ssl::stream_base::client}) {
        SCOPED_TRACE(role == boost::asio::ssl::stream_base::server ? "server" : "client");
        // A peer that connects and then says nothing.
        tcp::socket silent(peerIo_);
        silent.connect(acceptor_.local_endpoint());
        environment::BoostTcpSocket socket(*ioService_);
        acceptor_.accept(socket.GetSocket());
        crypto::TlsContextFactory contexts;
        BoostTcpStreamWithTls stream(std::move(socket), role, contexts.CreateTlsContext(identity_.identity),
                                     std::make_shared<logging::Logger>("", boost::none, false), executor_,
                                     TlsServerVerification::kOff, std::chrono::milliseconds(200));
        auto handshake = std::async(std::launch::async, [&] { return stream.handshake(); });
        ASSERT_EQ(handshake.wait_for(kWait), std::future_status::ready);
        EXPECT_EQ(handshake.get(), boost::asio::error::timed_out);
    }
}

TEST_F(BoostTcpStreamWithTlsTest, OwnEndsExchangeLargeWritesAndEndOfStream) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // Our server with the tool-made identity (it names 127.0.0.1); our client trusts exactly it.
    const BoostTcpStreamFactory clientFactory(std::make_shared<const crypto::TlsContextFactory>(),
                                              identity_.certificatePem);
    auto client = ConnectClient(acceptor_.local_endpoint(), clientFactory);
    auto server = AcceptServer();
    auto serverHandshake = StartHandshake(*server);
    EXPECT_FALSE(Wait(StartHandshake(*client)));
    EXPECT_FALSE(Wait(std::move(serverHandshake)));

    // Longer than one TLS record (16 KiB), in three buffers.
    const std::vector<std::string> parts = {std::string(40000, 'x'), std::string(7, 'y'), std::string(70000, 'z')};
    const size_t total = parts[0].size() + parts[1].size() + parts[2].size();
    std::atomic<int> calls{0};
    std::promise<std::pair<boost::system::error_code, size_t>> written;
    boost::asio::post(executor_, [&] {
        client->async_write(
            {boost::asio::buffer(parts[0]), boost::asio::buffer(parts[1]), boost::asio::buffer(parts[2])},
            [&](const boost::system::error_code& error, size_t bytes) {
                if (++calls == 1) {
                    written.set_value({error, bytes});
                }
            });
    });
    std::string received;
    std::vector<char> buffer(8192);
    while (received.size() < total) {
        const auto read = WaitForRead(*server, boost::asio::buffer(buffer));
        ASSERT_NE(read, nullptr);
        ASSERT_FALSE(read->first) << read->first.message();
        received.append(buffer.data(), read->second);
    }
    auto result = written.get_future();
    ASSERT_EQ(result.wait_for(kWait), std::future_status::ready);
    const auto [error, bytes] = result.get();
    EXPECT_FALSE(error);
    EXPECT_EQ(bytes, total);
    EXPECT_EQ(received, parts[0] + parts[1] + parts[2]);

    // A close_notify ends the peer's reading with end of file ...
    boost::system::error_code shutdownError;
    RunOnExecutor([&] { client->shutdown(boost::asio::socket_base::shutdown_send, &shutdownError); });
    EXPECT_FALSE(shutdownError);
    const auto end = WaitForRead(*server, boost::asio::buffer(buffer));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->first, boost::asio::error::eof);

    // ... a close without one with a truncated stream.
    boost::system::error_code ignored;
    RunOnExecutor([&] { server->close(&ignored); });
    const auto truncated = WaitForRead(*client, boost::asio::buffer(buffer));
    ASSERT_NE(truncated, nullptr);
    EXPECT_EQ(truncated->first, boost::asio::ssl::error::stream_truncated);
    EXPECT_EQ(calls.load(), 1);
    RunOnExecutor([&] { client->close(&ignored); });
}

}  // namespace
}  // namespace test
}  // namespace network
}  // namespace tavrin
