/*
 * Tests how a socket factory makes connected TCP sockets, through a blocking call that returns a
 * bool and an asynchronous one that reports to a handler, over plain TCP and over TLS in both
 * roles. Asynchronous creations run on ioService_ while the test thread plays the peer with
 * blocking sockets or an openssl process, so their results pass through a mutex-guarded holder and
 * are waited for. A TLS creation first needs a certificate pushed through certificates_. The
 * limits on that wait and on the handshake pass only when a test advances timers_, whereas waits
 * on threads and processes use real time.
 */
#include "TcpTestSupport.h"
#include "TlsTestPki.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <future>
#include <sstream>
#include <stdexcept>

namespace tavrin {
namespace network {
namespace test {
namespace {

using std::chrono::seconds;
using tavrin::test::ExternalProcess;

// What one asynchronous creation reported; counts calls so that a second one shows.
class CreationResult {
public:
    // The handler keeps a raw pointer to this object, so the result must outlive the creation it
    // is passed to. Count, error and socket change under one lock: a reader that has seen Calls()
    // above zero also finds the values of that call.
    TcpSocketFactory::CreationHandlerType Handler() {
        return [this](const boost::system::error_code& error, const std::shared_ptr<ISocket>& socket) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++calls_;
            error_ = error;
            socket_ = socket;
        };
    }
    bool WaitForCall() const {
        // This limit is real time and has nothing to do with the hand-advanced timers_. The tests
        // assert on the answer before they look at the error or the socket.
        return WaitUntil([this] { return Calls() > 0; }, std::chrono::seconds(20));
    }
    int Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // A default error_code reads as success, so before the handler has run this looks like a
    // creation that worked. Check WaitForCall() or Calls() first.
    boost::system::error_code Error() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return error_;
    }
    std::shared_ptr<ISocket> Socket() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return socket_;
    }

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    int calls_ = 0;
    boost::system::error_code error_;
    // Shares ownership, so a created socket lives at least as long as this result, unless a
    // further call replaces it.
    std::shared_ptr<ISocket> socket_;
};

// Sets the handshake type alone; the other options keep their defaults, and kNone is accepted as
// well as the two TLS roles.
TcpSocketOptions TcpSocketFactoryWithTls(TlsHandshakeType type) {
    TcpSocketOptions options;
    options.TlsHandshakeType = type;
    return options;
}

// Switches the acceptor to non-blocking mode so that an empty queue makes accept fail at once
// instead of hanging the test. A connection that is found is taken off the queue and closed on
// return, so a second call no longer sees it.
bool HasPendingConnection(tcp::acceptor& acceptor) {
    acceptor.non_blocking(true);
    tcp::socket peer(acceptor.get_executor());
    boost::system::error_code error;
    acceptor.accept(peer, error);
    // Blocking mode is restored so that a later accept on the same acceptor waits for its peer
    // again.
    acceptor.non_blocking(false);
    return !error;
}

class TcpSocketFactoryTest : public TcpFixture {
protected:
    // Missing data is a non-fatal failure: whatever the recorder holds is still returned, so the
    // caller's comparison shows how much did arrive.
    std::string ReadFromSocket(const std::shared_ptr<ISocket>& socket, SocketRecorder& recorder, size_t size) {
        EXPECT_TRUE(recorder.WaitForReceived(size));
        return recorder.Received();
    }
};

TEST_F(TcpSocketFactoryTest, PlainConnectionsNeedNoCertificate) {
    // An unset handshake type and an explicit kNone must behave alike. No certificate is pushed in
    // this test, so a creation that waited for one would never report success.
    const std::vector<TcpSocketOptions> cases = {TcpSocketOptions(), TcpSocketFactoryWithTls(TlsHandshakeType::kNone)};
    for (const auto& options : cases) {
        CreationResult result;
        factory_->AsyncCreateTcpSocket(ioService_, options, acceptor_.local_endpoint(), result.Handler());
        tcp::socket peer(peerIo_);
        // Each pass must take its own connection off the queue, or the next pass would accept the
        // one left over and talk to the wrong socket.
        acceptor_.accept(peer);
        ASSERT_TRUE(result.WaitForCall());
        EXPECT_FALSE(result.Error()) << result.Error().message();
        ASSERT_NE(result.Socket(), nullptr);

        SocketRecorder recorder;
        // The recorder is registered before reading starts, so no bytes can be read while nobody
        // listens.
        recorder.Register(result.Socket());
        result.Socket()->StartReading();
        boost::asio::write(peer, boost::asio::buffer(std::string("plain")));
        EXPECT_EQ(ReadFromSocket(result.Socket(), recorder, 5), "plain");
        // Checked last, after data has crossed the connection, which gives a wrong second report
        // time to show.
        EXPECT_EQ(result.Calls(), 1);
    }
}

// Here the connection exists before the factory is called, so it gets the accepted socket instead
// of an endpoint to connect to.
TEST_F(TcpSocketFactoryTest, AcceptedSocketIsTakenOver) {
    tcp::socket client(peerIo_);
    client.connect(acceptor_.local_endpoint());
    // Built on ioService_ rather than peerIo_: a Boost.Asio socket stays with the context it was
    // made for, and this one is moved into the factory to be served there.
    environment::BoostTcpSocket accepted(*ioService_);
    acceptor_.accept(accepted.GetSocket());

    CreationResult result;
    factory_->AsyncCreateTcpSocket(ioService_, TcpSocketOptions(), std::move(accepted), result.Handler());
    ASSERT_TRUE(result.WaitForCall());
    ASSERT_FALSE(result.Error());
    ASSERT_NE(result.Socket(), nullptr);
    // The local port of an accepted connection is the port of its listener, so the id carries the
    // acceptor's port and not the client's.
    EXPECT_EQ(result.Socket()->GetSocketId().GetPort(), acceptor_.local_endpoint().port());

    // The write handler refers to this local promise and may run after the client has read the
    // data. The get() at the end waits for it, so the promise is still there when it is set.
    std::promise<int> written;
    result.Socket()->WriteData(std::nullopt, nullptr, Port(0), BufferOf(*bufferFactory_, "taken"),
                               [&](int code, auto&&...) { written.set_value(code); });
    std::string data(5, '\0');
    boost::asio::read(client, boost::asio::buffer(data));
    EXPECT_EQ(data, "taken");
    EXPECT_EQ(written.get_future().get(), 0);
}

TEST_F(TcpSocketFactoryTest, RefusedConnectIsReportedByBothForms) {
    // Failed connects raise debug assertions. Declared first, this object is destroyed last and so
    // still covers reports made while the other locals go away.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const RefusingPort refusingPort;
    const tcp::endpoint refusing = refusingPort.GetEndpoint();
    auto [existing, peer] = Connect();
    // Starts out with a live socket, so that the comparison after the failure shows the output
    // argument left untouched and not merely null.
    std::shared_ptr<ITcpSocket> out = existing;
    {
        tavrin::test::CapturingLogSink log;
        EXPECT_FALSE(factory_->TryCreateConnectedTcpSocket(ioService_, refusing, {}, &out));
        std::ostringstream expected;
        // The message is matched in two pieces because the local port between them is not known to
        // the test.
        expected << "] TCP socket to [" << refusing << "] due to Error [code=" << ECONNREFUSED;
        EXPECT_TRUE(log.Contains("Unable to connect [0.0.0.0:"));
        EXPECT_TRUE(log.Contains(expected.str()));
    }
    EXPECT_EQ(out, existing);

    CreationResult result;
    factory_->AsyncCreateTcpSocket(ioService_, TcpSocketOptions(), refusing, result.Handler());
    ASSERT_TRUE(result.WaitForCall());
    EXPECT_EQ(result.Error(), boost::asio::error::connection_refused);
    // A creation that fails before a connection exists hands over no socket. A failed TLS
    // handshake, tested further down, reports its error together with one.
    EXPECT_EQ(result.Socket(), nullptr);
    EXPECT_EQ(result.Calls(), 1);
}

// The native socket is IPv4: an IPv6 peer fails at the connect, in both forms.
TEST_F(TcpSocketFactoryTest, BlockingConnectToAPeerThatNeverAnswersTimesOut) {
    // A listener whose accept queue is full drops new connection requests: the connect would wait
    // for ever on the retries.
    tcp::acceptor full(peerIo_);
    full.open(tcp::v4());
    full.bind(Loopback());
    full.listen(0);
    // Linux still queues one connection with a backlog of 0, so this single client, which is never
    // accepted, is enough to fill the queue.
    tcp::socket filler(peerIo_);
    filler.connect(full.local_endpoint());

    // A factory of its own, because the connect limit is the last constructor argument. The 300 ms
    // pass in real time: the calling thread is blocked in the connect and nothing here advances
    // timers_.
    const auto factory = std::make_shared<TcpSocketFactory>(
        certificates_,
        std::make_shared<const BoostTcpStreamFactory>(std::make_shared<const crypto::TlsContextFactory>()),
        bufferFactory_, std::make_shared<const threading::StrandFactory>(nullptr, logger_), nullptr, disposableFactory_,
        eventHandlerFactory_, logger_, timers_, std::chrono::milliseconds(300));
    std::shared_ptr<ITcpSocket> socket;
    tavrin::test::CapturingLogSink log;
    EXPECT_FALSE(factory->TryCreateConnectedTcpSocket(ioService_, full.local_endpoint(), {}, &socket));
    EXPECT_EQ(nullptr, socket);
    std::ostringstream expected;
    // Running into the limit is reported as ETIMEDOUT, the same code the kernel gives when its own
    // connection retries run out.
    expected << "] TCP socket to [" << full.local_endpoint() << "] due to Error [code=" << ETIMEDOUT;
    EXPECT_TRUE(log.Contains(expected.str()));

    // The same factory still connects where a peer answers.
    std::shared_ptr<ITcpSocket> connected;
    EXPECT_TRUE(factory->TryCreateConnectedTcpSocket(ioService_, acceptor_.local_endpoint(), {}, &connected));
    // The connect returns once the kernel has queued the connection, so one thread can connect
    // first and accept afterwards.
    tcp::socket peer(peerIo_);
    acceptor_.accept(peer);
    ASSERT_NE(nullptr, connected);
    connected->Close();
}

TEST_F(TcpSocketFactoryTest, IpV6PeerFailsAtTheConnect) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // The port is borrowed from the listening acceptor, so that only the address differs from the
    // endpoint of the connects that succeed.
    const tcp::endpoint ipv6(boost::asio::ip::make_address("::1"), acceptor_.local_endpoint().port());
    std::shared_ptr<ITcpSocket> out;
    EXPECT_FALSE(factory_->TryCreateConnectedTcpSocket(ioService_, ipv6, {}, &out));
    EXPECT_EQ(out, nullptr);
    CreationResult result;
    factory_->AsyncCreateTcpSocket(ioService_, TcpSocketOptions(), ipv6, result.Handler());
    ASSERT_TRUE(result.WaitForCall());
    // Unlike the refused connect, no particular code is required here; an error without a socket
    // is enough.
    EXPECT_TRUE(result.Error());
    EXPECT_EQ(result.Socket(), nullptr);
}

