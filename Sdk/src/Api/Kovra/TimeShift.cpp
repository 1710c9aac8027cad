/*
 * Connects a time-shift segment to the properties an application observes. A start time is stored
 * and pushed into a subject that the segment was given; the segment answers with chunk streams,
 * which go to the start callback, and with a stop signal, which goes to the stop callback.
 * Readiness, failures and playback-head times flow into observable properties that the getters
 * hand out. Construction has two steps, and CreateTimeShift runs both, because Initialize needs an
 * object that a shared pointer already owns. Boost times are used inside, chrono time points
 * outside.
 */
#include "Api/Kovra/TimeShift.h"

#include "Common/Observable/ObservableOperators.h"
#include "Sdk/Api/Common/ColdObservableProperty.h"
#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Api/MediaStatusConverter.h"

#include "Common/Event/EventHandler.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/TimeLogging.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Observable/ObservableFactory.h"
#include "Media/DVR/ChunkMediaStream.h"
#include "Media/DVR/DispatchingChunkServer.h"
#include "Media/DVR/DvrConfiguration.h"

#include <boost/date_time/posix_time/posix_time.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::common::RequestStatus;

namespace {

// The largest millisecond count that a signed 64-bit microsecond count can hold.
constexpr int64_t kTimeShiftExtremeMilliseconds = 9223372036854775;

}  // namespace

// Before C++17, a static constexpr member needs such a definition outside the class as soon as it
// is odr-used, for example when it is bound to a const reference.
constexpr std::chrono::seconds TimeShift::kStartTimeWait;
constexpr std::chrono::seconds TimeShift::kBackgroundPauseWait;

std::shared_ptr<TimeShift> TimeShift::CreateTimeShift(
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
    const std::shared_ptr<logging::Logger>& logger) {
    auto timeShift = std::make_shared<TimeShift>(
        std::move(onAttemptingToStart), std::move(onStoppingPlayout), options, startTime, chunkServers,
        refetchChunkServers, playbackHeadTimes, lastPacketInSegmentPayloads, dvrConfiguration, dispatcher,
        chunkServerFactory, segmentFactory, observablePropertyFactory, observableFactory, disposableFactory,
        appPermissions, applicationStatusChangeNotifier, logger);
    // Cannot move into the constructor: shared_from_this() works only once make_shared has taken
    // ownership.
    timeShift->Initialize();
    return timeShift;
}

