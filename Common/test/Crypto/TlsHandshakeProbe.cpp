/*
 * Runs one server handshake inside the test process against the openssl command-line client,
 * started as a separate process, over loopback. The TLS variant drives a caller's Boost.Asio
 * context through an event loop, while the DTLS variant builds its own OpenSSL context from PEM
 * texts and blocks in SSL_accept. Both open the server socket first, so the system-chosen port can
 * go into the client's command. Once the client has been started, each path ends in FinishClient,
 * which collects its exit code and output for the outcome.
 */
#include "TlsHandshakeProbe.h"

#include "CommonTest/ExternalProcess.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>

namespace tavrin {
namespace crypto {
namespace test {
namespace {

using tavrin::test::ExternalProcess;

// Applies separately to the handshake and to the client's exit, so a stuck run can last longer
// than 20 seconds in all.
constexpr auto kHandshakeTimeout = std::chrono::seconds(20);

std::vector<std::string> ClientCommand(const std::string& port, const std::vector<std::string>& extra) {
    std::vector<std::string> command = {"openssl", "s_client", "-connect", "127.0.0.1:" + port};
    command.insert(command.end(), extra.begin(), extra.end());
    return command;
}

// The input is closed first because the client keeps a finished connection open until its input
// ends, and waiting before that could use up the whole timeout.
void FinishClient(ExternalProcess& client, HandshakeOutcome* outcome) {
    client.CloseInput();
    outcome->clientExitCode = client.Wait(kHandshakeTimeout);
    outcome->clientOutput = client.ReadOutput();
}

// Empties the calling thread's OpenSSL error queue, oldest entry first, into one line. The entries
// are gone afterwards, so a second call returns only newer errors.
std::string LibraryErrors() {
    std::string text;
    while (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof(buffer));
        text += buffer;
        text += "; ";
    }
    return text;
}

}  // namespace

HandshakeOutcome RunTlsServerHandshake(boost::asio::ssl::context& context,
                                       const std::vector<std::string>& clientArguments) {
    using boost::asio::ip::tcp;
    HandshakeOutcome outcome;
    boost::asio::io_context io;
    // Port 0 lets the system pick a free one. The acceptor is already listening when its
    // constructor returns, so a client started before async_accept simply waits in the queue.
    tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    boost::asio::ssl::stream<tcp::socket> stream(io, context);
    ExternalProcess client(ClientCommand(std::to_string(acceptor.local_endpoint().port()), clientArguments));

    // Separates a client that never connected from one that failed later. After the accept, a
    // vanished client shows up as a handshake error.
    bool accepted = false;
    bool finished = false;
    // The handlers hold references to local variables. That works because they run only inside
    // run_for, on this thread, while the function is still active.
    acceptor.async_accept(stream.lowest_layer(), [&](const boost::system::error_code& acceptError) {
        accepted = true;
        if (acceptError) {
            finished = true;
            outcome.serverError = acceptError.message();
            return;
        }
        stream.async_handshake(boost::asio::ssl::stream_base::server,
                               [&](const boost::system::error_code& handshakeError) {
                                   finished = true;
                                   outcome.serverSucceeded = !handshakeError;
                                   outcome.serverError = handshakeError ? handshakeError.message() : "";
                               });
    });
    // A client that gives up before connecting ends the wait too.
    const auto deadline = std::chrono::steady_clock::now() + kHandshakeTimeout;
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        // Runs in slices of 50 milliseconds so that the loop can look at the client and the
        // deadline in between.
        io.run_for(std::chrono::milliseconds(50));
        // A zero wait only polls, and -1 is taken to mean that the client is still running.
        if (!accepted && client.Wait(std::chrono::milliseconds(0)) != -1) {
            outcome.serverError = "client exited before connecting";
            break;
        }
    }
    // An error text is already set when the accept or handshake failed or the client left early,
    // so an empty one here means that the deadline passed.
    if (!outcome.serverSucceeded && outcome.serverError.empty()) {
        outcome.serverError = "timed out";
    }
    boost::system::error_code ignored;
    // Closed before waiting for the client, so a client still in the middle of a handshake sees
    // the connection end.
    stream.lowest_layer().close(ignored);
    FinishClient(client, &outcome);
    return outcome;
}

HandshakeOutcome RunDtlsServerHandshake(const std::string& certificatePem, const std::string& keyPem,
                                        const std::vector<std::string>& clientArguments) {
    HandshakeOutcome outcome;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(local);
    // The port in the address is zero, so bind picks a free one, and getsockname writes the chosen
    // port back for the client's command.
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        close(fd);
        outcome.serverError = "cannot bind";
        return outcome;
    }
    ExternalProcess client(ClientCommand(std::to_string(ntohs(local.sin_port)), clientArguments));

    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(DTLS_server_method()), &SSL_CTX_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> certificateBio(
        BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size())), &BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size())),
                                                     &BIO_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(
        PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr), &X509_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    if (!certificate || !key || SSL_CTX_use_certificate(context.get(), certificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1) {
        // The client is already running at this point, so this path has to wait for it as well as
        // close the socket.
        outcome.serverError = "cannot load certificate and key: " + LibraryErrors();
        close(fd);
        FinishClient(client, &outcome);
        return outcome;
    }

    // Learn the client's address from its first datagram, then talk to it alone.
    pollfd readable{fd, POLLIN, 0};
    sockaddr_in peer{};
    socklen_t peerLength = sizeof(peer);
    char first[1];
    // MSG_PEEK leaves the datagram queued, so SSL_accept can still read the client's first
    // message. One byte of buffer is enough, as only the sender's address is wanted. Connecting
    // the socket then limits it to that peer.
    if (poll(&readable, 1, static_cast<int>(std::chrono::milliseconds(kHandshakeTimeout).count())) != 1 ||
        recvfrom(fd, first, sizeof(first), MSG_PEEK, reinterpret_cast<sockaddr*>(&peer), &peerLength) < 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&peer), peerLength) != 0) {
        outcome.serverError = "no datagram from the client";
        close(fd);
        FinishClient(client, &outcome);
        return outcome;
    }
    SSL* ssl = SSL_new(context.get());
    // With BIO_NOCLOSE the socket stays ours, so freeing the BIO does not close it and the close
    // below is needed.
    BIO* bio = BIO_new_dgram(fd, BIO_NOCLOSE);
    // Tells the BIO that the socket is connected to this peer, so that it sends without giving an
    // address each time.
    BIO_ctrl(bio, BIO_CTRL_DGRAM_SET_CONNECTED, 0, &peer);
    // Bounds each wait for a datagram, because SSL_accept blocks here and no outer loop watches a
    // deadline.
    timeval timeout{static_cast<time_t>(kHandshakeTimeout.count()), 0};
    BIO_ctrl(bio, BIO_CTRL_DGRAM_SET_RECV_TIMEOUT, 0, &timeout);
    // One BIO serves for reading and writing. The SSL object takes it over, and SSL_free releases
    // it.
    SSL_set_bio(ssl, bio, bio);
    const int accepted = SSL_accept(ssl);
    outcome.serverSucceeded = accepted == 1;
    if (!outcome.serverSucceeded) {
        outcome.serverError = "SSL_accept returned " + std::to_string(accepted) + ": " + LibraryErrors();
    } else {
        // Tells the client that the session is over. It is sent only after a completed handshake,
        // as there is no session to close otherwise.
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    close(fd);
    FinishClient(client, &outcome);
    return outcome;
}

}  // namespace test
}  // namespace crypto
}  // namespace tavrin