// An exception that escapes a Boost.Asio handler comes out of run() and would end the thread
// serving ioService_. The second creation on the same ioService_ shows that the loop still works
// after the first handler has thrown.
TEST_F(TcpSocketFactoryTest, ThrowingCreationHandlerLeavesTheLoopServing) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const RefusingPort refusing;
    std::promise<void> refusedHandled;
    factory_->AsyncCreateTcpSocket(ioService_, TcpSocketOptions(), refusing.GetEndpoint(),
                                   [&](const boost::system::error_code&, const std::shared_ptr<ISocket>&) {
                                       // Set before the throw, as nothing after it runs. The wait
                                       // at the end of the test depends on this, and it also keeps
                                       // the promise alive until the handler has used it.
                                       refusedHandled.set_value();
                                       throw std::runtime_error("handler failure");
                                   });
    CreationResult result;
    factory_->AsyncCreateTcpSocket(ioService_, TcpSocketOptions(), acceptor_.local_endpoint(), result.Handler());
    tcp::socket peer(peerIo_);
    acceptor_.accept(peer);
    ASSERT_TRUE(result.WaitForCall());
    EXPECT_FALSE(result.Error());
    EXPECT_NE(result.Socket(), nullptr);
    // The refused connect reports itself on the I/O thread; it must do so while this test expects it.
    ASSERT_EQ(refusedHandled.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

// TLS is refused by an exception and not by a false return, and only after the TCP connect has
// been made. Each pass therefore leaves a finished connection in the accept queue, which has to be
// accepted before the next role is tried.
TEST_F(TcpSocketFactoryTest, BlockingFormRefusesTlsOnceConnected) {
    for (const auto type : {TlsHandshakeType::kTlsAsClient, TlsHandshakeType::kTlsAsServer}) {
        std::shared_ptr<ITcpSocket> out;
        EXPECT_THROW(factory_->TryCreateConnectedTcpSocket(ioService_, acceptor_.local_endpoint(),
                                                           TcpSocketFactoryWithTls(type), &out),
                     system::TavrinException);
        EXPECT_EQ(out, nullptr);
        // The connection was made, then closed.
        tcp::socket peer(peerIo_);
        acceptor_.accept(peer);
        boost::system::error_code error;
        char byte;
        // End of file means an orderly close with nothing sent before it. Had a handshake been
        // started as client, its first byte would make this read succeed.
        peer.read_some(boost::asio::buffer(&byte, 1), error);
        EXPECT_EQ(error, boost::asio::error::eof);
    }
}

TEST_F(TcpSocketFactoryTest, CertificateWaitTimesOutWithoutConnecting) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    CreationResult result;
    factory_->AsyncCreateTcpSocket(ioService_, TcpSocketFactoryWithTls(TlsHandshakeType::kTlsAsClient),
                                   acceptor_.local_endpoint(), result.Handler());
    // The wait for a certificate ends after 30 s: 29 s leave it pending and the 1 s added below
    // reaches the limit. Time moves on directly after the call, so the timer must already be
    // running when AsyncCreateTcpSocket returns.
    timers_->AdvanceBy(seconds(29));
    EXPECT_EQ(result.Calls(), 0);
    // The connect comes after the certificate, so the listener sees nothing while the wait lasts.
    EXPECT_FALSE(HasPendingConnection(acceptor_));

    timers_->AdvanceBy(seconds(1));
    ASSERT_TRUE(result.WaitForCall());
    EXPECT_EQ(result.Error(), boost::asio::error::timed_out);
    EXPECT_EQ(result.Socket(), nullptr);

    // A certificate that comes later starts nothing.
    certificates_->OnNext(ToolIdentity("late").identity);
    // Twice the limit goes by, so that a timer left running would fire and show up as a connection
    // or a second report.
    timers_->AdvanceBy(seconds(60));
    EXPECT_FALSE(HasPendingConnection(acceptor_));
    EXPECT_EQ(result.Calls(), 1);
}

