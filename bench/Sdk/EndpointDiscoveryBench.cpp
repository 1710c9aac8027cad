// Endpoint discovery from a new context: the common object factory's Initialize (with a certificate
// supplied, so that key generation is timed apart), a resolver and ResolveUri until the WebSocket URI is
// resolved over the HTTPS stub (list, then one candidate), against one direct GET to the same stub. RSA key
// and certificate generation, which a context runs off the start-up path, is timed on its own.
#include "Api/Kovra/KovraEndpointGetterFactory.h"
#include "Api/Kovra/KovraEndpointResolver.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"
#include "Common/Crypto/TlsCertificateAndRsaKeyGenerator.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Http/DecoderFactory.h"
#include "Common/Http/EncoderFactory.h"
#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Http/HttpSessionBuilder.h"
#include "Common/Http/HttpSessionBuilderFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/IServer.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Network/ServerFactoryFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/Threading/ConcurrentDispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/FutureStatus.h"
#include "Peer/CommonObjectFactory.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"

#include "HttpsStub.h"
#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <boost/log/core/core.hpp>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

using namespace tavrin;
using sdk::api::kovra::KovraEndpointGetterFactory;
using sdk::api::kovra::KovraEndpointResolutionStatus;
using sdk::api::kovra::KovraEndpointResolver;

// Fills the resolver's notifier parameter without sending anything: a notification is built with a
// null second argument, and both decorators ignore what they are given and return another silent
// notifier, so a decorated one behaves like the first.
class SilentTelemetry : public protocol::telemetry::ITelemetryEventNotifier {
public:
    protocol::telemetry::Notification Notify(protocol::telemetry::TelemetryEventType type) const override {
        return protocol::telemetry::Notification(type, nullptr);
    }
    // A const method with no shared pointer to its own object has to make a new one; with no state
    // in the class, the two are interchangeable.
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithResource(const std::string&) const override {
        return std::make_shared<SilentTelemetry>();
    }
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithKind(protocol::telemetry::TelemetryMetricKind) const override {
        return std::make_shared<SilentTelemetry>();
    }
};

// A test authority trusted through SSL_CERT_FILE, a server certificate for localhost, and the stub.
struct Stub {
    // The steps depend on each other: the folder holds the certificates, the server is given their
    // paths, and the routes need the server's own URL.
    Stub() {
        // Boost.Log's core is one per process, so this also silences rows that never call Get but
        // run after one that does.
        boost::log::core::get()->set_logging_enabled(false);
        char folderTemplate[] = "/tmp/tavrin-discovery-bench-XXXXXX";
        // mkdtemp writes the chosen name over the six X characters, so the template has to be a
        // writable array; the string copies the name before the array goes out of scope.
        folder = mkdtemp(folderTemplate);
        // The spaces at both ends matter, since the text is spliced between other arguments.
        // -nodes leaves the key unencrypted, so openssl doesn't stop to ask for a passphrase.
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        // Four steps joined by &&: the extension file, the self-signed authority, the server's key
        // and signing request, then the server certificate signed by that authority. The host name
        // goes in through -extfile because openssl x509 -req doesn't by default copy extensions
        // from the request. The doubled backslash leaves \n for printf to turn into a newline.
        const std::string commands =
            "cd " + folder + " && printf 'subjectAltName=DNS:localhost\\n' > server.ext && openssl req -x509" + ec +
            "-keyout ca.key -out ca.pem -days 2 -subj /CN=BenchCA 2>/dev/null && openssl req" + ec +
            "-keyout server.key -out server.csr -subj /CN=localhost 2>/dev/null && openssl x509 -req -in server.csr "
            "-CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile server.ext 2>/dev/null";
        // With && the shell's status is zero only if every step succeeded. A throw here leaves the
        // static in Get unconstructed, so a later call would run the constructor again.
        if (std::system(commands.c_str()) != 0) {
            throw std::runtime_error("openssl could not make the certificates");
        }
        // The contexts' HTTPS client trusts the default verify paths, which this file replaces.
        setenv("SSL_CERT_FILE", (folder + "/ca.pem").c_str(), 1);
        server = std::make_unique<sdk::api::kovra::test::HttpsStub>(folder + "/server.pem", folder + "/server.key");
        // The list's answer is the URL of the second route, and the second route's answer is the
        // WebSocket address, so a resolution takes two requests: the list, then its single
        // candidate.
        server->SetRoute("/kovra/endPoints", {{}, server->Url("/edge"), {}, {}});
        server->SetRoute("/edge", {{}, "wss://edge.example/ws", {}, {}});
    }
    // Runs at process exit, since the object is a static. The server is stopped before the folder
    // with its certificate and key is removed.
    ~Stub() {
        server->Stop();
        std::system(("rm -rf " + folder).c_str());
    }
    // Google Benchmark may call a row's function several times while it settles the iteration
    // count; the static makes the certificates and the server once, at the first call, and rows
    // that don't need them don't pay for them.
    static Stub& Get() {
        static Stub stub;
        return stub;
    }