// Members are initialized in the order of their declaration, whatever the order of this list.
// CreateObservableEnded() is called on a partly built object and can rely only on members declared
// before observableEnded_. The subjects are made through the observableFactory parameter, so they
// do not depend on observableFactory_ being set yet.
TimeShift::TimeShift(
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
    const std::shared_ptr<logging::Logger>& logger)
    : onAttemptingToStart_(std::move(onAttemptingToStart)),
      onStoppingPlayout_(std::move(onStoppingPlayout)),
      options_(options),
      segmentStartTimeSubject_(observableFactory->CreateBehaviorSubject<Time, std::exception>()),
      desiredSegmentDurationSubject_(
          observableFactory->CreateBehaviorSubject<OptionalDuration, std::exception>(OptionalDuration())),
      segmentEndReachedSubject_(observableFactory->CreateBehaviorSubject<bool, std::exception>(false)),
      chunkServers_(chunkServers->ObserveOn(dispatcher)
                        ->SubscribeOn(dispatcher)
                        ->Map<std::shared_ptr<media::dvr::IChunkServer>>(
                            [dispatcher](const std::shared_ptr<media::dvr::IChunkServer>& server) {
                                // Each server that arrives is wrapped together with the
                                // dispatcher. The lambda holds the dispatcher itself and not this
                                // object, so it stays usable independently of the time shift.
                                return std::shared_ptr<media::dvr::IChunkServer>(
                                    std::make_shared<media::dvr::DispatchingChunkServer>(server, dispatcher));
                            })),
      refetchChunkServers_(refetchChunkServers),
      playbackHeadTimes_(playbackHeadTimes),
      lastPacketInSegmentPayloads_(lastPacketInSegmentPayloads),
      dvrConfiguration_(dvrConfiguration),
      dispatcher_(dispatcher),
      chunkServerFactory_(chunkServerFactory),
      segmentFactory_(segmentFactory),
      observablePropertyFactory_(observablePropertyFactory),
      observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      appPermissions_(appPermissions),
      applicationStatusChangeNotifier_(applicationStatusChangeNotifier),
      observableReadyForPlaybackStatus_(
          api::common::HotObservableProperty<bool>::CreateHotObservablePropertyWithoutValue()),
      observableFailure_(api::common::HotObservableProperty<RequestStatus>::CreateHotObservablePropertyWithoutValue()),
      observablePlaybackHead_(api::common::HotObservableProperty<TimePoint>::CreateHotObservablePropertyWithoutValue()),
      observableEnded_(std::make_shared<api::common::ColdObservableProperty<bool>>(CreateObservableEnded())),
      logger_(logger),
      bandwidthLimitSubject_(observableFactory->CreateBehaviorSubject<OptionalLimit, std::exception>(OptionalLimit())),
      seekBandwidthLimitSubject_(
          observableFactory->CreateBehaviorSubject<OptionalLimit, std::exception>(OptionalLimit())) {
    // The start time may arrive on any thread; the subscription ends with the object.
    startTimeSubscription_ = startTime->Subscribe(observable::Subscriber<TimePoint, media::MediaStatus>(
        [this](const TimePoint& timePoint) {
            const Time time = ToTime(timePoint);
            // Stored before it is published, so that anything run by OnNext that prints this
            // object already sees the new start time.
            segmentStartTime_.Store(time);
            segmentStartTimeSubject_->OnNext(time);
        },
        [] {},
        [this](const media::MediaStatus& status) {
            // A failed start time goes straight to the failure property through
            // MediaStatusConverter; readiness errors take another path, through ToRequestStatus.
            observableFailure_->SetValue(MediaStatusConverter::ConvertMediaStatusToRequestStatus(status));
        }));
}

TimeShift::~TimeShift() {
    TAVRIN_LOG(logger_, Info) << *this << ": Destroying";
}

