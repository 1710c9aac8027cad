#pragma once

// What the session's sources share of it: the state of one initialisation and of one start.

#include "Api/Kovra/DataQualityNotifierBuilderFactory.h"
#include "Api/Kovra/IRendererFactory.h"
#include "Api/Kovra/ISdkContext.h"
#include "Api/Kovra/KovraEndpointResolver.h"
#include "Api/Kovra/KovraServer.h"
#include "Api/Kovra/PayloadPipelineObserverManagerBuilderFactory.h"
#include "Api/Kovra/UserMedia.h"
#include "Api/Protocol/IProtocol.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ITimer.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/FutureContinuation.h"
#include "Peer/CommonObjectFactory.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"
#include "Webrtc/StreamingSourceMapping.h"

#include <boost/optional.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// The registrations and tables of one start.
struct KovraServer::StartState {
    disposable::DisposableList disposables;
    const std::shared_ptr<SubscriberTable> subscribers = std::make_shared<SubscriberTable>(kTableBuckets);
    const std::shared_ptr<PublisherTable> publishers = std::make_shared<PublisherTable>(kTableBuckets);
};

// Everything one Initialize built. Only the session's own threads and its shutdown touch it.
struct KovraServer::Initialization {
    // Shared by every initialisation of one session: the number of the latest.
    std::shared_ptr<std::atomic<uint64_t>> latest;
    uint64_t generation = 0;
    std::shared_ptr<ISdkContext> sdkContext;
    bool contextStarted = false;
    KovraSessionServices services;
    // Registered under the session id the backend reports, for as long as the initialisation lives.
    std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier;
    std::shared_ptr<api::protocol::IProtocol> protocol;
    std::shared_ptr<network::ITimerFactory> timerFactory;
    std::shared_ptr<environment::ITimer> idleTimer;
    std::shared_ptr<ApiDispatcher> apiDispatcher;
    std::shared_ptr<ApiDispatcher> callbackDispatcher;
    std::shared_ptr<const DataQualityNotifierBuilderFactory> dataQualityNotifierBuilderFactory;
    std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory> payloadPipelineObserverManagerBuilderFactory;
    std::shared_ptr<const IRendererFactory> rendererFactory;
    std::shared_ptr<const IRendererFactory> nullRendererFactory;
    // Local capture; its preview renderers start muted.
    std::shared_ptr<UserMedia> userMedia;
    std::unique_ptr<disposable::IDisposable> appWillTerminateRegistration;
    std::unique_ptr<disposable::IDisposable> appDidEnterBackgroundRegistration;
    std::unique_ptr<disposable::IDisposable> appWillEnterForegroundRegistration;
    std::shared_ptr<KovraEndpointResolver> endpointResolver;
    std::shared_ptr<KovraEndpointResolver::ResolutionFuture> endpointResolution;
    boost::optional<uint32_t> connectionTimeout;
    tavrin::kovra::StreamingSourceMapping streamingSourceMapping;

    std::mutex startMutex;
    std::shared_ptr<StartState> start;

    std::mutex onlineSessionIdMutex;
    boost::optional<std::string> onlineSessionId;

    // Work waiting for endpoint discovery, kept until the initialisation is released.
    std::mutex continuationsMutex;
    std::vector<std::shared_ptr<threading::IFutureContinuation>> continuations;

    std::shared_ptr<StartState> LoadStart() {
        std::lock_guard<std::mutex> lock(startMutex);
        return start;
    }

    const peer::CommonObjectFactory& Common() const { return *sdkContext->GetCommonObjectFactory(); }

    // The protocol client outlives an initialisation: only the latest one may disconnect it.
    bool IsLatest() const { return latest && latest->load() == generation; }
};

struct KovraServer::Credentials {
    std::string authenticationToken;
    std::string applicationId;
    std::string secret;
    bool application = false;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
