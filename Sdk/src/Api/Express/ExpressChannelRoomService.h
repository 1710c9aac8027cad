#pragma once

#include "Api/Express/IMemberStream.h"
#include "Api/Express/IRoomMemberMonitor.h"
#include "Api/Express/IStreamSelector.h"
#include "Sdk/Api/ITransparentDecorator.h"
#include "Sdk/Express/ChannelExpress.h"
#include "Sdk/Express/SubscribeOptions.h"
#include "Sdk/Kovra/StreamEndedReason.h"
#include "Sdk/Room/RoomService.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/AtomicOptional.h"
#include "Common/System/IPrintable.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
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
namespace threading {
class IDispatcherFactory;
}  // namespace threading

namespace sdk {
namespace api {

namespace common {
class SdkToCommonObservableAdapterFactory;
}  // namespace common
namespace protocol {
class IProtocol;
}  // namespace protocol

namespace express {

class IdentifierRegistry;

class JoinChannelOptions;
class RoomModelExtensionsFactory;

// The room service of a joined channel: forwards every room operation to the room service it decorates and
// keeps the viewer on a playing stream. One subscription loop at a time waits until the app may play and
// the protocol is online, follows the room's members, picks a stream with the selector, subscribes to it
// and reports each success (200), or 299 / 401 when nothing plays. Failed, pre-empted and ended streams are
// kept in registries so that the loop moves on. Has no thread of its own; everything it hands out holds it
// weakly. Made only by Create, always owned by a shared pointer.
class ExpressChannelRoomService final : public tavrin::room::RoomService,
                                        public ITransparentDecorator<tavrin::room::RoomService, std::shared_ptr>,
                                        public system::IPrintable,
                                        public std::enable_shared_from_this<ExpressChannelRoomService> {
public:
    using RequestStatus = tavrin::common::RequestStatus;
    using SubscriberCallback = tavrin::express::ChannelExpress::SubscriberCallback;
    using MemberStreamPointer = std::shared_ptr<IMemberStream>;
    using StreamFilter = IStreamSelector::StreamFilter;
    template <typename T>
    using ObservablePointer = std::shared_ptr<observable::IObservable<T, RequestStatus>>;

    // One successful subscription.
    struct SubscriptionResult {
        SubscriptionResult(const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                           const std::shared_ptr<tavrin::kovra::Renderer>& renderer,
                           const std::shared_ptr<IMemberStream>& memberStream, const std::string& streamId,
                           size_t subscriptionCounter)
            : subscriber(subscriber),
              renderer(renderer),
              memberStream(memberStream),
              streamId(streamId),
              subscriptionCounter(subscriptionCounter) {}

        std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber;
        std::shared_ptr<tavrin::kovra::Renderer> renderer;
        std::shared_ptr<IMemberStream> memberStream;
        std::string streamId;
        size_t subscriptionCounter;
    };

    static constexpr std::chrono::milliseconds kEndedStreamRetention{600000};
    static constexpr std::chrono::milliseconds kFailedStreamRetention{180000};
    static constexpr std::chrono::milliseconds kPreemptedStreamRetention{30000};
    static constexpr std::chrono::milliseconds kCumulativeRetentionAgeThreshold{180000};
    static constexpr std::chrono::milliseconds kLoopRestartInitialDelay{1000};
    static constexpr std::chrono::milliseconds kLoopRestartMaximumDelay{60000};

    struct Collaborators {
        std::shared_ptr<tavrin::room::RoomService> roomService;
        std::shared_ptr<IStreamSelector> streamSelector;
        std::shared_ptr<IdentifierRegistry> endedStreams;
        std::shared_ptr<IdentifierRegistry> failedStreams;
        std::shared_ptr<IdentifierRegistry> preemptedStreams;
        SubscriberCallback subscriberCallback;
        std::shared_ptr<const JoinChannelOptions> joinChannelOptions;
        std::shared_ptr<const tavrin::express::ChannelExpress> channelExpress;
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory;
        std::shared_ptr<const observable::ObservableFactory> observableFactory;
        std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> sdkToCommonObservableAdapterFactory;
        std::shared_ptr<const RoomModelExtensionsFactory> roomModelExtensionsFactory;
        std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory;
        std::shared_ptr<const os::IAppPermissions> appPermissions;
        std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier;
        std::shared_ptr<const protocol::IProtocol> protocol;
        std::shared_ptr<network::ITimerFactory> timerFactory;
        std::shared_ptr<logging::Logger> logger;
    };

    // Constructs, initialises (which starts the first loop) and returns the service. Throws TavrinException
    // for an empty room service, or one that is not the SDK's own beneath its decorators.
    static std::shared_ptr<ExpressChannelRoomService> Create(Collaborators collaborators);

    explicit ExpressChannelRoomService(Collaborators collaborators);
    ExpressChannelRoomService(const ExpressChannelRoomService&) = delete;
    ExpressChannelRoomService& operator=(const ExpressChannelRoomService&) = delete;
    ~ExpressChannelRoomService() override;

    std::shared_ptr<tavrin::room::Member> GetSelf() const override;
    std::shared_ptr<tavrin::room::Member> GetReconciledSelf() const override;
    std::shared_ptr<tavrin::common::Observable<std::shared_ptr<tavrin::room::Room>>> GetObservableActiveRoom()
        const override;
    void GetRoomInfo(const std::string& roomId, const std::string& alias, const GetRoomInfoCallback& callback) override;
    void CreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>& options,
                    const CreateRoomCallback& callback) override;
    void JoinRoom(const std::string& roomId, const std::string& alias, const JoinRoomCallback& callback) override;
    void LeaveRoom(const LeaveRoomCallback& callback) override;
    void DestroyRoom(const DestroyRoomCallback& callback) override;
    std::shared_ptr<tavrin::room::Stream> CreateStream(const std::string& uri, const tavrin::room::StreamType& type,
                                                       const tavrin::room::TrackState& audioState,
                                                       const tavrin::room::TrackState& videoState) override;
    void Print(std::ostream* stream) const override;
    std::shared_ptr<tavrin::room::RoomService> GetInner() const override { return c_.roomService; }

