#pragma once

#include "Common/Crypto/ITlsCertificate.h"
#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/BoostTcpStreamFactory.h"
#include "Common/Network/Endpoint.h"
#include "Common/Network/ITcpSocket.h"
#include "Common/Network/TcpSocketFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Threading/StrandFactory.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"
#include "Crypto/TlsContextFactory.h"
#include "Environment/BoostTcpSocket.h"
#include "Environment/IoService.h"
#include "Environment/Work.h"

#include <gtest/gtest.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace network {
namespace test {

using boost::asio::ip::tcp;
using tavrin::test::WaitUntil;

// Port 0 asks the system for a free port, so tests running side by side do not collide; the port
// it picked is read back with local_endpoint().
inline tcp::endpoint Loopback(uint16_t port = 0) {
    return tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port);
}

// A loopback port where connections are refused: bound but never listening, and held while the
// object lives, so that no other process can take the port and no connection can land on itself.
class RefusingPort {
public:
    RefusingPort() : socket_(io_) {
        socket_.open(tcp::v4());
        socket_.bind(Loopback());
    }
    tcp::endpoint GetEndpoint() const { return socket_.local_endpoint(); }

private:
    boost::asio::io_context io_;
    tcp::socket socket_;
};

// A certificate and key held as PEM text, as the TLS context reads them.
class PemCertificate : public crypto::ITlsCertificate {
public:
    explicit PemCertificate(std::string pem) : pem_(std::move(pem)) {}
    const std::string& GetPemEncodedString() const override { return pem_; }
    const unsigned char* GetDerEncodedBuffer(size_t* length) const override {
        *length = 0;
        return nullptr;
    }
    crypto::MessageDigestType GetMessageDigestType() const override { return crypto::MessageDigestType::sha256; }

private:
    std::string pem_;
};

class PemKey : public crypto::IRsaKey {
public:
    explicit PemKey(std::string pem) : pem_(std::move(pem)) {}
    const std::string& GetPemEncodedString() const override { return pem_; }
    const unsigned char* GetDerEncodedBuffer(size_t*) const override { return nullptr; }

private:
    std::string pem_;
};

// The digest is never filled in, so GetCertificateMessageDigest returns an empty vector, by
// reference to a member that lives only as long as this object.
class PemIdentity : public crypto::ITlsCertificateAndRsaKey {
public:
    PemIdentity(const std::string& certificate, const std::string& key)
        : certificate_(std::make_shared<PemCertificate>(certificate)), key_(std::make_shared<PemKey>(key)) {}
    std::shared_ptr<const crypto::ITlsCertificate> GetTlsCertificate() const override { return certificate_; }
    std::shared_ptr<const crypto::IRsaKey> GetRsaKey() const override { return key_; }
    const std::vector<unsigned char>& GetCertificateMessageDigest() const override { return digest_; }

private:
    std::shared_ptr<const crypto::ITlsCertificate> certificate_;
    std::shared_ptr<const crypto::IRsaKey> key_;
    std::vector<unsigned char> digest_;
};

// A self-signed identity made by the openssl tool for loopback (127.0.0.1), with its files kept for
// the tool's own use.
struct ToolIdentity {
    explicit ToolIdentity(const std::string& name) {
        // Members are initialised before the body runs, so the scratch directory exists by the
        // time openssl is told to write into it. -nodes leaves the key unencrypted, so no
        // passphrase is asked for.
        const auto made = tavrin::test::ExternalProcess::Run(
            {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", directory.File("key.pem"), "-out",
             directory.File("cert.pem"), "-subj", "/CN=" + name, "-days", "1", "-sha256", "-addext",
             "subjectAltName=IP:127.0.0.1"});
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor. After a failure the body still goes on to read the
        // files.
        EXPECT_EQ(made.exitCode, 0) << made.errors;
        certificatePem = directory.ReadFile("cert.pem");
        keyPem = directory.ReadFile("key.pem");
        identity = std::make_shared<PemIdentity>(certificatePem, keyPem);
    }

