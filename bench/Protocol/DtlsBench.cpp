// DTLS costs: a new engine, a whole handshake in memory, each against the TLS library doing the same
// work directly; and the handshake on the loopback against the openssl tool in both roles.
#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"
#include "Common/Crypto/TlsCertificateAndRsaKeyGenerator.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Dtls/DtlsDiffieHellmanParameterManager.h"
#include "Dtls/OpenSslDtlsHandler.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

using tavrin::memory::Buffer2;
using tavrin::memory::Buffer2View;
using tavrin::protocol::dtls::DtlsDiffieHellmanParameterManager;
using tavrin::protocol::dtls::OpenSslDtlsHandler;
using tavrin::protocol::dtls::SrtpProfileType;

// Measures DTLS set-up and handshakes at three levels: making an engine, a handshake between two
// sides in one process, and a handshake over UDP with an openssl child process. The engines and
// raw connections take their identities from one Environment, built on first use and then reused.
// In memory, what one side writes is handed to the other until there is nothing left to pass;
// UdpLoop does the same with datagrams and also lets the engine resend when the line is quiet.
// Tool runs the child process and reads its output, from which the client benchmark learns the
// port to use.
constexpr auto kProfile = SrtpProfileType::kSrtpAes128CmSha1_80;

struct Environment {
    Environment() {
        // The library is initialised before the generator makes its first key.
        OPENSSL_init_ssl(0, nullptr);
        const tavrin::crypto::TlsCertificateAndRsaKeyGenerator generator(
            std::make_shared<const tavrin::crypto::MessageDigestCalculator>(),
            std::make_shared<tavrin::environment::TimeProvider>(), std::make_shared<std::minstd_rand>(7), utilities,
            logger);
        // Each role gets its own certificate and key, since both sides present one in these
        // handshakes.
        client = generator.GenerateTlsCertificateAndRsaKey();
        server = generator.GenerateTlsCertificateAndRsaKey();
    }

    // Members are initialised in the order they are declared, and all of them before the
    // constructor body. This one must stay above utilities, which is built from it, and the body
    // already uses utilities and logger.
    std::shared_ptr<const tavrin::memory::BufferFactory> bufferFactory =
        std::make_shared<const tavrin::memory::BufferFactory>();
    std::shared_ptr<const tavrin::crypto::OpenSslTlsCertificateAndRsaKeyUtilities> utilities =
        std::make_shared<const tavrin::crypto::OpenSslTlsCertificateAndRsaKeyUtilities>(bufferFactory);
    std::shared_ptr<tavrin::logging::Logger> logger =
        std::make_shared<tavrin::logging::Logger>("DtlsBench", boost::none, false);
    DtlsDiffieHellmanParameterManager group;
    std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> client;
    std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> server;
};

Environment& Shared() {
    // Built by the first caller and kept until the program ends, so the RSA keys are generated
    // once.
    static Environment environment;
    return environment;
}

// Gives both roles the same profile and group and differs in the identity and the call used.
// Returns null when the engine reports that it could not initialise.
std::shared_ptr<OpenSslDtlsHandler> NewEngine(bool isServer) {
    Environment& environment = Shared();
    auto engine = std::make_shared<OpenSslDtlsHandler>("bench", environment.bufferFactory, environment.utilities,
                                                       environment.logger);
    const auto& identity = isServer ? environment.server : environment.client;
    const bool initialized =
        isServer ? engine->InitializeConnectionAsServer(kProfile, identity->GetTlsCertificate(), identity->GetRsaKey(),
                                                        environment.group.GetDiffieHellmanParameter())
                 : engine->InitializeConnectionAsClient(kProfile, identity->GetTlsCertificate(), identity->GetRsaKey(),
                                                        environment.group.GetDiffieHellmanParameter());
    return initialized ? engine : nullptr;
}

