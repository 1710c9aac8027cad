#pragma once

#include "Api/Kovra/KovraEndpointGetterFactory.h"
#include "Api/Kovra/KovraEndpointResolver.h"
#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Http/DecoderFactory.h"
#include "Common/Http/EncoderFactory.h"
#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Http/HttpSessionBuilderFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/OS/PlatformServices.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"

#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "SdkTest/BackendPeer.h"
#include "SdkTest/HttpsStub.h"
#include "SdkTest/RecordingTelemetry.h"

#include <openssl/ssl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {

using tavrin::protocol::telemetry::TelemetryEventType;
using tavrin::protocol::telemetry::TelemetryMetricKind;
using tavrin::protocol::telemetry::TelemetryValue;

using ::tavrin::sdk::test::RecordingTelemetry;

// The test authority and a server certificate for localhost, made once per process, and an HTTPS client
// context trusting that authority while discovery tests use it. A process holds one such context at a time,
// so it goes with its last user: later tests of the process may make their own.
struct TestAuthority {
    static const TestAuthority& Get() {
        static const TestAuthority authority;
        return authority;
    }
    // The library started as the SDK context starts it, without its clean-up at exit: the dispatchers'
    // detached threads may still be leaving the library's locks while the process exits.
    bool libraryStarted = OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    tavrin::test::ScratchDirectory directory{"sdk-discovery"};
    std::string folder = sdk::test::TestCertificates::Generate(directory.GetPath());

    std::shared_ptr<const http::ISslContext> SslContext() const {
        std::lock_guard<std::mutex> lock(sslContextMutex);
        auto context = sslContext.lock();
        if (!context && !folder.empty()) {
            context = os::PlatformServices::CreateSslContext(folder + "/ca.pem");
            sslContext = context;
        }
        return context;
    }

private:
    mutable std::mutex sslContextMutex;
    mutable std::weak_ptr<const http::ISslContext> sslContext;
};

// The collaborators of discovery as the SDK context makes them, over timers the test fires.
struct DiscoveryTestServices {
    using RequestBuilderFactory = generic::TrivialFactory<
        http::HttpRequestBuilder, http::HttpRequestBuilder,
        meta::TypeList<std::shared_ptr<network::ITimerFactory>, std::shared_ptr<const http::HttpSessionBuilderFactory>,
                       std::shared_ptr<const http::ISslContext>, std::shared_ptr<const http::DecoderFactory>,
                       std::shared_ptr<const http::EncoderFactory>>,
        meta::TypeList<>>;

    explicit DiscoveryTestServices(
        std::shared_ptr<const environment::ITimeProvider> clock = std::make_shared<environment::TimeProvider>())
        : timeProvider(std::move(clock)) {
        utilities->Initialize(timers);
        getterFactory = std::make_shared<const KovraEndpointGetterFactory>(
            timeProvider, threading.disposableFactory, observableFactory, sessionBuilderFactory,
            std::make_shared<const RequestBuilderFactory>(
                timers, sessionBuilderFactory, TestAuthority::Get().SslContext(),
                std::make_shared<const http::DecoderFactory>(), std::make_shared<const http::EncoderFactory>()),
            buildInfo, logger);
    }

    std::shared_ptr<KovraEndpointResolver> MakeResolver(const std::string& baseUri) const {
        return std::make_shared<KovraEndpointResolver>(
            threading.concurrentDispatcherFactory, threading.futureFactory, getterFactory, threading.disposableFactory,
            timeProvider, observableFactory, timers, telemetry, logger, system::Uri(baseUri));
    }

    tavrin::test::ThreadingTestServices threading;
    std::shared_ptr<const environment::ITimeProvider> timeProvider;
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<observable::ObservableUtilities> utilities =
        std::make_shared<observable::ObservableUtilities>(threading.disposableFactory);
    std::shared_ptr<const observable::ObservableFactory> observableFactory =
        std::make_shared<const observable::ObservableFactory>(utilities, threading.disposableFactory);
    std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory =
        std::make_shared<const http::HttpSessionBuilderFactory>(TestAuthority::Get().SslContext(),
                                                                threading.futureFactory);
    std::shared_ptr<const buildinfo::BuildInfo> buildInfo = buildinfo::BuildInfo::GetBuildInfo();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("Discovery", boost::none, false);
    std::shared_ptr<RecordingTelemetry> telemetry = std::make_shared<RecordingTelemetry>();
    std::shared_ptr<const KovraEndpointGetterFactory> getterFactory;
};

}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