    std::string folder;
    std::unique_ptr<sdk::api::kovra::test::HttpsStub> server;
};

// Builds the generator and its helpers anew at each call. Rows that only need an identity call it
// before their loop, so its cost stays out of their times.
std::shared_ptr<const crypto::ITlsCertificateAndRsaKey> Generate() {
    const crypto::TlsCertificateAndRsaKeyGenerator generator(
        std::make_shared<const crypto::MessageDigestCalculator>(), std::make_shared<environment::TimeProvider>(),
        std::make_shared<const random::AlphaNumericRandomStringGenerator>(),
        std::make_shared<const crypto::OpenSslTlsCertificateAndRsaKeyUtilities>(
            std::make_shared<const memory::BufferFactory>()),
        std::make_shared<logging::Logger>("Bench", boost::none, false));
    return generator.GenerateTlsCertificateAndRsaKey();
}

using RequestBuilderFactory = generic::TrivialFactory<
    http::HttpRequestBuilder, http::HttpRequestBuilder,
    meta::TypeList<std::shared_ptr<network::ITimerFactory>, std::shared_ptr<const http::HttpSessionBuilderFactory>,
                   std::shared_ptr<const http::ISslContext>, std::shared_ptr<const http::DecoderFactory>,
                   std::shared_ptr<const http::EncoderFactory>>,
    meta::TypeList<>>;