TEST_F(TcpSocketFactoryTest, CertificateSourceFailureOrEndIsResourceUnavailable) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    using Ending = std::function<void(CertificateSubject&)>;
    // The source can end in two ways, with an error or by simply completing. Both must give the
    // same result, because no certificate can follow either of them.
    const std::vector<std::pair<const char*, Ending>> cases = {
        {"error", [](CertificateSubject& subject) { subject.OnError(std::runtime_error("no key")); }},
        {"completed", [](CertificateSubject& subject) { subject.OnCompleted(); }},
    };
    for (const auto& [name, end] : cases) {
        SCOPED_TRACE(name);
        // OnError and OnCompleted end a subject for good, so each case needs a fresh one. It must
        // be in place before MakeFactory, since a factory keeps using the subject it was built
        // with.
        certificates_ = observableFactory_->CreateSubject<TcpSocketFactory::CertificateAndKey, std::exception>();
        factory_ = MakeFactory(
            std::make_shared<const BoostTcpStreamFactory>(std::make_shared<const crypto::TlsContextFactory>()));
        CreationResult result;
        factory_->AsyncCreateTcpSocket(ioService_, TcpSocketFactoryWithTls(TlsHandshakeType::kTlsAsClient),
                                       acceptor_.local_endpoint(), result.Handler());
        end(*certificates_);
        // No time has been advanced yet: the end of the source is reported by itself and does not
        // wait for the 30 s limit.
        ASSERT_TRUE(result.WaitForCall());
        EXPECT_EQ(result.Error(), boost::system::errc::resource_unavailable_try_again);
        EXPECT_EQ(result.Socket(), nullptr);
        // Runs past the 30 s limit to show that the certificate time-out was dropped and does not
        // report the same creation again.
        timers_->AdvanceBy(seconds(60));
        EXPECT_EQ(result.Calls(), 1);
        EXPECT_FALSE(HasPendingConnection(acceptor_));
    }
}