    tavrin::test::ScratchDirectory directory;
    std::string certificatePem;
    std::string keyPem;
    std::shared_ptr<const crypto::ITlsCertificateAndRsaKey> identity;
};

// What a socket's events delivered, for tests on other threads to wait on.
class SocketRecorder {
public:
    // The handlers capture this, so the recorder has to stay in place while they can still be
    // called. Each takes the mutex for its whole body, which keeps the reader, address pair, size
    // and text of one read in step. With two sockets registered, the text and counts of both land
    // in the same fields.
    void Register(const std::shared_ptr<ISocket>& socket) {
        registrations_.push_back(socket->RegisterReadEventHandler(
            [this](const std::shared_ptr<ISocketReaderWriter>& from, memory::Buffer2&& data,
                   const std::shared_ptr<SenderReceiverSocketAddressPair>& pair) {
                std::lock_guard<std::mutex> lock(mutex_);
                lastReader_ = from;
                lastPair_ = pair;
                // One entry per delivery, not per fragment: data arriving as "abc" and then "de"
                // gives sizes 3 and 2 and the text "abcde".
                reads_.push_back(data.GetTotalSize());
                for (size_t index = 0; index < data.GetNumberOfFragments(); ++index) {
                    const auto& fragment = data.GetFragment(index);
                    received_.append(reinterpret_cast<const char*>(fragment.GetBytes()), fragment.size);
                }
                return true;
            }));
        registrations_.push_back(socket->RegisterErrorEventHandler(
            [this](const int& code, const std::string& message, const std::shared_ptr<ISocket>&) {
                std::lock_guard<std::mutex> lock(mutex_);
                errors_.emplace_back(code, message);
                return true;
            }));
        registrations_.push_back(socket->RegisterClosedEventHandler([this](const std::shared_ptr<ISocket>&) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++closedCount_;
            return true;
        }));
    }

    // Returns a copy made under the lock, as the other getters do; a reference would let the test
    // read the string while a handler appends to it.
    std::string Received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    std::vector<size_t> ReadSizes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reads_;
    }
    std::vector<std::pair<int, std::string>> Errors() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return errors_;
    }
    int ClosedCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return closedCount_;
    }
    std::shared_ptr<ISocketReaderWriter> LastReader() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastReader_;
    }
    std::shared_ptr<SenderReceiverSocketAddressPair> LastPair() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastPair_;
    }
    // Polls through Received(), which takes and frees the mutex on each try, so handlers can get
    // in between. Holding the mutex here would deadlock, since std::mutex is not recursive. More
    // than asked for also counts: waiting for 5 bytes succeeds when 8 have come.
    bool WaitForReceived(size_t bytes) const {
        return WaitUntil([&] { return Received().size() >= bytes; });
    }
    void Clear() { registrations_.clear(); }

private:
    mutable std::mutex mutex_;
    std::string received_;
    std::vector<size_t> reads_;
    std::vector<std::pair<int, std::string>> errors_;
    int closedCount_ = 0;
    std::shared_ptr<ISocketReaderWriter> lastReader_;
    std::shared_ptr<SenderReceiverSocketAddressPair> lastPair_;
    // Declared last, so it is destroyed first, while the mutex and the fields the handlers write
    // to still exist.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
};

// The text goes into fragment 0 in one copy, which relies on the buffer being created with a
// single fragment of text.size() bytes. Empty text skips the copy and never asks for a fragment.
inline memory::Buffer2 BufferOf(const memory::BufferFactory& factory, const std::string& text) {
    memory::Buffer2 buffer = factory.CreateBuffer2(text.size(), factory.CalculateBufferCapacity(text.size()));
    if (!text.empty()) {
        std::memcpy(buffer.GetFragment(0).GetBytes(), text.data(), text.size());
    }
    return buffer;
}

