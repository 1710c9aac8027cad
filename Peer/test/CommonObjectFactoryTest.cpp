/*
 * Checks what a CommonObjectFactory holds once Initialize has returned, from its plain members to
 * the certificate observable and the server factory. The certificate tests subscribe a
 * CertificateRecord through Take(1), so it ends after one value or one error. A pair given to
 * Initialize is delivered at once, while without one a generator runs on a thread of its own and
 * subscribers wait for it. Other tests cover set-up away from the main thread, a refused read
 * concurrency and the opening of a UDP socket.
 */
#include "Peer/CommonObjectFactory.h"

#include "Common/Crypto/IRsaKey.h"
#include "Common/Crypto/ITlsCertificate.h"
#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"
#include "Common/Crypto/TlsCertificateAndRsaKeyGenerator.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/IServer.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Network/ServerFactoryFactory.h"
#include "Common/Network/UdpSocketOptions.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/Apple/MainQueue.h"
#include "Common/Threading/Thread.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"
#include "PeerTest/TestIdentity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace peer {
namespace {

using CertificateAndKey = CommonObjectFactory::CertificateAndKey;

// What one subscriber of the certificate observable received, and on which thread.
struct CertificateRecord {
    std::mutex mutex;
    std::vector<CertificateAndKey> values;
    std::vector<std::string> threadNames;
    int completions = 0;
    int errors = 0;

