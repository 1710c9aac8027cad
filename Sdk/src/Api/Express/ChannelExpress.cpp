#include "Api/Express/ChannelExpress.h"

#include "Api/Express/ExpressChannelRoomServiceFactory.h"
#include "Api/Express/IStreamSelector.h"
#include "Api/Express/JoinChannelOptions.h"
#include "Api/Express/JoinRoomOptions.h"
#include "Api/Express/JoinRoomOptionsBuilder.h"
#include "Api/Express/JoinRoomOptionsUtilities.h"
#include "Api/Express/RoomExpress.h"
#include "Api/Express/RoomExpressCallbackEnvelope.h"
#include "Api/Express/StreamSelectorStrategyFactory.h"
#include "Api/Kovra/ISdkContext.h"
#include "Api/Protocol/ProtocolRegistry.h"
#include "Api/Room/ChannelOptions.h"
#include "Sdk/Room/MemberRole.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"

#include <sstream>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

std::shared_ptr<RoomExpress> CastChannelExpressRoomExpress(
    const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress) {
    auto implementation = std::dynamic_pointer_cast<RoomExpress>(roomExpress);
    TAVRIN_CHECK(implementation != nullptr, "RoomExpress is of wrong type");
    return implementation;
}

bool ChannelExpressHasText(const boost::optional<std::string>& value) {
    return value && !value->empty();
}

}  // namespace

constexpr std::chrono::milliseconds ChannelExpress::kCallbackTimeout;

ChannelExpress::ChannelExpress(const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress,
                               const std::shared_ptr<api::kovra::ISdkContext>& sdkContext,
                               const std::shared_ptr<logging::Logger>& logger)
    : roomExpress_(roomExpress),
      roomExpressImplementation_(CastChannelExpressRoomExpress(roomExpress)),
      sdkContext_(sdkContext),
      logger_(logger),
      timerFactory_(sdkContext->GetTimerFactory()),
      streamSelectorStrategyFactory_(sdkContext->GetStreamSelectorStrategyFactory()),
      channelRoomServiceFactory_(sdkContext->GetChannelRoomServiceFactory()),
      dispatcherFactory_(sdkContext->GetDispatcherFactory()),
      callbackDispatcher_(
          dispatcherFactory_->EnsureThreadSafety(dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
              kCallbackDispatcherCapacity, kCallbackDispatcherName, threading::ProducerConsumerOverflowPolicy::Fail,
              false))) {
    TAVRIN_LOG(logger_, Info) << "ChannelExpress [" << static_cast<const void*>(this) << "] is being constructed";
    sdkContext_->StartIfStopped();
}

ChannelExpress::~ChannelExpress() {
    sdkContext_->StopIfNoMoreStartsOutstanding();
    TAVRIN_LOG(logger_, Info) << "ChannelExpress [" << static_cast<const void*>(this) << "] has been destroyed";
}

const std::shared_ptr<tavrin::express::KovraExpress>& ChannelExpress::GetKovraExpress() const {
    return roomExpress_->GetKovraExpress();
}

template <typename... Rest>
std::pair<std::shared_ptr<Job>, std::function<void(const ChannelExpress::RequestStatus&, Rest...)>>
ChannelExpress::CreateEnvelope(const std::function<void(const RequestStatus&, Rest...)>& callback) {
    const std::weak_ptr<ChannelExpress> weakSelf = shared_from_this();
    std::shared_ptr<Job> job = jobQueue_.CreateJob();
    const uint64_t id = job->GetId();
    std::function<void(const RequestStatus&, Rest...)> removingJob = [weakSelf, id, callback](
                                                                         const RequestStatus& status, Rest... rest) {
        if (const auto self = weakSelf.lock()) {
            self->jobQueue_.Remove(id);
        }
        if (callback) {
            callback(status, rest...);
        }
    };
    return {std::move(job), RoomExpressCallbackEnvelope::Wrap(timerFactory_, kCallbackTimeout, callbackDispatcher_,
                                                              logger_, std::move(removingJob))};
}