// An I/O loop run by two threads, the services the TCP factory is built from, a manual clock for
// the sockets' timers and a plain acceptor on loopback as the peer.
class TcpFixture : public ::testing::Test {
protected:
    using CertificateSubject = observable::ISubject<TcpSocketFactory::CertificateAndKey, std::exception>;

    static constexpr size_t kLoopThreads = 2;

    void SetUp() override {
        ioService_ = std::make_shared<environment::IoService>(kLoopThreads, true);
        // Made before the threads start: with nothing pending and no work object, Run could return
        // at once and leave the sockets without a loop.
        work_ = std::make_shared<environment::Work>(ioService_);
        for (size_t i = 0; i < kLoopThreads; ++i) {
            threads_.emplace_back([this] {
                ioService_->Run();
                ++exitedThreads_;
            });
        }
        certificates_ = observableFactory_->CreateSubject<TcpSocketFactory::CertificateAndKey, std::exception>();
        factory_ = MakeFactory(
            std::make_shared<const BoostTcpStreamFactory>(std::make_shared<const crypto::TlsContextFactory>()));
    }

    void TearDown() override {
        factory_.reset();
        // Let the loop finish what the closed sockets still have pending: a completion left unrun
        // would keep its socket, and the socket its loop, alive.
        work_.reset();
        // Both threads should leave by themselves once the work is gone; Stop is the fallback that
        // keeps join from hanging when something still holds the loop open. Joining is needed in
        // either case, as destroying a joinable std::thread ends the process.
        if (!WaitUntil([this] { return exitedThreads_.load() == kLoopThreads; })) {
            ioService_->Stop();
        }
        for (auto& thread : threads_) {
            thread.join();
        }
    }

    std::shared_ptr<TcpSocketFactory> MakeFactory(const std::shared_ptr<const BoostTcpStreamFactory>& streamFactory) {
        return std::make_shared<TcpSocketFactory>(certificates_, streamFactory, bufferFactory_,
                                                  std::make_shared<const threading::StrandFactory>(nullptr, logger_),
                                                  nullptr, disposableFactory_, eventHandlerFactory_, logger_, timers_);
    }

    // A plain connection: the socket from the blocking form and the peer's end, accepted here.
    std::pair<std::shared_ptr<ITcpSocket>, std::unique_ptr<tcp::socket>> Connect() {
        std::shared_ptr<ITcpSocket> socket;
        // The blocking connect can finish before accept is called, because the acceptor is already
        // listening and the system completes the handshake from its backlog. accept then picks up
        // the waiting connection, so one thread can do both ends.
        EXPECT_TRUE(factory_->TryCreateConnectedTcpSocket(ioService_, acceptor_.local_endpoint(), {}, &socket));
        auto peer = std::make_unique<tcp::socket>(peerIo_);
        acceptor_.accept(*peer);
        return {socket, std::move(peer)};
    }

    // Fields are initialised in the order they are declared, and the later factories take the
    // earlier ones as arguments, so this order has to stay.
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<const event::EventHandlerFactory>(disposableFactory_);
    std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<const memory::BufferFactory>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("TcpTest", boost::none, false);
    std::shared_ptr<observable::ObservableUtilities> observableUtilities_ =
        std::make_shared<observable::ObservableUtilities>(disposableFactory_);
    std::shared_ptr<observable::ObservableFactory> observableFactory_ =
        std::make_shared<observable::ObservableFactory>(observableUtilities_, disposableFactory_);
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();

    std::shared_ptr<environment::IoService> ioService_;
    std::shared_ptr<environment::Work> work_;
    std::vector<std::thread> threads_;
    std::atomic<size_t> exitedThreads_{0};
    std::shared_ptr<CertificateSubject> certificates_;
    std::shared_ptr<TcpSocketFactory> factory_;

    // Nothing here runs this context; blocking calls such as accept work without that, so the
    // peer's end stays off the loop under test.
    boost::asio::io_context peerIo_;
    tcp::acceptor acceptor_{peerIo_, Loopback()};
};

}  // namespace test
}  // namespace network
}  // namespace tavrin