// In the server role the handshake begins with the client's first message. This client never sends
// one, so only the time-out can finish the creation.
TEST_F(TcpSocketFactoryTest, SilentTlsPeerTimesTheHandshakeOut) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tcp::socket silentClient(peerIo_);
    silentClient.connect(acceptor_.local_endpoint());
    environment::BoostTcpSocket accepted(*ioService_);
    acceptor_.accept(accepted.GetSocket());

    CreationResult result;
    factory_->AsyncCreateTcpSocket(ioService_, TcpSocketFactoryWithTls(TlsHandshakeType::kTlsAsServer),
                                   std::move(accepted), result.Handler());
    certificates_->OnNext(ToolIdentity("tavrin-server").identity);
    // The first timer guards the certificate wait, the second the handshake. The second is created
    // on an I/O thread after the certificate has arrived, hence the polling before its entry is
    // read.
    ASSERT_TRUE(WaitUntil([&] { return timers_->GetCreatedTimerCount() == 2; }));
    EXPECT_EQ(timers_->GetCreatedTimers().back(), std::make_pair(std::chrono::microseconds(seconds(30)),
                                                                 std::string("TcpSocketFactory::TlsHandshakeTimeout")));
    // The handshake timer starts on an I/O thread, at the latest now: it cannot expire in less than 30 s.
    for (int second = 0; second < 29; ++second) {
        timers_->AdvanceBy(seconds(1));
    }
    EXPECT_EQ(result.Calls(), 0);
    // The timer may have started after some of the 29 steps, so the exact second is not fixed.
    // Time goes on one second at a time until the handler has been called.
    ASSERT_TRUE(WaitUntil([&] {
        timers_->AdvanceBy(seconds(1));
        return result.Calls() > 0;
    }));
    EXPECT_EQ(result.Error(), boost::asio::error::timed_out);
    // The connection already existed when the handshake timed out, so the socket comes along with
    // the error, unlike after a certificate time-out.
    ASSERT_NE(result.Socket(), nullptr);
    // The connection is closed: the client sees its end.
    boost::system::error_code error;
    char byte;
    silentClient.read_some(boost::asio::buffer(&byte, 1), error);
    EXPECT_EQ(error, boost::asio::error::eof);
    EXPECT_EQ(result.Calls(), 1);
}