    // The callbacks capture this object by pointer, so it must stay where it is and outlive the
    // subscription. The tests declare the record first, which destroys the subscription before it.
    observable::Subscriber<CertificateAndKey, std::exception> Subscriber() {
        return observable::Subscriber<CertificateAndKey, std::exception>(
            [this](const CertificateAndKey& value) {
                // Values can arrive on the certificate thread while the test polls Ended, so the
                // handlers and Ended take the same mutex.
                std::lock_guard<std::mutex> lock(mutex);
                values.push_back(value);
                threadNames.push_back(threading::Thread::GetThreadNameWithId(std::this_thread::get_id()));
            },
            [this] {
                std::lock_guard<std::mutex> lock(mutex);
                ++completions;
            },
            [this](const std::exception&) {
                std::lock_guard<std::mutex> lock(mutex);
                ++errors;
            });
    }
    // An error counts as an end too, so a wait on this stops as soon as generation fails. Taking
    // the mutex also makes the values stored before the end visible to the polling thread, which
    // then reads them without locking.
    bool Ended() {
        std::lock_guard<std::mutex> lock(mutex);
        return completions + errors > 0;
    }
};

// The identity is passed in so that no key has to be generated. With no logging builder the two
// logging members stay empty, while logger_ is still expected to be set.
TEST(CommonObjectFactoryTest, InitializeBuildsEveryMemberAndLeavesLoggingEmptyWithoutABuilder) {
    auto factory = std::make_shared<CommonObjectFactory>();
    factory->Initialize(std::nullopt, tavrin::test::TestIdentity());

    EXPECT_FALSE(factory->logging_);
    EXPECT_FALSE(factory->loggingRequestHandler_);
    // Each pointer becomes a bool beside its name, so one run reports all missing members by name.
    // A member added to the factory is not covered until it gets a row here.
    const std::vector<std::pair<const char*, bool>> members = {
        {"bufferFactory_", bool(factory->bufferFactory_)},
        {"logger_", bool(factory->logger_)},
        {"timeProvider_", bool(factory->timeProvider_)},
        {"tlsCertificateAndRsaKeyObservable_", bool(factory->tlsCertificateAndRsaKeyObservable_)},
        {"tlsCertificateAndRsaKeyUtilities_", bool(factory->tlsCertificateAndRsaKeyUtilities_)},
        {"messageDigestCalculator_", bool(factory->messageDigestCalculator_)},
        {"disposableFactory_", bool(factory->disposableFactory_)},
        {"eventHandlerFactory_", bool(factory->eventHandlerFactory_)},
        {"socketManagerFactory_", bool(factory->socketManagerFactory_)},
        {"udpSocketFactory_", bool(factory->udpSocketFactory_)},
        {"tcpSocketFactory_", bool(factory->tcpSocketFactory_)},
        {"socketFactory_", bool(factory->socketFactory_)},
        {"serverFactoryFactory_", bool(factory->serverFactoryFactory_)},
        {"exceptionCatcher_", bool(factory->exceptionCatcher_)},
        {"signalCatcher_", bool(factory->signalCatcher_)},
        {"applicationStatusChangeNotifier_", bool(factory->applicationStatusChangeNotifier_)},
        {"appPermissions_", bool(factory->appPermissions_)},
        {"deviceInfoProvider_", bool(factory->deviceInfoProvider_)},
        {"threadFactory_", bool(factory->threadFactory_)},
        {"futureFactory_", bool(factory->futureFactory_)},
        {"dispatcherFactory_", bool(factory->dispatcherFactory_)},
        {"concurrentDispatcherFactory_", bool(factory->concurrentDispatcherFactory_)},
        {"timeSeriesBuilderFactory_", bool(factory->timeSeriesBuilderFactory_)},
        {"observableFactory_", bool(factory->observableFactory_)},
        {"sslContext_", bool(factory->sslContext_)},
        {"httpSessionBuilderFactory_", bool(factory->httpSessionBuilderFactory_)},
        {"httpSessionCacheBuilderFactory_", bool(factory->httpSessionCacheBuilderFactory_)},
        {"decoderFactory_", bool(factory->decoderFactory_)},
        {"encoderFactory_", bool(factory->encoderFactory_)},
        {"intervalExponentialMovingAverageFactory_", bool(factory->intervalExponentialMovingAverageFactory_)},
        {"medianFactory_", bool(factory->medianFactory_)},
        {"throughputCalculatorsFactory_", bool(factory->throughputCalculatorsFactory_)},
    };
    for (const auto& member : members) {
        EXPECT_TRUE(member.second) << member.first;
    }
}

// The generator is there to be counted and must not run. The record is read right after Subscribe,
// without a wait or a lock, which relies on the value being delivered inside that call on this
// thread.
TEST(CommonObjectFactoryTest, ASuppliedPairIsDeliveredAtOnceWithoutACertificateThread) {
    std::atomic<int> generations{0};
    auto factory = std::make_shared<CommonObjectFactory>([&generations]() -> CertificateAndKey {
        ++generations;
        return nullptr;
    });
    const auto identity = tavrin::test::TestIdentity();
    factory->Initialize(std::nullopt, identity);

    CertificateRecord record;
    const auto subscription = factory->tlsCertificateAndRsaKeyObservable_->Take(1)->Subscribe(record.Subscriber());
    ASSERT_EQ(record.values.size(), 1u);
    EXPECT_EQ(record.values[0], identity);
    EXPECT_EQ(record.completions, 1);
    EXPECT_EQ(generations.load(), 0);
}

TEST(CommonObjectFactoryTest, AGeneratedPairReachesEarlyAndLateSubscribersOnce) {
    std::mutex gate;
    // The test holds the gate until the early subscriber is in place, and the generator cannot
    // return without it. That fixes the order, subscribe first and then deliver, so the Ended
    // check before the unlock does not depend on timing. It also means Initialize would hang here
    // if it ran the generator on the calling thread.
    std::unique_lock<std::mutex> hold(gate);
    const auto identity = tavrin::test::TestIdentity();
    auto factory = std::make_shared<CommonObjectFactory>([&gate, identity] {
        std::lock_guard<std::mutex> wait(gate);
        return identity;
    });
    factory->Initialize(std::nullopt, std::nullopt);

    CertificateRecord early;
    const auto earlySubscription = factory->tlsCertificateAndRsaKeyObservable_->Take(1)->Subscribe(early.Subscriber());
    EXPECT_FALSE(early.Ended());
    hold.unlock();
    ASSERT_TRUE(tavrin::test::WaitUntil([&early] { return early.Ended(); }));
    ASSERT_EQ(early.values.size(), 1u);
    EXPECT_EQ(early.values[0], identity);
    // The waiting subscriber is served on the certificate thread, not on the one that subscribed.
    EXPECT_EQ(early.threadNames[0], CommonObjectFactory::kCertificateThreadName);

    CertificateRecord late;
    const auto lateSubscription = factory->tlsCertificateAndRsaKeyObservable_->Take(1)->Subscribe(late.Subscriber());
    // No wait is needed: the stored result is replayed during Subscribe.
    ASSERT_EQ(late.values.size(), 1u);
    EXPECT_EQ(late.values[0], identity);  // the same object
    EXPECT_EQ(late.completions, 1);
    EXPECT_EQ(early.completions, 1);
}

TEST(CommonObjectFactoryTest, AFailedGenerationFailsWaitingAndLaterSubscribers) {
    auto factory =
        std::make_shared<CommonObjectFactory>([]() -> CertificateAndKey { throw std::runtime_error("no entropy"); });
    // The generator's exception does not come out of Initialize; it reaches subscribers through
    // their error callback.
    factory->Initialize(std::nullopt, std::nullopt);

    CertificateRecord first;
    const auto subscription = factory->tlsCertificateAndRsaKeyObservable_->Take(1)->Subscribe(first.Subscriber());
    ASSERT_TRUE(tavrin::test::WaitUntil([&first] { return first.Ended(); }));
    EXPECT_EQ(first.errors, 1);
    EXPECT_TRUE(first.values.empty());

    CertificateRecord later;
    const auto laterSubscription = factory->tlsCertificateAndRsaKeyObservable_->Take(1)->Subscribe(later.Subscriber());
    // The failure is kept just as a value would be: a later subscriber gets it at once instead of
    // waiting for a pair that will not come.
    EXPECT_EQ(later.errors, 1);
    EXPECT_TRUE(later.values.empty());
}

TEST(CommonObjectFactoryTest, TheGeneratedCertificateIsReadByOpenssl) {
    auto factory = std::make_shared<CommonObjectFactory>();
    factory->Initialize(std::nullopt, std::nullopt);
    CertificateRecord record;
    const auto subscription = factory->tlsCertificateAndRsaKeyObservable_->Take(1)->Subscribe(record.Subscriber());
    // Making an RSA key means searching for random primes, so its duration varies widely. The 60 s
    // are an upper limit; the wait ends as soon as the pair or an error arrives.
    ASSERT_TRUE(tavrin::test::WaitUntil([&record] { return record.Ended(); }, std::chrono::seconds(60)));
    ASSERT_EQ(record.values.size(), 1u);
    const auto& pair = record.values[0];

    // The openssl commands read the PEM texts from files, so this object has to live until the
    // last of them has run.
    const tavrin::test::ScratchDirectory directory("tavrin-certificate");
    const auto certificate = directory.WriteFile("certificate.pem", pair->GetTlsCertificate()->GetPemEncodedString());
    const auto key = directory.WriteFile("key.pem", pair->GetRsaKey()->GetPemEncodedString());
    const auto x509 = tavrin::test::ExternalProcess::Run(
        {"openssl", "x509", "-in", certificate, "-noout", "-subject", "-issuer", "-text"});
    ASSERT_EQ(x509.exitCode, 0) << x509.errors;
    EXPECT_NE(x509.output.find("Signature Algorithm: sha256WithRSAEncryption"), std::string::npos) << x509.output;
    EXPECT_NE(x509.output.find("Public-Key: (2048 bit)"), std::string::npos) << x509.output;
    // An 8-character alphanumeric common name, self-issued.
    const auto subjectAt = x509.output.find("subject=CN = ");
    ASSERT_NE(subjectAt, std::string::npos) << x509.output;
    // The prefix "subject=CN = " has 13 characters, hence the two 13s. With the prefix at 0 and
    // the line end at 21, the name has 21 - 0 - 13 = 8 characters. The search depends on the exact
    // spacing openssl prints.
    const auto name = x509.output.substr(subjectAt + 13, x509.output.find('\n', subjectAt) - subjectAt - 13);
    EXPECT_EQ(name.size(), 8u) << name;
    EXPECT_NE(x509.output.find("issuer=CN = " + name), std::string::npos) << x509.output;

    // The key belongs to the certificate.
    const auto fromCertificate =
        tavrin::test::ExternalProcess::Run({"openssl", "x509", "-in", certificate, "-noout", "-pubkey"});
    const auto fromKey = tavrin::test::ExternalProcess::Run({"openssl", "pkey", "-in", key, "-pubout"});
    ASSERT_EQ(fromKey.exitCode, 0) << fromKey.errors;
    // Both commands print the public key in the same PEM form, so equal text means equal keys.
    EXPECT_EQ(fromCertificate.output, fromKey.output);
}

TEST(CommonObjectFactoryTest, TwoFactoriesGenerateDifferentIdentities) {
    std::vector<CertificateAndKey> pairs;
    for (int index = 0; index < 2; ++index) {
        auto factory = std::make_shared<CommonObjectFactory>();
        factory->Initialize(std::nullopt, std::nullopt);
        CertificateRecord record;
        const auto subscription = factory->tlsCertificateAndRsaKeyObservable_->Take(1)->Subscribe(record.Subscriber());
        ASSERT_TRUE(tavrin::test::WaitUntil([&record] { return record.Ended(); }, std::chrono::seconds(60)));
        ASSERT_EQ(record.values.size(), 1u);
        pairs.push_back(record.values[0]);
    }
    EXPECT_NE(pairs[0]->GetTlsCertificate()->GetPemEncodedString(),
              pairs[1]->GetTlsCertificate()->GetPemEncodedString());
    // The digest has to differ along with the certificate: one shared between factories would pass
    // the check above and fail here.
    EXPECT_NE(pairs[0]->GetCertificateMessageDigest(), pairs[1]->GetCertificateMessageDigest());
}

TEST(CommonObjectFactoryTest, InitializeOnAnotherThreadWaitsForTheMainQueue) {
    auto& mainQueue = threading::apple::MainQueue::Instance();
    // The queue is bound before the worker starts, so that work Initialize hands to the main queue
    // already has a thread to run on.
    mainQueue.BindToCallingThread();
    auto factory = std::make_shared<CommonObjectFactory>();
    std::atomic<bool> initialized{false};
    std::thread worker([&] {
        factory->Initialize(std::nullopt, tavrin::test::TestIdentity());
        initialized = true;
        // Stopping the queue is the worker's last step and lets RunFor return before its 20 s are
        // up. Done earlier, it could leave Initialize waiting for work that no thread runs any
        // more.
        mainQueue.Stop();
    });
    // This thread is the application's main thread: it pumps the queue until the set-up has run.
    mainQueue.RunFor(std::chrono::seconds(20));
    // After the join the worker's writes are visible here, so the factory's plain members can be
    // read without a lock.
    worker.join();
    EXPECT_TRUE(initialized.load());
    EXPECT_TRUE(factory->applicationStatusChangeNotifier_);
}

TEST(CommonObjectFactoryTest, AReadConcurrencyOtherThanOneFailsInitialize) {
    // 1 is the accepted value and serves as the control; 2 has to be refused. A further value
    // would also need the [2] in the expected message adapted.
    for (const uint64_t value : {1u, 2u}) {
        auto factory = std::make_shared<CommonObjectFactory>();
        if (value == 1) {
            EXPECT_NO_THROW(factory->Initialize(std::nullopt, tavrin::test::TestIdentity(), value));
            continue;
        }
        try {
            factory->Initialize(std::nullopt, tavrin::test::TestIdentity(), value);
            ADD_FAILURE() << "Initialize accepted a read concurrency of " << value;
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find("Non-default readConcurrencyMax_[2]"), std::string::npos)
                << exception.what();
        }
        // The refusal comes before the server factory is stored, so a failed Initialize leaves
        // this member empty and the factory unfinished.
        EXPECT_FALSE(factory->serverFactoryFactory_);
    }
}

TEST(CommonObjectFactoryTest, ServersOpenTheirSocketsThroughTheFinalSocketFactory) {
    auto factory = std::make_shared<CommonObjectFactory>();
    factory->Initialize(std::nullopt, tavrin::test::TestIdentity());
    const auto server =
        factory->serverFactoryFactory_->CreateServerFactory(1, factory->logger_, false)->CreateServer(boost::none);
    server->Start();
    std::shared_ptr<network::IpAddress> loopback;
    ASSERT_TRUE(factory->ipAddressFactory_->TryCreateIpAddress("127.0.0.1", &loopback));
    std::shared_ptr<network::ISocket> socket;
    // The checks on the socket are not fatal, so the server is stopped and waited for even when no
    // socket could be opened.
    EXPECT_TRUE(server->TryCreateUdpSocket(loopback, network::UdpSocketOptions(), &socket));
    EXPECT_TRUE(socket);
    server->Stop();
    server->WaitOnExit();
}

}  // namespace
}  // namespace peer
}  // namespace tavrin
