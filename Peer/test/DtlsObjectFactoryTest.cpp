/*
 * Checks that a DtlsObjectFactory can be built, set up and taken down again, and that the objects
 * it makes carry a real DTLS handshake. It shares the buffer factory and clock of a
 * CommonObjectFactory and owns the one live OpenSSL system context, so it must be destroyed before
 * the next is built. In the handshake test an openssl client sends datagrams to a loopback socket,
 * the read listener feeds them to the handler manager, and the context manager reports the result
 * to callbacks in the fixture.
 */
#include "Peer/DtlsObjectFactory.h"

#include "Common/Crypto/ITlsCertificate.h"
#include "Common/Crypto/OpenSslSystemContext.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/TavrinException.h"
#include "Peer/CommonObjectFactory.h"
#include "Protocol/Dtls/DtlsContextManagerFactory.h"
#include "Protocol/Dtls/DtlsMessageHandlerManagerFactory.h"
#include "Protocol/Dtls/IDtlsContextManager.h"

#include "CommonTest/WaitUntil.h"
#include "ProtocolTest/FakeDtlsIceConnections.h"
#include "ProtocolTest/FakeDtlsMediaDescription.h"
#include "ProtocolTest/LoopbackUdpServer.h"
#include "ProtocolTest/OpensslDtlsPeer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace tavrin {
namespace peer {
namespace {

using namespace std::chrono_literals;
using CertificateAndKey = CommonObjectFactory::CertificateAndKey;

// A context's common object factory with its generated certificate and key.
std::shared_ptr<CommonObjectFactory> MakeCommonObjectFactory(CertificateAndKey* pair = nullptr) {
    auto factory = std::make_shared<CommonObjectFactory>();
    factory->Initialize(std::nullopt, std::nullopt);
    // Callers that pass no pointer skip the wait and go on while the pair is still being
    // generated.
    if (pair) {
        // These two locals are shared with the thread that delivers the pair. The subscription is
        // declared after them and so is destroyed before them.
        std::mutex mutex;
        CertificateAndKey value;
        const auto subscription = factory->tlsCertificateAndRsaKeyObservable_->Take(1)->Subscribe(
            observable::Subscriber<CertificateAndKey, std::exception>([&](const CertificateAndKey& next) {
                std::lock_guard<std::mutex> lock(mutex);
                value = next;
            }));
        // The result of the wait is not looked at: on a timeout the caller gets a null pair, which
        // SetUp turns into a fatal failure.
        tavrin::test::WaitUntil(
            [&] {
                std::lock_guard<std::mutex> lock(mutex);
                return value != nullptr;
            },
            60s);
        std::lock_guard<std::mutex> lock(mutex);
        *pair = value;
    }
    return factory;
}

TEST(DtlsObjectFactoryTest, ContextsBuiltOneAfterAnotherEachStartTheTlsLibrary) {
    // The second pass is the real check: it can build its factory only if the first pass gave up
    // the single live system context.
    for (int context = 0; context < 2; ++context) {
        SCOPED_TRACE(context);
        const auto common = MakeCommonObjectFactory();
        auto dtls = std::make_unique<DtlsObjectFactory>(common, nullptr);
        // The TLS library is up after construction alone, while the handler factory stays empty
        // until Initialize.
        EXPECT_TRUE(dtls->sslSystemContext_->IsSslEnvironmentInitialized());
        EXPECT_FALSE(dtls->dtlsHandlerFactory_);
        dtls->Initialize();
        ASSERT_TRUE(dtls->dtlsContextManagerFactory_);
        ASSERT_TRUE(dtls->dtlsHandlerFactory_);
        ASSERT_TRUE(dtls->fingerprintVerifier_);
        EXPECT_EQ(dtls->bufferFactory_, common->bufferFactory_);
        EXPECT_EQ(dtls->timeProvider_, common->timeProvider_);
        const auto first = dtls->CreateDtlsMessageHandlerManagerFactory();
        const auto second = dtls->CreateDtlsMessageHandlerManagerFactory();
        EXPECT_NE(first, second);

        // While its context lives, no second factory can be built, and the refusal changes nothing.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                DtlsObjectFactory another(common, nullptr);
                ADD_FAILURE() << "a second factory was built";
            } catch (const system::TavrinException& exception) {
                EXPECT_NE(std::string(exception.what())
                              .find("Class of type [tavrin::crypto::OpenSslSystemContext] should only ever have a "
                                    "single live instance but found ["),
                          std::string::npos)
                    << exception.what();
            }
        }
        // Watched weakly so that the test does not itself keep the context alive. Both manager
        // factories still exist at the reset, so the expiry shows that neither of them owns it.
        const std::weak_ptr<crypto::OpenSslSystemContext> systemContext = dtls->sslSystemContext_;
        dtls.reset();
        // Handler factories hold the context weakly: it went with the factory.
        EXPECT_TRUE(systemContext.expired());
        EXPECT_TRUE(first);
    }
}

class DtlsObjectFactoryHandshakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        common_ = MakeCommonObjectFactory(&identity_);
        ASSERT_TRUE(identity_);
        dtls_ = std::make_unique<DtlsObjectFactory>(common_, nullptr);
        dtls_->Initialize();
        managerFactory_ = dtls_->CreateDtlsMessageHandlerManagerFactory();
        contextManager_ =
            dtls_->dtlsContextManagerFactory_->CreateDtlsContextManager(iceConnections_, identity_, common_->logger_);
        socket_ = server_.CreateSocket();
        manager_ = managerFactory_->CreateManager(socket_->GetSocketId(), localMedia_, contextManager_, iceConnections_,
                                                  server_.GetServer(), common_->logger_);
        // The listener captures its own reference to the manager instead of the fixture, so the
        // manager lives at least as long as the listener.
        const auto manager = manager_;
        readRegistration_ = socket_->RegisterReadEventHandler(
            [manager](const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
                manager->TryHandleMessage(memory::Buffer2View<const uint8_t*>(data), socket, pair);
                return true;
            });
        registrations_.push_back(contextManager_->RegisterDtlsHandshakeCompleteHandler(
            protocol::dtls::IceComponentId::kRtp,
            [this](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                   const std::shared_ptr<protocol::dtls::DtlsContextInformation>&) {
                // The callback may run on a thread other than the test's, which polls the same
                // results under this mutex.
                std::lock_guard<std::mutex> lock(mutex_);
                ++completed_;
                return true;
            }));
        registrations_.push_back(contextManager_->RegisterDtlsHandshakeFailedHandler(
            [this](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, const std::string& reason) {
                std::lock_guard<std::mutex> lock(mutex_);
                failures_.push_back(reason);
                return true;
            }));
        // Reading starts last, when the listener and both callbacks are registered, so no datagram
        // and no result goes unnoticed.
        socket_->StartReading();
    }
    void TearDown() override {
        peer_.Stop();
        readRegistration_.reset();
        // TearDown also runs after SetUp has stopped at a failed ASSERT, and then there may be no
        // socket yet.
        if (socket_) {
            socket_->Close();
        }
    }

    std::shared_ptr<CommonObjectFactory> common_;
    CertificateAndKey identity_;
    std::unique_ptr<DtlsObjectFactory> dtls_;
    std::shared_ptr<protocol::dtls::DtlsMessageHandlerManagerFactory> managerFactory_;
    std::shared_ptr<protocol::dtls::test::FakeDtlsIceConnections> iceConnections_ =
        std::make_shared<protocol::dtls::test::FakeDtlsIceConnections>();
    std::shared_ptr<protocol::dtls::IDtlsContextManager> contextManager_;
    std::shared_ptr<protocol::dtls::test::FakeDtlsMediaDescription> localMedia_ =
        std::make_shared<protocol::dtls::test::FakeDtlsMediaDescription>();
    std::shared_ptr<protocol::dtls::test::FakeDtlsMediaDescription> remoteMedia_ =
        std::make_shared<protocol::dtls::test::FakeDtlsMediaDescription>();
    protocol::dtls::test::LoopbackUdpServer server_;
    std::shared_ptr<network::ISocket> socket_;
    std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> manager_;
    protocol::dtls::test::OpensslDtlsPeer peer_;
    std::mutex mutex_;
    int completed_ = 0;
    std::vector<std::string> failures_;
    std::unique_ptr<disposable::IDisposable> readRegistration_;
    // Declared last and so destroyed first, ahead of the mutex and the results that the callbacks
    // use.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
};

std::string WithoutWhitespace(std::string text) {
    // The parameter is unsigned char because std::isspace is undefined for negative char values.
    // Two PEM texts that differ in line breaks come out equal: "ab\ncd" and "abcd" both give
    // "abcd".
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }), text.end());
    return text;
}

TEST_F(DtlsObjectFactoryHandshakeTest, OpensslCompletesADtls12HandshakeWithTheGeneratedCertificate) {
    iceConnections_->AcceptAnyPair();
    // The passive side waits for the other to open the handshake, so it acts as the DTLS server;
    // this has to match the peer, which is started as a client below.
    localMedia_->setupRole = protocol::dtls::DtlsSetupRole::kPassive;
    remoteMedia_->setupRole = protocol::dtls::DtlsSetupRole::kActive;
    // The fingerprint ties the peer's certificate to its media description, so it is filled in
    // before the description is handed over in the next call.
    remoteMedia_->fingerprints = {{"sha-256", peer_.GetSha256Fingerprint()}};
    managerFactory_->InitializeBasedOnActiveStatus(iceConnections_, identity_, manager_, localMedia_, remoteMedia_,
                                                   common_->logger_);
    ASSERT_TRUE(peer_.StartClient(socket_->GetLocalEndpoint()->GetPort().GetValue(), {}));
    ASSERT_EQ(peer_.WaitForKeyingMaterial(20s).size(), 120u) << peer_.GetOutput();
    // The openssl side can finish before the local callback has run, so that is waited for
    // separately. A failure ends the wait as well, and the checks below then show it.
    ASSERT_TRUE(tavrin::test::WaitUntil([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        return completed_ > 0 || !failures_.empty();
    }));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        EXPECT_EQ(completed_, 1);
        EXPECT_TRUE(failures_.empty());
    }
    // The server certificate openssl printed is the one the common object factory generated.
    const std::string output = peer_.GetOutput();
    // Base64 has no hyphen, so [^-]+ ends at the END line and cannot run on into a second
    // certificate.
    const std::regex printed("-----BEGIN CERTIFICATE-----[^-]+-----END CERTIFICATE-----");
    // The match holds iterators into output, so that string has to stay alive and unchanged while
    // the match is used.
    std::smatch match;
    ASSERT_TRUE(std::regex_search(output, match, printed)) << output;
    EXPECT_EQ(WithoutWhitespace(match[0]), WithoutWhitespace(identity_->GetTlsCertificate()->GetPemEncodedString()));
    EXPECT_NE(output.find("Protocol  : DTLSv1.2"), std::string::npos) << output;
}

}  // namespace
}  // namespace peer
}  // namespace tavrin
