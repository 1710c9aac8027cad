#pragma once

#include "Api/Express/ExpressRoomService.h"
#include "Api/Express/JobQueue.h"
#include "Api/Express/RoomExpressCallbackEnvelope.h"
#include "Sdk/Express/RoomExpress.h"
#include "Sdk/Room/MemberRole.h"

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Observable/IObservable.h"
#include "Common/Threading/ThreadsafeDispatcher.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace os {
class IAppPermissions;
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace random {
class UuidGenerator;
}  // namespace random
namespace threading {
class IDispatcherFactory;
}  // namespace threading

namespace sdk {
namespace api {

namespace kovra {
class ISdkContext;
}  // namespace kovra

namespace common {
class ObservablePropertyFactory;
class SdkToCommonObservableAdapterFactory;
}  // namespace common
namespace room {
class RoomOptions;
}  // namespace room

namespace express {

class KovraExpress;
class PublishToRoomOptions;
class StreamSelectorStrategyFactory;
class StreamSelectorUtilities;
class WildcardTokenGeneratorFactory;

// The Room Express object. JoinRoom, CreateRoom and PublishToRoom each run as a job of its queue, holding the
// subscription of a chain of cold observables (online status, room service, self member, room); the caller's
// callback is enveloped: the job goes just before it runs, it runs on the callback dispatcher, once, with 504
// after 18 seconds. Room services are cached weakly once a join has entered their room, and re-used for a
// later operation on that room. Every closure that outlives a call holds this object weakly. Owned by a
// shared pointer (the factory makes it).
class RoomExpress final : public tavrin::express::RoomExpress, public std::enable_shared_from_this<RoomExpress> {
public:
    using RequestStatus = tavrin::common::RequestStatus;
    template <typename T>
    using ObservablePointer = std::shared_ptr<observable::IObservable<T, RequestStatus>>;
    using ExpressRoomServicePointer = std::shared_ptr<ExpressRoomService>;
    using RoomPointer = std::shared_ptr<const tavrin::room::Room>;
    using RoomServiceAndRoom = std::pair<ExpressRoomServicePointer, std::shared_ptr<tavrin::room::Room>>;
    using StreamList = std::vector<std::shared_ptr<tavrin::room::Stream>>;

    static constexpr size_t kCallbackDispatcherCapacity = 128;
    static constexpr const char* kCallbackDispatcherName = "RoomExpress-CallbackDispatcher";
    static constexpr std::chrono::milliseconds kCallbackTimeout{18000};
    static constexpr uint32_t kRoomServiceBucketCount = 19;

    // Counts a start on the context for the object's life. Throws TavrinException unless the session Express
    // object is the SDK's own.
    RoomExpress(const std::shared_ptr<tavrin::express::KovraExpress>& kovraExpress,
                const std::shared_ptr<api::kovra::ISdkContext>& sdkContext,
                const std::shared_ptr<const WildcardTokenGeneratorFactory>& wildcardTokenGeneratorFactory,
                const std::shared_ptr<logging::Logger>& logger);
    RoomExpress(const RoomExpress&) = delete;
    RoomExpress& operator=(const RoomExpress&) = delete;
    ~RoomExpress() override;