void BM_ContextCreationToResolvedWebSocketUri(benchmark::State& state) {
    // Comes before any context is made, because the constructor sets SSL_CERT_FILE, which OpenSSL
    // reads when it loads the default verify paths.
    auto& stub = Stub::Get();
    // One identity serves all passes, so no pass includes an RSA key generation.
    const auto identity = Generate();
    const tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // Each pass makes its own object factory, timer server and resolver, so the loop carries
        // none of them over from the pass before.
        auto common = std::make_shared<peer::CommonObjectFactory>();
        common->Initialize(std::nullopt, identity);
        const auto timer =
            common->serverFactoryFactory_->CreateServerFactory(1, common->logger_, false)->CreateServer(boost::none);
        timer->Start();
        // Can't be part of the factory's own Initialize, because the timer is itself created from
        // the initialised factory.
        common->observableUtilities_->Initialize(timer);
        // The five arguments of the request builder factory follow the order of the alias's first
        // type list; the timer server stands in the place of the timer factory.
        const auto getterFactory = std::make_shared<const KovraEndpointGetterFactory>(
            common->timeProvider_, common->disposableFactory_, common->observableFactory_,
            common->httpSessionBuilderFactory_,
            std::make_shared<const RequestBuilderFactory>(timer, common->httpSessionBuilderFactory_,
                                                          common->sslContext_, common->decoderFactory_,
                                                          common->encoderFactory_),
            buildinfo::BuildInfo::GetBuildInfo(), common->logger_);
        auto resolver = std::make_shared<KovraEndpointResolver>(
            common->concurrentDispatcherFactory_, common->futureFactory_, getterFactory, common->disposableFactory_,
            common->timeProvider_, common->observableFactory_, timer, std::make_shared<SilentTelemetry>(),
            common->logger_, system::Uri(stub.server->Url("")));
        const auto future = resolver->ResolveUri();
        // Blocks this thread for at most 20 seconds, so a lost answer ends the row instead of
        // hanging it. The status is tested first: when the future isn't ready, || stops there and
        // Get isn't called.
        if (future->WaitFor(std::chrono::seconds(20)) != threading::FutureStatus::Ready ||
            future->Get().status != KovraEndpointResolutionStatus::Ok) {
            // SkipWithError only marks the row as failed; a range-based loop has to be left with
            // an explicit break.
            state.SkipWithError("the resolution failed");
            break;
        }
        // The resolver was given the timer, so the loop's reference to it goes first. The release
        // and the wait for the timer's end lie inside the loop and count in the row's time.
        resolver.reset();
        timer->Stop();
        timer->WaitOnExit();
    }
}
// Real time is needed because the thread mostly waits while others work, which its CPU time would
// not show.
BENCHMARK(BM_ContextCreationToResolvedWebSocketUri)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The context alone: the common object factory's Initialize and the timer server, without discovery.
void BM_ContextCreation(benchmark::State& state) {
    const auto identity = Generate();
    const tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        auto common = std::make_shared<peer::CommonObjectFactory>();
        common->Initialize(std::nullopt, identity);
        // Made with the same arguments as in the discovery row, so the difference between the two
        // rows is the observable utilities' set-up, the resolver and its requests.
        const auto timer =
            common->serverFactoryFactory_->CreateServerFactory(1, common->logger_, false)->CreateServer(boost::none);
        timer->Start();
        timer->Stop();
        timer->WaitOnExit();
    }
}
BENCHMARK(BM_ContextCreation)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The whole SDK context as its provider builds it once the options are parsed: the common object
// factory, every object factory, the servers, sinks and telemetry, then its release.
void BM_SdkContextCreation(benchmark::State& state) {
    sdk::api::SdkContextProvider provider;
    // One context is made and released before the counting starts, which keeps work done only at
    // the first creation out of the figures.
    provider.GetOrCreateContext(sdk::api::SdkContext::Options::kDefault, nullptr).reset();
    const tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        auto context = provider.GetOrCreateContext(sdk::api::SdkContext::Options::kDefault, nullptr);
        benchmark::DoNotOptimize(context);
        // The reference has to be gone before the next pass, where a get-or-create call could
        // otherwise hand back a living context instead of building one.
        context.reset();
    }
}
BENCHMARK(BM_SdkContextCreation)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The reference: one GET of the candidate over a new session, as each probe makes it.
void BM_DirectGet(benchmark::State& state) {
    auto& stub = Stub::Get();
    auto common = std::make_shared<peer::CommonObjectFactory>();
    common->Initialize(std::nullopt, Generate());
    // The dispatcher, the timer and the object factory are made once, outside the loop, so a pass
    // holds only the session, the request and the wait for its end.
    const auto dispatcher = common->concurrentDispatcherFactory_->CreateMultiThreadedDispatcher(1, false);
    dispatcher->Start();
    const auto timer =
        common->serverFactoryFactory_->CreateServerFactory(1, common->logger_, false)->CreateServer(boost::none);
    timer->Start();
    const tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // The completion callback captures these by reference, so they have to outlive it; the
        // wait at the end of the pass sees to that once done is set.
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
        auto session = common->httpSessionBuilderFactory_->CreateHttpSessionBuilder();
        session->WithUri(stub.server->Url("/edge"));
        http::HttpRequestBuilder builder(timer, common->httpSessionBuilderFactory_, common->sslContext_,
                                         common->decoderFactory_, common->encoderFactory_);
        builder.WithDispatcher(dispatcher->GetDispatcher())
            .WithSession(session->BuildHttpSession())
            .WithUri(stub.server->Url("/edge"))
            .WithKeepAlive(true)
            .WithReadResponseCallback(http::HttpRequestBuilder::SimpleReadResponseCallback(
                [](const std::shared_ptr<http::IRequest>&, std::istream& body) {
                    // Stream buffer iterators read every character, white space included, up to
                    // the end of the body. The extra parentheses keep the line from being parsed
                    // as a function declaration.
                    std::string text((std::istreambuf_iterator<char>(body)), std::istreambuf_iterator<char>());
                    benchmark::DoNotOptimize(text);
                }))
            .WithCompletedCallback([&](const std::shared_ptr<http::IRequest>&) {
                // Notifying with the lock held keeps the waiter from returning, and so from
                // destroying the condition, before notify_all has finished.
                std::lock_guard<std::mutex> lock(mutex);
                done = true;
                condition.notify_all();
            });
        const auto request = builder.BuildRequest();
        request->Run();
        // The request may complete before this lock is taken; the predicate then finds done
        // already true and the wait returns at once. It also absorbs spurious wake-ups.
        std::unique_lock<std::mutex> lock(mutex);
        if (!condition.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
            state.SkipWithError("the GET did not end");
            break;
        }
    }
    // Reached after the break as well, so the dispatcher and the timer are stopped and waited for
    // on either path.
    dispatcher->Stop();
    dispatcher->WaitOnExit();
    timer->Stop();
    timer->WaitOnExit();
}
BENCHMARK(BM_DirectGet)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Times the whole of Generate, helper objects included. The search for RSA primes is random, so
// single passes differ widely and the three-second minimum gives the mean more of them.
void BM_TlsCertificateAndRsaKeyGeneration(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Generate());
    }
}
BENCHMARK(BM_TlsCertificateAndRsaKeyGeneration)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
