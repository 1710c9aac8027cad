#pragma once

#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Express/ExpressStreamMonitorFactory.h"
#include "Api/Express/KovraExpress.h"
#include "Api/Express/MonitoredExpressSubscriberFactory.h"
#include "Api/Kovra/KovraServer.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Sdk/Kovra/KovraInitializeOptions.h"

#include "Common/Logging/Logger.h"
#include "Common/System/Uri.h"

#include <gtest/gtest.h>

#include <boost/optional.hpp>

#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace test {

// A session Express object and what it was made of.
struct SessionExpressOverSession {
    std::shared_ptr<api::SdkContext> context;
    std::shared_ptr<api::authentication::AdminApi> admin;
    std::shared_ptr<api::express::KovraExpress> express;
};

// A session Express object over the session, put together as the Express factory does it on the process's
// context: an admin client of the backend at `baseUri` (asking the application's backend at
// `applicationBackendUri` for tokens, when given), an authentication service that starts with the
// authentication token, the stream monitors and the context's monitored-subscriber factory. A failure to
// make the admin client fails the test.
inline SessionExpressOverSession CreateSessionExpressOverSession(
    const std::shared_ptr<api::kovra::KovraServer>& session, const std::string& baseUri,
    const boost::optional<std::string>& applicationBackendUri, const tavrin::kovra::KovraInitializeOptions& options,
    const std::string& authenticationToken, const std::shared_ptr<logging::Logger>& logger) {
    SessionExpressOverSession made;
    made.context = api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
    const auto& context = made.context;
    EXPECT_TRUE(api::authentication::AdminApi::TryCreate(
        system::Uri(baseUri),
        applicationBackendUri ? boost::optional<system::Uri>(system::Uri(*applicationBackendUri)) : boost::none,
        boost::none, {}, boost::none, boost::none, boost::none, true,
        api::authentication::AdminApi::Services::FromContext(*context),
        std::make_shared<logging::Logger>("AdminApi", boost::none, false), &made.admin));
    const auto service = std::make_shared<api::authentication::AuthenticationService>(
        made.admin, session, options, boost::none, authenticationToken, std::chrono::seconds(15), context,
        std::make_shared<logging::Logger>("Auth", boost::none, false));
    const auto monitors = std::make_shared<const api::express::ExpressStreamMonitorFactory>(
        context->GetStreamMonitorFactory(), context->GetDispatcherFactory(), context->GetTimerFactory(),
        context->GetBackoffPolicy());
    made.express = std::make_shared<api::express::KovraExpress>(
        made.admin, service, session, context, monitors, context->GetMonitoredExpressSubscriberFactory(), logger);
    return made;
}

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
