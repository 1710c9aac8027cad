/*
 * Places the payloads of several streams on one common playback clock. Create builds a
 * SynchronizationContext per SSRC and connects the RTCP sender reports, which pass through a
 * shared monitor to the context of their SSRC. In Synchronize, the first stream to win the master
 * role sets the time base and publishes it to the contexts, which then convert RTP timestamps to
 * playback times. CheckTimeBaseAdjustment runs on the same path and moves that base when the
 * measured lag leaves its limits. The context map is fixed after creation; the time base has its
 * own mutex, and the timing state is atomic.
 */
#include "SynchronizationService.h"

#include "Media/ClockRateResolverFactory.h"
#include "Media/SenderReportMonitorBuilderFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Math/MedianFactory.h"
#include "Common/Math/RollingExtremumFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Webrtc/StreamHelper.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavrin {
namespace media {

namespace {

constexpr std::chrono::seconds kPayloadLineInterval{5};
constexpr std::chrono::seconds kDiscardLineInterval{2};
// While a stream starts, the time base may be corrected every 200 ms and deviations above 10 ms
// count. After more than two seconds the configured interval and a tolerance of 50 ms take over.
constexpr int64_t kStartUpInterval = 200;     // milliseconds
constexpr int64_t kStartUpThreshold = 10000;  // microseconds
constexpr int64_t kRunningThreshold = 50000;  // microseconds
constexpr int64_t kRunningAfter = 2000000;    // microseconds
// Corrections are whole multiples of this step.
constexpr double kAdjustmentStep = 20.0;      // milliseconds

using protocol::sdp::SdpAccessHelper;

// Such subscriptions get neither a context nor a report handler, so their payloads take the branch
// of Synchronize that leaves the timestamp alone.
bool IsLocallyCaptured(const std::shared_ptr<webrtc::IStreamSubscription>& subscription) {
    return webrtc::StreamHelper::GetSdpOriginationType(subscription) ==
           protocol::sdp::XSdpOriginationValueType::kGetUserMedia;
}

// Throws unless there is exactly one media section; the SSRCs and clock rates are read from that
// section.
std::shared_ptr<protocol::sdp::SdpMedia> OnlyMedia(const std::shared_ptr<protocol::sdp::Sdp>& sdp) {
    TAVRIN_CHECK(sdp->GetSdpMedias().size() == 1, "Expected SDP [" << *sdp << "] to contain 1 media section");
    return sdp->GetSdpMedias().front();
}

}  // namespace

// Stores its parts and nothing more. The handlers are connected in Create, because Listen calls
// shared_from_this, which needs a shared_ptr that already owns the service.
SynchronizationService::SynchronizationService(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<const ContextMap> contextMap,
    bool isTimeBaseAdjustmentEnabled, const std::chrono::milliseconds& minimumTimeBaseAdjustmentInterval,
    bool isSenderReportRolloverCounterEnabled,
    std::shared_ptr<observable::ISubject<MasterSenderReportUpdate, std::exception>> subject)
    : timeProvider_(timeProvider),
      logger_(logger),
      contextMap_(std::move(contextMap)),
      minimumTimeBaseAdjustmentInterval_(minimumTimeBaseAdjustmentInterval.count()),
      isTimeBaseAdjustmentEnabled_(isTimeBaseAdjustmentEnabled),
      isSenderReportRolloverCounterEnabled_(isSenderReportRolloverCounterEnabled),
      masterSenderReportSubject_(std::move(subject)) {}

// Wires everything in order: the contexts, the service that holds them, the monitor that needs
// their SSRCs and clock rate resolvers, the report handlers, and at last the contexts'
// subscriptions to master updates.
std::shared_ptr<ISynchronizationService> SynchronizationService::Create(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const pipeline::PayloadFactory>& /*payloadFactory*/,
    const std::shared_ptr<const math::MedianFactory>& medianFactory,
    const std::shared_ptr<const math::RollingExtremumFactory>& rollingExtremumFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/,
    const std::shared_ptr<const SenderReportMonitorBuilderFactory>& senderReportMonitorBuilderFactory,
    const std::shared_ptr<const ClockRateResolverFactory>& /*clockRateResolverFactory*/,
    const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>& subscriptions,
    const std::vector<std::shared_ptr<webrtc::ISwitchingStreamStrategy>>& switchingStreams,
    const std::shared_ptr<logging::Logger>& logger, bool isTimeBaseAdjustmentEnabled,
    const std::chrono::milliseconds& minimumTimeBaseAdjustmentInterval, bool isSenderReportRolloverCounterEnabled) {
    const std::shared_ptr<logging::Logger> ownLogger = logger->Clone();
    auto contextMap =
        CreateMap(subscriptions, switchingStreams, timeProvider, medianFactory, rollingExtremumFactory, ownLogger);
    auto service = std::make_shared<SynchronizationService>(
        timeProvider, ownLogger, std::move(contextMap), isTimeBaseAdjustmentEnabled, minimumTimeBaseAdjustmentInterval,
        isSenderReportRolloverCounterEnabled,
        observableFactory->CreateBehaviorSubject<MasterSenderReportUpdate, std::exception>());
    TAVRIN_LOG(ownLogger, Debug) << "SynchronizationService constructed. Preferred SSRC for zeroing timebase is [N/A]";
    service->EnsureTimeBaseAdjustmentParametersForStreamRunningAreSet(
        timeProvider->GetSteadyClockTimePoint().time_since_epoch().count());

    SenderReportMonitorBuilder builder = senderReportMonitorBuilderFactory->CreateBuilder();
    for (const auto& entry : *service->contextMap_) {
        builder.AddSsrcAndClockRateResolver(entry.first, entry.second->GetClockRateResolver());
    }
    // Read in a statement of its own: the order in which the arguments of a single call are
    // evaluated is unspecified, and TakeContexts is among them.
    const std::shared_ptr<const environment::ITimeProvider> monitorClock = builder.GetTimeProvider();
    const auto monitor = std::make_shared<SenderReportMonitor>(builder.TakeContexts(), monitorClock, ownLogger);
    for (const auto& subscription : subscriptions) {
        // Must match the filter in CreateMap; a report for a stream without a context would run
        // into the assertion in OnSenderReportReceived.
        if (IsLocallyCaptured(subscription)) {
            continue;
        }
        // The lambda captures the loop variable by reference, which works because Listen calls it
        // before returning and does not store it.
        service->Listen(
            subscription->GetSdp(),
            [&subscription](
                const webrtc::StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>&
                    listener) { return subscription->RegisterSenderReportHandler(listener); },
            monitor);
    }
    for (const auto& switchingStream : switchingStreams) {
        service->Listen(
            switchingStream->GetSdp(),
            [&switchingStream](
                const webrtc::StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>&
                    listener) { return switchingStream->RegisterSenderReportHandler(listener); },
            monitor);
    }
    // Subscribed through a weak pointer, so the subject does not keep a context alive; the service
    // holds the subscriptions.
    for (const auto& entry : *service->contextMap_) {
        service->masterSenderReportSubscriptions_.AddDisposable(service->masterSenderReportSubject_->Subscribe(
            observable::Subscriber<MasterSenderReportUpdate, std::exception>(
                std::weak_ptr<SynchronizationContext>(entry.second),
                &SynchronizationContext::OnMasterSenderReportUpdate)));
    }
    return service;
}

// Builds the map from SSRC to context. Each SSRC of a media section gets a context and a clock
// rate resolver of its own, so their anchors and lag statistics stay separate.
std::shared_ptr<const ISynchronizationService::ContextMap> SynchronizationService::CreateMap(
    const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>& subscriptions,
    const std::vector<std::shared_ptr<webrtc::ISwitchingStreamStrategy>>& switchingStreams,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const math::MedianFactory>& medianFactory,
    const std::shared_ptr<const math::RollingExtremumFactory>& rollingExtremumFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto map = std::make_shared<ContextMap>();
    map->max_load_factor(1.0);
    const auto add = [&](const std::shared_ptr<protocol::sdp::Sdp>& sdp, const char* kind) {
        const auto media = OnlyMedia(sdp);
        const protocol::sdp::SdpMediaValueType mediaType = media->GetMediaLineValue()->GetMediaType();
        for (const protocol::sdp::SdpMediaSsrc ssrc : SdpAccessHelper::GetSsrcs(media)) {
            const auto resolver = ClockRateResolverFactory::CreateFromMedia(
                media, ClockResolverResolutionMissMode::kReturnDefaultWithDebugAssert);
            const pipeline::PayloadIdentifier identifier(ssrc);
            auto context = std::make_shared<SynchronizationContext>(identifier, resolver, mediaType, medianFactory,
                                                                    rollingExtremumFactory, timeProvider, logger);
            // emplace reports false for an SSRC that is already present. This throws and ends
            // Create, rather than letting two streams feed one context.
            TAVRIN_CHECK(map->emplace(identifier, std::move(context)).second,
                         "Unable to insert stream with SDP [" << *sdp << "] and SSRC [" << ssrc
                                                              << "]. Most likely SSRC already exists in map");
            TAVRIN_LOG(logger, Debug) << "Added synchronization context for " << kind << " with SSRC [" << ssrc
                                      << "], mediaType [" << mediaType << "], and clock rate resolver [" << *resolver
                                      << "]";
        }
    };
    for (const auto& subscription : subscriptions) {
        if (!IsLocallyCaptured(subscription)) {
            add(subscription->GetSdp(), "subscription");
        }
    }
    for (const auto& switchingStream : switchingStreams) {
        add(switchingStream->GetSdp(), "subscription");
    }
    return map;
}

// Registers one sender report handler per SSRC of the first media section and keeps the
// registrations in the service.
void SynchronizationService::Listen(
    const std::shared_ptr<protocol::sdp::Sdp>& sdp,
    const std::function<std::unique_ptr<disposable::IDisposable>(
        const webrtc::StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>&)>&
        registerHandler,
    const std::shared_ptr<SenderReportMonitor>& monitor) {
    // The service owns the registrations, so a strong pointer inside the handlers could close a
    // cycle and keep it alive for good. A handler that finds the service gone does nothing.
    const std::weak_ptr<SynchronizationService> weakService = shared_from_this();
    for (const protocol::sdp::SdpMediaSsrc ssrc : SdpAccessHelper::GetSsrcs(sdp->GetSdpMedias().front())) {
        // One per SSRC, because wraparounds have to be counted within a single sequence of
        // timestamps. The handler shares ownership, so the counter lives as long as the handler.
        auto counter = std::make_shared<math::RolloverCounter<uint32_t>>();
        senderReportHandlerRegistrations_.AddDisposable(
            registerHandler([weakService, counter, monitor,
                             ssrc](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& packet) {
                if (const auto service = weakService.lock()) {
                    service->OnSenderReportPacket(*packet, ssrc, counter.get(), monitor.get());
                }
                return true;
            }));
    }
}

// Turns an RTCP packet into a report for one SSRC, lets the monitor adjust its NTP time and passes
// the result to the matching context.
void SynchronizationService::OnSenderReportPacket(const protocol::rtcp::parsing::RtcpSenderReportPacket& packet,
                                                  uint32_t ssrc, math::RolloverCounter<uint32_t>* counter,
                                                  SenderReportMonitor* monitor) {
    // A section with several SSRCs has several handlers on the same source; each one picks out the
    // packets of its own sender.
    if (packet.GetSenderSsrc().ssrcIdentifier != ssrc) {
        return;
    }
    const uint32_t rtp32 = packet.GetSenderInfo().rtpTimestamp;
    // The wire format has 32 bits, which at 90000 ticks per second wrap after about 13 hours. With
    // the option off, the value is used as received and starts again from 0 after 4294967295.
    const uint64_t rtp = isSenderReportRolloverCounterEnabled_ ? counter->Next(rtp32) : uint64_t{rtp32};
    const auto report = std::make_shared<const SenderReportInfo>(pipeline::PayloadIdentifier(ssrc), rtp,
                                                                 packet.GetSenderInfo().ntpTimestamp);
    // Read before the adjustment, which may change it; the old value is needed for the log line.
    const int64_t oldOffset = monitor->GetCurrentNtpOffset().count();
    bool offsetChanged = false;
    const auto adjusted = monitor->AdjustNtpIfNecessary(report, &offsetChanged);
    // An empty result means that the monitor rejects the report. The context then goes on with the
    // last one it accepted.
    if (!adjusted) {
        TAVRIN_LOG_THROTTLED(logger_, Info, kDiscardLineInterval) << "Discarding sender report [" << *report << "]";
        return;
    }
    if (offsetChanged) {
        TAVRIN_LOG(logger_, Info) << "NTP offset has changed from [" << oldOffset << "us] to ["
                                  << monitor->GetCurrentNtpOffset().count() << "us]. Adjusted sender report: ["
                                  << **adjusted << "]";
    }
    OnSenderReportReceived(*adjusted);
}

// Hands the report to its context. The map is not modified after construction, so the lookup needs
// no lock.
void SynchronizationService::OnSenderReportReceived(const std::shared_ptr<const ISenderReportInfo>& report) {
    const auto found = contextMap_->find(report->GetSsrc());
    if (found == contextMap_->end()) {
        TAVRIN_DEBUG_ASSERT(
            false, "Received sender report for SSRC [" << report->GetSsrc() << "], but don't have a context for it");
        return;
    }
    found->second->OnNewSenderReport(report);
}

// Empty until the master has set a time base. The pointer returned refers to the shared object, so
// later corrections are visible through it.
boost::optional<std::shared_ptr<const SynchronizationTimeBase>> SynchronizationService::GetTimeBase() const {
    std::lock_guard<std::mutex> lock(timeBaseMutex_);
    return timeBase_;
}

void SynchronizationService::PrintSsrcs(std::ostream* stream) const {
    const char* separator = "";
    for (const auto& entry : *contextMap_) {
        *stream << separator << entry.first;
        separator = ", ";
    }
}

// Gives a payload its playback time and marks it as presentation time. On the way it may elect the
// master stream, set the first time base or correct the current one, so the order of these steps
// matters.
std::shared_ptr<pipeline::Payload> SynchronizationService::Synchronize(
    const std::shared_ptr<pipeline::Payload>& payload) {
    const pipeline::TimeStampRepresentation representation = payload->GetTimeStampRepresentation();
    // Already converted: a second pass would treat a playback time as an RTP timestamp.
    if (representation == pipeline::TimeStampRepresentation::kPresentation) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kPayloadLineInterval)
            << "Synchronization is not needed: payload [" << *payload
            << "], because of presentation TimeStampRepresentation";
        return payload;
    }
    if (representation == pipeline::TimeStampRepresentation::kPrefill) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kPayloadLineInterval)
            << "Synchronization is not needed: payload [" << *payload
            << "], because of prefill TimeStampRepresentation";
        return payload;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kPayloadLineInterval) << "Synchronizing payload [" << *payload << "]";
    const auto found = contextMap_->find(payload->GetPayloadIdentifier());
    // No context, as for locally captured streams: the timestamp stays as it is and only its
    // representation changes.
    if (found == contextMap_->end()) {
        pipeline::PayloadBuilder builder(payload);
        return builder.WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation).BuildPayload();
    }
    SynchronizationContext& context = *found->second;
    const uint64_t rtp = payload->GetRtpTimeStamp();
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    // A stream can become master only with a report, because the time base must be tied to an NTP
    // time that the other streams can relate to.
    if (context.HasSenderReport()) {
        // The largest value stands for "no master yet". The exchange lets one of several competing
        // threads win, and later attempts fail because the stored value has changed.
        uint64_t noMaster = std::numeric_limits<uint64_t>::max();
        if (masterSsrc_.load() == noMaster &&
            masterSsrc_.compare_exchange_strong(noMaster, context.GetPayloadIdentifier().GetValue())) {
            TAVRIN_LOG(logger_, Debug) << "SynchronizationService initialized masterSsrc to ["
                                       << context.GetPayloadIdentifier() << "] mediaType [" << context.GetMediaType()
                                       << "]";
        }
        if (masterSsrc_.load() == context.GetPayloadIdentifier().GetValue()) {
            bool isSet = false;
            {
                std::lock_guard<std::mutex> lock(timeBaseMutex_);
                isSet = static_cast<bool>(timeBase_);
            }
            if (!isSet) {
                // Ties three clocks together: the RTP timestamp of this payload, its NTP time
                // according to the master's report, and the local time now. A video report one
                // second earlier in NTP time, with RTP 90000 at 90000 ticks per second, thus gets
                // the anchor 180000, which plays at now.
                const auto info = context.CalculateSenderReportInfoAtRtpTimeStamp(rtp);
                const auto timeBase = std::make_shared<const SynchronizationTimeBase>(now);
                {
                    std::lock_guard<std::mutex> lock(timeBaseMutex_);
                    timeBase_ = timeBase;
                }
                // Called after timeBaseMutex_ is released, since the subscribed contexts take
                // locks of their own.
                masterSenderReportSubject_->OnNext(MasterSenderReportUpdate{info, timeBase});
                // The first setting counts as an adjustment, so a full interval passes before a
                // correction. The start time begins the two seconds after which the running limits
                // apply.
                lastTimeBaseAdjustmentTime_.store(now);
                streamStartTime_.store(now);
                TAVRIN_LOG(logger_, Info) << "Time base has been set for first time to [@" << now << "us] for SSRCs ["
                                          << SsrcList{this} << "]";
            }
        }
    }
    // Precedes the conversion, so a corrected base already applies to this payload and its lag is
    // measured against the new position.
    CheckTimeBaseAdjustment(now);
    const auto playback = context.GetPlaybackTimeStamp(rtp, payload->GetMediaProtocol());
    pipeline::PayloadBuilder builder(payload);
    return builder.WithTimeStamp(pipeline::Payload::TimeStamp(playback.time_since_epoch()))
        .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
        .BuildPayload();
}