// Builds the segment and subscribes to everything that reports on it. The callbacks that need this
// object hold it weakly: the object owns the segment and the subscriptions, and a strong pointer
// inside their callbacks would form a cycle that keeps it from being destroyed.
void TimeShift::Initialize() {
    const std::shared_ptr<TimeShift> self = shared_from_this();
    const std::weak_ptr<TimeShift> weakSelf = self;
    if (options_.lowerBandwidthWhileSeekingEnabled) {
        // Comes before the segment is created, because the segment's stream callback lifts the
        // seek limit again. Applied afterwards, the limit could stay on after the first stream has
        // arrived.
        ApplySeekBandwidthLimitation();
    }

    segment_ = segmentFactory_->CreateSegment(
        segmentStartTimeSubject_, chunkServers_, refetchChunkServers_, desiredSegmentDurationSubject_,
        dvrConfiguration_,
        [weakSelf](const std::shared_ptr<const media::dvr::ChunkMediaStream>& stream) {
            // The locked pointer keeps the object alive for the length of the call; once the
            // object is gone, the callback does nothing.
            if (const auto alive = weakSelf.lock()) {
                alive->OnNewChunkMediaStream(stream);
            }
        },
        [weakSelf] {
            if (const auto alive = weakSelf.lock()) {
                alive->OnSegmentStopped();
            }
        });

    // Only changes pass, and the segment's first false is not one.
    const auto previousReady = std::make_shared<std::atomic<bool>>(false);
    // exchange stores the new value and returns the old one in a single step. Readiness of false,
    // false, true, true, false passes on as true, false. An atomic cannot be copied, so the lambda
    // holds it by shared pointer, and copies of the lambda work on the same state.
    const auto changes = segment_->GetIsReadyObservable()->Filter(
        [previousReady](const bool& ready) { return previousReady->exchange(ready) != ready; });
    // Values pass unchanged; only the error type changes, from MediaStatus to the RequestStatus
    // that the failure property carries.
    const auto readiness = observable::ObservableOperators::MapWithError<bool, RequestStatus>(
        changes, [](const bool& ready) { return ready; },
        [](const media::MediaStatus& status) { return ToRequestStatus(status); });
    readySubscription_ = readiness->Subscribe(observable::Subscriber<bool, RequestStatus>(
        [weakSelf](const bool& ready) {
            if (const auto alive = weakSelf.lock()) {
                TAVRIN_LOG(alive->logger_, Info) << *alive << ": Ready status updated to [" << ready << "]";
                alive->observableReadyForPlaybackStatus_->SetValue(ready);
            }
        },
        [] {},
        [weakSelf](const RequestStatus& status) {
            if (const auto alive = weakSelf.lock()) {
                TAVRIN_LOG(alive->logger_, Warn) << *alive << ": Ready observable has failed with error ["
                                                 << api::common::RequestStatusHelper::ToString(status) << "]";
                // An error sets only the failure property; the ready property is not touched here.
                alive->observableFailure_->SetValue(status);
            }
        }));

    // The subscriber needs nothing but the property, so it shares ownership of that alone and
    // requires no weak pointer to the time shift.
    const auto playbackHead = observablePlaybackHead_;
    playbackHeadSubscription_ = playbackHeadTimes_->Subscribe(observable::Subscriber<Time, std::exception>(
        [playbackHead](const Time& time) { playbackHead->SetValue(ToTimePoint(time)); }));

    // The payload's content is ignored; its arrival alone marks the end of the segment as reached.
    // OnNewChunkMediaStream takes the mark back when another stream begins.
    lastPacketSubscription_ = lastPacketInSegmentPayloads_->Subscribe(
        observable::Subscriber<std::shared_ptr<pipeline::Payload>, std::exception>(
            [weakSelf](const std::shared_ptr<pipeline::Payload>&) {
                if (const auto alive = weakSelf.lock()) {
                    alive->segmentEndReachedSubject_->OnNext(true);
                }
            }));

    // Registered last, so a background notification finds the segment and the subscriptions
    // already in place.
    backgroundRegistration_ = applicationStatusChangeNotifier_->RegisterDidEnterBackgroundNotificationHandler(
        tavrin::event::EventHandler<>::CreateEventListener(&TimeShift::OnAppDidEnterBackground, weakSelf));
}

// Runs for each stream the segment delivers, so the steps that undo earlier state are repeated
// each time.
void TimeShift::OnNewChunkMediaStream(const std::shared_ptr<const media::dvr::ChunkMediaStream>& stream) {
    if (options_.lowerBandwidthWhileSeekingEnabled) {
        // An empty limit means that seeking no longer restricts the bandwidth: the stream sought
        // has been found.
        seekBandwidthLimitSubject_->OnNext(OptionalLimit());
    }
    // Must precede the start callback. If the last packet arrived while that callback was running,
    // a reset after it would wipe out the end mark of the new stream.
    segmentEndReachedSubject_->OnNext(false);
    const RequestStatus status = onAttemptingToStart_(stream);
    // Success is not published: a kOk from the callback leaves the failure property as it was.
    if (status != RequestStatus::kOk) {
        observableFailure_->SetValue(status);
    }
}

void TimeShift::OnSegmentStopped() {
    onStoppingPlayout_();
}

// The property is created without a value. Initialize drops a leading false, so the first
// readiness it forwards is true.
std::shared_ptr<tavrin::common::Observable<bool>> TimeShift::GetObservableReadyForPlaybackStatus() const {
    return observableReadyForPlaybackStatus_;
}

