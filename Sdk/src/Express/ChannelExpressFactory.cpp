#include "Sdk/Express/ChannelExpressFactory.h"

#include "Api/Express/ChannelExpress.h"
#include "Api/Express/ChannelExpressOptions.h"
#include "Api/Express/ChannelExpressOptionsBuilder.h"
#include "Api/Express/JoinChannelOptionsBuilder.h"
#include "Api/Express/PublishToChannelOptionsBuilder.h"
#include "Api/Express/RoomExpressOptions.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Sdk/Express/RoomExpressFactory.h"

#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

namespace tavrin {
namespace express {

namespace {

std::shared_ptr<ChannelExpress> CreateChannelExpressOver(const std::shared_ptr<RoomExpress>& roomExpress) {
    using sdk::api::SdkContext;
    const std::shared_ptr<SdkContext> context = sdk::api::SdkContextProvider::instance_->GetOrCreateContext(
        SdkContext::Options(SdkContext::Options::kDefault), nullptr);
    // Its own logger, not the Room Express object's.
    const auto logger = std::make_shared<logging::Logger>("Express", boost::none, false);
    return std::make_shared<sdk::api::express::ChannelExpress>(roomExpress, context, logger);
}

}  // namespace

std::shared_ptr<ChannelExpress> ChannelExpressFactory::CreateChannelExpress(
    const std::shared_ptr<const ChannelExpressOptions>& publicOptions) {
    const auto options = std::dynamic_pointer_cast<const sdk::api::express::ChannelExpressOptions>(publicOptions);
    TAVRIN_CHECK(options != nullptr, "ChannelExpress options are of wrong type");
    const std::shared_ptr<RoomExpress> roomExpress =
        RoomExpressFactory::CreateRoomExpress(options->GetRoomExpressOptions());
    return CreateChannelExpressOver(roomExpress);
}

std::shared_ptr<ChannelExpress> ChannelExpressFactory::CreateChannelExpress(
    const std::shared_ptr<const ChannelExpressOptions>& /*options*/, const std::shared_ptr<RoomExpress>& roomExpress) {
    return CreateChannelExpressOver(roomExpress);
}

std::shared_ptr<ChannelExpressOptionsBuilder> ChannelExpressFactory::CreateChannelExpressOptionsBuilder() {
    return std::make_shared<sdk::api::express::ChannelExpressOptionsBuilder>();
}

std::shared_ptr<JoinChannelOptionsBuilder> ChannelExpressFactory::CreateJoinChannelOptionsBuilder() {
    return std::make_shared<sdk::api::express::JoinChannelOptionsBuilder>(
        std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
}

std::shared_ptr<PublishToChannelOptionsBuilder> ChannelExpressFactory::CreatePublishToChannelOptionsBuilder() {
    return std::make_shared<sdk::api::express::PublishToChannelOptionsBuilder>();
}

}  // namespace express
}  // namespace tavrin
