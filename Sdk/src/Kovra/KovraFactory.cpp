/*
 * Turns a URI text into a Kovra session and returns it wrapped in a logging decorator. The URI is
 * checked before anything is built; then the disposable, observable and property factories are
 * made in the order in which each constructor needs the earlier ones.
 */
#include "Sdk/Kovra/KovraFactory.h"

#include "Api/Kovra/KovraServer.h"
#include "Api/Kovra/LoggingKovra.h"
#include "Api/SdkContextProvider.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/Uri.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"

namespace tavrin {
namespace kovra {
namespace {

// Shared by every decorator the factory hands out.
const std::shared_ptr<logging::Logger>& KovraApiLogger() {
    // Built on the first call; C++ makes this initialisation thread-safe, so concurrent first
    // calls still get one logger.
    static const auto logger = std::make_shared<logging::Logger>("KovraApi", boost::none, false);
    return logger;
}

}  // namespace

std::shared_ptr<Kovra> KovraFactory::CreateKovra(const std::string& kovraUri) {
    // An empty argument selects the default URI, which then passes through the same check.
    const std::string text = kovraUri.empty() ? std::string(kDefaultKovraUri) : kovraUri;
    system::Uri uri;
    std::string reason;
    // The message quotes the caller's argument, not the default used in its place, so a failing
    // default would show as [].
    TAVRIN_CHECK(system::Uri::TryReadUri(text, &uri, &reason), "Invalid kovraUri [" << kovraUri << "]: " << reason);
    const auto disposableFactory = std::make_shared<const disposable::DisposableFactory>();
    const auto utilities = std::make_shared<observable::ObservableUtilities>(disposableFactory);
    const auto observableFactory = std::make_shared<observable::ObservableFactory>(utilities, disposableFactory);
    const auto propertyFactory = std::make_shared<const sdk::api::common::ObservablePropertyFactory>(observableFactory);
    const auto session = std::make_shared<sdk::api::kovra::KovraServer>(uri, sdk::api::SdkContextProvider::instance_,
                                                                        observableFactory, propertyFactory);
    return std::make_shared<sdk::api::kovra::LoggingKovra>(session, KovraApiLogger());
}

}  // namespace kovra
}  // namespace tavrin