// `openssl s_server` on a free loopback port, with its own self-signed certificate or the one given.
class TlsServerPeer {
public:
    // Port 0 lets the system choose a free port, and the constructor returns only after reading it
    // from the server's output. With -naccept 1 the server ends after one connection, so each
    // connection needs a new peer. Pass certificate and key together or leave both out, or they
    // will not match.
    explicit TlsServerPeer(const std::string& certificate = "", const std::string& key = "")
        : identity_("tls-server-peer"),
          process_({"openssl", "s_server", "-accept", "127.0.0.1:0", "-naccept", "1", "-cert",
                    certificate.empty() ? identity_.directory.File("cert.pem") : certificate, "-key",
                    key.empty() ? identity_.directory.File("key.pem") : key}) {
        EXPECT_TRUE(WaitUntil(
            [this] {
                output_ = process_.ReadOutput();
                return output_.find("ACCEPT ") != std::string::npos &&
                       output_.find('\n', output_.find("ACCEPT ")) != std::string::npos;
            },
            std::chrono::seconds(20)))
            << output_;
        const size_t start = output_.find("ACCEPT ");
        const size_t colon = output_.find(':', start);
        const size_t end = output_.find('\n', start);
        port_ = static_cast<uint16_t>(std::stoi(output_.substr(colon + 1, end - colon - 1)));
    }