// The library alone, set up as the engine sets itself up: context, certificate and key from PEM, SSL
// object over two memory BIOs.
struct RawConnection {
    explicit RawConnection(bool isServer) {
        Environment& environment = Shared();
        const auto& identity = isServer ? environment.server : environment.client;
        // This method serves both roles; the accept or connect state set on the SSL object below
        // decides which one it plays.
        context = SSL_CTX_new(DTLS_method());
        SSL_CTX_set_min_proto_version(context, DTLS1_2_VERSION);
        SSL_CTX_set_cipher_list(context, OpenSslDtlsHandler::kCipherList);
        // Asks the peer for a certificate, while the callback accepts whatever the chain check
        // finds: this context loads no trusted issuers, so the check would otherwise fail the
        // handshake.
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT,
                           [](int, X509_STORE_CTX*) { return 1; });
        SSL_CTX_set_tlsext_use_srtp(context, "SRTP_AES128_CM_SHA1_80");
        const std::string& certificatePem = identity->GetTlsCertificate()->GetPemEncodedString();
        // The BIO reads the string in place without copying it, so the string has to live until
        // BIO_free.
        BIO* bio = BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size()));
        X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        SSL_CTX_use_certificate(context, certificate);
        // The context holds its own reference by now, so this releases just ours. The key below is
        // handled the same way.
        X509_free(certificate);
        BIO_free(bio);
        const std::string& keyPem = identity->GetRsaKey()->GetPemEncodedString();
        bio = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
        EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        SSL_CTX_use_PrivateKey(context, key);
        EVP_PKEY_free(key);
        BIO_free(bio);
        ssl = SSL_new(context);
        readBio = BIO_new(BIO_s_mem());
        writeBio = BIO_new(BIO_s_mem());
        // Makes an empty BIO return -1, which means try again later. Read as an end of stream, a
        // pause between flights would look like a closed connection.
        BIO_set_mem_eof_return(readBio, -1);
        BIO_set_mem_eof_return(writeBio, -1);
        // Hands both BIOs over to the SSL object. The destructor therefore frees them through
        // SSL_free and must not free them again.
        SSL_set_bio(ssl, readBio, writeBio);
        // A memory BIO has no path whose MTU could be asked for, so the query is turned off and
        // the engine's own value is set by hand.
        SSL_set_options(ssl, SSL_OP_NO_QUERY_MTU);
        SSL_set_mtu(ssl, OpenSslDtlsHandler::kMtu);
        if (isServer) {
            SSL_set_accept_state(ssl);
        } else {
            SSL_set_connect_state(ssl);
        }
    }
    ~RawConnection() {
        SSL_free(ssl);
        SSL_CTX_free(context);
    }

    // Hands what this side wrote to the other and lets it step; true when it wrote anything.
    bool PassTo(RawConnection& other) {
        char data[8192];
        // The BIO is a byte stream, so one read can return several records together. Anything
        // beyond 8,192 bytes stays for the next call.
        const int read = BIO_read(writeBio, data, sizeof(data));
        if (read <= 0) {
            return false;
        }
        BIO_write(other.readBio, data, read);
        // The result is not needed here: in mid-handshake the call normally reports that it wants
        // more input. Completion is checked once the exchange is over.
        SSL_do_handshake(other.ssl);
        return true;
    }

    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    BIO* readBio = nullptr;
    BIO* writeBio = nullptr;
};

void BM_NewEngine(benchmark::State& state) {
    // Builds the environment ahead of the loop, so that key generation is not timed.
    Shared();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // The engine is a temporary, so its destruction is part of the measured cost.
        benchmark::DoNotOptimize(NewEngine(state.range(0) == 1));
    }
}
BENCHMARK(BM_NewEngine)->Arg(0)->Arg(1)->ArgName("server");

void BM_NewEngineReferenceLibraryAlone(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        // Destroyed at the end of each iteration, which puts freeing the SSL object and context
        // into the time, as with the engine.
        RawConnection connection(state.range(0) == 1);
        benchmark::DoNotOptimize(connection.ssl);
    }
}
BENCHMARK(BM_NewEngineReferenceLibraryAlone)->Arg(0)->Arg(1)->ArgName("server");

// Gathers the pieces of a buffer into one contiguous block and makes a new buffer from it,
// independent of the source. Send relies on this to pass the bytes to the socket from a single
// fragment.
Buffer2 Copy(const Buffer2& buffer) {
    std::vector<uint8_t> bytes;
    tavrin::memory::BufferUtilities::ForEachPiece(
        Buffer2View<const uint8_t*>(buffer),
        [&](const uint8_t* data, size_t size) { bytes.insert(bytes.end(), data, data + size); });
    return tavrin::memory::BufferUtilities::CreateBuffer2WithData(Shared().bufferFactory, bytes.data(), bytes.size());
}

void BM_InMemoryHandshake(benchmark::State& state) {
    Shared();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        auto client = NewEngine(false);
        auto server = NewEngine(true);
        Buffer2 output;
        client->TryStartHandshake(&output);
        // The client has just written the first flight, so the server reads first; the flag flips
        // after each hand-over.
        bool toServer = true;
        // Ends when a side has no answer. Typically the client's hello brings the server's flight,
        // the client's last flight brings the server's, and the client then has nothing to add.
        while (output.GetTotalSize() != 0) {
            const Buffer2 datagram = Copy(output);
            Buffer2 answer;
            (toServer ? server : client)->TryHandleHandshakeTraffic(Buffer2View<const uint8_t*>(datagram), &answer);
            output = std::move(answer);
            toServer = !toServer;
        }
        // An empty answer ends the loop after a failure as well, so completion has to be checked
        // on both sides.
        if (!client->IsHandshakeComplete() || !server->IsHandshakeComplete()) {
            state.SkipWithError("handshake did not complete");
            return;
        }
    }
}
BENCHMARK(BM_InMemoryHandshake)->Unit(benchmark::kMillisecond);