// Collects errors from three places: the start-time subscription, the segment's readiness and the
// callback that attempts to start playout.
std::shared_ptr<TimeShift::StatusProperty> TimeShift::GetObservableFailure() const {
    return observableFailure_;
}

std::shared_ptr<tavrin::common::Observable<TimeShift::TimePoint>> TimeShift::GetObservablePlaybackHead() const {
    return observablePlaybackHead_;
}

std::shared_ptr<tavrin::common::Observable<bool>> TimeShift::GetObservableEnded() const {
    return observableEnded_;
}

void TimeShift::Print(std::ostream* stream) const {
    *stream << "TimeShift[this=" << static_cast<const void*>(this) << ", options=" << options_ << ", segmentStartTime=";
    // Read once into a local, so the tests and the output below work on the same value even if a
    // new start time arrives meanwhile.
    const auto start = segmentStartTime_.Load();
    // Infinities and not-a-date-time have no calendar fields to format, so they are printed by
    // name before the Zulu format is tried.
    if (start && start->is_special()) {
        *stream << boost::posix_time::to_simple_string(*start);
    } else if (start) {
        logging::TimeLogging::DateTimeToStreamInZuluFormat(stream, *start);
    } else {
        *stream << "N/A";
    }
    *stream << ", currentBandwidthLimit=";
    // Tests whether a limit is present, not its size, so N/A stands for no limit at all.
    if (const auto limit = currentBandwidthLimit_.Load()) {
        *stream << limit->GetValue();
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

RequestStatus TimeShift::ToRequestStatus(media::MediaStatus status) {
    switch (status) {
        case media::MediaStatus::OK:
            return RequestStatus::kOk;
        case media::MediaStatus::DeviceNotFound:
            return RequestStatus::kGone;
        case media::MediaStatus::SettingNotSupported:
            return RequestStatus::kBadRequest;
        // Statuses without a closer counterpart become the general kFailed, so this conversion
        // does not fail on a new status.
        default:
            return RequestStatus::kFailed;
    }
}

// Converts to a chrono time point at millisecond resolution. Special values have no distance from
// the epoch and must be handled before the subtraction.
TimeShift::TimePoint TimeShift::ToTimePoint(const Time& time) {
    int64_t milliseconds = 0;
    if (time.is_neg_infinity()) {
        milliseconds = -kTimeShiftExtremeMilliseconds;
    } else if (time.is_special()) {
        // Takes positive infinity and also not-a-date-time, which is special too. The constant
        // splits into 9223372036854 s and 775 ms, which is 9223372036854775000 microseconds and
        // still fits a signed 64-bit count.
        milliseconds = kTimeShiftExtremeMilliseconds;
    } else {
        const Time epoch(boost::gregorian::date(1970, 1, 1));
        // One and a half seconds after the epoch gives 1500, returned as 1 s plus 500 ms. Before
        // the epoch, -1500 gives -1 s and -500 ms, since division and remainder both truncate
        // toward zero.
        milliseconds = (time - epoch).total_milliseconds();
    }
    // Counted in microseconds directly: the system clock's own period would overflow at the extremes.
    return TimePoint(std::chrono::seconds(milliseconds / 1000)) + std::chrono::milliseconds(milliseconds % 1000);
}

// The way back from ToTimePoint for ordinary times; anything finer than a millisecond is cut off.
TimeShift::Time TimeShift::ToTime(const TimePoint& timePoint) {
    const int64_t microseconds = timePoint.time_since_epoch().count();
    const int64_t seconds = microseconds / 1000000;
    // Has the sign of the whole count, so adding the two parts is right on both sides of the
    // epoch. For example, 1500999 gives 1 s and 500999, of which 500 ms remain.
    const int64_t remainder = microseconds % 1000000;
    return boost::posix_time::from_time_t(static_cast<std::time_t>(seconds)) +
           boost::posix_time::milliseconds(remainder / 1000);
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
