/*
 * Creates the facade's entry objects on top of the core's. The createKovraExpress overloads check
 * their arguments, unwrap them to core types, call the same core factory function and wrap its
 * answer. The remaining methods pair a fresh core builder with its facade wrapper. A typical
 * caller gets an options builder here, builds the options and passes them back to
 * createKovraExpress.
 */
#include "Sdk/Facade/TavrinKovraExpressFactory.h"

#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Facade/TavrinKovraExpressWrapper.h"
#include "Sdk/Facade/TavrinKovraWrapper.h"

#include "Api/Express/KovraExpressOptionsBuilder.h"
#include "Api/Express/MonitorOptionsBuilder.h"
#include "Api/Express/PublishRemoteOptionsBuilder.h"
#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinKovraExpressOptionsBuilderWrapper.h"
#include "Facade/TavrinKovraExpressOptionsWrapper.h"
#include "Facade/TavrinMonitorOptionsBuilderWrapper.h"
#include "Facade/TavrinPublishOptionsBuilderWrapper.h"
#include "Facade/TavrinPublishRemoteOptionsBuilderWrapper.h"
#include "Facade/TavrinSubscribeOptionsBuilderWrapper.h"

namespace tavrin {
namespace facade {

namespace {

// Both overloads report refusals under this one name, so the argument name is what tells a missing
// kovra from missing options.
constexpr const char* kKovraExpressFactoryCreate = "TavrinKovraExpressFactory::createKovraExpress:";

}  // namespace

// The core answers null when it reported the failure to the options' unrecoverable-error callback: the
// caller gets null then, not a second report.
std::shared_ptr<TavrinKovraExpressWrapper> TavrinKovraExpressFactory::createKovraExpress(
    const std::shared_ptr<TavrinKovraExpressOptions>& options) {
    // Own yields the concrete wrapper, which is needed to reach kovraExpressOptions(). A null
    // result is refused as null options, and RefuseNull must not return because the pointer is
    // dereferenced below.
    const auto* ownOptions = FacadeDelivery::Own<TavrinKovraExpressOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::RefuseNull(kKovraExpressFactoryCreate, "options");
    }
    // The null second argument means that no existing Kovra instance is supplied.
    return FacadeDelivery::WrapOrNull<TavrinKovraExpressWrapper>(
        express::KovraExpressFactory::CreateKovraExpressWithOptionalKovraInstance(ownOptions->kovraExpressOptions(),
                                                                                  nullptr));
}

// Uses the caller's Kovra instance. As in the other overload, the result may be null when the core
// gives no object.
std::shared_ptr<TavrinKovraExpressWrapper> TavrinKovraExpressFactory::createKovraExpress(
    const std::shared_ptr<TavrinKovraExpressOptions>& options, const std::shared_ptr<TavrinKovraWrapper>& kovra) {
    const auto* ownOptions = FacadeDelivery::Own<TavrinKovraExpressOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::RefuseNull(kKovraExpressFactoryCreate, "options");
    }
    // Options are tested first, so a call with both arguments null is reported as missing options.
    // Both tests come before the core is called.
    if (!kovra) {
        FacadeDelivery::RefuseNull(kKovraExpressFactoryCreate, "kovra");
    }
    return FacadeDelivery::WrapOrNull<TavrinKovraExpressWrapper>(
        express::KovraExpressFactory::CreateKovraExpressWithOptionalKovraInstance(ownOptions->kovraExpressOptions(),
                                                                                  *kovra->kovra()));
}

// The wrapper must be owned by a shared_ptr because its setters return shared_from_this().
std::shared_ptr<TavrinKovraExpressOptionsBuilder> TavrinKovraExpressFactory::createKovraExpressOptionsBuilder() {
    return std::make_shared<TavrinKovraExpressOptionsBuilderWrapper>(
        std::make_shared<sdk::api::express::KovraExpressOptionsBuilder>());
}

std::shared_ptr<TavrinMonitorOptionsBuilder> TavrinKovraExpressFactory::createMonitorOptionsBuilder() {
    return std::make_shared<TavrinMonitorOptionsBuilderWrapper>(
        std::make_shared<sdk::api::express::MonitorOptionsBuilder>());
}

// The core builder comes from the core factory here, as for subscribe options, while the other
// builder methods construct the concrete class themselves.
std::shared_ptr<TavrinPublishOptionsBuilder> TavrinKovraExpressFactory::createPublishOptionsBuilder() {
    return std::make_shared<TavrinPublishOptionsBuilderWrapper>(
        express::KovraExpressFactory::CreatePublishOptionsBuilder());
}

std::shared_ptr<TavrinPublishRemoteOptionsBuilder> TavrinKovraExpressFactory::createPublishRemoteOptionsBuilder() {
    return std::make_shared<TavrinPublishRemoteOptionsBuilderWrapper>(
        std::make_shared<sdk::api::express::PublishRemoteOptionsBuilder>());
}

std::shared_ptr<TavrinSubscribeOptionsBuilder> TavrinKovraExpressFactory::createSubscribeOptionsBuilder() {
    return std::make_shared<TavrinSubscribeOptionsBuilderWrapper>(
        express::KovraExpressFactory::CreateSubscribeOptionsBuilder());
}

}  // namespace facade
}  // namespace tavrin