void BM_InMemoryHandshakeReferenceLibraryAlone(benchmark::State& state) {
    for (auto _ : state) {
        RawConnection client(false);
        RawConnection server(true);
        // Puts the client's first flight into its write BIO, from where the first PassTo takes it.
        SSL_do_handshake(client.ssl);
        // One step carries data in both directions. The limit of 16 keeps a handshake that never
        // settles from looping forever.
        for (int step = 0; step < 16; ++step) {
            const bool clientWrote = client.PassTo(server);
            const bool serverWrote = server.PassTo(client);
            if (!clientWrote && !serverWrote) {
                break;
            }
        }
        if (SSL_is_init_finished(client.ssl) != 1 || SSL_is_init_finished(server.ssl) != 1) {
            state.SkipWithError("handshake did not complete");
            return;
        }
    }
}
BENCHMARK(BM_InMemoryHandshakeReferenceLibraryAlone)->Unit(benchmark::kMillisecond);

// ---- On the loopback against the openssl tool ----

// The tool with its standard input held open, its output read without blocking.
class Tool {
public:
    explicit Tool(const std::vector<std::string>& arguments) {
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], 0);
            dup2(output[1], 1);
            // Errors join the normal output, so WaitFor sees a message whichever stream the tool
            // writes it to.
            dup2(output[1], 2);
            // The child closes the parent's ends. If it kept the write end of its own input, it
            // could not see that input end when the parent closes it.
            close(input[1]);
            close(output[0]);
            std::vector<char*> argv;
            for (const auto& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            // execvp finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            // Reached only when execvp fails. _exit leaves without running the exit handlers
            // copied from the parent, and 127 is the shell's code for a command not found.
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        // Held open until the destructor, because the tool may quit when its standard input ends.
        input_ = input[1];
        output_ = output[0];
        // With non-blocking reads WaitFor can keep to its deadline while the tool is silent.
        fcntl(output_, F_SETFL, O_NONBLOCK);
    }
    ~Tool() {
        // The check matters: pid_ is -1 without a child, and kill with -1 would signal every
        // process this user may signal. Waiting afterwards reaps the child, so no zombie is left
        // per iteration.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        close(input_);
        close(output_);
    }

    // Waits up to the time-out for the pattern's first group in the output.
    std::string WaitFor(const std::regex& pattern, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::smatch match;
        while (std::chrono::steady_clock::now() < deadline) {
            char buffer[4096];
            const ssize_t read = ::read(output_, buffer, sizeof(buffer));
            if (read > 0) {
                text_.append(buffer, static_cast<size_t>(read));
            }
            // Searches all text read so far, so a line split over two reads is still found, as is
            // one that arrived before this call.
            if (std::regex_search(text_, match, pattern)) {
                return match[1].str();
            }
            pollfd poller{output_, POLLIN, 0};
            // Sleeps up to 10 ms or until there is output, so the loop does not spin while the
            // tool starts.
            poll(&poller, 1, 10);
        }
        // An empty string means that the time-out passed without a match.
        return "";
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string text_;
};

std::vector<std::string> ToolArguments(const std::string& mode, const std::string& endpoint) {
    // Runs on the first call only; later calls reuse the same directory, certificate and key.
    static const std::string directory = [] {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/tavrin-dtls-bench-XXXXXX";
        const std::string path = mkdtemp(pattern);
        const int made = std::system(("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + path + "/key.pem -out " +
                                      path + "/cert.pem -subj /CN=bench -days 1 2>/dev/null")
                                         .c_str());
        (void)made;
        return path;
    }();
    return {"openssl",
            mode,
            mode == "s_server" ? "-accept" : "-connect",
            endpoint,
            "-dtls1_2",
            "-cert",
            directory + "/cert.pem",
            "-key",
            directory + "/key.pem",
            "-use_srtp",
            "SRTP_AES128_CM_SHA1_80"};
}

// A UDP socket on 127.0.0.1 driving one engine until its handshake completes.
class UdpLoop {
public:
    UdpLoop() : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero from the initialiser, so the kernel picks a free one, and
        // getsockname then reads it back.
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~UdpLoop() { close(fd_); }

    uint16_t GetPort() const { return port_; }

    // Waits for a first datagram and remembers its sender as the peer.
    bool WaitForPeer(std::chrono::milliseconds timeout) {
        pollfd poller{fd_, POLLIN, 0};
        // poll just reports that a datagram is waiting and leaves it in the socket. Run reads it
        // and takes the peer's address from it.
        return poll(&poller, 1, static_cast<int>(timeout.count())) == 1;
    }

