#include "Sdk/Express/KovraExpressFactory.h"

#include "Api/Express/PublishOptionsBuilder.h"
#include "Api/Express/SubscribeOptionsBuilder.h"

#include "Media/Video/NativeRenderLayerReferenceFactory.h"

namespace tavrin {
namespace express {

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