    // True when a subscription was playing and has been stopped.
    bool StopAndResetCurrentSubscription();
    void OnRoomRejoined();
    void OnOnline();
    void OnStreamEnded(const std::string& streamId, const tavrin::kovra::StreamEndedReason& reason,
                       bool endedBySubscriberStop);

    // Each emits true once, then completes: the app may play media; the protocol is online right now.
    ObservablePointer<bool> AppIsInForegroundOrHasBackgroundAudioPermissions() const;
    ObservablePointer<bool> ProceedOnlyIfProtocolIsOnline() const;

    ObservablePointer<MemberStreamPointer> FindNextKovraStream(const StreamFilter& filter);
    ObservablePointer<MemberStreamPointer>
    WaitForCumulativeRetentionAgeToReachThresholdAndClearThenAttemptReselectingKovraStream(
        const IStreamSelector::RoomMembers& members, const StreamFilter& filter);
    ObservablePointer<SubscriptionResult> TrySubscribe(const MemberStreamPointer& memberStream);

    boost::optional<SubscriptionResult> GetCurrentSubscription() const { return currentSubscription_.Load(); }
    // The delay before a loop ended by an error is rebuilt.
    std::chrono::milliseconds GetLoopRestartDelay() const;

private:
    void Initialize();
    void SubscribeToNextAvailableStream();
    void OnLoopFailed();
    std::shared_ptr<const tavrin::express::SubscribeOptions> GetSubscribeOptionsForMemberStream(
        const MemberStreamPointer& memberStream, size_t attemptNumber);
    bool IsMostRecent() const;
    std::string MaskedUri(const MemberStreamPointer& memberStream) const;

    const Collaborators c_;
    ObservablePointer<bool> isAppBackgrounded_;
    ObservablePointer<bool> isProtocolOnline_;
    std::mutex subscriptionLoopMutex_;
    std::unique_ptr<disposable::IDisposable> subscriptionLoopDisposable_;
    system::AtomicOptional<SubscriptionResult, std::mutex> currentSubscription_;
    system::AtomicOptional<std::shared_ptr<IRoomMemberMonitor>, std::mutex> roomMemberMonitor_;
    std::atomic<size_t> subscriptionCounter_{0};
    std::unique_ptr<disposable::IDisposable> onlineEventRegistration_;
    std::unique_ptr<disposable::IDisposable> roomRejoinedEventRegistration_;
    std::atomic<bool> hasFailedStreamsDueToUnauthorizedSinceLastSuccessfulSubscription_{false};
    // Back-off of loop rebuilds after errors; reset by a success.
    std::atomic<int64_t> loopRestartDelayMilliseconds_{0};
    std::unique_ptr<disposable::IDisposable> pendingLoopRestart_;
    std::mutex pendingLoopRestartMutex_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