    tcp::endpoint GetEndpoint() const { return Loopback(port_); }
    // This is the generated self-signed certificate, even when the server was started with another
    // one.
    const std::string& GetCertificatePem() const { return identity_.certificatePem; }
    ExternalProcess& GetProcess() { return process_; }
    bool WaitForOutput(const std::string& text) {
        // Each poll refreshes output_, so GetOutput() shows the text as of the last wait and not
        // what the server has printed since.
        return WaitUntil(
            [&] {
                output_ = process_.ReadOutput();
                return output_.find(text) != std::string::npos;
            },
            std::chrono::seconds(20));
    }
    const std::string& GetOutput() const { return output_; }

private:
    // Must stay ahead of process_: the command line names files in its directory, and the reverse
    // order of destruction keeps it until the process object is gone.
    ToolIdentity identity_;
    ExternalProcess process_;
    std::string output_;
    uint16_t port_ = 0;
};

TEST_F(TcpSocketFactoryTest, TlsClientWaitsForTheCertificateThenTalksToATrustedServer) {
    // Shutting TLS down raises a debug assertion on ordinary network events ("stream truncated",
    // "shutdown while in init"), which happen here only sometimes.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // The server has to exist before the factory, because its newly made certificate is what the
    // client is told to trust.
    TlsServerPeer server;
    factory_ = MakeFactory(std::make_shared<const BoostTcpStreamFactory>(
        std::make_shared<const crypto::TlsContextFactory>(), server.GetCertificatePem()));
    CreationResult result;
    factory_->AsyncCreateTcpSocket(ioService_, TcpSocketFactoryWithTls(TlsHandshakeType::kTlsAsClient),
                                   server.GetEndpoint(), result.Handler());
    EXPECT_EQ(result.Calls(), 0);
    certificates_->OnNext(ToolIdentity("tavrin-client").identity);

    ASSERT_TRUE(result.WaitForCall());
    ASSERT_FALSE(result.Error()) << result.Error().message() << "\n" << server.GetOutput();
    const auto socket = result.Socket();
    ASSERT_NE(socket, nullptr);

    SocketRecorder recorder;
    recorder.Register(socket);
    socket->StartReading();
    // No write handler is passed; the server's own output proves that the data arrived.
    socket->WriteData(std::nullopt, nullptr, Port(0), BufferOf(*bufferFactory_, "ping-from-tavrin\n"), nullptr);
    EXPECT_TRUE(server.WaitForOutput("ping-from-tavrin")) << server.GetOutput();
    // The server sends its input lines to the client, 16 characters and the line break making the
    // 17 bytes awaited below. In s_server some first letters, such as q, are commands, so mind how
    // a changed text begins.
    server.GetProcess().WriteInput("pong-from-server\n");
    EXPECT_TRUE(recorder.WaitForReceived(17));
    EXPECT_EQ(recorder.Received(), "pong-from-server\n");
    EXPECT_TRUE(recorder.Errors().empty());

    socket->Close();
    EXPECT_TRUE(WaitUntil([&] { return recorder.ClosedCount() == 1; }));
}

TEST_F(TcpSocketFactoryTest, TlsClientRefusesAServerItDoesNotTrust) {
    // Shutting TLS down raises a debug assertion on ordinary network events ("stream truncated",
    // "shutdown while in init"), which happen here only sometimes.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // The server's self-signed certificate is made here and never given to the fixture's factory,
    // so the client has no reason to accept it.
    TlsServerPeer server;
    CreationResult result;
    factory_->AsyncCreateTcpSocket(ioService_, TcpSocketFactoryWithTls(TlsHandshakeType::kTlsAsClient),
                                   server.GetEndpoint(), result.Handler());
    certificates_->OnNext(ToolIdentity("tavrin-client").identity);
    ASSERT_TRUE(result.WaitForCall());
    EXPECT_TRUE(result.Error());
    // The TLS error category shows that the handshake failed and not the TCP connect before it.
    // This is also why a socket is handed over with the error.
    EXPECT_EQ(result.Error().category(), boost::asio::error::get_ssl_category()) << result.Error().message();
    EXPECT_NE(result.Socket(), nullptr);
}

