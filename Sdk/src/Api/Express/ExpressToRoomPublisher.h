#pragma once

#include "Api/Express/IWildcardTokenGenerator.h"
#include "Sdk/Common/Disposable.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Express/ExpressPublisher.h"
#include "Sdk/Express/RoomExpress.h"
#include "Sdk/Kovra/DataQualityReason.h"
#include "Sdk/Kovra/DataQualityStatus.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Room/MemberRole.h"
#include "Sdk/Room/RoomService.h"
#include "Sdk/Room/Stream.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/AtomicSharedPtr.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace os {
class IAppPermissions;
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace room {
class Member;
}  // namespace room
namespace sdk {
namespace api {
namespace authentication {
class AdminApi;
}  // namespace authentication
namespace common {
class ObservablePropertyFactory;
class SdkToCommonObservableAdapterFactory;
}  // namespace common
namespace room {
class RoomService;
}  // namespace room
namespace express {

class ExpressPublisher;
class PublishToRoomOptions;
class StreamSelectorUtilities;
class WildcardTokenGeneratorFactory;

// The session Express layer's publisher, named apart from the public interface this class implements.
using ExpressSessionPublisher = ExpressPublisher;

// The handle of a publication into a room. Behind it stands the session Express layer's current publisher,
// replaced whenever the publication restarts (after the room was re-joined); the handle records what the
// application sets and applies it to every publisher that follows, and keeps the self member's stream and
// role in step with what it publishes. All state lives on the dispatcher given to it; the handle
// operations may be called from any thread, the synchronous ones wait at most kSynchronousAnswerTimeout.
class ExpressToRoomPublisher final : public tavrin::express::ExpressPublisher,
                                     public system::IPrintable,
                                     public std::enable_shared_from_this<ExpressToRoomPublisher> {
public:
    using PublishCallback = tavrin::express::RoomExpress::PublishCallback;
    using PublishWithPreviewCallback = tavrin::express::RoomExpress::PublishWithPreviewCallback;
    using Dispatcher = threading::WaitableDispatcher<threading::ThreadsafeDispatcher>;
    using PublisherAndRenderer =
        std::pair<std::shared_ptr<tavrin::express::ExpressPublisher>, std::shared_ptr<tavrin::kovra::Renderer>>;
    template <typename T>
    using ObservablePointer = std::shared_ptr<observable::IObservable<T, tavrin::common::RequestStatus>>;

    // A little beyond the room service's own 8-s time-out for member updates, so that its answer, the
    // time-out included, arrives first.
    static constexpr std::chrono::milliseconds kSynchronousAnswerTimeout{9000};
    static constexpr const char* kRoomRejoinedReason = "room-rejoined";
    static constexpr const char* kDestroyedReason = "ended";

    struct PublisherState {
        boost::optional<DataQualityChangedCallback> dataQualityChangedCallback;
        boost::optional<uint64_t> bandwidthLimit;
        boost::optional<std::unique_ptr<tavrin::common::Disposable>> bandwidthLimitation;
        boost::optional<bool> audioEnabled;
        boost::optional<bool> videoEnabled;
        boost::optional<std::string> stoppedReason;
        boost::optional<IWildcardTokenGenerator::Tokens> wildcardTokens;
        boost::optional<std::shared_ptr<tavrin::room::Stream>> lastAnnouncedStream;
        boost::optional<tavrin::room::MemberRole> roleToRestore;
        boost::optional<std::shared_ptr<tavrin::room::Stream>> streamToRestore;
        // An identity only.
        boost::optional<const ExpressSessionPublisher*> publisherAwaitingFirstData;
        bool firstDataPublished = false;
    };

    // A cold observable: each subscription creates a room publisher that starts publishing. Its first outcome
    // is the observable's (the room publisher and completion, or the status as the error); every later one
    // goes to the restarted publisher callback. Unsubscribing stops nothing.
    static ObservablePointer<std::shared_ptr<tavrin::express::ExpressPublisher>> CreateExpressToRoomPublisher(
        const std::chrono::milliseconds& wildcardTokenInterval,
        const boost::optional<std::shared_ptr<const authentication::AdminApi>>& adminApi,
        const std::shared_ptr<tavrin::room::RoomService>& roomService,
        const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress,
        const PublishCallback& restartedPublisherCallback, const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const PublishToRoomOptions>& publishToRoomOptions, const std::vector<std::string>& tags,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory>& sdkToCommonObservableAdapterFactory,
        const std::shared_ptr<const StreamSelectorUtilities>& streamSelectorUtilities,
        const std::shared_ptr<const WildcardTokenGeneratorFactory>& wildcardTokenGeneratorFactory,
        const std::shared_ptr<const os::IAppPermissions>& appPermissions,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<const common::ObservablePropertyFactory>& observablePropertyFactory,
        const std::shared_ptr<logging::Logger>& logger);
    // The same with the preview renderer: the first success emits the pair of room publisher and renderer.
    static ObservablePointer<PublisherAndRenderer> CreateExpressToRoomPublisher(
        const std::chrono::milliseconds& wildcardTokenInterval,
        const boost::optional<std::shared_ptr<const authentication::AdminApi>>& adminApi,
        const std::shared_ptr<tavrin::room::RoomService>& roomService,
        const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress,
        const PublishWithPreviewCallback& restartedPublisherCallback, const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const PublishToRoomOptions>& publishToRoomOptions, const std::vector<std::string>& tags,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory>& sdkToCommonObservableAdapterFactory,
        const std::shared_ptr<const StreamSelectorUtilities>& streamSelectorUtilities,
        const std::shared_ptr<const WildcardTokenGeneratorFactory>& wildcardTokenGeneratorFactory,
        const std::shared_ptr<const os::IAppPermissions>& appPermissions,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<const common::ObservablePropertyFactory>& observablePropertyFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // Use the factories. Each check failure throws TavrinException.
    ExpressToRoomPublisher(
        const std::chrono::milliseconds& wildcardTokenInterval,
        const boost::optional<std::shared_ptr<const authentication::AdminApi>>& adminApi,
        const std::shared_ptr<tavrin::room::RoomService>& roomService,
        const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress,
        const PublishCallback& initialPublisherCallback, const PublishCallback& restartedPublisherCallback,
        const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const PublishToRoomOptions>& publishToRoomOptions, const std::vector<std::string>& tags,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory>& sdkToCommonObservableAdapterFactory,
        const std::shared_ptr<const StreamSelectorUtilities>& streamSelectorUtilities,
        const std::shared_ptr<const WildcardTokenGeneratorFactory>& wildcardTokenGeneratorFactory,
        const std::shared_ptr<const os::IAppPermissions>& appPermissions,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<const common::ObservablePropertyFactory>& observablePropertyFactory,
        const std::shared_ptr<logging::Logger>& logger);
    ExpressToRoomPublisher(
        const std::chrono::milliseconds& wildcardTokenInterval,
        const boost::optional<std::shared_ptr<const authentication::AdminApi>>& adminApi,
        const std::shared_ptr<tavrin::room::RoomService>& roomService,
        const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress,
        const PublishWithPreviewCallback& initialPublisherCallback,
        const PublishWithPreviewCallback& restartedPublisherCallback, const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const PublishToRoomOptions>& publishToRoomOptions, const std::vector<std::string>& tags,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory>& sdkToCommonObservableAdapterFactory,
        const std::shared_ptr<const StreamSelectorUtilities>& streamSelectorUtilities,
        const std::shared_ptr<const WildcardTokenGeneratorFactory>& wildcardTokenGeneratorFactory,
        const std::shared_ptr<const os::IAppPermissions>& appPermissions,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<const common::ObservablePropertyFactory>& observablePropertyFactory,
        const std::shared_ptr<logging::Logger>& logger);
    ExpressToRoomPublisher(const ExpressToRoomPublisher&) = delete;
    ExpressToRoomPublisher& operator=(const ExpressToRoomPublisher&) = delete;
    // Stops the current publisher and commits the self member without its stream; never throws, and waits
    // for that commit at most kSynchronousAnswerTimeout (not at all on the room service's own thread).
    ~ExpressToRoomPublisher() override;

    // Empty when the answer does not come in time or no publisher is current.
    std::string GetStreamId() const override;
    // True when the answer does not come in time or no publisher is current.
    bool HasEnded() const override;
    void Stop(const std::string& reason) override;
    void EnableAudio() override;
    void DisableAudio() override;
    void EnableVideo() override;
    void DisableVideo() override;
    void SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) override;
    // A handle that lifts nothing when the answer does not come in time.
    std::unique_ptr<tavrin::common::Disposable> LimitBandwidth(uint64_t limit) override;

    // "ExpressToRoomPublisher[CurrentPublisher=<stream id>, RoomId=<id>]".
    void Print(std::ostream* stream) const override;

    void Initialize();
    void OnAppIsBackgroundedStateChanged(bool isBackgrounded);
    void OnRoomRejoined();

private:
    // Which callbacks the caller gave, and the combined callback of the one form used.
    struct Callbacks {
        bool initialGiven = false;
        bool restartedGiven = false;
        PublishCallback publish;
        PublishWithPreviewCallback publishWithPreview;
    };

    ExpressToRoomPublisher(
        Callbacks&& callbacks, const std::chrono::milliseconds& wildcardTokenInterval,
        const boost::optional<std::shared_ptr<const authentication::AdminApi>>& adminApi,
        const std::shared_ptr<tavrin::room::RoomService>& roomService,
        const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress, const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const PublishToRoomOptions>& publishToRoomOptions, const std::vector<std::string>& tags,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory>& sdkToCommonObservableAdapterFactory,
        const std::shared_ptr<const StreamSelectorUtilities>& streamSelectorUtilities,
        const std::shared_ptr<const WildcardTokenGeneratorFactory>& wildcardTokenGeneratorFactory,
        const std::shared_ptr<const os::IAppPermissions>& appPermissions,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<const common::ObservablePropertyFactory>& observablePropertyFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // Publishing and restarts.
    void StartPublishing();
    void StartPublishingWithPreview();
    std::shared_ptr<const tavrin::express::PublishOptions> GetPublishOptions();
    static PublishCallback GetPublishCallback(const PublishCallback& initial, const PublishCallback& restarted);
    static PublishWithPreviewCallback GetPublishCallback(const PublishWithPreviewCallback& initial,
                                                         const PublishWithPreviewCallback& restarted);
    // Checks a successful outcome; false, after the error line, when it cannot be used.
    bool TryAcceptPublisher(const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                            std::shared_ptr<ExpressSessionPublisher>* accepted) const;
    void OnPublished(const tavrin::common::RequestStatus& status,
                     const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                     const boost::optional<std::shared_ptr<tavrin::kovra::Renderer>>& renderer);
    void ApplyCurrentState(const system::AtomicSharedPtr<ExpressSessionPublisher>& publisher,
                           const boost::optional<std::shared_ptr<tavrin::kovra::Renderer>>& previewRenderer);
    void ReleaseCurrentPublisher();
    void OnDataQualityChanged(const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                              const tavrin::kovra::DataQualityStatus& status,
                              const tavrin::kovra::DataQualityReason& reason);

    // What SetupSelfMember set on the self member; applied again where a room event may have replaced it.
    struct SelfMemberValues {
        boost::optional<std::string> screenName;
        boost::optional<std::vector<std::shared_ptr<tavrin::room::Stream>>> streams;
        boost::optional<tavrin::room::MemberRole> role;

        void ApplyTo(tavrin::room::Member* member) const;
    };

    // The self member.
    SelfMemberValues SetupSelfMember();
    // The stream that stands for the current publisher, and whether it was created just now.
    boost::optional<std::pair<std::shared_ptr<tavrin::room::Stream>, bool>> TryGetOrCreateStream();
    void RemoveStreamsMatchingUri(std::vector<std::shared_ptr<tavrin::room::Stream>>* streams,
                                  const std::string& uri) const;
    ObservablePointer<std::shared_ptr<tavrin::room::Member>> UpdateSelfMember();
    void UpdateSelfMemberAndSubscribeIfAllowed();
    bool CanUpdateSelfMemberNow() const;
    bool WaitingForFirstDataPublished() const;
    bool WaitingForFirstWildcardTokensGenerated() const;
    void ClearPublisherUpdateSubscription();
    // The room service answers member updates on its own thread; remembered from its answers.
    void NoteRoomServiceThread();
    bool OnRoomServiceThread() const;
    void CommitFinalSelfMember(bool waitForAnswer);

    // Wildcard tokens.
    void SetupWildcardTokenSubscriber();
    void StartGeneratingWildcardTokensIfRequested();
    void StartLookingForSimilarHighAvailabilityStreams(const std::string& streamId);
    void EnsureWildcardTokenGenerationIsStopped();
    bool IsAdminApiAvailable() const;

    // The handle operations' common step: the setting, then the call on the current publisher.
    void DispatchSetting(std::function<void(PublisherState*)>&& record,
                         std::function<void(ExpressSessionPublisher&)>&& apply, const char* description);

    // Passed in.
    const boost::optional<std::shared_ptr<const authentication::AdminApi>> adminApi_;
    const std::shared_ptr<tavrin::room::RoomService> roomService_;
    const std::shared_ptr<room::RoomService> unwrappedRoomService_;
    const std::shared_ptr<tavrin::express::RoomExpress> roomExpress_;
    const boost::optional<PublishCallback> publishCallback_;
    const boost::optional<PublishWithPreviewCallback> publishWithPreviewCallback_;
    const std::shared_ptr<Dispatcher> dispatcher_;
    const std::shared_ptr<const PublishToRoomOptions> publishToRoomOptions_;
    const std::vector<std::string> tags_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> sdkToCommonObservableAdapterFactory_;
    const std::shared_ptr<const StreamSelectorUtilities> streamSelectorUtilities_;
    // Created here.
    const std::shared_ptr<IWildcardTokenGenerator> wildcardTokenGenerator_;
    // Passed in.
    const std::shared_ptr<const os::IAppPermissions> appPermissions_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    const std::shared_ptr<const common::ObservablePropertyFactory> observablePropertyFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // State.
    mutable threading::ThreadAsserter threadAsserter_;
    system::AtomicSharedPtr<ExpressSessionPublisher> currentPublisher_;
    std::shared_ptr<tavrin::kovra::MediaStream> currentMediaStream_;
    boost::optional<std::shared_ptr<tavrin::kovra::Renderer>> currentPreviewRenderer_;
    PublisherState state_;
    uint64_t bandwidthLimitationCount_ = 0;
    std::atomic<std::thread::id> roomServiceThread_{std::thread::id()};
    std::unique_ptr<disposable::IDisposable> publisherUpdateSubscription_;
    std::unique_ptr<disposable::IDisposable> wildcardTokenSubscription_;
    std::unique_ptr<disposable::IDisposable> similarStreamsSubscription_;
    std::unique_ptr<disposable::IDisposable> appBackgroundedSubscription_;
    std::unique_ptr<disposable::IDisposable> roomRejoinedSubscription_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
