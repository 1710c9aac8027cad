#include "Sdk/Express/KovraExpressFactory.h"

#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Express/ExpressStreamMonitorFactory.h"
#include "Api/Express/KovraExpress.h"
#include "Api/Express/KovraExpressHelper.h"
#include "Api/Express/KovraExpressOptions.h"
#include "Api/Express/PublishOptionsBuilder.h"
#include "Api/Express/SubscribeOptionsBuilder.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Cli/SdkOptions.h"
#include "Cli/SdkSpecificCommandLineOptions.h"
#include "Sdk/Kovra/KovraFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

namespace tavrin {
namespace express {

std::shared_ptr<KovraExpress> KovraExpressFactory::CreateKovraExpressWithOptionalKovraInstance(
    const std::shared_ptr<const KovraExpressOptions>& publicOptions, const std::shared_ptr<kovra::Kovra>& givenKovra) {
    using sdk::api::SdkContext;
    const auto options = std::dynamic_pointer_cast<const sdk::api::express::KovraExpressOptions>(publicOptions);
    TAVRIN_CHECK(options != nullptr, "KovraExpress options are of wrong type");

    const auto provider = sdk::api::SdkContextProvider::instance_;
    provider->AddProgramOptions(options->ConvertToProgramOptions());
    std::shared_ptr<const sdk::cli::SdkOptions> sdkOptions;
    const std::shared_ptr<SdkContext> context =
        provider->GetOrCreateContext(SdkContext::Options(SdkContext::Options::kDefault), &sdkOptions);
    const auto& settings = *sdkOptions->sdkSpecificOptions;

    boost::optional<std::string> token = settings.overridingAuthenticationToken;
    if (!token) {
        token = settings.authenticationAndViewingToken;
    }
    if (!token) {
        token = settings.authenticationToken;
    }

    const auto logger = std::make_shared<logging::Logger>("Express", boost::none, false);
    const system::Uri uri = sdk::api::express::KovraExpressHelper::DetermineKovraUri(
        settings.kovraUri, options->KovraUri, token, *context->GetDigestTokenDecoder(), logger);

    std::shared_ptr<kovra::Kovra> session = givenKovra;
    if (!session) {
        session = kovra::KovraFactory::CreateKovra(uri.GetText());
    } else if (uri.GetText() != settings.kovraUri.GetText()) {
        TAVRIN_LOG(logger, Warn) << "An existing Kovra instance is provided with a custom KovraUri [" << uri
                                 << "] that does not match the default [" << settings.kovraUri << "]";
    }
    TAVRIN_LOG(logger, Info) << "Creating KovraExpress with options [" << *options << "]"
                             << (givenKovra ? " and provided Kovra instance" : "");

    const auto adminApi = context->TrySetupAdminApi(uri, settings.backendUri, settings.adminApiRequestTimeout,
                                                    options->AuthenticationData, options->AuthenticationHeaders,
                                                    options->AuthenticationRouteOverride, options->StreamRouteOverride,
                                                    token.has_value());
    if (!adminApi) {
        sdk::api::express::KovraExpressHelper::Fail(*options, "Unable to create AdminApi");
        return nullptr;
    }

    boost::optional<sdk::api::authentication::AuthenticationService::UnrecoverableErrorCallback> onUnrecoverableError;
    if (options->OnUnrecoverableError) {
        const auto callback = *options->OnUnrecoverableError;
        onUnrecoverableError = [callback](common::RequestStatus status, const std::string& message) {
            callback(status, message);
        };
    }
    const auto authenticationService = std::make_shared<sdk::api::authentication::AuthenticationService>(
        *adminApi, session, options->KovraInitializationOptions, onUnrecoverableError, token,
        boost::optional<std::chrono::seconds>(settings.kovraConnectionTimeout), context,
        std::make_shared<logging::Logger>("Auth", boost::none, false));
    const auto monitorFactory = std::make_shared<const sdk::api::express::ExpressStreamMonitorFactory>(
        context->GetStreamMonitorFactory(), context->GetDispatcherFactory(), context->GetTimerFactory(),
        context->GetBackoffPolicy());
    return std::make_shared<sdk::api::express::KovraExpress>(*adminApi, authenticationService, session, context,
                                                             monitorFactory,
                                                             context->GetMonitoredExpressSubscriberFactory(), logger);
}

std::shared_ptr<PublishOptionsBuilder> KovraExpressFactory::CreatePublishOptionsBuilder() {
    return std::make_shared<sdk::api::express::PublishOptionsBuilder>(
        std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
}

std::shared_ptr<SubscribeOptionsBuilder> KovraExpressFactory::CreateSubscribeOptionsBuilder() {
    return std::make_shared<sdk::api::express::SubscribeOptionsBuilder>(
        std::make_shared<const media::video::NativeRenderLayerReferenceFactory>(), boost::none);
}

std::shared_ptr<SubscribeOptionsBuilder> KovraExpressFactory::CreateSubscribeOptionsBuilder(
    const std::shared_ptr<const SubscribeOptions>& initialOptions) {
    return std::make_shared<sdk::api::express::SubscribeOptionsBuilder>(
        std::make_shared<const media::video::NativeRenderLayerReferenceFactory>(), initialOptions);
}

}  // namespace express
}  // namespace tavrin