void ChannelExpress::CreateChannel(const std::shared_ptr<const tavrin::room::ChannelOptions>& options,
                                   const CreateChannelCallback& callback) {
    const std::weak_ptr<ChannelExpress> weakSelf = shared_from_this();
    auto envelope = CreateEnvelope(callback);
    const std::shared_ptr<Job> job = std::move(envelope.first);
    const CreateChannelCallback resultCallback = std::move(envelope.second);
    const auto channelOptions = std::dynamic_pointer_cast<const api::room::ChannelOptions>(options);
    if (!channelOptions) {
        TAVRIN_DEBUG_ASSERT(false, "Channel options are of wrong type");
        resultCallback(RequestStatus::kBadRequest, nullptr);
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "CreateChannel: [" << *channelOptions << "]";
    using RoomPointer = std::shared_ptr<const tavrin::room::Room>;
    job->SetDisposable(
        roomExpressImplementation_->CreateOrGetRoom(channelOptions->ConvertToRoomOptions())
            ->Subscribe(observable::Subscriber<RoomPointer, RequestStatus>(
                [weakSelf, resultCallback](const RoomPointer& room) {
                    if (!weakSelf.expired()) {
                        resultCallback(RequestStatus::kOk, room);
                    }
                },
                [] {}, [resultCallback](const RequestStatus& status) { resultCallback(status, nullptr); })));
}

void ChannelExpress::JoinChannel(const std::shared_ptr<const tavrin::express::JoinChannelOptions>& publicOptions,
                                 const JoinChannelCallback& joinCallback,
                                 const SubscriberCallback& subscriberCallback) {
    const std::weak_ptr<ChannelExpress> weakSelf = shared_from_this();
    auto envelope = CreateEnvelope(joinCallback);
    const JoinChannelCallback resultCallback = std::move(envelope.second);
    envelope.first.reset();
    const auto options = std::dynamic_pointer_cast<const JoinChannelOptions>(publicOptions);
    if (!options) {
        TAVRIN_DEBUG_ASSERT(false, "JoinChannel options are of wrong type");
        resultCallback(RequestStatus::kBadRequest, nullptr);
        return;
    }
    if (!options->JoinRoomOptions || !*options->JoinRoomOptions) {
        TAVRIN_DEBUG_ASSERT(false, "JoinChannel options do not contain join room options");
        resultCallback(RequestStatus::kBadRequest, nullptr);
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "JoinChannel: [" << *options << "]";
    const JoinRoomOptions& given = **options->JoinRoomOptions;
    JoinRoomOptionsBuilder builder(given);
    if (ChannelExpressHasText(given.RoomId)) {
        TAVRIN_LOG(logger_, Warn) << "Passing channel ID parameter to JoinChannel() is deprecated. Define the channel "
                                     "ID in the token instead.";
    }
    if (ChannelExpressHasText(given.RoomAlias)) {
        TAVRIN_LOG(logger_, Warn)
            << "Passing channel alias parameter to JoinChannel() is deprecated. Define the channel "
               "alias in the token instead.";
    }
    if (options->StreamToken) {
        std::ostringstream error;
        if (!JoinRoomOptionsUtilities::TryUpdateRoomOptionsBuilderFromToken(
                *options->StreamToken, *sdkContext_->GetDigestTokenDecoder(), given, &builder, &error)) {
            TAVRIN_LOG(logger_, Warn) << error.str();
            resultCallback(RequestStatus::kBadRequest, nullptr);
            return;
        }
    }
    if (!given.MemberRole) {
        builder.WithRole(tavrin::room::MemberRole::Audience);
    }
    roomExpressImplementation_->JoinRoom(
        builder.BuildJoinRoomOptions(),
        [weakSelf, options, resultCallback, subscriberCallback](
            const RequestStatus& status, const std::shared_ptr<tavrin::room::RoomService>& roomService) {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            self->OnRoomJoined(status, roomService, options, resultCallback, subscriberCallback);
        },
        tavrin::express::RoomExpress::MembersChangedCallback());
}

void ChannelExpress::OnRoomJoined(const RequestStatus& status,
                                  const std::shared_ptr<tavrin::room::RoomService>& roomService,
                                  const std::shared_ptr<const JoinChannelOptions>& options,
                                  const JoinChannelCallback& joinCallback,
                                  const SubscriberCallback& subscriberCallback) {
    if (status != RequestStatus::kOk) {
        joinCallback(status, nullptr);
        return;
    }
    const std::shared_ptr<IStreamSelector> selector = streamSelectorStrategyFactory_->CreateStrategy(
        options->StreamSelectionStrategy.value_or(tavrin::express::StreamSelectionStrategy::MostRecent));
    const auto& kovra = roomExpress_->GetKovraExpress()->GetKovra();
    const boost::optional<std::shared_ptr<api::protocol::IProtocol>> found =
        kovra ? sdkContext_->GetProtocolRegistry()->TryGetProtocol(*kovra) : boost::none;
    if (!found || !*found) {
        // Answered rather than thrown: this runs on Room Express's callback dispatcher.
        TAVRIN_LOG(logger_, Error) << "Kovra must be initialized after joining a room";
        joinCallback(RequestStatus::kFailed, nullptr);
        return;
    }
    const std::shared_ptr<tavrin::room::RoomService> channelRoomService = channelRoomServiceFactory_->CreateRoomService(
        roomService, selector, subscriberCallback, options, shared_from_this(), *found, logger_);
    joinCallback(RequestStatus::kOk, channelRoomService);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