    const std::shared_ptr<tavrin::express::KovraExpress>& GetKovraExpress() const override { return kovraExpress_; }
    void JoinRoom(const std::shared_ptr<const tavrin::express::JoinRoomOptions>& options,
                  const JoinRoomCallback& joinCallback, const MembersChangedCallback& membersChangedCallback) override;
    void CreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>& options,
                    const CreateRoomCallback& callback) override;
    void SubscribeToMemberStream(const std::shared_ptr<const tavrin::room::Stream>& stream,
                                 const std::shared_ptr<const tavrin::express::SubscribeToMemberStreamOptions>& options,
                                 const SubscribeToMemberStreamCallback& callback) override;
    void PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& options,
                       const ShortPublishCallback& callback) override;
    void PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& options,
                       const PublishCallback& callback) override;
    void PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& options,
                       const ShortPublishWithPreviewCallback& callback) override;
    void PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& options,
                       const PublishWithPreviewCallback& callback) override;

    // Once the session is online: the cached room service whose active room has this id (or, failing that,
    // this alias), else a new one in no room (not cached). Fails with 500 when the object is gone by then, or
    // when no room service can be made for the session.
    ObservablePointer<ExpressRoomServicePointer> GetRoomService(const boost::optional<std::string>& roomId,
                                                                const boost::optional<std::string>& alias);
    // The first cached room service whose active room matches the id, else the alias.
    boost::optional<ExpressRoomServicePointer> TryFindActiveRoom(const boost::optional<std::string>& roomId,
                                                                 const boost::optional<std::string>& alias) const;

    // The room, created or, when the backend has it already, got; always on a new room service. Fails with
    // 400 for incomplete options.
    ObservablePointer<RoomPointer> CreateOrGetRoom(const std::shared_ptr<const tavrin::room::RoomOptions>& options);
    ObservablePointer<RoomPointer> CreateOrGetRoomWithService(
        const std::shared_ptr<tavrin::room::RoomService>& roomService,
        const std::shared_ptr<const room::RoomOptions>& options);
    // The room service's active room, else one created from the room options, else the room looked up by id
    // or alias.
    ObservablePointer<RoomPointer> CreateOrGetRoomToPublishTo(
        const boost::optional<std::shared_ptr<const tavrin::room::RoomOptions>>& roomOptions,
        const boost::optional<std::string>& roomId, const boost::optional<std::string>& alias);
    ObservablePointer<RoomPointer> GetRoomInfo(const std::shared_ptr<tavrin::room::RoomService>& roomService,
                                               const boost::optional<std::string>& roomId,
                                               const boost::optional<std::string>& alias);
    // Joins the room by its id through JoinRoom; emits on the callback dispatcher.
    ObservablePointer<std::shared_ptr<tavrin::room::RoomService>> JoinRoomForPublishing(const RoomPointer& room);
    // The options' publish-remote (else publish) options' tags, then the room's id and alias tags.
    // Throws TavrinException for options that hold neither (the publishing flows check them first).
    static std::vector<std::string> GetPublishToRoomTags(const std::shared_ptr<const PublishToRoomOptions>& options,
                                                         const RoomPointer& room);
    // The remote source's connect options followed, unless they name a room already, by the room id, the
    // options' member role and stream type when given, and the screen name (a random one when none is given).
    static std::vector<std::string> GetPublishToRoomConnectOptions(const std::vector<std::string>& given,
                                                                   const PublishToRoomOptions& options,
                                                                   const std::string& roomId,
                                                                   random::UuidGenerator& uuidGenerator);
    // Publishes the options' remote source into the room through the session Express object. Fails with 400
    // for options without the SDK's own publish-remote options.
    ObservablePointer<std::shared_ptr<tavrin::express::ExpressPublisher>> PublishRemote(
        const RoomPointer& room, const std::shared_ptr<const PublishToRoomOptions>& options);

    // The self member brought to the given values and committed, unless it holds them already (or nothing is
    // given while the service is in a room); then the room service, or the commit's status as the error.
    ObservablePointer<ExpressRoomServicePointer> UpdateSelfMemberIfNeeded(
        const ExpressRoomServicePointer& roomService, const boost::optional<tavrin::room::MemberRole>& role,
        const boost::optional<std::string>& screenName, const boost::optional<StreamList>& streams);
    // The room service's active room, else the room it enters by id or alias.
    ObservablePointer<RoomServiceAndRoom> EnterRoomIfNeeded(const ExpressRoomServicePointer& roomService,
                                                            const boost::optional<std::string>& roomId,
                                                            const boost::optional<std::string>& alias);

    // The number of operations still waiting for their outcome.
    size_t GetPendingJobCount() const { return jobQueue_.GetCount(); }
    // The number of room services cached, live or not yet removed.
    uint64_t GetCachedRoomServiceCount() const { return roomServices_.Size(); }

    const std::shared_ptr<KovraExpress>& GetKovraExpressImplementation() const { return kovraExpressImplementation_; }
    const std::shared_ptr<api::kovra::ISdkContext>& GetSdkContext() const { return sdkContext_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }
    const std::shared_ptr<threading::ThreadsafeDispatcher>& GetCallbackDispatcher() const {
        return callbackDispatcher_;
    }

private:
    // The envelope of every callback-based operation: a new job, removed just before the callback runs on the
    // callback dispatcher, once, with 504 and empty values when nothing came within 18 seconds. A callback
    // the full dispatcher refuses runs on the delivering thread.
    template <typename... Rest>
    std::pair<std::shared_ptr<Job>, std::function<void(const RequestStatus&, Rest...)>> CreateEnvelope(
        const std::function<void(const RequestStatus&, Rest...)>& callback);

    void OnJoined(const RoomServiceAndRoom& serviceAndRoom, const MembersChangedCallback& membersChangedCallback,
                  const JoinRoomCallback& joinCallback);
    void OnRoomServiceGone(uint64_t id, const boost::optional<std::string>& roomId,
                           const boost::optional<std::string>& alias);

    // 1 to 4 from the session Express object, the context and the factory.
    const std::shared_ptr<tavrin::express::KovraExpress> kovraExpress_;
    const std::shared_ptr<KovraExpress> kovraExpressImplementation_;
    const std::shared_ptr<api::kovra::ISdkContext> sdkContext_;
    const std::shared_ptr<logging::Logger> logger_;
    // Taken from the context.
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const common::ObservablePropertyFactory> observablePropertyFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> sdkToCommonObservableAdapterFactory_;
    const std::shared_ptr<const StreamSelectorUtilities> streamSelectorUtilities_;
    const std::shared_ptr<const StreamSelectorStrategyFactory> streamSelectorStrategyFactory_;
    const std::shared_ptr<const WildcardTokenGeneratorFactory> wildcardTokenGeneratorFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const os::IAppPermissions> appPermissions_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    const std::shared_ptr<random::UuidGenerator> uuidGenerator_;
    // Created here.
    const std::shared_ptr<threading::ThreadsafeDispatcher> callbackDispatcher_;
    std::atomic<uint64_t> nextRoomServiceId_{0};
    container::ThreadsafeLookupTable<uint64_t, std::weak_ptr<ExpressRoomService>> roomServices_;
    JobQueue jobQueue_;
};

template <typename... Rest>
std::pair<std::shared_ptr<Job>, std::function<void(const RoomExpress::RequestStatus&, Rest...)>>
RoomExpress::CreateEnvelope(const std::function<void(const RequestStatus&, Rest...)>& callback) {
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    std::shared_ptr<Job> job = jobQueue_.CreateJob();
    const uint64_t id = job->GetId();
    // The job goes first, so that the chain it holds is disposed before the caller hears of the outcome.
    std::function<void(const RequestStatus&, Rest...)> removingJob = [weakSelf, id, callback](
                                                                         const RequestStatus& status, Rest... rest) {
        if (const auto self = weakSelf.lock()) {
            self->jobQueue_.Remove(id);
        }
        callback(status, rest...);
    };
    return {std::move(job), RoomExpressCallbackEnvelope::Wrap(timerFactory_, kCallbackTimeout, callbackDispatcher_,
                                                              logger_, std::move(removingJob))};
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
