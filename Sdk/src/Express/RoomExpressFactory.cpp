#include "Sdk/Express/RoomExpressFactory.h"

#include "Api/Express/JoinRoomOptionsBuilder.h"
#include "Api/Express/KovraExpressOptions.h"
#include "Api/Express/PublishToRoomOptionsBuilder.h"
#include "Api/Express/RoomExpress.h"
#include "Api/Express/RoomExpressOptions.h"
#include "Api/Express/RoomExpressOptionsBuilder.h"
#include "Api/Express/SubscribeToMemberStreamOptionsBuilder.h"
#include "Api/Express/WildcardTokenGeneratorFactory.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Sdk/Express/KovraExpressFactory.h"

#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"

namespace tavrin {
namespace express {

namespace {

std::shared_ptr<RoomExpress> CreateRoomExpressOver(const std::shared_ptr<KovraExpress>& kovraExpress) {
    using sdk::api::SdkContext;
    const std::shared_ptr<SdkContext> context = sdk::api::SdkContextProvider::instance_->GetOrCreateContext(
        SdkContext::Options(SdkContext::Options::kDefault), nullptr);
    const auto logger = std::make_shared<logging::Logger>("Express", boost::none, false);
    const boost::optional<std::shared_ptr<const sdk::api::authentication::AdminApi>> adminApi = context->GetAdminApi();
    TAVRIN_CHECK(adminApi && *adminApi, "AdminApi must be setup before calling CreateRoomExpress");
    const auto wildcardTokenGeneratorFactory = std::make_shared<const sdk::api::express::WildcardTokenGeneratorFactory>(
        context->GetTimerFactory(), *adminApi, context->GetObservableFactory(), logger);
    return std::make_shared<sdk::api::express::RoomExpress>(kovraExpress, context, wildcardTokenGeneratorFactory,
                                                            logger);
}

}  // namespace

std::shared_ptr<RoomExpress> RoomExpressFactory::CreateRoomExpress(
    const std::shared_ptr<const RoomExpressOptions>& publicOptions) {
    const auto options = std::dynamic_pointer_cast<const sdk::api::express::RoomExpressOptions>(publicOptions);
    TAVRIN_CHECK(options != nullptr, "RoomExpress options are of wrong type");
    const std::shared_ptr<KovraExpress> kovraExpress =
        KovraExpressFactory::CreateKovraExpressWithOptionalKovraInstance(options->GetKovraExpressOptions(), nullptr);
    return CreateRoomExpressOver(kovraExpress);
}

std::shared_ptr<RoomExpress> RoomExpressFactory::CreateRoomExpress(
    const std::shared_ptr<const RoomExpressOptions>& /*options*/, const std::shared_ptr<KovraExpress>& kovraExpress) {
    return CreateRoomExpressOver(kovraExpress);
}

std::shared_ptr<RoomExpressOptionsBuilder> RoomExpressFactory::CreateRoomExpressOptionsBuilder() {
    return std::make_shared<sdk::api::express::RoomExpressOptionsBuilder>();
}

std::shared_ptr<JoinRoomOptionsBuilder> RoomExpressFactory::CreateJoinRoomOptionsBuilder() {
    return std::make_shared<sdk::api::express::JoinRoomOptionsBuilder>();
}

std::shared_ptr<PublishToRoomOptionsBuilder> RoomExpressFactory::CreatePublishToRoomOptionsBuilder() {
    return std::make_shared<sdk::api::express::PublishToRoomOptionsBuilder>();
}

std::shared_ptr<SubscribeToMemberStreamOptionsBuilder>
RoomExpressFactory::CreateSubscribeToMemberStreamOptionsBuilder() {
    return std::make_shared<sdk::api::express::SubscribeToMemberStreamOptionsBuilder>(
        std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
}

}  // namespace express
}  // namespace tavrin