    // Needed when our side speaks first, as no datagram has yet shown where the peer is.
    void SetPeer(uint16_t port) {
        peer_ = {};
        peer_.sin_family = AF_INET;
        peer_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        peer_.sin_port = htons(port);
    }

    // Runs the engine until it completes or the time-out passes.
    bool Run(OpenSslDtlsHandler& engine, Buffer2&& first, std::chrono::milliseconds timeout) {
        // On the server side this buffer is empty and nothing is sent.
        Send(first);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Large enough for the biggest UDP datagram, so none is cut short.
        std::vector<uint8_t> datagram(65536);
        while (!engine.IsHandshakeComplete() && std::chrono::steady_clock::now() < deadline) {
            pollfd poller{fd_, POLLIN, 0};
            if (poll(&poller, 1, 50) != 1) {
                Buffer2 again;
                // After 50 ms without traffic the engine gets the chance to resend its last
                // flight, because UDP may have lost it.
                if (engine.TryHandleTimeout(&again)) {
                    Send(again);
                }
                continue;
            }
            sockaddr_in sender{};
            socklen_t length = sizeof(sender);
            const ssize_t read =
                recvfrom(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
            if (read <= 0) {
                continue;
            }
            // Answers go to whoever sent last; for a server this is how the peer becomes known.
            peer_ = sender;
            const Buffer2 input = tavrin::memory::BufferUtilities::CreateBuffer2WithData(
                Shared().bufferFactory, datagram.data(), static_cast<size_t>(read));
            Buffer2 output;
            // A refused datagram ends the run at once, without waiting for the deadline.
            if (!engine.TryHandleHandshakeTraffic(Buffer2View<const uint8_t*>(input), &output)) {
                return false;
            }
            Send(output);
        }
        return engine.IsHandshakeComplete();
    }

private:
    void Send(const Buffer2& buffer) {
        // Without this, sendto would put an empty datagram on the wire.
        if (buffer.GetTotalSize() == 0) {
            return;
        }
        // sendto needs contiguous memory, so the pieces are joined first and leave as one
        // datagram.
        const Buffer2 flat = Copy(buffer);
        sendto(fd_, flat.GetFragment(0).GetBytes(), flat.GetTotalSize(), 0, reinterpret_cast<sockaddr*>(&peer_),
               sizeof(peer_));
    }

    int fd_;
    uint16_t port_ = 0;
    sockaddr_in peer_{};
};

// Our client against `openssl s_server`: from our first flight to our completion.
void BM_LoopbackHandshakeAsClientAgainstOpensslServer(benchmark::State& state) {
    const std::regex accept("ACCEPT [0-9.]+:([0-9]+)");
    for (auto _ : state) {
        // Port 0 lets the tool pick a free port, so iterations do not collide on a fixed one.
        Tool server(ToolArguments("s_server", "127.0.0.1:0"));
        const std::string port = server.WaitFor(accept, std::chrono::seconds(10));
        if (port.empty()) {
            state.SkipWithError("openssl s_server did not start");
            return;
        }
        UdpLoop loop;
        loop.SetPeer(static_cast<uint16_t>(std::stoi(port)));
        // Made before the start time is taken, so creating the engine is not counted.
        auto engine = NewEngine(false);
        const auto start = std::chrono::steady_clock::now();
        Buffer2 first;
        engine->TryStartHandshake(&first);
        if (!loop.Run(*engine, std::move(first), std::chrono::seconds(10))) {
            state.SkipWithError("handshake did not complete");
            return;
        }
        // Starting and stopping the tool fall outside this span.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
// The count is fixed because each iteration starts a process; judged by the short manual times
// alone, the library could choose far more.
BENCHMARK(BM_LoopbackHandshakeAsClientAgainstOpensslServer)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// Our server against `openssl s_client`: from the client's first flight to our completion.
void BM_LoopbackHandshakeAsServerAgainstOpensslClient(benchmark::State& state) {
    for (auto _ : state) {
        // The socket is bound before the tool starts, so the client's first datagram is queued
        // even if nobody is reading yet.
        UdpLoop loop;
        auto engine = NewEngine(true);
        Tool client(ToolArguments("s_client", "127.0.0.1:" + std::to_string(loop.GetPort())));
        if (!loop.WaitForPeer(std::chrono::seconds(10))) {
            state.SkipWithError("openssl s_client sent nothing");
            return;
        }
        // The client's hello is already waiting here, so the tool's start-up is not timed.
        const auto start = std::chrono::steady_clock::now();
        if (!loop.Run(*engine, Buffer2(), std::chrono::seconds(10))) {
            state.SkipWithError("handshake did not complete");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_LoopbackHandshakeAsServerAgainstOpensslClient)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
