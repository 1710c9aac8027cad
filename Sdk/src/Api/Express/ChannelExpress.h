#pragma once

#include "Api/Express/JobQueue.h"
#include "Sdk/Express/ChannelExpress.h"

#include "Common/Threading/ThreadsafeDispatcher.h"

#include <chrono>
#include <cstddef>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace threading {
class IDispatcherFactory;
}  // namespace threading

namespace sdk {
namespace api {

namespace kovra {
class ISdkContext;
}  // namespace kovra

namespace express {

class ExpressChannelRoomServiceFactory;
class JoinChannelOptions;
class RoomExpress;
class StreamSelectorStrategyFactory;

// The Channel Express object: channels are rooms of the channel type, created, joined and viewed through Room
// Express. Each callback-based operation runs as a job of its queue; its callback is delivered once, on the
// object's callback dispatcher, with 504 when nothing came within 18 seconds. Pending operations hold the
// object weakly. Owned by a shared pointer. Publishing to a channel is publishing to its room: Room Express
// answers, with its own job, time-out and dispatcher.
class ChannelExpress final : public tavrin::express::ChannelExpress,
                             public std::enable_shared_from_this<ChannelExpress> {
public:
    using RequestStatus = tavrin::common::RequestStatus;

    static constexpr size_t kCallbackDispatcherCapacity = 128;
    static constexpr const char* kCallbackDispatcherName = "ChannelExpress-CallbackDispatcher";
    static constexpr std::chrono::milliseconds kCallbackTimeout{18000};

    // Counts a start on the context for the object's life. Throws TavrinException unless the Room Express
    // object is the SDK's own.
    ChannelExpress(const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress,
                   const std::shared_ptr<api::kovra::ISdkContext>& sdkContext,
                   const std::shared_ptr<logging::Logger>& logger);
    ChannelExpress(const ChannelExpress&) = delete;
    ChannelExpress& operator=(const ChannelExpress&) = delete;
    ~ChannelExpress() override;

    const std::shared_ptr<tavrin::express::RoomExpress>& GetRoomExpress() const override { return roomExpress_; }
    const std::shared_ptr<tavrin::express::KovraExpress>& GetKovraExpress() const override;
    void JoinChannel(const std::shared_ptr<const tavrin::express::JoinChannelOptions>& options,
                     const JoinChannelCallback& joinCallback, const SubscriberCallback& subscriberCallback) override;
    void CreateChannel(const std::shared_ptr<const tavrin::room::ChannelOptions>& options,
                       const CreateChannelCallback& callback) override;
    void PublishToChannel(const std::shared_ptr<const tavrin::express::PublishToChannelOptions>& options,
                          const ShortPublishCallback& callback) override;
    void PublishToChannel(const std::shared_ptr<const tavrin::express::PublishToChannelOptions>& options,
                          const ShortPublishWithPreviewCallback& callback) override;
    void PublishToChannel(const std::shared_ptr<const tavrin::express::PublishToChannelOptions>& options,
                          const PublishCallback& callback) override;
    void PublishToChannel(const std::shared_ptr<const tavrin::express::PublishToChannelOptions>& options,
                          const PublishWithPreviewCallback& callback) override;

    // The number of operations still waiting for their outcome.
    size_t GetPendingJobCount() const { return jobQueue_.GetCount(); }

private:
    // A new job, removed just before the callback runs on the callback dispatcher, once.
    template <typename... Rest>
    std::pair<std::shared_ptr<Job>, std::function<void(const RequestStatus&, Rest...)>> CreateEnvelope(
        const std::function<void(const RequestStatus&, Rest...)>& callback);

    void OnRoomJoined(const RequestStatus& status, const std::shared_ptr<tavrin::room::RoomService>& roomService,
                      const std::shared_ptr<const JoinChannelOptions>& options, const JoinChannelCallback& joinCallback,
                      const SubscriberCallback& subscriberCallback);

    const std::shared_ptr<tavrin::express::RoomExpress> roomExpress_;
    const std::shared_ptr<RoomExpress> roomExpressImplementation_;
    const std::shared_ptr<api::kovra::ISdkContext> sdkContext_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const StreamSelectorStrategyFactory> streamSelectorStrategyFactory_;
    const std::shared_ptr<const ExpressChannelRoomServiceFactory> channelRoomServiceFactory_;
    const std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<threading::ThreadsafeDispatcher> callbackDispatcher_;
    JobQueue jobQueue_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