// The host name reaches the TLS client through the options, past the certificate wait.
TEST_F(TcpSocketFactoryTest, TlsClientChecksTheServerNameOfItsOptions) {
    // Shutting TLS down raises a debug assertion on ordinary network events ("stream truncated",
    // "shutdown while in init"), which happen here only sometimes.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    TlsTestPki pki;
    // The client trusts the authority and not one server certificate, so the chain holds in each
    // case below and the name alone decides.
    factory_ = MakeFactory(std::make_shared<const BoostTcpStreamFactory>(
        std::make_shared<const crypto::TlsContextFactory>(), pki.authorityPem));
    const auto identity = ToolIdentity("tavrin-client").identity;
    // The certificate fits "other.example". A different name is refused, and so is a missing one:
    // leaving the name out does not turn the check off.
    const struct {
        std::optional<std::string> serverName;
        bool accepted;
    } cases[] = {{"other.example", true}, {"another.example", false}, {std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serverName.value_or("no name"));
        // A new server for each case, since one stops after a single connection.
        TlsServerPeer server(pki.otherHostCertificate, pki.otherHostKey);
        TcpSocketOptions options = TcpSocketFactoryWithTls(TlsHandshakeType::kTlsAsClient);
        options.TlsServerName = c.serverName;
        CreationResult result;
        factory_->AsyncCreateTcpSocket(ioService_, options, server.GetEndpoint(), result.Handler());
        certificates_->OnNext(identity);
        ASSERT_TRUE(result.WaitForCall());
        EXPECT_EQ(!result.Error(), c.accepted) << result.Error().message() << "\n" << server.GetOutput();
        // A failed handshake can hand over a socket as well, so whether to close depends on the
        // socket and not on the error.
        if (const auto socket = result.Socket()) {
            socket->Close();
        }
    }
}

TEST_F(TcpSocketFactoryTest, TlsServerRoleServesOpensslClient) {
    // Shutting TLS down raises a debug assertion on ordinary network events ("stream truncated",
    // "shutdown while in init"), which happen here only sometimes.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // The acceptor is already listening, so the process may connect before or after the accept
    // call below. By default s_client goes on when it cannot verify the server, so it needs no
    // trusted certificate here.
    ExternalProcess client(
        {"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port())});
    environment::BoostTcpSocket accepted(*ioService_);
    acceptor_.accept(accepted.GetSocket());

    CreationResult result;
    factory_->AsyncCreateTcpSocket(ioService_, TcpSocketFactoryWithTls(TlsHandshakeType::kTlsAsServer),
                                   std::move(accepted), result.Handler());
    // The server role waits for a certificate too, although the connection has already been
    // accepted.
    EXPECT_EQ(result.Calls(), 0);
    certificates_->OnNext(ToolIdentity("tavrin-server").identity);
    ASSERT_TRUE(result.WaitForCall());
    ASSERT_FALSE(result.Error()) << result.Error().message() << "\n" << client.ReadOutput();
    const auto socket = result.Socket();
    ASSERT_NE(socket, nullptr);

    SocketRecorder recorder;
    recorder.Register(socket);
    socket->StartReading();
    client.WriteInput("hello-from-client\n");
    // 17 characters and the line break.
    EXPECT_TRUE(recorder.WaitForReceived(18));
    EXPECT_EQ(recorder.Received(), "hello-from-client\n");

    client.CloseInput();
    // The client leaves when its input ends: the end of the stream closes the socket.
    EXPECT_TRUE(WaitUntil([&] { return recorder.ClosedCount() == 1; }, std::chrono::seconds(20)));
    // The client's orderly leave counts as a normal end and must not appear as an error event.
    EXPECT_TRUE(recorder.Errors().empty());
}

}  // namespace
}  // namespace test
}  // namespace network
}  // namespace tavrin
