#include "Sdk/Facade/TavrinChannelExpressFactory.h"

#include "Sdk/Facade/TavrinChannelExpressWrapper.h"
#include "Sdk/Facade/TavrinRoomExpressWrapper.h"

#include "Api/Express/ChannelExpress.h"
#include "Api/Express/JoinChannelOptionsBuilder.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Common/Logging/Logger.h"
#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinJoinChannelOptionsBuilderWrapper.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

namespace tavrin {
namespace facade {

std::shared_ptr<TavrinChannelExpressWrapper> TavrinChannelExpressFactory::createChannelExpress(
    const std::shared_ptr<TavrinRoomExpressWrapper>& roomExpress) {
    if (!roomExpress) {
        FacadeDelivery::RefuseNull("TavrinChannelExpressFactory::createChannelExpress:", "roomExpress");
    }
    const auto context = sdk::api::SdkContextProvider::instance_->GetOrCreateContext(
        sdk::api::SdkContext::Options(sdk::api::SdkContext::Options::kDefault), nullptr);
    const std::shared_ptr<express::ChannelExpress> channelExpress = std::make_shared<sdk::api::express::ChannelExpress>(
        *roomExpress->roomExpress(), context, std::make_shared<logging::Logger>("Express", boost::none, false));
    return std::make_shared<TavrinChannelExpressWrapper>(channelExpress);
}

std::shared_ptr<TavrinJoinChannelOptionsBuilder> TavrinChannelExpressFactory::createJoinChannelOptionsBuilder() {
    return std::make_shared<TavrinJoinChannelOptionsBuilderWrapper>(
        std::make_shared<sdk::api::express::JoinChannelOptionsBuilder>(
            std::make_shared<const media::video::NativeRenderLayerReferenceFactory>()));
}

}  // namespace facade
}  // namespace tavrin
