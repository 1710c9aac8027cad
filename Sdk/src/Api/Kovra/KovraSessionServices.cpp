#include "Api/Kovra/KovraSessionServices.h"

#include "Api/Kovra/ISdkContext.h"
#include "Api/Kovra/KovraEndpointGetterFactory.h"
#include "Api/Protocol/ProtocolFactory.h"
#include "Api/Protocol/ProtocolRegistry.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Environment/IDeviceInfoProvider.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Http/DecoderFactory.h"
#include "Common/Http/EncoderFactory.h"
#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Http/HttpSessionBuilderFactory.h"
#include "Common/Logging/MemoryLogSink.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/OS/IAppPermissions.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Protocol/Telemetry/TelemetryEventNotifierRegistry.h"
#include "Protocol/Telemetry/TelemetryMetricObserver.h"

#include <mutex>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace {

using RequestBuilderFactory = generic::TrivialFactory<
    http::HttpRequestBuilder, http::HttpRequestBuilder,
    meta::TypeList<std::shared_ptr<network::ITimerFactory>, std::shared_ptr<const http::HttpSessionBuilderFactory>,
                   std::shared_ptr<const http::ISslContext>, std::shared_ptr<const http::DecoderFactory>,
                   std::shared_ptr<const http::EncoderFactory>>,
    meta::TypeList<>>;

// The products made once per context. Only their users hold them: none outlives its context's sessions.
struct ContextProducts {
    std::shared_ptr<api::protocol::ProtocolRegistry> protocolRegistry;
    std::shared_ptr<const api::protocol::IProtocolFactory> protocolFactory;
    std::shared_ptr<const KovraEndpointGetterFactory> endpointGetterFactory;
};

struct KnownProducts {
    std::weak_ptr<ISdkContext> context;
    std::weak_ptr<api::protocol::ProtocolRegistry> protocolRegistry;
    std::weak_ptr<const api::protocol::IProtocolFactory> protocolFactory;
    std::weak_ptr<const KovraEndpointGetterFactory> endpointGetterFactory;
};

std::mutex productsMutex;
KnownProducts known;

ContextProducts MakeProducts(const std::shared_ptr<ISdkContext>& context) {
    const peer::CommonObjectFactory& common = *context->GetCommonObjectFactory();
    ContextProducts made;
    made.protocolRegistry = std::make_shared<api::protocol::ProtocolRegistry>();
    made.protocolFactory = std::make_shared<const api::protocol::ProtocolFactory>(
        context->GetBackoffPolicy(), common.timeProvider_, common.eventHandlerFactory_, common.disposableFactory_,
        common.dispatcherFactory_, common.applicationStatusChangeNotifier_, common.observableFactory_,
        context->GetTimerFactory(), context->GetLogger());
    made.endpointGetterFactory = std::make_shared<const KovraEndpointGetterFactory>(
        common.timeProvider_, common.disposableFactory_, common.observableFactory_, common.httpSessionBuilderFactory_,
        std::make_shared<const RequestBuilderFactory>(context->GetTimerFactory(), common.httpSessionBuilderFactory_,
                                                      common.sslContext_, common.decoderFactory_,
                                                      common.encoderFactory_),
        buildinfo::BuildInfo::GetBuildInfo(), context->GetLogger());
    return made;
}

}  // namespace

KovraSessionServices KovraSessionServices::ForContext(const std::shared_ptr<ISdkContext>& context) {
    ContextProducts current{context->GetProtocolRegistry(), context->GetProtocolFactory(),
                            context->GetKovraEndpointGetterFactory()};
    if (!current.protocolRegistry || !current.protocolFactory || !current.endpointGetterFactory) {
        // A context built without its protocol products: made here once per context.
        std::lock_guard<std::mutex> lock(productsMutex);
        current.protocolRegistry = known.protocolRegistry.lock();
        current.protocolFactory = known.protocolFactory.lock();
        current.endpointGetterFactory = known.endpointGetterFactory.lock();
        if (known.context.lock() != context || !current.protocolRegistry || !current.protocolFactory ||
            !current.endpointGetterFactory) {
            current = MakeProducts(context);
            known = KnownProducts{context, current.protocolRegistry, current.protocolFactory,
                                  current.endpointGetterFactory};
        }
    }
    const peer::CommonObjectFactory& common = *context->GetCommonObjectFactory();
    KovraSessionServices services;
    services.protocolRegistry = current.protocolRegistry;
    services.protocolFactory = current.protocolFactory;
    services.endpointGetterFactory = current.endpointGetterFactory;
    services.kovraInfo = std::make_shared<const api::protocol::KovraInfo>(context->CreateKovraInfo());
    services.telemetryEventNotifierRegistry = context->GetTelemetryEventNotifierRegistry();
    services.telemetryMetricObserver = context->GetTelemetryMetricObserver();
    services.timerFactory = context->GetTimerFactory();
    services.applicationStatusChangeNotifier = common.applicationStatusChangeNotifier_;
    services.appPermissions = common.appPermissions_;
    services.memoryLogSink = context->GetMemoryLogSink();
    return services;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
