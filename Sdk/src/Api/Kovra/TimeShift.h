/*
 * Lets an application drive and observe the replay of one recorded stream. Sources and callbacks
 * come in through the constructor; results go out as properties and as one observable bandwidth
 * limit. The ended state is derived from the desired duration and end-reached subjects, and the
 * limit from two separate subjects, one explicit and one for seeks. LimitBandwidth uses
 * shared_from_this, so a shared pointer must own the object before it is called. Member order
 * matters, because it decides both what an initialiser may read and what is destroyed first.
 */
#pragma once

#include "Api/Kovra/ITimeShiftSegment.h"
#include "Api/Kovra/ITimeShiftSegmentFactory.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Kovra/TimeShift.h"
#include "Sdk/Kovra/TimeShiftOptions.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/AtomicOptional.h"
#include "Common/System/AtomicSharedPtr.h"
#include "Common/System/BitsPerSecond.h"
#include "Common/System/IPrintable.h"
#include "Media/MediaStatus.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>

namespace tavrin {
namespace disposable {
// Forward declarations are enough here because the header holds these types through shared
// pointers. A source file that calls into one of them has to include its header, as the bandwidth
// code does for DisposableFactory and DvrConfiguration.
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace dvr {
class ChunkMediaStream;
class ChunkServerFactory;
class ChunkServerManifest;
class DvrConfiguration;
class IChunkServer;
}  // namespace dvr
}  // namespace media
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace os {
class IAppPermissions;
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace threading {
class IDispatcher;
}  // namespace threading

namespace sdk {
namespace api {
namespace common {
template <typename T>
class ColdObservableProperty;
template <typename T>
class HotObservableProperty;
class ObservablePropertyFactory;
}  // namespace common

namespace kovra {

// One replay of a recorded stream, through one DVR segment. The application's requests become state
// changes and seeks of the segment; the segment's reports become the ready, failure, playback-head and
// ended properties. Always owned by a shared pointer (CreateTimeShift). Operations may be called on any
// thread; seeks run on the time shift's dispatcher; the properties change on the segment's and the render
// pipelines' threads.
class TimeShift final : public tavrin::kovra::TimeShift,
                        public system::IPrintable,
                        public std::enable_shared_from_this<TimeShift> {
public:
    using Time = boost::posix_time::ptime;
    using Duration = std::chrono::microseconds;
    using OptionalDuration = boost::optional<Duration>;
    using OptionalLimit = boost::optional<system::BitsPerSecond>;
    using AttemptingToStartCallback =
        std::function<tavrin::common::RequestStatus(const std::shared_ptr<const media::dvr::ChunkMediaStream>&)>;
    using StoppingPlayoutCallback = std::function<void()>;
    using StartTimeObservable = observable::IObservable<TimePoint, media::MediaStatus>;
    using ChunkServerObservable =
        observable::IObservable<std::shared_ptr<media::dvr::IChunkServer>, media::MediaStatus>;
    using PlaybackTimeObservable = observable::IObservable<Time, std::exception>;
    using PayloadObservable = observable::IObservable<std::shared_ptr<pipeline::Payload>, std::exception>;
    using BandwidthLimitObservable = observable::IObservable<OptionalLimit, std::exception>;
    using StatusProperty = tavrin::common::Observable<tavrin::common::RequestStatus>;

    // Waiting for a start time gives up after this long.
    static constexpr std::chrono::seconds kStartTimeWait{8};
    // Waiting for the pause on entering the background gives up after this long.
    static constexpr std::chrono::seconds kBackgroundPauseWait{2};

    // Takes the constructor's arguments and returns the owning shared pointer that
    // shared_from_this depends on. The callbacks are rvalue references, so a caller holding a
    // named one has to move it in.
    static std::shared_ptr<TimeShift> CreateTimeShift(
        AttemptingToStartCallback&& onAttemptingToStart, StoppingPlayoutCallback&& onStoppingPlayout,
        const tavrin::kovra::TimeShiftOptions& options, const std::shared_ptr<StartTimeObservable>& startTime,
        const std::shared_ptr<ChunkServerObservable>& chunkServers,
        const std::shared_ptr<ChunkServerObservable>& refetchChunkServers,
        const std::shared_ptr<PlaybackTimeObservable>& playbackHeadTimes,
        const std::shared_ptr<PayloadObservable>& lastPacketInSegmentPayloads,
        const std::shared_ptr<const media::dvr::DvrConfiguration>& dvrConfiguration,
        const std::shared_ptr<threading::IDispatcher>& dispatcher,
        const std::shared_ptr<const media::dvr::ChunkServerFactory>& chunkServerFactory,
        const std::shared_ptr<const ITimeShiftSegmentFactory>& segmentFactory,
        const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const os::IAppPermissions>& appPermissions,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<logging::Logger>& logger);

    // Public, but an object built on the stack or held by a unique pointer breaks LimitBandwidth,
    // which needs shared ownership to make its weak pointer.
    TimeShift(AttemptingToStartCallback&& onAttemptingToStart, StoppingPlayoutCallback&& onStoppingPlayout,
              const tavrin::kovra::TimeShiftOptions& options, const std::shared_ptr<StartTimeObservable>& startTime,
              const std::shared_ptr<ChunkServerObservable>& chunkServers,
              const std::shared_ptr<ChunkServerObservable>& refetchChunkServers,
              const std::shared_ptr<PlaybackTimeObservable>& playbackHeadTimes,
              const std::shared_ptr<PayloadObservable>& lastPacketInSegmentPayloads,
              const std::shared_ptr<const media::dvr::DvrConfiguration>& dvrConfiguration,
              const std::shared_ptr<threading::IDispatcher>& dispatcher,
              const std::shared_ptr<const media::dvr::ChunkServerFactory>& chunkServerFactory,
              const std::shared_ptr<const ITimeShiftSegmentFactory>& segmentFactory,
              const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
              const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
              const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
              const std::shared_ptr<const os::IAppPermissions>& appPermissions,
              const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
              const std::shared_ptr<logging::Logger>& logger);
    ~TimeShift() override;

    // The mutex and the atomic counter rule out copying, and an outstanding bandwidth handle
    // refers to one particular object.
    TimeShift(const TimeShift&) = delete;
    TimeShift& operator=(const TimeShift&) = delete;

    void Loop(const std::chrono::milliseconds& duration) override;
    void Stop() override;
    void Pause() override;
    void Play() override;
    std::shared_ptr<StatusProperty> Seek(const std::chrono::milliseconds& offset,
                                         tavrin::kovra::SeekOrigin origin) override;
    std::shared_ptr<StatusProperty> Seek(const TimePoint& timePoint) override;
    std::shared_ptr<tavrin::common::Observable<bool>> GetObservableReadyForPlaybackStatus() const override;
    std::shared_ptr<StatusProperty> GetObservableFailure() const override;
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservablePlaybackHead() const override;
    std::shared_ptr<tavrin::common::Observable<bool>> GetObservableEnded() const override;
    // A new limit replaces the explicit one in force, and only the handle from the latest call can
    // lift it. After calls with 500000 and then 300000, disposing the first handle changes
    // nothing; disposing the second leaves no explicit limit and does not bring 500000 back.
    std::unique_ptr<tavrin::common::Disposable> LimitBandwidth(uint64_t bitsPerSecond) override;
    TimePoint GetStartTime() const override;

    // The limit in force: the smaller of the explicit limit and the one applied while seeking. One value at
    // once, then one for every change of either.
    std::shared_ptr<BandwidthLimitObservable> GetObservableBandwidthLimit() const;

    // Must not lock bandwidthLimitMutex_: LimitBandwidth and ReleaseBandwidthLimit log *this while
    // they hold it, and the mutex is not recursive.
    void Print(std::ostream* stream) const override;

    // The time shift's own reading of a segment status.
    static tavrin::common::RequestStatus ToRequestStatus(media::MediaStatus status);
    // Whole milliseconds; the special values become the extreme millisecond counts.
    static TimePoint ToTimePoint(const Time& time);
    static Time ToTime(const TimePoint& timePoint);

private:
    using Subscription = std::unique_ptr<disposable::IDisposable>;
    using StatusObservable = ITimeShiftSegment::StatusObservable;
    using TargetObservable = ITimeShiftSegment::TargetTimeObservable;
    using EndedObservable = observable::IObservable<bool, tavrin::common::RequestStatus>;

    // Set-up that needs shared_from_this belongs here and not in the constructor, where no shared
    // pointer owns the object yet.
    void Initialize();
    void OnNewChunkMediaStream(const std::shared_ptr<const media::dvr::ChunkMediaStream>& stream);
    void OnSegmentStopped();

    std::shared_ptr<observable::IObservable<bool, std::exception>> CanPlaybackOperationProceed() const;
    // Taking a function instead of an observable leaves it to this method when, and whether, the
    // operation is created at all.
    std::shared_ptr<StatusObservable> ProceedThen(std::function<std::shared_ptr<StatusObservable>()>&& operation);
    // The name is a bare pointer, so it must stay valid for as long as the monitoring uses it; a
    // string literal does.
    void SubscribeToAndMonitorOperation(const std::shared_ptr<StatusObservable>& operation, const char* name);
    void OnAppDidEnterBackground();

    // The target is an observable and not a plain time, so it need not be known yet when the seek
    // is requested. GetSegmentEndTime and OffsetFromStart return this same type, so their results
    // can be passed in unchanged.
    std::shared_ptr<StatusProperty> DoSeek(const std::shared_ptr<TargetObservable>& target);
    void RunSeek(const std::shared_ptr<api::common::HotObservableProperty<tavrin::common::RequestStatus>>& result,
                 const std::shared_ptr<TargetObservable>& target);
    std::shared_ptr<TargetObservable> GetSegmentEndTime() const;
    // Duration counts microseconds while Seek takes milliseconds. The implicit chrono conversion
    // in that direction is exact: 1500 ms becomes 1500000 microseconds.
    std::shared_ptr<TargetObservable> OffsetFromStart(const Duration& offset) const;

    // Touches neither the explicit limit nor its call counter, so a seek cannot invalidate a
    // handle given out by LimitBandwidth.
    void ApplySeekBandwidthLimitation();
    // The call number is the counter value that LimitBandwidth took for the handle being disposed;
    // an outdated number makes this do nothing.
    void ReleaseBandwidthLimit(uint64_t callNumber);

    // Each call of the returned function builds a new chain with its own last-value flag, which
    // starts at false. Only changes pass: false, true, true, false comes out as true, false, so a
    // subscriber hears nothing before the first true. The function captures the subjects and the
    // factory, not the time shift, and so does not keep it alive. An error in the chain is
    // reported as kFailed.
    std::function<std::shared_ptr<EndedObservable>()> CreateObservableEnded() const;

    // Passed in.
    const AttemptingToStartCallback onAttemptingToStart_;
    // Both callbacks are const and live as long as the time shift. One that captured a shared
    // pointer to this time shift would keep it alive for good.
    const StoppingPlayoutCallback onStoppingPlayout_;
    const tavrin::kovra::TimeShiftOptions options_;
    // This and the next two subjects are not constructor parameters. They are initialised before
    // observableFactory_, so their initialisers may use the factory parameter but not that member.
    const std::shared_ptr<observable::ISubject<Time, std::exception>> segmentStartTimeSubject_;
    // An empty duration means no looping, and the ended state then follows
    // segmentEndReachedSubject_. While a duration is set, the ended state is false whatever that
    // subject says.
    const std::shared_ptr<observable::ISubject<OptionalDuration, std::exception>> desiredSegmentDurationSubject_;
    const std::shared_ptr<observable::ISubject<bool, std::exception>> segmentEndReachedSubject_;
    const std::shared_ptr<ChunkServerObservable> chunkServers_;
    const std::shared_ptr<ChunkServerObservable> refetchChunkServers_;
    const std::shared_ptr<PlaybackTimeObservable> playbackHeadTimes_;
    const std::shared_ptr<PayloadObservable> lastPacketInSegmentPayloads_;
    // Must not be null: ApplySeekBandwidthLimitation dereferences it on each call to read the
    // current seek limit.
    const std::shared_ptr<const media::dvr::DvrConfiguration> dvrConfiguration_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<const media::dvr::ChunkServerFactory> chunkServerFactory_;
    const std::shared_ptr<const ITimeShiftSegmentFactory> segmentFactory_;
    const std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const os::IAppPermissions> appPermissions_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;

    // Created here.
    const std::shared_ptr<api::common::HotObservableProperty<bool>> observableReadyForPlaybackStatus_;
    const std::shared_ptr<api::common::HotObservableProperty<tavrin::common::RequestStatus>> observableFailure_;
    const std::shared_ptr<api::common::HotObservableProperty<TimePoint>> observablePlaybackHead_;
    // CreateObservableEnded copies segmentEndReachedSubject_, desiredSegmentDurationSubject_ and
    // observableFactory_. They are declared above, so they are already set if it is called from
    // this member's initialiser; keep that order.
    const std::shared_ptr<api::common::ColdObservableProperty<bool>> observableEnded_;
    const std::shared_ptr<logging::Logger> logger_;
    // Carries the explicit limit, where empty means none. LimitBandwidth and ReleaseBandwidthLimit
    // publish to it with bandwidthLimitMutex_ held.
    const std::shared_ptr<observable::ISubject<OptionalLimit, std::exception>> bandwidthLimitSubject_;
    // Separate from the explicit limit so that neither overwrites the other;
    // GetObservableBandwidthLimit combines the two.
    const std::shared_ptr<observable::ISubject<OptionalLimit, std::exception>> seekBandwidthLimitSubject_;

    // State.
    std::shared_ptr<ITimeShiftSegment> segment_;
    // Members are destroyed in reverse order, so this and the subscriptions below go before
    // segment_ and the subjects. Moved above segment_, a subscription would outlive this object's
    // hold on the segment.
    Subscription readySubscription_;
    Subscription playbackHeadSubscription_;
    Subscription lastPacketSubscription_;
    // Dispatcher only.
    Subscription seekSubscription_;
    Subscription backgroundRegistration_;
    // Guards the explicit limit from the store to the publication, so the last published limit is the stored one.
    std::mutex bandwidthLimitMutex_;
    // Number of the latest LimitBandwidth call. It is incremented before use, so the first call
    // gets 1 and 0 matches no handle.
    std::atomic<uint64_t> bandwidthLimitCounter_{0};
    // Empty while no explicit limit is active, which is how LimitBandwidth tells a first limit
    // from one that overrides another.
    system::AtomicOptional<system::BitsPerSecond> currentBandwidthLimit_;
    system::AtomicOptional<Time> segmentStartTime_;
    Subscription startTimeSubscription_;
    system::AtomicSharedPtr<disposable::IDisposable> operationSubscription_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