// Measures how late playback is across the contexts and moves the shared time base in steps of 20
// ms when the limits are exceeded. It runs for each payload that has a context, so the early
// returns keep the usual case short.
void SynchronizationService::CheckTimeBaseAdjustment(int64_t now) {
    if (!isTimeBaseAdjustmentEnabled_) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(timeBaseMutex_);
        if (!timeBase_) {
            return;
        }
    }
    // The thread that reads false does the work; others return at once instead of delaying their
    // payloads.
    if (adjustmentCheckGuard_.exchange(true, std::memory_order_acquire)) {
        return;  // another thread checks
    }
    // Clears the guard on each of the many returns below, and also on an exception. Left set, it
    // would block further checks for good.
    struct Release {
        std::atomic<bool>& guard;
        ~Release() { guard.store(false, std::memory_order_release); }
    } release{adjustmentCheckGuard_};

    std::shared_ptr<const SynchronizationTimeBase> timeBase;
    {
        std::lock_guard<std::mutex> lock(timeBaseMutex_);
        if (!timeBase_) {
            return;
        }
        // The copied pointer keeps the object alive after the lock is released.
        timeBase = *timeBase_;
    }
    const int64_t interval = timeBaseAdjustmentInterval_.load();
    const int64_t lastAdjustment = lastTimeBaseAdjustmentTime_.load();
    // Intervals are in milliseconds and times in microseconds, hence the factor: an interval of
    // 200 means 200000 microseconds since the last adjustment.
    if (lastAdjustment != kUnset && now - lastAdjustment < interval * 1000) {
        return;
    }
    // Limits how often the lag is evaluated when the adjustment interval has passed without a
    // correction.
    const int64_t period = std::min<int64_t>(interval, kTimeBaseAdjustmentCheckMaximumInterval.count());
    const int64_t lastCheck = lastTimeBaseAdjustmentCheckTime_.load();
    if (lastCheck != kUnset && now - lastCheck < period * 1000) {
        return;
    }
    // Set before the lag is known, so a check that ends without a correction also counts.
    lastTimeBaseAdjustmentCheckTime_.store(now);

    PlaybackTimeLagResult result = PlaybackTimeLagResult::kUnavailable;
    // The lowest value lets the first available lag replace it, even a negative one.
    int64_t lag = std::numeric_limits<int64_t>::min();
    for (const auto& entry : *contextMap_) {
        std::chrono::microseconds contextLag(0);
        const PlaybackTimeLagResult contextResult = entry.second->TryGetPlaybackTimeLag(&contextLag);
        // One context with a usable lag is enough. The largest of the lags decides, so the base
        // follows the latest stream; with lags of 10 and 55 ms the result is 55 ms.
        if (contextResult == PlaybackTimeLagResult::kAvailable) {
            result = PlaybackTimeLagResult::kAvailable;
            lag = std::max(lag, static_cast<int64_t>(contextLag.count()));
        } else if (contextResult == PlaybackTimeLagResult::kInsufficientSamples &&
                   result == PlaybackTimeLagResult::kUnavailable) {
            result = PlaybackTimeLagResult::kInsufficientSamples;
        }
    }
    // No context has recent samples: the streams are starting or were interrupted. The tight
    // start-up limits come back, and the start time is unset until the next correction.
    if (result == PlaybackTimeLagResult::kUnavailable) {
        // Applies the change once, at the transition, and not again on each check during a long
        // pause.
        if (interval != kStartUpInterval) {
            timeBaseAdjustmentInterval_.store(kStartUpInterval);
            streamStartTime_.store(kUnset);
            leadThreshold_.store(kStartUpThreshold);
            lagThreshold_.store(kStartUpThreshold);
            TAVRIN_LOG(logger_, Debug) << "Detected stream start or disruption. Will now reset time base at interval ["
                                       << kStartUpInterval << "ms], lead threadshold [" << kStartUpThreshold
                                       << "us], and lag threshold [" << kStartUpThreshold << "us]";
        }
        return;
    }
    // Updates the limits first, so that the lag is compared with those that suit the age of the
    // stream.
    EnsureTimeBaseAdjustmentParametersForStreamRunningAreSet(now);
    if (result == PlaybackTimeLagResult::kInsufficientSamples) {
        return;
    }
    // A positive lag means late and a negative one early playback. Both limits are inclusive: at
    // start-up, exactly 10000 microseconds is still tolerated.
    if (-leadThreshold_.load() <= lag && lag <= lagThreshold_.load()) {
        return;
    }
    // Rounds to the nearest step, halves away from zero. A lag of 55000 microseconds is 55 ms or
    // 2.75 steps, which becomes 3 steps or 60 ms.
    int64_t steps = static_cast<int64_t>(std::round(static_cast<double>(lag / 1000) / kAdjustmentStep));
    if (steps == 0) {
        return;
    }
    // Caps a single correction in both directions; a larger lag is worked off over several of
    // them.
    steps = std::max(-kTimeBaseAdjustmentMaximumFactor, std::min(kTimeBaseAdjustmentMaximumFactor, steps));
    const int64_t adjustment = steps * static_cast<int64_t>(kAdjustmentStep) * 1000;
    const int64_t previous = timeBase->Get();
    TAVRIN_LOG(logger_, Info) << "Adjusting time base by [" << adjustment << "us] from [@" << previous << "us] to [@"
                              << previous + adjustment << "us] for SSRCs [" << SsrcList{this} << "]";
    // Moves the object that the contexts share, so their next conversion uses the new position
    // without another master update. A positive amount plays later: a lag of 55 ms becomes -5 ms
    // after a move of 60 ms.
    timeBase->MoveBy(adjustment);
    // After an interruption the stream counts as started from its first correction.
    if (streamStartTime_.load() == kUnset) {
        streamStartTime_.store(now);
    }
    lastTimeBaseAdjustmentTime_.store(now);
    // The old samples were taken against the former base and would trigger the same correction
    // again.
    for (const auto& entry : *contextMap_) {
        entry.second->ResetPlaybackTimeLag();
    }
}

// Switches from the start-up limits to the running ones when more than two seconds have passed
// since the start. An unset start time blocks the switch, and once the interval has its configured
// value, further calls change nothing.
void SynchronizationService::EnsureTimeBaseAdjustmentParametersForStreamRunningAreSet(int64_t now) {
    const int64_t streamStart = streamStartTime_.load();
    if (timeBaseAdjustmentInterval_.load() != minimumTimeBaseAdjustmentInterval_ && streamStart != kUnset &&
        now - streamStart > kRunningAfter) {
        timeBaseAdjustmentInterval_.store(minimumTimeBaseAdjustmentInterval_);
        leadThreshold_.store(kRunningThreshold);
        lagThreshold_.store(kRunningThreshold);
        TAVRIN_LOG(logger_, Debug) << "Detected stream has been running for more than [" << kRunningAfter / 1000
                                   << "ms]. Will now reset time base at interval ["
                                   << minimumTimeBaseAdjustmentInterval_ << "ms], lead threadshold ["
                                   << kRunningThreshold << "us], and lag threshold [" << kRunningThreshold << "us]";
    }
}

}  // namespace media
}  // namespace tavrin
