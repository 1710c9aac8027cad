/*
 * Creates channel express objects and the option builders for them, wrapping what the core's
 * ChannelExpressFactory returns in a new public wrapper on each call. The two createChannelExpress
 * overloads first look behind the public options for the interface's own wrapper, because the core
 * options come from there; they differ in whether an existing room express is passed on. The
 * builder functions take no input and so have nothing to check.
 */
#include "Sdk/Facade/TavrinChannelExpressFactory.h"

#include "Sdk/Express/ChannelExpressFactory.h"
#include "Sdk/Facade/TavrinChannelExpressWrapper.h"
#include "Sdk/Facade/TavrinRoomExpressWrapper.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinChannelExpressOptionsBuilderWrapper.h"
#include "Facade/TavrinChannelExpressOptionsWrapper.h"
#include "Facade/TavrinJoinChannelOptionsBuilderWrapper.h"
#include "Facade/TavrinPublishToChannelOptionsBuilderWrapper.h"

namespace tavrin {
namespace facade {

namespace {

// Both overloads pass this name, so a refusal looks alike for either of them; the argument name
// tells which input was refused.
constexpr const char* kChannelExpressFactoryCreate = "TavrinChannelExpressFactory::createChannelExpress:";

}  // namespace

std::shared_ptr<TavrinChannelExpressWrapper> TavrinChannelExpressFactory::createChannelExpress(
    const std::shared_ptr<TavrinChannelExpressOptions>& options) {
    const auto* ownOptions = FacadeDelivery::Own<TavrinChannelExpressOptionsWrapper>(options);
    // An options object of another class is refused like an absent one, also under the name
    // "options". The code below relies on RefuseNull not returning, since ownOptions is
    // dereferenced next.
    if (!ownOptions) {
        FacadeDelivery::RefuseNull(kChannelExpressFactoryCreate, "options");
    }
    return std::make_shared<TavrinChannelExpressWrapper>(
        express::ChannelExpressFactory::CreateChannelExpress(ownOptions->channelExpressOptions()));
}

std::shared_ptr<TavrinChannelExpressWrapper> TavrinChannelExpressFactory::createChannelExpress(
    const std::shared_ptr<TavrinChannelExpressOptions>& options,
    const std::shared_ptr<TavrinRoomExpressWrapper>& roomExpress) {
    const auto* ownOptions = FacadeDelivery::Own<TavrinChannelExpressOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::RefuseNull(kChannelExpressFactoryCreate, "options");
    }
    // The options are checked first, so when both arguments are missing only "options" is named.
    if (!roomExpress) {
        FacadeDelivery::RefuseNull(kChannelExpressFactoryCreate, "roomExpress");
    }
    // The core is given the room express object itself and not the wrapper, so the wrapper must
    // hold one when it is dereferenced here.
    return std::make_shared<TavrinChannelExpressWrapper>(express::ChannelExpressFactory::CreateChannelExpress(
        ownOptions->channelExpressOptions(), *roomExpress->roomExpress()));
}

std::shared_ptr<TavrinChannelExpressOptionsBuilder> TavrinChannelExpressFactory::createChannelExpressOptionsBuilder() {
    return std::make_shared<TavrinChannelExpressOptionsBuilderWrapper>(
        express::ChannelExpressFactory::CreateChannelExpressOptionsBuilder());
}

std::shared_ptr<TavrinJoinChannelOptionsBuilder> TavrinChannelExpressFactory::createJoinChannelOptionsBuilder() {
    return std::make_shared<TavrinJoinChannelOptionsBuilderWrapper>(
        express::ChannelExpressFactory::CreateJoinChannelOptionsBuilder());
}

std::shared_ptr<TavrinPublishToChannelOptionsBuilder>
TavrinChannelExpressFactory::createPublishToChannelOptionsBuilder() {
    return std::make_shared<TavrinPublishToChannelOptionsBuilderWrapper>(
        express::ChannelExpressFactory::CreatePublishToChannelOptionsBuilder());
}

}  // namespace facade
}  // namespace tavrin
